#pragma once
// Takes script and inline-frame blocks out of received HTML before it is shown, leaving a
// marker comment in place of each block.
#include <string>
#include <string_view>

class HtmlScriptBlocker {
public:
    static std::string BlockScripts(std::string_view html);

private:
    static std::string BlockPairs(std::string_view html, std::string_view start, std::string_view end,
                                  std::string_view marker);
};

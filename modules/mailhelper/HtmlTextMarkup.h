#pragma once
// Plain text made fit for HTML: escaping a fragment, and turning web addresses into links.
#include <string>
#include <string_view>

class HtmlTextMarkup {
public:
    // The text as an HTML fragment: "&", "<", ">" escaped, a tab as two non-breaking spaces,
    // every CR LF as "<BR>" and CR LF.
    static std::string PlainTextToFragment(std::string_view text);
    // Every http, https and ftp address of at least 10 characters becomes an anchor that
    // opens in a window of its own ("_new0", "_new1", ... across the three schemes).
    static std::string AddHrefsToUrls(std::string_view text);
};

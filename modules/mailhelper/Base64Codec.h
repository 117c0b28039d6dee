#pragma once
// Base64 of mail (RFC 2045 alphabet) with this system's fixed habits: the encoder breaks
// lines after every 75 characters; the decoder reads strict groups of four characters and
// skips nothing, so callers remove line breaks first.
#include <functional>
#include <string>
#include <string_view>

class Base64Codec {
public:
    // Asked with the percentage done whenever it differs from the last one shown in the
    // process; answers true when it was shown (the window still exists).
    using Progress = std::function<bool(int percent)>;

    static std::string Encode(std::string_view bytes, const Progress& progress = {});
    // Stops at "=" in the third or fourth place of a group; characters outside the
    // alphabet count as 255 and give wrong bytes rather than being skipped.
    static std::string Decode(std::string_view text);
    // The text without any CR or LF.
    static std::string StripLineBreaks(std::string_view text);
    // The percentage last shown by any encoding in the process (-1 before the first).
    static int LastPercentShown();
};

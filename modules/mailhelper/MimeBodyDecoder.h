#pragma once
// The text a person reads in a raw MIME message: its HTML for the viewer, or plain text
// for previews, quoting, filters and the index. The message's own text part is chosen as
// a reader chooses it (never one of an attachment or a forwarded message) and decoded by
// its transfer encoding; charsets are reported, not converted. Texts end at their first NUL.
#include <optional>
#include <string>
#include <string_view>

class MimeBodyDecoder {
public:
    // Bodies longer than this are cut to kCutLength characters when the caller asks for it.
    static constexpr size_t kLongBody = 300000;
    static constexpr size_t kCutLength = 250000;

    struct Result {
        std::string text;
        // The charset of the text; not set where the caller's charset is to be left alone.
        std::optional<std::string> charset;
        // False when HTML was asked for and the message has none (text is then the body).
        bool found = true;
    };

    static Result ConvertToHtml(std::string_view body, std::string_view header, bool cutWhenLong);
    static Result ConvertToPlainText(std::string_view body, std::string_view header, bool cutWhenLong);
};

#pragma once
// Lists the attachments of a raw MIME message and, when asked, saves each one as a file in
// a folder. An attachment is a part other than the message's own texts that has a file
// name (RFC 2183 and 2231 parameters included) or a Content-ID; a forwarded message
// (message/rfc822) is one too, saved whole as ".eml", and its own attachments follow it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AttachmentExtractor {
public:
    struct Record {
        std::string fileName;
        // Not set for a message that is one single attachment.
        std::optional<std::string> fileType;
        std::optional<std::string> contentId; // "cid:..." or empty
        bool isInline = false;                // the part has a Content-ID
    };

    // Turns a decoded name (UTF-8) into the module's 8-bit text.
    using NameConverter = std::function<std::string(std::string_view)>;

    struct Request {
        std::string folder;       // where files go; nothing is counted or written without one
        bool writeFiles = false;
        NameConverter convertName; // ToSystemCodePage when not set
    };

    // The records in the order found. `count` grows by the number of named attachments
    // when a folder is given; with writeFiles, by the number of files actually written.
    static std::vector<Record> Extract(std::string_view header, std::string_view body, const Request& request,
                                       int& count);

    // A UTF-8 name in the system code page; kept as UTF-8 bytes when the page cannot hold
    // every character of it (a name of question marks would say nothing).
    static std::string ToSystemCodePage(std::string_view utf8);
};

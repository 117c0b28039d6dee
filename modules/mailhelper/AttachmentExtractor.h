#pragma once
// Lists the attachments of a raw MIME message and, when asked, saves each one as a file in
// a folder. Parts are found by searching for their header fields, like the body decoding.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AttachmentExtractor {
public:
    static constexpr int kMaxParts = 200;
    static constexpr int kMaxSkippedBlocks = 200;

    struct Record {
        std::string fileName;
        // Not set for a message that is one single attachment.
        std::optional<std::string> fileType;
        std::optional<std::string> contentId; // "cid:..." or empty
        bool isInline = false;                // the part has a Content-ID
    };

    // Decodes the encoded words of a name (RFC 2047).
    using NameDecoder = std::function<std::string(std::string_view)>;

    struct Request {
        std::string folder;       // where files go; nothing is counted or written without one
        bool writeFiles = false;
        NameDecoder decodeName;
    };

    // The records in the order found. `count` grows by the number of named attachments
    // when a folder is given; with writeFiles, by the number of files actually written.
    static std::vector<Record> Extract(std::string_view header, std::string_view body, const Request& request,
                                       int& count);

    // Decodes one attachment's text by its transfer-encoding kind (as the header scanner
    // reports it): base64, raw bytes for 7bit, 8bit and binary, quoted-printable otherwise.
    static std::string DecodeContent(std::string_view text, int kind);
};

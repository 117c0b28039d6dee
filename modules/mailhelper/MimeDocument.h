#pragma once
// A received message read as its MIME structure (RFC 2045, 2046, 2183, 2231, 5322) by
// GMime, tolerant of what real mail gets wrong: a missing closing delimiter, unquoted or
// odd boundaries, blanks around ":", "=" and ";", LF, CR LF or CR line ends. The parts are
// listed in the order they stand; the message's own texts are chosen as a reader chooses
// them, never from inside an attachment or a forwarded message.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _GByteArray;
struct _GMimeObject;
struct _GMimeMessage;

class MimeDocument {
public:
    // At most this many parts are listed, and multiparts nested deeper than this are not
    // walked into.
    static constexpr size_t kMaxParts = 200;
    static constexpr int kMaxDepth = 32;

    struct Part {
        _GMimeObject* object = nullptr; // owned by the document
        std::string mimeType;           // "type/subtype" in lower case
        std::string typeAsWritten;      // "type/subtype" as the message writes them
        std::string charset;            // a quoted value as written, an unquoted one in lower case
        std::string fileName;           // UTF-8, RFC 2231 and 2047 decoded; empty for none
        std::string contentId;          // without its angle brackets
        bool isForwardedMessage = false; // message/rfc822
        bool isBodyText = false;         // the plain or HTML text of the message that holds it
    };

    // The message as it reaches the helper: the header block and the body after the blank
    // line. A header block that holds the whole message (its end was not found by the
    // caller because the message has other line ends) is read as the whole message.
    MimeDocument(std::string_view header, std::string_view body);
    ~MimeDocument();
    MimeDocument(const MimeDocument&) = delete;
    MimeDocument& operator=(const MimeDocument&) = delete;

    // The calls a reader makes on one message (its HTML, its text, its attachments) come
    // one after another on one thread: the last message read on a thread is kept, so that
    // its structure is read once. A message is taken from there only when its header and
    // body are the same bytes.
    static std::shared_ptr<const MimeDocument> Read(std::string_view header, std::string_view body);

    // Leaf parts and forwarded messages (followed by their own parts), in order.
    const std::vector<Part>& Parts() const { return m_parts; }
    // The message is one part (no multipart, no forwarded message): its only Part.
    const Part* SinglePart() const;
    // The message's own text part of this subtype ("plain" or "html"), or nullptr.
    const Part* Body(std::string_view subtype) const;
    // The charset of the message's own header.
    std::string HeaderCharset() const;

    // The transfer-decoded bytes of a part; the whole message for a forwarded one.
    static std::string Content(const Part& part);
    // Content of a part of this document, kept once read: the plain-text conversion of a
    // mail that has only HTML and the HTML conversion read the same part.
    const std::string& KeptContent(const Part& part) const;
    // The subject of a forwarded message, UTF-8; empty for other parts.
    static std::string ForwardedSubject(const Part& part);

    // The charset parameter of a header block's Content-Type.
    static std::string CharsetOfHeader(std::string_view header);

private:
    bool Holds(std::string_view header, std::string_view body) const;
    void Walk(_GMimeObject* object, int depth, const _GMimeObject* plain, const _GMimeObject* html);

    std::string m_header;
    _GByteArray* m_joined = nullptr; // the whole message as parsed
    size_t m_bodyAt = std::string::npos; // where the body stands unchanged in m_joined
    _GMimeMessage* m_message = nullptr;
    std::vector<Part> m_parts;
    size_t m_plain = std::string::npos; // indexes into m_parts
    size_t m_html = std::string::npos;
    mutable std::vector<std::unique_ptr<std::string>> m_contents; // by index into m_parts
};

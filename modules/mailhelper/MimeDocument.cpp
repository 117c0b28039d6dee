/*
 * Parses a raw message with GMime into a flat list of parts and hands out their types, names,
 * charsets and decoded contents. The constructor joins header and body into one byte array, parses
 * it, picks the plain and HTML body texts with FindBody, and then lets Walk list the parts and
 * mark those two. The parts point into the parsed message, so they are usable only while their
 * document lives. Read keeps the last document of each thread, so that asking again about the same
 * message costs neither a second parse nor a second decoding of kept contents.
 */
#include "modules/mailhelper/MimeDocument.h"

#include "modules/mailhelper/AnsiText.h"
#include "modules/mailhelper/Base64Decoder.h"
#include "modules/mailhelper/GmimeLibrary.h"

#include <gmime/gmime.h>

#include <algorithm>

namespace {

std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the value of the charset parameter in a raw Content-Type value is quoted. The
// parameters are walked one by one (a ";" inside quotes does not end one); the value
// itself comes from GMime, which also joins RFC 2231 sections.
bool CharsetIsQuoted(std::string_view raw)
{
    size_t i = raw.find(';');
    while (i != std::string_view::npos && i < raw.size()) {
        ++i;
        while (i < raw.size() && IsBlank(raw[i]))
            ++i;
        const size_t nameStart = i;
        while (i < raw.size() && raw[i] != '=' && raw[i] != ';' && !IsBlank(raw[i]))
            ++i;
        const std::string name = AnsiText::Lower(raw.substr(nameStart, i - nameStart));
        while (i < raw.size() && IsBlank(raw[i]))
            ++i;
        if (i >= raw.size() || raw[i] != '=')
            continue;
        ++i;
        while (i < raw.size() && IsBlank(raw[i]))
            ++i;
        const bool quoted = i < raw.size() && raw[i] == '"';
        if (name == "charset")
            return quoted;
        // Moves to the closing quote so that a semicolon inside the value is not taken for the
        // next parameter; a backslash takes the following character with it, so an escaped quote
        // does not end the value.
        if (quoted) {
            for (++i; i < raw.size() && raw[i] != '"'; ++i)
                if (raw[i] == '\\')
                    ++i;
        }
        // A value ending in a backslash can leave i one past the end, hence the bound.
        i = raw.find(';', std::min(i, raw.size()));
    }
    return false;
}

// GMime returns the value without its quotes, so the raw header decides the case: charset=UTF-8
// gives "utf-8", while charset="UTF-8" stays "UTF-8". Without a raw header the value is lowered.
// The result is empty when there is no charset.
std::string CharsetOf(GMimeObject* object)
{
    GMimeContentType* type = g_mime_object_get_content_type(object);
    const std::string charset = Text(type ? g_mime_content_type_get_parameter(type, "charset") : nullptr);
    if (charset.empty())
        return charset;
    GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(object), "Content-Type");
    const char* raw = header ? g_mime_header_get_raw_value(header) : nullptr;
    return raw && CharsetIsQuoted(raw) ? charset : AnsiText::Lower(charset);
}

bool IsAttachment(GMimeObject* object)
{
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
    return disposition && g_mime_content_disposition_is_attachment(disposition);
}

bool HasType(GMimeObject* object, const char* type, const char* subtype)
{
    GMimeContentType* contentType = g_mime_object_get_content_type(object);
    return contentType && g_mime_content_type_is_type(contentType, type, subtype);
}

// The text part of this subtype that a reader shows for the object: not inside an
// attachment or a forwarded message; of a multipart/related only its start part.
GMimeObject* FindBody(GMimeObject* object, const char* subtype, int depth)
{
    if (!object || depth > MimeDocument::kMaxDepth || IsAttachment(object))
        return nullptr;
    // Text of another subtype ends this branch, and the caller goes on with the next sibling.
    if (HasType(object, "text", "*"))
        return HasType(object, "text", subtype) ? object : nullptr;
    // A forwarded message is not a multipart, so the search stops here and never enters it.
    if (!GMIME_IS_MULTIPART(object))
        return nullptr;
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const int count = g_mime_multipart_get_count(multipart);
    // Other multiparts, alternative and mixed among them, are searched depth first, and the first
    // match in message order wins.
    if (!HasType(object, "multipart", "related")) {
        for (int i = 0; i < count; ++i)
            if (GMimeObject* found = FindBody(g_mime_multipart_get_part(multipart, i), subtype, depth + 1))
                return found;
        return nullptr;
    }
    GMimeObject* start = nullptr;
    std::string startId = Text(g_mime_content_type_get_parameter(g_mime_object_get_content_type(object), "start"));
    // GMime gives content ids without angle brackets, so "<a@b>" has to become "a@b" before the
    // comparison below can match.
    if (startId.size() >= 2 && startId.front() == '<' && startId.back() == '>')
        startId = startId.substr(1, startId.size() - 2);
    for (int i = 0; !startId.empty() && i < count && !start; ++i) {
        GMimeObject* part = g_mime_multipart_get_part(multipart, i);
        if (Text(g_mime_object_get_content_id(part)) == startId)
            start = part;
    }
    // Without a start parameter, or with one that names no part, the first part is the start. An
    // empty multipart leaves it null, which FindBody answers with null.
    if (!start && count > 0)
        start = g_mime_multipart_get_part(multipart, 0);
    return FindBody(start, subtype, depth + 1);
}

bool HasBlankLine(std::string_view text)
{
    // The second pattern also finds CR LF CR LF, as that contains LF CR LF.
    for (std::string_view blank : {"\n\n", "\n\r\n", "\r\r"})
        if (text.find(blank) != std::string_view::npos)
            return true;
    return false;
}

// The message as one text: the header block, one blank line, the body. bodyAt is where
// the body stands unchanged in it, npos when it does not.
GByteArray* JoinMessage(std::string_view header, std::string_view body, size_t& bodyAt)
{
    bodyAt = std::string_view::npos;
    // The 4 spare bytes hold the CR LF CR LF put between header and body.
    GByteArray* raw = g_byte_array_sized_new(static_cast<guint>(header.size() + body.size() + 4));
    auto append = [raw](std::string_view text) {
        g_byte_array_append(raw, reinterpret_cast<const guint8*>(text.data()), static_cast<guint>(text.size()));
    };
    // The header argument may carry a whole message. It is then taken as it is, and bodyAt stays
    // npos, so Holds never matches such a document and Read parses it anew.
    if (body.empty() && HasBlankLine(header)) {
        append(header);
    } else {
        // Trailing line ends are dropped first, so that exactly one blank line follows whatever
        // the caller's header ended with. For "A: b" and CR LF, 4 bytes remain, 4 are added, and
        // bodyAt is 8.
        while (!header.empty() && (header.back() == '\r' || header.back() == '\n'))
            header.remove_suffix(1);
        append(header);
        append(header.empty() ? "\r\n" : "\r\n\r\n");
        bodyAt = raw->len;
        append(body);
    }
    // A message with CR line ends only: GMime reads LF and CR LF.
    const std::string_view joined(reinterpret_cast<const char*>(raw->data), raw->len);
    if (joined.find('\n') == std::string_view::npos && joined.find('\r') != std::string_view::npos) {
        bodyAt = std::string_view::npos;
        for (guint i = 0; i < raw->len; ++i)
            if (raw->data[i] == '\r')
                raw->data[i] = '\n';
    }
    return raw;
}

// The content of a part still stands in the parsed message's memory: it is decoded from
// there into one buffer of its final size, which spares the copies of a growing stream
// (a large attachment is read once and written once). Base64, the encoding of nearly
// every large attachment, goes through a decoder that takes whole groups at once (GMime's
// decodes a 30 MB attachment in about 100 ms).
bool DecodeInPlace(GMimeDataWrapper* content, std::string& decoded)
{
    // Returning false from here on means only that the content cannot be read from memory; Content
    // then lets GMime write it to a stream.
    GMimeStream* stream = g_mime_data_wrapper_get_stream(content);
    if (!stream || !GMIME_IS_STREAM_MEM(stream))
        return false;
    GByteArray* memory = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    if (!memory)
        return false;
    // The bounds mark this part's stretch within the bytes of the message. A negative end means
    // the stretch is open and runs to the end of the array.
    const gint64 end = stream->bound_end < 0 ? gint64(memory->len) : std::min(stream->bound_end, gint64(memory->len));
    if (stream->bound_start < 0 || stream->bound_start > end)
        return false;
    const char* text = reinterpret_cast<const char*>(memory->data) + stream->bound_start;
    const size_t length = size_t(end - stream->bound_start);
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
    if (encoding == GMIME_CONTENT_ENCODING_BASE64) {
        decoded = Base64Decoder::Decode(std::string_view(text, length));
        return true;
    }
    // What remains, such as 7bit, 8bit and binary, needs no decoding and is copied byte for byte.
    if (encoding != GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
        && encoding != GMIME_CONTENT_ENCODING_UUENCODE) {
        decoded.assign(text, length);
        return true;
    }
    GMimeEncoding state;
    g_mime_encoding_init_decode(&state, encoding);
    // The first resize makes room for the largest possible output, since the decoder writes
    // straight into the string; the second cuts it to the number of bytes really written.
    decoded.resize(g_mime_encoding_outlen(&state, length));
    decoded.resize(g_mime_encoding_flush(&state, text, length, decoded.data()));
    return true;
}

} // namespace

MimeDocument::MimeDocument(std::string_view header, std::string_view body)
{
    GmimeLibrary::Init();
    m_joined = JoinMessage(header, body, m_bodyAt);
    // The document holds a reference of its own until the destructor, because Holds compares later
    // input with these bytes and DecodeInPlace reads contents from them.
    g_byte_array_ref(m_joined);
    m_header.assign(header);
    GMimeStream* stream = g_mime_stream_mem_new_with_byte_array(m_joined);
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    m_message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    // With no message the part list stays empty; SinglePart then gives null and HeaderCharset an
    // empty string.
    if (!m_message)
        return;
    // Walk stops at kMaxParts, so the vector never outgrows this reservation.
    m_parts.reserve(kMaxParts);
    GMimeObject* root = g_mime_message_get_mime_part(m_message);
    // The bodies are chosen before the walk, because Walk sets isBodyText by comparing each object
    // with these two pointers.
    const GMimeObject* plain = FindBody(root, "plain", 0);
    const GMimeObject* html = FindBody(root, "html", 0);
    Walk(root, 0, plain, html);
    // Turns the chosen objects into indexes. A body that Walk did not list because the part limit
    // was reached matches nothing here.
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i].object == plain)
            m_plain = i;
        if (m_parts[i].object == html)
            m_html = i;
    }
}

MimeDocument::~MimeDocument()
{
    if (m_message)
        g_object_unref(m_message);
    g_byte_array_unref(m_joined);
}

// The caller shares ownership, so its document stays valid even after a later call on the same
// thread has replaced the kept one. The kept one stays in memory until then or until the thread
// ends.
std::shared_ptr<const MimeDocument> MimeDocument::Read(std::string_view header, std::string_view body)
{
    thread_local std::shared_ptr<const MimeDocument> last;
    if (!last || !last->Holds(header, body))
        last = std::make_shared<const MimeDocument>(header, body);
    return last;
}

bool MimeDocument::Holds(std::string_view header, std::string_view body) const
{
    // The length is compared before the bytes, which rejects most other messages cheaply and keeps
    // the view inside the array. The header is compared as the caller passed it, before trailing
    // line ends were dropped.
    return m_bodyAt != std::string::npos && header == m_header && m_bodyAt + body.size() == m_joined->len
        && std::string_view(reinterpret_cast<const char*>(m_joined->data) + m_bodyAt, body.size()) == body;
}

// Lists the leaves depth first in message order; a multipart gets no entry, only its children do.
// The depth and part limits bound both the recursion and the list for deeply nested or very large
// messages.
void MimeDocument::Walk(GMimeObject* object, int depth, const GMimeObject* plain, const GMimeObject* html)
{
    if (!object || depth > kMaxDepth || m_parts.size() >= kMaxParts)
        return;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            Walk(g_mime_multipart_get_part(multipart, i), depth + 1, plain, html);
        return;
    }
    Part part;
    part.object = object;
    GMimeContentType* type = g_mime_object_get_content_type(object);
    const std::string media = Text(type ? g_mime_content_type_get_media_type(type) : "application");
    const std::string subtype = Text(type ? g_mime_content_type_get_media_subtype(type) : "octet-stream");
    part.typeAsWritten = media + "/" + subtype;
    part.mimeType = AnsiText::Lower(part.typeAsWritten);
    part.charset = CharsetOf(object);
    part.contentId = Text(g_mime_object_get_content_id(object));
    if (GMIME_IS_PART(object))
        part.fileName = Text(g_mime_part_get_filename(GMIME_PART(object)));
    part.isForwardedMessage = GMIME_IS_MESSAGE_PART(object);
    part.isBodyText = object == plain || object == html;
    // A forwarded message is no GMimePart and has no file name from the call above, so its name
    // comes from the Content-Type's name parameter, or else from the disposition's filename.
    if (part.fileName.empty() && part.isForwardedMessage) {
        GMimeContentType* ct = g_mime_object_get_content_type(object);
        part.fileName = Text(ct ? g_mime_content_type_get_parameter(ct, "name") : nullptr);
        if (part.fileName.empty()) {
            GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
            part.fileName = Text(disposition ? g_mime_content_disposition_get_parameter(disposition, "filename") : nullptr);
        }
    }
    // Added before descending, so a forwarded message stands ahead of its own parts in the list.
    m_parts.push_back(std::move(part));
    if (!GMIME_IS_MESSAGE_PART(object))
        return;
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    if (!inner)
        return;
    GMimeObject* root = g_mime_message_get_mime_part(inner);
    // The forwarded message has body texts of its own, searched from its root. They get isBodyText
    // too, but Body does not return them, as the constructor compares only with the outer
    // message's choices. Depth keeps counting from the outside, so nested forwards cannot escape
    // the limit.
    Walk(root, depth + 1, FindBody(root, "plain", 0), FindBody(root, "html", 0));
}

const MimeDocument::Part* MimeDocument::SinglePart() const
{
    if (!m_message || m_parts.size() != 1 || m_parts.front().isForwardedMessage)
        return nullptr;
    // A multipart with one child also yields a list of one, but that child is not the root, so the
    // answer is null.
    return m_parts.front().object == g_mime_message_get_mime_part(m_message) ? &m_parts.front() : nullptr;
}

const MimeDocument::Part* MimeDocument::Body(std::string_view subtype) const
{
    // Every subtype other than "html" is answered with the plain text body.
    const size_t index = subtype == "html" ? m_html : m_plain;
    return index == std::string::npos ? nullptr : &m_parts[index];
}

std::string MimeDocument::HeaderCharset() const
{
    GMimeObject* root = m_message ? g_mime_message_get_mime_part(m_message) : nullptr;
    return root ? CharsetOf(root) : std::string();
}

// Gives a forwarded message as a whole mail text and an ordinary part as its decoded bytes; an
// object that is neither, or has no content, gives an empty string.
std::string MimeDocument::Content(const Part& part)
{
    GMimeStream* out = g_mime_stream_mem_new();
    if (GMIME_IS_MESSAGE_PART(part.object)) {
        if (GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part.object))) {
            // Saved as mail is stored, with CR LF line ends.
            GMimeFormatOptions* options = g_mime_format_options_new();
            g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), options, out);
            g_mime_format_options_free(options);
        }
    } else if (GMIME_IS_PART(part.object)) {
        GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part.object));
        if (std::string decoded; content && DecodeInPlace(content, decoded)) {
            g_object_unref(out);
            return decoded;
        }
        if (content)
            g_mime_data_wrapper_write_to_stream(content, out);
    }
    // The array belongs to the stream, so the bytes are copied before the stream is released.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
    std::string result(reinterpret_cast<const char*>(bytes->data), bytes->len);
    g_object_unref(out);
    return result;
}

// The part must be an element of this document's own list, not a copy, because its index is
// computed from its address. The content is decoded on first use and the reference holds as long
// as the document. Filling m_contents from a const method takes no lock, so a document has to stay
// on one thread.
const std::string& MimeDocument::KeptContent(const Part& part) const
{
    const size_t index = static_cast<size_t>(&part - m_parts.data());
    m_contents.resize(m_parts.size());
    if (!m_contents[index])
        m_contents[index] = std::make_unique<std::string>(Content(part));
    return *m_contents[index];
}

std::string MimeDocument::ForwardedSubject(const Part& part)
{
    if (!GMIME_IS_MESSAGE_PART(part.object))
        return {};
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part.object));
    return inner ? Text(g_mime_message_get_subject(inner)) : std::string();
}

std::string MimeDocument::CharsetOfHeader(std::string_view header)
{
    // Builds a temporary document instead of calling Read, so the message kept for this thread is
    // not displaced.
    return MimeDocument(header, {}).HeaderCharset();
}

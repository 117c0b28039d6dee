#include "mailui/reader/attachments/MessagePieces.h"

// GLib names a structure member "signals", which Qt keeps as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <QUuid>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

struct Entry {
    GMimeObject* object = nullptr;
    size_t subtreeEnd = 0; // index after the entries of a forwarded message's own parts
};

// The parts in the order the helper lists them: multiparts walked into, a forwarded
// message followed by its own parts.
void Walk(GMimeObject* object, int depth, std::vector<Entry>& entries)
{
    if (!object || depth > MessagePieces::kMaxDepth)
        return;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            Walk(g_mime_multipart_get_part(multipart, i), depth + 1, entries);
        return;
    }
    const size_t at = entries.size();
    entries.push_back({object, at + 1});
    if (GMIME_IS_MESSAGE_PART(object)) {
        if (GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)))
            Walk(g_mime_message_get_mime_part(inner), depth + 1, entries);
        entries[at].subtreeEnd = entries.size();
    }
}

// The message as the helper reads it: header, blank line, body; CR line ends read as LF.
std::string Joined(std::string_view header, std::string_view body)
{
    std::string joined;
    if (body.empty() && header.find("\n\n") != std::string_view::npos) {
        joined.assign(header);
    } else {
        while (!header.empty() && (header.back() == '\r' || header.back() == '\n'))
            header.remove_suffix(1);
        joined.reserve(header.size() + body.size() + 4);
        joined.append(header).append(header.empty() ? "\r\n" : "\r\n\r\n").append(body);
    }
    if (joined.find('\n') == std::string::npos)
        for (char& c : joined)
            if (c == '\r')
                c = '\n';
    return joined;
}

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};

std::string Serialised(GMimeObject* object)
{
    char* text = g_mime_object_to_string(object, nullptr);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

class PieceBuilder {
public:
    explicit PieceBuilder(std::vector<MessagePieces::Piece>& pieces) : m_pieces(pieces) {}

    void Add(GMimeObject* object, size_t weight)
    {
        if (m_used && m_used + weight > kRoom)
            Flush();
        m_units.push_back(Serialised(object));
        m_used += weight;
    }

    void Flush()
    {
        if (m_units.empty())
            return;
        const std::string boundary =
            "=_piece_" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
        MessagePieces::Piece piece;
        piece.header = "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"" + boundary + "\"";
        const std::string delimiter = "--" + boundary + "\n";
        piece.body = delimiter + "Content-Type: text/plain\n\n\n" + delimiter + "Content-Type: text/html\n\n\n";
        for (const std::string& unit : m_units)
            piece.body.append(delimiter).append(unit).append("\n");
        piece.body.append("--" + boundary + "--\n");
        m_pieces.push_back(std::move(piece));
        m_units.clear();
        m_used = 0;
    }

    // Two entries of each piece are its empty texts.
    static constexpr size_t kRoom = MessagePieces::kPartsPerCall - 2;

private:
    std::vector<MessagePieces::Piece>& m_pieces;
    std::vector<std::string> m_units;
    size_t m_used = 0;
};

} // namespace

size_t MessagePieces::CountDelimiterLines(std::string_view body)
{
    size_t count = 0;
    for (size_t at = 0; at < body.size();) {
        if (body.compare(at, 2, "--") == 0)
            ++count;
        const size_t end = body.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return count;
}

std::vector<MessagePieces::Piece> MessagePieces::Beyond(std::string_view header, std::string_view body)
{
    std::vector<Piece> pieces;
    if (CountDelimiterLines(body.empty() ? header : body) <= kPartsPerCall)
        return pieces;
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });

    const std::string joined = Joined(header, body);
    std::unique_ptr<GMimeStream, GObjectUnref> stream(g_mime_stream_mem_new_with_buffer(joined.data(), joined.size()));
    std::unique_ptr<GMimeParser, GObjectUnref> parser(g_mime_parser_new_with_stream(stream.get()));
    std::unique_ptr<GMimeMessage, GObjectUnref> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message)
        return pieces;
    std::vector<Entry> entries;
    Walk(g_mime_message_get_mime_part(message.get()), 0, entries);

    PieceBuilder builder(pieces);
    for (size_t i = kPartsPerCall; i < entries.size();) {
        // A forwarded message goes whole: the helper lists its own parts after it.
        const size_t subtree = std::max(entries[i].subtreeEnd, i + 1) - i;
        if (subtree <= PieceBuilder::kRoom) {
            builder.Add(entries[i].object, subtree);
            i += subtree;
            continue;
        }
        // Too many for one call: a piece of its own lists it and its first parts, the
        // rest follow one by one.
        builder.Flush();
        builder.Add(entries[i].object, PieceBuilder::kRoom);
        builder.Flush();
        i += PieceBuilder::kRoom;
    }
    builder.Flush();
    return pieces;
}

/*
 * Builds the query message for a domain's MX records and takes a DNS reply apart into records.
 * BuildMxQuery checks and encodes the domain first, then writes the fixed header and the question
 * around it. ParseReply runs one offset through the header, the questions, the answers and the
 * authority records; ReplyReader's methods check the bounds, move that offset and give false at
 * the first thing that doesn't fit. After a false the offset and the values read so far may be
 * partial.
 */
#include "modules/mailhelper/DnsMessage.h"

namespace {
constexpr size_t kHeaderLength = 12;
constexpr size_t kMaxLabelLength = 63;
constexpr size_t kMaxOwnerLength = 255;
constexpr size_t kMaxTargetLength = 251;
// A well-formed name has at most 127 labels, so it never follows more pointers than that.
constexpr int kMaxPointers = 127;

void AppendUint16(std::string& out, uint16_t value)
{
    out.push_back(char(value >> 8));
    out.push_back(char(value & 0xFF));
}

class ReplyReader {
public:
    explicit ReplyReader(std::string_view message)
        : m_message(message)
    {
    }

    bool Uint16(size_t& offset, uint16_t& value) const
    {
        if (offset + 2 > m_message.size())
            return false;
        value = uint16_t(Byte(offset) << 8 | Byte(offset + 1));
        offset += 2;
        return true;
    }

    bool Uint32(size_t& offset, uint32_t& value) const
    {
        uint16_t high = 0, low = 0;
        if (!Uint16(offset, high) || !Uint16(offset, low))
            return false;
        value = uint32_t(high) << 16 | low;
        return true;
    }

    // Reads the name at offset into text (labels joined by dots) and moves offset past the
    // name's bytes at that place (two bytes past the first pointer).
    bool Name(size_t& offset, std::string& text, size_t maxLength) const
    {
        text.clear();
        size_t at = offset;
        bool jumped = false;
        int pointers = 0;
        for (;;) {
            if (at >= m_message.size())
                return false;
            const uint8_t length = Byte(at);
            // Two set top bits mark a compression pointer; the other 14 bits count from the start
            // of the message. C0 0C gives 12, the first byte after the header.
            if ((length & 0xC0) == 0xC0) {
                if (at + 1 >= m_message.size() || ++pointers > kMaxPointers)
                    return false;
                // Only the first pointer ends the name at its own place, so later jumps must not
                // move offset again.
                if (!jumped)
                    offset = at + 2;
                jumped = true;
                at = size_t(length & 0x3F) << 8 | Byte(at + 1);
                continue;
            }
            if (length & 0xC0)
                return false; // the reserved label types
            if (length == 0) {
                if (!jumped)
                    offset = at + 1;
                return true;
            }
            if (at + 1 + length > m_message.size())
                return false;
            if (!text.empty())
                text.push_back('.');
            text.append(m_message.substr(at + 1, length));
            if (text.size() > maxLength)
                return false;
            at += 1 + length;
        }
    }

    bool Record(size_t& offset, DnsResourceRecord& record) const
    {
        if (!Name(offset, record.owner, kMaxOwnerLength) || !Uint16(offset, record.type) ||
            !Uint16(offset, record.recordClass) || !Uint32(offset, record.timeToLive) ||
            !Uint16(offset, record.dataLength))
            return false;
        const size_t dataEnd = offset + record.dataLength;
        if (dataEnd > m_message.size())
            return false;
        // data walks through the record's contents while offset keeps the place. Only the end of
        // the name as stored here is held against dataEnd; a pointer in it may lead elsewhere in
        // the message.
        size_t data = offset;
        if (record.type == DnsMessage::kTypeMx) {
            if (record.dataLength < 3 || !Uint16(data, record.preference) ||
                !Name(data, record.target, kMaxTargetLength) || data > dataEnd)
                return false;
        } else if (record.type == DnsMessage::kTypeNs) {
            if (!Name(data, record.target, kMaxTargetLength) || data > dataEnd)
                return false;
        }
        // Other types are skipped whole, and so are bytes left over after the name, because the
        // next record starts where dataLength says.
        offset = dataEnd;
        return true;
    }

    bool Records(size_t& offset, uint16_t count, std::vector<DnsResourceRecord>& records) const
    {
        // Every record takes at least 11 bytes, so an absurd count ends at the message's end.
        for (uint16_t i = 0; i < count; ++i) {
            DnsResourceRecord record;
            if (!Record(offset, record))
                return false;
            records.push_back(std::move(record));
        }
        return true;
    }

private:
    // The cast keeps bytes from 0x80 up from turning negative where char is signed. The index
    // isn't checked here, so callers test the size first.
    uint8_t Byte(size_t offset) const { return uint8_t(m_message[offset]); }

    std::string_view m_message;
};
} // namespace

bool DnsMessage::BuildMxQuery(std::string_view domain, uint16_t id, std::string& message)
{
    if (!domain.empty() && domain.back() == '.')
        domain.remove_suffix(1);
    if (domain.empty() || domain.size() > kMaxDomainLength)
        return false;
    std::string name;
    size_t start = 0;
    // For "ab.com" the loop writes 2, a, b, 3, c, o, m and the closing 0 follows: 8 bytes, which
    // make a message of 12 + 8 + 4 = 24. In "a..b" the middle label is empty and the domain is
    // refused.
    for (;;) {
        const size_t dot = domain.find('.', start);
        const std::string_view label = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (label.empty() || label.size() > kMaxLabelLength)
            return false;
        name.push_back(char(label.size()));
        name.append(label);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    name.push_back('\0');
    message.clear();
    AppendUint16(message, id);
    AppendUint16(message, 0x0100); // a standard query, recursion desired
    AppendUint16(message, 1);
    AppendUint16(message, 0);
    AppendUint16(message, 0);
    AppendUint16(message, 0);
    message += name;
    AppendUint16(message, kTypeMx);
    AppendUint16(message, kClassIn);
    return true;
}

bool DnsMessage::ParseReply(std::string_view message, DnsReply& reply)
{
    const ReplyReader reader(message);
    reply = DnsReply();
    size_t offset = 0;
    uint16_t flags = 0, questions = 0, answers = 0, authority = 0, additional = 0;
    if (message.size() < kHeaderLength || !reader.Uint16(offset, reply.id) || !reader.Uint16(offset, flags) ||
        !reader.Uint16(offset, questions) || !reader.Uint16(offset, answers) || !reader.Uint16(offset, authority) ||
        !reader.Uint16(offset, additional))
        return false;
    // Flags of 0x8183 give truncated false and response code 3; 0x8380 gives true and 0.
    reply.truncated = (flags & 0x0200) != 0;
    reply.responseCode = uint8_t(flags & 0x000F);
    for (uint16_t i = 0; i < questions; ++i) {
        std::string name;
        if (!reader.Name(offset, name, kMaxOwnerLength) || offset + 4 > message.size())
            return false;
        offset += 4;
    }
    // The sections lie back to back without any index, so the answers must be read first to find
    // where authority begins.
    return reader.Records(offset, answers, reply.answers) && reader.Records(offset, authority, reply.authority);
}

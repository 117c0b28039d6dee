/*
 * Joins fields into one text and splits it again, with a single status for both directions. A
 * written text is mapped to wire letters first and then escaped; a read one is unescaped first and
 * then mapped back. Reads move m_readPosition forward through m_data, which Attach replaces and
 * rewinds. Numbers travel as decimal text through the same two paths.
 */
#include "online/CFieldBuffer.h"

#include "online/CLetterMapping.h"

#include <cctype>

namespace {
constexpr char kSeparator = '|';
constexpr char kEscape = '$';

// scanf "%ld" with a 32-bit long: blanks, an optional sign, then digits; what follows the
// digits is ignored and the value wraps at 32 bits.
std::optional<int32_t> ScanLong(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        return std::nullopt;
    // Unsigned, because signed overflow is undefined: 4294967297 wraps to 1 here, and 4294967295
    // becomes -1 in the final cast.
    uint32_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = value * 10u + static_cast<uint32_t>(text[at] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}
} // namespace

void CFieldBuffer::Attach(const char* bytes, int length)
{
    if (!bytes)
        m_data.clear();
    else if (length == -1)
        m_data.assign(bytes);
    else
        m_data.assign(bytes, static_cast<size_t>(length < 0 ? 0 : length));
    m_readPosition = 0;
    m_status = STATUS_OK;
    m_errorText.clear();
}

void CFieldBuffer::Attach(std::string&& fieldText)
{
    m_data = std::move(fieldText);
    m_readPosition = 0;
    m_status = STATUS_OK;
    m_errorText.clear();
}

bool CFieldBuffer::AddText(const std::string& text)
{
    const std::string mapped = CLetterMapping::ToWire(text);
    if (m_status != STATUS_OK)
        return false;
    if (!m_data.empty())
        m_data += kSeparator;
    size_t appended = 0;
    for (const char byte : mapped) {
        // a|b is stored as a$|b; only the text's own bytes count towards the limit, not the added
        // escapes.
        if (byte == kEscape || byte == kSeparator)
            m_data += kEscape;
        m_data += byte;
        if (++appended > kMaxFieldText + 1u) {
            SetError(STATUS_TOO_LONG, mapped.substr(0, kMaxFieldText));
            return false;
        }
    }
    return true;
}

bool CFieldBuffer::AddInt(int32_t value)
{
    return AddText(std::to_string(value));
}

std::optional<std::string> CFieldBuffer::ReadText()
{
    if (m_status != STATUS_OK)
        return std::nullopt;
    const size_t end = m_data.size();
    std::string field;
    size_t at = m_readPosition;
    // With a$|b|c this yields a|b and stops behind the second bar, at c. At the end of the data
    // the loop does not run and the field is empty.
    while (at < end && m_data[at] != '\0') {
        char byte = m_data[at++];
        if (byte == kSeparator)
            break;
        if (byte == kEscape) {
            // A '$' as the last byte has nothing to escape, so the field is malformed.
            if (at >= end) {
                m_readPosition = at;
                SetError(STATUS_MALFORMED, field);
                return std::nullopt;
            }
            byte = m_data[at++];
        }
        field += byte;
        if (field.size() >= size_t(kMaxFieldText)) {
            m_readPosition = at;
            SetError(STATUS_TOO_LONG, field.substr(0, kMaxFieldText));
            return std::nullopt;
        }
    }
    m_readPosition = at;
    return CLetterMapping::FromWire(field);
}

int32_t CFieldBuffer::ReadInt()
{
    const std::optional<std::string> text = ReadText();
    if (!text)
        return 0;
    // A read past the end gives an empty text, so a missing number sets status 1 instead of
    // passing for a plain 0.
    const std::optional<int32_t> value = ScanLong(*text);
    if (!value) {
        SetError(STATUS_NOT_A_NUMBER, *text);
        return 0;
    }
    return *value;
}

void CFieldBuffer::SetError(int code, const std::string& text)
{
    if (m_status != STATUS_OK)
        return;
    m_status = code;
    m_errorText = text.substr(0, kMaxFieldText);
}

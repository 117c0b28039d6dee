#include "mail/accounts/CEmailRawMessage.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cctype>

namespace {

bool SameNoCase(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

} // namespace

BOOL CEmailRawMessage::SetText(const char* text)
{
    m_hasText = text != nullptr;
    m_text = text ? std::string(text) : std::string();
    return TRUE;
}

void CEmailRawMessage::Attach(std::string text)
{
    m_text = std::move(text);
    m_hasText = true;
}

size_t CEmailRawMessage::HeaderEnd() const
{
    const size_t end = m_text.find("\r\n\r\n");
    return end == std::string::npos ? m_text.size() : end;
}

std::string CEmailRawMessage::GetHeader() const
{
    return m_text.substr(0, HeaderEnd());
}

std::string CEmailRawMessage::GetBody() const
{
    // By length: a body may hold NUL bytes, and everything after one is still body.
    const size_t end = m_text.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : m_text.substr(end + 4);
}

const char* CEmailRawMessage::GetBodyStart() const
{
    const size_t end = m_text.find("\r\n\r\n");
    return end == std::string::npos ? "" : m_text.c_str() + end + 4;
}

QString CEmailRawMessage::GetHeaderField(const char* name, int occurrence) const
{
    if (m_text.empty())
        return QString();
    const std::string header = "\r\n" + GetHeader();
    const std::string needle = "\r\n" + std::string(name) + ":";
    auto from = header.begin();
    auto found = header.end();
    for (int n = 0; n <= occurrence; ++n) {
        found = std::search(from, header.end(), needle.begin(), needle.end(), SameNoCase);
        if (found == header.end())
            return QString();
        from = found + 1;
    }
    size_t start = size_t(found - header.begin()) + needle.size();
    size_t end = start;
    for (;;) {
        end = header.find("\r\n", end);
        if (end == std::string::npos) {
            end = header.size();
            break;
        }
        const char next = end + 2 < header.size() ? header[end + 2] : '\0';
        if (next != ' ' && next != '\t')
            break;
        end += 2;
    }
    std::string value;
    value.reserve(end - start);
    for (size_t i = start; i < end; ++i) {
        if (header[i] == '\r' && i + 1 < end && header[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (header[i] != '\t')
            value += header[i];
    }
    const size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos)
        return QString();
    value = value.substr(first, value.find_last_not_of(' ') - first + 1);
    return QString::fromStdU16String(CodePageToWide(value));
}

QString CEmailRawMessage::GetDate() const
{
    const QString date = GetHeaderField("Date");
    if (!date.isEmpty())
        return date;
    const QString received = GetHeaderField("Received");
    const qsizetype semicolon = received.lastIndexOf(u';');
    if (semicolon < 0)
        return QString();
    QString rest = received.mid(semicolon + 1);
    qsizetype blanks = 0;
    while (blanks < rest.size() && rest[blanks] == u' ')
        ++blanks;
    return rest.mid(blanks);
}

QString CEmailRawMessage::GetReplyAddress() const
{
    for (const char* name : {"Reply-To", "From", "Sender", "Return-Path"}) {
        const QString value = GetHeaderField(name);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

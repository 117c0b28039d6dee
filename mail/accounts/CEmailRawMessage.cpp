/*
 * Splits the held text at its first blank line and looks up header fields in the part before it.
 * Nothing is cached: GetHeader, GetBody, GetBodyStart and GetHeaderField each call
 * SplitAtBlankLine, which relies on LineBreakAt to recognise the line endings. GetDate and
 * GetReplyAddress build on GetHeaderField and fall back to other fields when the first choice is
 * empty.
 */
#include "mail/accounts/CEmailRawMessage.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool SameNoCase(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// The length of the line break at i: CR LF, or a lone LF or CR as some programs write
// them; 0 when there is none.
size_t LineBreakAt(const std::string& text, size_t i)
{
    if (i >= text.size())
        return 0;
    if (text[i] == '\r')
        return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    return text[i] == '\n' ? 1 : 0;
}

} // namespace

BOOL CEmailRawMessage::SetText(const char* text)
{
    // m_hasText tells a null text (length -1) from an empty one (length 0).
    m_hasText = text != nullptr;
    m_text = text ? std::string(text) : std::string();
    return TRUE;
}

void CEmailRawMessage::Attach(std::string text)
{
    m_text = std::move(text);
    m_hasText = true;
}

// "A: 1\r\n\r\nhi" breaks at 4 and again at 6, so headerEnd is 4 and bodyStart is 8. The last
// header line's own break belongs to neither part.
CEmailRawMessage::Split CEmailRawMessage::SplitAtBlankLine() const
{
    for (size_t i = m_text.find_first_of("\r\n"); i != std::string::npos; i = m_text.find_first_of("\r\n", i)) {
        const size_t lineBreak = LineBreakAt(m_text, i);
        if (const size_t blankLine = LineBreakAt(m_text, i + lineBreak))
            return {i, i + lineBreak + blankLine};
        i += lineBreak;
    }
    return {m_text.size(), std::string::npos};
}

std::string CEmailRawMessage::GetHeader() const
{
    return m_text.substr(0, SplitAtBlankLine().headerEnd);
}

std::string CEmailRawMessage::GetBody() const
{
    // By length: a body may hold NUL bytes, and everything after one is still body.
    const size_t start = SplitAtBlankLine().bodyStart;
    return start == std::string::npos ? std::string() : m_text.substr(start);
}

// Points into m_text, so it holds only until the text changes; read as a C string it ends at the
// first NUL, unlike GetBody.
const char* CEmailRawMessage::GetBodyStart() const
{
    const size_t start = SplitAtBlankLine().bodyStart;
    return start == std::string::npos ? "" : m_text.c_str() + start;
}

QString CEmailRawMessage::GetHeaderField(const char* name, int occurrence) const
{
    const size_t headerEnd = SplitAtBlankLine().headerEnd;
    const size_t nameLength = std::strlen(name);
    int seen = 0;
    for (size_t line = 0; line < headerEnd;) {
        // The search gives npos on a last line without a break; min brings that back to headerEnd.
        size_t lineEnd = std::min(m_text.find_first_of("\r\n", line), headerEnd);
        const bool matches = lineEnd - line > nameLength && m_text[line + nameLength] == ':'
            && std::equal(name, name + nameLength, m_text.begin() + std::ptrdiff_t(line), SameNoCase);
        // seen counts matching lines only: for occurrence 1 the first match compares 0 < 1 and is
        // passed over, the second 1 < 1 and is taken.
        if (!matches || seen++ < occurrence) {
            line = lineEnd + LineBreakAt(m_text, lineEnd);
            continue;
        }
        // The value with its folded continuation lines (those starting with a blank or a
        // tab), line breaks and tabs removed.
        std::string value;
        size_t from = line + nameLength + 1;
        for (;;) {
            for (size_t i = from; i < lineEnd; ++i)
                if (m_text[i] != '\t')
                    value += m_text[i];
            // "To: a,\r\n b" gathers " a," and then " b", which trims to "a, b".
            const size_t next = lineEnd + LineBreakAt(m_text, lineEnd);
            if (next >= headerEnd || (m_text[next] != ' ' && m_text[next] != '\t'))
                break;
            from = next;
            lineEnd = std::min(m_text.find_first_of("\r\n", next), headerEnd);
        }
        const size_t first = value.find_first_not_of(' ');
        if (first == std::string::npos)
            return QString();
        value = value.substr(first, value.find_last_not_of(' ') - first + 1);
        return QString::fromStdU16String(CodePageToWide(value));
    }
    return QString();
}

QString CEmailRawMessage::GetDate() const
{
    const QString date = GetHeaderField("Date");
    if (!date.isEmpty())
        return date;
    const QString received = GetHeaderField("Received");
    // The date stands after the last ";", so "from a; by b; 1 Jan" yields "1 Jan".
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

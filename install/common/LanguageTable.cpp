/*
 * Reads a language file into a map from line number to text, and answers lookups from that map.
 * Load cuts the bytes at line feeds, passes each kept text through ExpandLineEscapes and only then
 * decodes it from the system code page.
 */
#include "install/common/LanguageTable.h"

#include "platform/CodePage.h"

#include <QFile>

#include <cstdlib>

namespace {
constexpr qsizetype kMaxTextLength = 1023;
constexpr qsizetype kLongestIgnoredLine = 5;
constexpr qsizetype kDigitsLookedAt = 19;
} // namespace

std::optional<QByteArray> ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void ExpandLineEscapes(QByteArray& text)
{
    if (const qsizetype crlf = text.indexOf("\r\n"); crlf >= 0)
        text.truncate(crlf);
    if (const qsizetype lf = text.indexOf('\n'); lf >= 0)
        text.truncate(lf);
    // The longer escape goes first; otherwise the second replacement would take its "\n" half and
    // leave a stray "\r" in the text.
    text.replace("\\r\\n", "  \r\n");
    text.replace("\\n", "\r\n");
}

bool LanguageTable::Load(const QString& path)
{
    // Cleared before the file is opened, so a failed load leaves an empty table rather than the
    // old texts.
    m_texts.clear();
    const std::optional<QByteArray> bytes = ReadWholeFile(path);
    if (!bytes)
        return false;
    qsizetype start = 0;
    for (qsizetype lineFeed = bytes->indexOf('\n', start); lineFeed >= 0;
         start = lineFeed + 1, lineFeed = bytes->indexOf('\n', start)) {
        if (lineFeed - start <= kLongestIgnoredLine)
            continue;
        const int number = std::atoi(bytes->mid(start, 4).constData());
        // Skips four digits and the separator but keeps the line ending for ExpandLineEscapes to
        // cut: in "0123:Hi\r\n" the feed is at 8, so four bytes from 5 are taken.
        QByteArray text = bytes->mid(start + 5, std::min(lineFeed + 1 - (start + 5), kMaxTextLength));
        ExpandLineEscapes(text);
        m_texts[number] = FromSystemCodePage(std::string_view(text.constData(), size_t(text.size())));
    }
    return !m_texts.empty();
}

QString LanguageTable::GetText(int line) const
{
    const auto found = m_texts.find(line);
    return found == m_texts.end() ? QString() : found->second;
}

QString LanguageTable::GetTextOrDefault(const QString& literal) const
{
    const qsizetype colon = literal.indexOf(u':');
    if (colon < 0)
        return literal;
    const int number = std::atoi(literal.left(std::min(colon, kDigitsLookedAt)).toLatin1().constData());
    const auto found = m_texts.find(number);
    return found == m_texts.end() ? literal.mid(colon + 1) : found->second;
}

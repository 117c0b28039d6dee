/*
 * Builds a small HTML page around a converted body, in the remembered font, and saves it as pure
 * ASCII. The face and size come from the registry, the page is put together as a string, and its
 * characters outside ASCII become numeric references just before writing.
 */
#include "mailui/sending/WriteTextAsHtmlFile.h"

#include "foundation/RegistryAccess.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cstdint>

QString LastHtmlFontFace()
{
    const QString face = GetRegString(u"HTML_last_font", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    return face.isEmpty() ? QStringLiteral("Arial") : face;
}

int LastHtmlFontSize()
{
    const LONG size = ReadRegInt(u"HTML_last_font_size", 2, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    return size >= 1 && size <= 7 ? int(size) : 2;
}

QByteArray AsciiWithCharacterReferences(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    const char16_t* next = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = next + text.size();
    while (next < end) {
        // ASCII runs are copied whole.
        const char16_t* const run = next;
        while (next < end && *next < 0x80)
            ++next;
        if (next != run) {
            const qsizetype at = out.size();
            out.resize(at + (next - run));
            std::transform(run, next, out.data() + at, [](char16_t c) { return char(c); });
            continue;
        }
        char32_t c = *next++;
        // A valid surrogate pair becomes one code point, so D83D DE00 is written as &#128512;.
        // Half a pair has no code point of its own and becomes the replacement character.
        if (QChar::isHighSurrogate(c) && next < end && QChar::isLowSurrogate(*next))
            c = QChar::surrogateToUcs4(char16_t(c), *next++);
        else if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;
        char number[16];
        const auto written = std::to_chars(number, number + sizeof number, uint32_t(c));
        out.append("&#", 2).append(number, written.ptr - number).append(';');
    }
    return out;
}

bool WriteTextAsHtmlFile(const QString& path, const QString& text)
{
    // The face stands inside a quoted attribute, which a bare quote would end early.
    const QString face = QString(LastHtmlFontFace()).replace(u'"', QStringLiteral("&quot;"));
    const QString body = QStringLiteral("<FONT face=\"%1\" size=%2>%3</FONT>").arg(face).arg(LastHtmlFontSize()).arg(text);
    const QString page = QStringLiteral("<HTML><HEAD>\r\n</HEAD>\r\n<BODY>\r\n<DIV>%1</DIV></BODY></HTML>").arg(body);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write is not needed here: QSaveFile remembers a failed write and commit then
    // returns false, leaving a file already at that path as it was.
    file.write(AsciiWithCharacterReferences(page));
    return file.commit();
}

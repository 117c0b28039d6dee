/*
 * Decodes percent escapes by gathering neighbouring ones into a run of bytes and turning the run
 * into text as soon as an ordinary character or the end follows. The run is needed because one
 * character may take several escapes: %C3%A9 is a single é.
 */
#include "mailui/sending/UrlDecodeText.h"

#include <QByteArray>
#include <QStringDecoder>

namespace {
int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The byte of a well-formed escape at position, or -1.
int EscapedByte(const QString& text, qsizetype position)
{
    if (position + 2 >= text.size() || text[position] != u'%')
        return -1;
    const int high = HexValue(text[position + 1]);
    const int low = HexValue(text[position + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

QString DecodeBytes(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the run an error instead of a wait for more
    // bytes, so %C3 alone becomes the Latin-1 Ã.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}
} // namespace

BOOL UrlDecodeText(QString& text)
{
    QString decoded;
    decoded.reserve(text.size());
    QByteArray run;
    qsizetype position = 0;
    while (position < text.size()) {
        const int byte = EscapedByte(text, position);
        if (byte >= 0) {
            run.append(char(byte));
            position += 3;
            continue;
        }
        if (!run.isEmpty()) {
            decoded += DecodeBytes(run);
            run.clear();
        }
        decoded += text[position++];
    }
    if (!run.isEmpty())
        decoded += DecodeBytes(run);
    // Existing pairs are reduced to LF first; otherwise they would end up as CR CR LF.
    decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    decoded.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    text = decoded;
    return TRUE;
}

#include "mailui/sending/WriteTextAsHtmlFile.h"

#include "foundation/RegistryAccess.h"

#include <QFile>
#include <QSaveFile>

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
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80)
            out.append(char(c));
        else
            out.append("&#" + QByteArray::number(uint(c)) + ';');
    }
    return out;
}

bool WriteTextAsHtmlFile(const QString& path, const QString& text)
{
    const QString face = QString(LastHtmlFontFace()).replace(u'"', QStringLiteral("&quot;"));
    const QString body = QStringLiteral("<FONT face=\"%1\" size=%2>%3</FONT>").arg(face).arg(LastHtmlFontSize()).arg(text);
    const QString page = QStringLiteral("<HTML><HEAD>\r\n</HEAD>\r\n<BODY>\r\n<DIV>%1</DIV></BODY></HTML>").arg(body);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(AsciiWithCharacterReferences(page));
    return file.commit();
}

/*
 * Sorts picture addresses into remote and local ones and turns a local address into a path.
 * ImageUrlToPath cuts the scheme, hands the rest to UrlUnescape and changes its argument in place;
 * the remote test and the file name cut only read the text. Nothing but two compiled patterns
 * lives on between calls.
 */
#include "modules/letters/model/ImageSource.h"

#include <QRegularExpression>

namespace {
int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return 0;
}
}

std::string UrlUnescape(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            result += ' ';
        } else if (c == '%') {
            int value = 0;
            if (i + 2 < text.size()) {
                // "%20" gives 16 * 2 + 0 = 32, a blank. Stepping over the digits here leaves the
                // loop's own ++i to reach the next character.
                value = 16 * HexValue(text[i + 1]) + HexValue(text[i + 2]);
                i += 2;
            } else if (i + 1 < text.size()) {
                value = HexValue(text[i + 1]);
                i += 1;
            } else {
                continue;
            }
            if (value != 0)
                result += char(value);
        } else {
            result += c;
        }
    }
    return result;
}

void ImageUrlToPath(QString& source)
{
    if (source.startsWith(u"file://"_qs, Qt::CaseInsensitive)) {
        QString rest = source.mid(7);
        // "file:///C:/x" from templates made on another system keeps its drive letter.
        static const QRegularExpression drive(u"^/[A-Za-z]:"_qs);
        if (drive.match(rest).hasMatch())
            rest.remove(0, 1);
        source = QString::fromStdString(UrlUnescape(rest.toStdString()));
    }
    source.replace(u'\\', u'/');
}

bool IsRemoteImageSource(const QString& source)
{
    const QString lower = source.toLower();
    if (lower.startsWith(u"http_cv_blocked:"_qs))
        return true;
    static const QRegularExpression address(u"[a-z][a-z0-9+.-]*://"_qs);
    for (auto match = address.globalMatch(lower); match.hasNext();) {
        if (match.next().captured() != u"file://"_qs)
            return true;
    }
    return false;
}

QString FileNameOfSource(const QString& source)
{
    const qsizetype cut = std::max(source.lastIndexOf(u'/'), source.lastIndexOf(u'\\'));
    // Without a separator cut is -1, and mid(0) is the whole text.
    return source.mid(cut + 1);
}

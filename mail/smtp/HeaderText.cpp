/*
 * Makes text fit for a header field or command line, either by returning a copy with the offending
 * characters replaced one for one by blanks, or by only reporting that they are there.
 */
#include "mail/smtp/HeaderText.h"

namespace {
bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}
} // namespace

QString WithoutLineBreaks(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return out;
}

QString WithoutControlCharacters(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (IsControl(c))
            c = u' ';
    return out;
}

bool HasControlCharacters(const QString& text)
{
    for (QChar c : text)
        if (IsControl(c))
            return true;
    return false;
}

QString QuotedString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : WithoutControlCharacters(text)) {
        // For example, a"b becomes "a\"b" with its outer quotes.
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

bool IsPlainAddress(const QString& address)
{
    if (address.isEmpty())
        return false;
    // Only forbidden characters are looked for: an address without '@' or with non-ASCII letters
    // passes.
    for (QChar c : address)
        if (IsControl(c) || c == u' ' || QStringView(u"<>,;:\"()\\").contains(c))
            return false;
    return true;
}

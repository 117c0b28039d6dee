#include "mailui/sending/CMailtoParser.h"

#include "mailui/sending/UrlDecodeText.h"

namespace {
// Lower-cases A to Z only: a full lower-casing may change the length of the text (one
// letter can become two), and then the positions found would not fit the text received.
QString LowerAscii(const QString& text)
{
    QString lowered = text;
    for (QChar& c : lowered)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return lowered;
}

bool IsControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

QString HeaderValue(QString text)
{
    for (QChar& c : text)
        if (IsControl(c))
            c = u' ';
    return text;
}

QString BodyValue(QString text)
{
    for (QChar& c : text)
        if (IsControl(c) && c != u'\r' && c != u'\n' && c != u'\t')
            c = u' ';
    return text;
}

void JoinAddresses(QString& to, const QString& more)
{
    if (more.trimmed().isEmpty())
        return;
    to = to.trimmed().isEmpty() ? more : to + QStringLiteral("; ") + more;
}
} // namespace

void CMailtoParser::SetText(const QString& text)
{
    m_text = text;
    m_lowered = LowerAscii(text);
}

QString CMailtoParser::GetBetween(const QString& startMark, const QString& endMark) const
{
    const qsizetype start = m_lowered.indexOf(startMark);
    if (start < 0)
        return QString();
    const qsizetype from = start + startMark.size();
    const qsizetype end = m_lowered.indexOf(endMark, from);
    QString value = m_text.mid(from, end < 0 ? -1 : end - from);
    UrlDecodeText(value);
    return value;
}

QString CMailtoParser::GetField(const QString& key, const QString& alternativeKey, const QString& endMark) const
{
    const QString value = GetBetween(key, endMark);
    return value.isEmpty() ? GetBetween(alternativeKey, endMark) : value;
}

MailtoFields ParseMailtoText(const QString& text)
{
    CMailtoParser parser;
    parser.SetText(text);
    MailtoFields fields;
    fields.to = parser.GetBetween(QStringLiteral("mailto:"), QStringLiteral("?"));
    JoinAddresses(fields.to, parser.GetField(QStringLiteral("&to="), QStringLiteral("?to="), QStringLiteral("&")));
    fields.to = HeaderValue(fields.to);
    fields.cc = HeaderValue(parser.GetField(QStringLiteral("&cc="), QStringLiteral("?cc="), QStringLiteral("&")));
    fields.bcc = HeaderValue(parser.GetField(QStringLiteral("&bcc="), QStringLiteral("?bcc="), QStringLiteral("&")));
    fields.subject =
        HeaderValue(parser.GetField(QStringLiteral("&subject="), QStringLiteral("?subject="), QStringLiteral("&")));
    fields.body = BodyValue(parser.GetField(QStringLiteral("&body="), QStringLiteral("?body="), QStringLiteral("&")));
    return fields;
}

bool IsMailtoText(const QString& text)
{
    return text.contains(QStringLiteral("mailto:"), Qt::CaseInsensitive);
}

/*
 * Wraps text in a complete HTML page, first decoding and escaping a message body when asked to.
 * Without decode the text goes in unchanged and must be HTML already.
 */
#include "mailui/sending/PlainTextToHtmlDocument.h"

#include "mail/accounts/MAILDETAILS.h"
#include "mail/store/CEmailHelperClient.h"
#include "platform/CodePage.h"

QString BuildCharsetMetaTag(const QString& charset)
{
    if (charset.isEmpty())
        return QString();
    return QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">").arg(EscapeHtmlText(charset));
}

QString EscapeHtmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the source keeps the "&" of a new entity from being escaped again.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

void PlainTextToHtmlDocument(QString& text, MAILDETAILS& source, BOOL decode, CEmailHelperClient& helper)
{
    QString charset;
    if (decode) {
        const std::string& body = source.Body.GetText();
        if (!helper.ConvertBodyToPlainText(source.sRawHeader, body, text, charset))
            text = FromSystemCodePage(body);
        // Escaping comes before the line breaks, or the <BR> tags would be escaped too. CR LF is
        // first reduced to LF so that both forms give one <BR>.
        text = EscapeHtmlText(text);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QStringLiteral("\n"), QStringLiteral("<BR>\r\n"));
    }
    text = QStringLiteral("<HTML><HEAD>%1</HEAD><BODY>\r\n%2\r\n</BODY></HTML>").arg(BuildCharsetMetaTag(charset), text);
}

#include "mailui/sending/CEmailReplyBody.h"

#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/html/document/HeadlessDocument.h"
#include "foundation/html/document/HtmlBstr.h"
#include "foundation/html/document/HtmlPtr.h"
#include "foundation/html/document/IHTMLBodyElement.h"
#include "foundation/html/document/IHTMLElement.h"
#include "foundation/html/document/IHTMLStyle.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mail/store/CEmailHelperClient.h"
#include "mailui/composer/extras/ReaderTempFolder.h"
#include "mailui/sending/PlainTextToHtmlDocument.h"
#include "mailui/sending/ServerOperationHooks.h"
#include "mailui/sending/WriteTextAsHtmlFile.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

namespace {
constexpr LPCWSTR kMainKey = CALVORO_MAIN_KEY;
const QString kHead = QStringLiteral("<HTML>\r\n<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=%s\"> \t\t</HEAD>\r\n%s\r\n");
const QString kReplyTemplate = kHead + QStringLiteral(
    "<DIV>%s</DIV><BLOCKQUOTE style=\"PADDING-RIGHT: 0px; PADDING-LEFT: 5px; MARGIN-LEFT: 5px; BORDER-LEFT: #000000 2px solid; MARGIN-RIGHT: 0px\">\r\n"
    " \t\t<DIV style=\"FONT: 10pt arial\">%s </DIV>\r\n"
    " \t\t<DIV style=\"BACKGROUND: #e4e4e4; FONT: 10pt arial; font-color: black\"><B>%s</B> <A title=\"%s\" href=\"mailto:%s\">%s</A> </DIV>\r\n"
    " \t\t<DIV style=\"FONT: 10pt arial\"><B>%s</B> <A title=\"%s\" href=\"mailto:%s\">%s</A> </DIV>\r\n"
    " \t\t<DIV style=\"FONT: 10pt arial\"><B>%s</B> %s</DIV>\r\n"
    " \t\t<DIV style=\"FONT: 10pt arial\"><B>%s</B> %s</DIV>\r\n"
    " \t\t<DIV><BR></DIV>\r\n"
    " \t\t%s\r\n"
    "</BLOCKQUOTE></BODY></HTML>");
const QString kForwardTemplate = kHead + QStringLiteral(
    "<DIV>%s</DIV>\r\n"
    " \t\t<DIV style=\"FONT: 10pt arial\">%s </DIV>\r\n"
    " \t\t<DIV style=\"BACKGROUND: #e4e4e4; FONT: 10pt arial; font-color: black\"><B>From:</B> <A title=\"%s\" href=\"mailto:%s\">%s</A> </DIV>\r\n"
    " \t\t<DIV style=\"FONT: 10pt arial\"><B>To:</B> <A title=\"%s\" href=\"mailto:%s\">%s</A> </DIV>\r\n"
    " \t\t<DIV style=\"FONT: 10pt arial\"><B>Sent:</B> %s</DIV>\r\n"
    " \t\t<DIV style=\"FONT: 10pt arial\"><B>Subject:</B> %s</DIV>\r\n"
    " \t\t<DIV><BR></DIV>\r\n"
    " \t\t%s\r\n"
    "</BODY></HTML>");
const QString kReeditTemplate = kHead + QStringLiteral("%s\r\n</BODY></HTML>");

QString OrDefault(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

// "%s" by "%s" in order, in one pass, so no value is read as a pattern.
QString FillTemplate(const QString& pattern, const QStringList& values)
{
    QString out;
    out.reserve(pattern.size() + values.join(QString()).size());
    qsizetype next = 0;
    qsizetype from = 0;
    for (qsizetype at = pattern.indexOf(QStringLiteral("%s")); at >= 0; at = pattern.indexOf(QStringLiteral("%s"), from)) {
        out += QStringView(pattern).mid(from, at - from);
        out += next < values.size() ? values[next] : QString();
        ++next;
        from = at + 2;
    }
    out += QStringView(pattern).mid(from);
    return out;
}

QString BodyText(IHTMLBodyElement& body, HRESULT (IHTMLBodyElement::*getter)(VARIANT*))
{
    VARIANT value;
    VariantInit(&value);
    if (FAILED((body.*getter)(&value)))
        return QString();
    const QString text = VariantText(value);
    VariantClear(&value);
    return text;
}

QString BodyBstr(IHTMLBodyElement& body, HRESULT (IHTMLBodyElement::*getter)(BSTR*))
{
    BSTR value = nullptr;
    if (FAILED((body.*getter)(&value)))
        return QString();
    const QString text = FromBstr(value);
    SysFreeString(value);
    return text;
}

// True when an address would reach a local file: browsers drop blanks and control
// characters anywhere in an address before they read its scheme.
bool IsFileAddress(const QString& value)
{
    QString compact;
    for (const QChar c : value)
        if (c.unicode() > 0x20 && c.unicode() != 0x7F)
            compact += c;
    return compact.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive);
}

// The markup without any attribute value or style address that names a local file.
QString WithoutFileReferences(const QString& html)
{
    static const QRegularExpression attribute(QStringLiteral("\\s[A-Za-z_:][-A-Za-z0-9_:.]*\\s*=\\s*\"([^\"]*)\""));
    static const QRegularExpression styleAddress(QStringLiteral("url\\(\\s*(?:&quot;|'|\")?\\s*([^)]*)\\)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = attribute.globalMatch(html);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString value = match.captured(1);
        if (IsFileAddress(value.replace(QStringLiteral("&amp;"), QStringLiteral("&")))) {
            out += QStringView(html).mid(copied, match.capturedStart() - copied);
            copied = match.capturedEnd();
        }
    }
    out += QStringView(html).mid(copied);
    QString result;
    copied = 0;
    matches = styleAddress.globalMatch(out);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (IsFileAddress(match.captured(1))) {
            result += QStringView(out).mid(copied, match.capturedStart() - copied);
            result += QStringLiteral("url()");
            copied = match.capturedEnd();
        }
    }
    result += QStringView(out).mid(copied);
    return result;
}

QString LastFontSpace()
{
    const QString face = EscapeHtmlText(LastHtmlFontFace());
    return QStringLiteral("<FONT face=\"%1\" size=%2>&nbsp;</FONT>").arg(face, QString::number(LastHtmlFontSize()));
}
} // namespace

QString CEmailReplyBody::ComposePage(const QString& sourcePage, const QString& sourceCharset, const QString& folder,
                                     const QList<InlinePart>& inlineParts, const QString& ownAddress,
                                     const QString& senderAddress, const QString& senderName,
                                     const QString& dateText, const QString& subject, int mode,
                                     QString& documentCharset)
{
    HtmlPtr<IHTMLDocument2> document;
    QString bodyTag = QStringLiteral("<BODY>");
    QString html = sourcePage;
    documentCharset = sourceCharset;
    if (SUCCEEDED(HeadlessDocument::Create(sourcePage, document.Out())) && document) {
        BSTR charset = nullptr;
        // A charset the page names wins over that of the message part.
        if (SUCCEEDED(document->get_charset(&charset)) && sourcePage.contains(QStringLiteral("charset="), Qt::CaseInsensitive))
            documentCharset = FromBstr(charset);
        SysFreeString(charset);
        HeadlessDocument::GetHtml(document.Get(), html);
        HtmlPtr<IHTMLElement> bodyElement;
        document->get_body(bodyElement.Out());
        QString style, background, bgColor, textColor, bgProperties;
        if (bodyElement) {
            HtmlPtr<IHTMLStyle> bodyStyle;
            bodyElement->get_style(bodyStyle.Out());
            BSTR css = nullptr;
            if (bodyStyle && SUCCEEDED(bodyStyle->get_cssText(&css)))
                style = FromBstr(css);
            SysFreeString(css);
            if (auto attributes = HtmlPtr<IHTMLBodyElement>::Query(bodyElement.Get())) {
                background = BodyBstr(*attributes.Get(), &IHTMLBodyElement::get_background);
                bgColor = BodyText(*attributes.Get(), &IHTMLBodyElement::get_bgColor);
                textColor = BodyText(*attributes.Get(), &IHTMLBodyElement::get_text);
                bgProperties = BodyBstr(*attributes.Get(), &IHTMLBodyElement::get_bgProperties);
            }
        }
        if (IsFileAddress(background))
            background.clear();
        for (const InlinePart& part : inlineParts) {
            const QString local = QUrl::fromLocalFile(folder + u'/' + part.fileName).toString(QUrl::FullyEncoded);
            if (background.compare(part.contentReference, Qt::CaseInsensitive) == 0)
                background = local;
        }
        bodyTag = QStringLiteral("<BODY");
        const std::pair<const char*, QString> attributes[] = {{"style", style}, {"background", background},
                                                               {"bgcolor", bgColor}, {"text", textColor},
                                                               {"bgProperties", bgProperties}};
        for (const auto& [name, value] : attributes)
            if (!value.isEmpty())
                bodyTag += QStringLiteral(" %1=\"%2\"").arg(QString::fromLatin1(name), EscapeHtmlText(value));
        bodyTag += u'>';
    }
    QString inner = html;
    const qsizetype bodyStart = html.indexOf(QStringLiteral("<body"), 0, Qt::CaseInsensitive);
    const qsizetype bodyOpenEnd = bodyStart < 0 ? -1 : html.indexOf(u'>', bodyStart);
    const qsizetype bodyEnd = html.lastIndexOf(QStringLiteral("</body>"), -1, Qt::CaseInsensitive);
    if (bodyOpenEnd >= 0 && bodyEnd > bodyOpenEnd)
        inner = html.mid(bodyOpenEnd + 1, bodyEnd - bodyOpenEnd - 1);
    inner = WithoutFileReferences(inner);
    for (const InlinePart& part : inlineParts) {
        const QString local = QUrl::fromLocalFile(folder + u'/' + part.fileName).toString(QUrl::FullyEncoded);
        inner.replace(part.contentReference, local, Qt::CaseInsensitive);
    }

    const QString charsetText = EscapeHtmlText(documentCharset.isEmpty() ? QStringLiteral("utf-8") : documentCharset);
    const QString address = EscapeHtmlText(senderAddress);
    const QString name = EscapeHtmlText(senderName);
    const QString own = EscapeHtmlText(ownAddress);
    const QString date = EscapeHtmlText(dateText);
    const QString subjectText = EscapeHtmlText(subject);
    const QString original = EscapeHtmlText(OrDefault(LangLine(1336), QStringLiteral("----- Original Message -----")));
    if (mode == REPLY)
        return FillTemplate(kReplyTemplate,
                            {charsetText, bodyTag, LastFontSpace(), original,
                             EscapeHtmlText(OrDefault(LangLine(108), QStringLiteral("From:"))), address, address, name,
                             EscapeHtmlText(OrDefault(LangLine(1530), QStringLiteral("Recipient:"))), own, own, own,
                             EscapeHtmlText(OrDefault(LangLine(1531), QStringLiteral("Sent:"))), date,
                             EscapeHtmlText(OrDefault(LangLine(109), QStringLiteral("Subject:"))), subjectText, inner});
    if (mode == FORWARD)
        return FillTemplate(kForwardTemplate, {charsetText, bodyTag, LastFontSpace(), original, address, address, name,
                                               own, own, own, date, subjectText, inner});
    return FillTemplate(kReeditTemplate, {charsetText, bodyTag, inner});
}

QString CEmailReplyBody::PrepareSourceHtml(MAILDETAILS& source, CEmailHelperClient& helper, QString& charset)
{
    QString body;
    charset.clear();
    if (!helper.ConvertBodyToHtml(source.sRawHeader, source.Body.GetText(), body, charset)) {
        PlainTextToHtmlDocument(body, source, TRUE, helper);
        charset.clear();
        return body;
    }
    static const QStringList markers = {QStringLiteral("<html"), QStringLiteral("<HTML"), QStringLiteral("<BR>"),
                                        QStringLiteral("<br>"), QStringLiteral("<!DOCTYPE")};
    if (std::none_of(markers.cbegin(), markers.cend(), [&](const QString& m) { return body.contains(m); })) {
        PlainTextToHtmlDocument(body, source, FALSE, helper);
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        body.replace(QStringLiteral("\n"), QStringLiteral("<BR>\r\n"));
    }
    if (body.contains(QStringLiteral("http-equiv=")) || body.contains(QStringLiteral(" charset=")))
        charset.clear();
    if (ReadRegInt(u"Block_hotlinked_images", 0, kMainKey, HKEY_CURRENT_USER) != 0)
        body = helper.BlockExternalReferences(body, LangLine(1471));
    return body;
}

BOOL CEmailReplyBody::PrepareBody(QString& htmlPath, QStringList& attachments, QString& tempFolder, QString& charset,
                                  QString& plainBody, const QString& ownAddress, MAILDETAILS& source, int mode)
{
    const CBusyCursor busy(nullptr);
    tempFolder = CreateReaderTempFolder();
    if (tempFolder.isEmpty())
        return FALSE;
    CEmailHelperClient helper;
    std::vector<CEmailHelperClient::MessagePart> parts;
    helper.ExtractParts(source.sRawHeader, source.Body.GetText(), tempFolder, parts);
    if (mode == FORWARD || mode == REEDIT) {
        attachments.clear();
        for (const auto& part : parts)
            if (!part.isInline)
                attachments << tempFolder + u'/' + part.fileName;
    }
    if (ReadRegInt(u"SEND_MAIL_IN_PLAIN_TEXT", 0, kMainKey, HKEY_CURRENT_USER) != 0) {
        plainBody = BuildQuotedPlainText(FromSystemCodePage(source.sRawHeader),
                                         FromSystemCodePage(source.Body.GetText()), mode, ownAddress,
                                         source.sDateText, source.sSubject);
        return TRUE;
    }
    QString sourceCharset;
    const QString sourcePage = helper.BlockScripts(PrepareSourceHtml(source, helper, sourceCharset));
    QList<InlinePart> inlineParts;
    for (const auto& part : parts)
        if (part.isInline && part.contentId.startsWith(QStringLiteral("cid:"), Qt::CaseInsensitive))
            inlineParts.append({part.contentId, part.fileName});
    const QString senderAddress = helper.GetBareAddress(source.sFrom);
    const QString senderName = source.sSenderName.size() < 2 ? senderAddress : source.sSenderName;
    const QString page = ComposePage(sourcePage, sourceCharset, tempFolder, inlineParts, ownAddress, senderAddress,
                                     senderName, source.sDateText, source.sSubject, mode, charset);
    htmlPath = tempFolder + QStringLiteral("/_cv_tmp_##_repply.html");
    QSaveFile file(htmlPath);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(AsciiWithCharacterReferences(page));
        file.commit();
    }
    return TRUE;
}

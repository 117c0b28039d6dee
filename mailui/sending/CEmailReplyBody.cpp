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
#include "mailui/sending/BlockExternalHtmlReferences.h"
#include "mailui/sending/PlainTextToHtmlDocument.h"
#include "mailui/sending/ServerOperationHooks.h"
#include "mailui/sending/WriteTextAsHtmlFile.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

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

// Characters that browsers drop anywhere in an address before they read its scheme.
constexpr char kDropped[] = "[\\x00-\\x20\\x7F]*";

// "file:" as it reaches a browser: any case, with dropped characters anywhere in it.
QString FileSchemePattern()
{
    QString pattern = QString::fromLatin1(kDropped);
    for (const char c : {'f', 'i', 'l', 'e', ':'})
        pattern += QRegularExpression::escape(QString(QChar::fromLatin1(c))) + QString::fromLatin1(kDropped);
    return pattern;
}

// True when an address would reach a local file.
bool IsFileAddress(const QString& value)
{
    static const QRegularExpression scheme(u'^' + FileSchemePattern(), QRegularExpression::CaseInsensitiveOption);
    return scheme.match(value).hasMatch();
}

QString WithoutMatches(const QString& html, const QRegularExpression& pattern, const QString& replacement)
{
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(html);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += QStringView(html).mid(copied, match.capturedStart() - copied);
        out += replacement;
        copied = match.capturedEnd();
    }
    if (copied == 0)
        return html;
    out += QStringView(html).mid(copied);
    return out;
}

// The markup without any attribute value or style address that names a local file. The
// patterns match only such references, so a large page is passed through once each.
QString WithoutFileReferences(const QString& html)
{
    static const QRegularExpression attribute(
        QStringLiteral("\\s[A-Za-z_:][-A-Za-z0-9_:.]*\\s*=\\s*\"%1[^\"]*\"").arg(FileSchemePattern()),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression styleAddress(
        QStringLiteral("url\\(\\s*(?:&quot;|'|\")?\\s*%1[^)]*\\)").arg(FileSchemePattern()),
        QRegularExpression::CaseInsensitiveOption);
    return WithoutMatches(WithoutMatches(html, attribute, QString()), styleAddress, QStringLiteral("url()"));
}

// Every content reference of an inline part (in any case) replaced by the address of the
// part's extracted file, in one pass over the markup; where references share a beginning
// the longest one is taken.
QString WithLocalPartAddresses(const QString& html, const QString& folder,
                               const QList<CEmailReplyBody::InlinePart>& parts)
{
    QList<std::pair<QString, QString>> references;
    for (const CEmailReplyBody::InlinePart& part : parts)
        if (!part.contentReference.isEmpty())
            references.append({part.contentReference,
                               QUrl::fromLocalFile(folder + u'/' + part.fileName).toString(QUrl::FullyEncoded)});
    if (references.isEmpty())
        return html;
    std::stable_sort(references.begin(), references.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    // The beginning all references share is what the markup is searched for.
    QString shared = references.front().first;
    for (const auto& reference : std::as_const(references)) {
        qsizetype same = 0;
        while (same < shared.size() && same < reference.first.size() &&
               shared[same].toCaseFolded() == reference.first[same].toCaseFolded())
            ++same;
        shared.truncate(same);
    }
    const QStringView text(html);
    const QChar first = shared.isEmpty() ? QChar() : shared[0].toCaseFolded();
    const auto next = [&](qsizetype from) -> qsizetype {
        for (qsizetype at = from; at < text.size(); ++at)
            if (shared.isEmpty() ||
                (text[at].toCaseFolded() == first && text.mid(at).startsWith(shared, Qt::CaseInsensitive)))
                return at;
        return -1;
    };
    QString out;
    out.reserve(html.size());
    qsizetype copied = 0;
    for (qsizetype at = next(0); at >= 0;) {
        const QStringView rest = text.mid(at);
        const auto match = std::find_if(references.cbegin(), references.cend(), [&rest](const auto& reference) {
            return rest.startsWith(reference.first, Qt::CaseInsensitive);
        });
        if (match == references.cend()) {
            at = next(at + 1);
            continue;
        }
        out += text.mid(copied, at - copied);
        out += match->second;
        copied = at + match->first.size();
        at = next(copied);
    }
    out += text.mid(copied);
    return out;
}

QString LastFontSpace()
{
    const QString face = EscapeHtmlText(LastHtmlFontFace());
    return QStringLiteral("<FONT face=\"%1\" size=%2>&nbsp;</FONT>").arg(face, QString::number(LastHtmlFontSize()));
}

// What the reply keeps of the source page, read from its parsed document.
struct SourcePageReading {
    bool parsed = false;
    QString html;    // the page as the document writes it (the page itself when it did not parse)
    QString charset; // the charset the page names; empty when it names none
    QString style;
    QString background;
    QString bgColor;
    QString textColor;
    QString bgProperties;
};

// The document stays with the caller, who decides when to let its tree go.
SourcePageReading ReadSourcePage(const QString& page, HtmlPtr<IHTMLDocument2>& document)
{
    SourcePageReading reading;
    reading.html = page;
    if (FAILED(HeadlessDocument::Create(page, document.Out())) || !document)
        return reading;
    reading.parsed = true;
    BSTR charset = nullptr;
    if (SUCCEEDED(document->get_charset(&charset)) && page.contains(QStringLiteral("charset="), Qt::CaseInsensitive))
        reading.charset = FromBstr(charset);
    SysFreeString(charset);
    HeadlessDocument::GetHtml(document.Get(), reading.html);
    HtmlPtr<IHTMLElement> body;
    document->get_body(body.Out());
    if (!body)
        return reading;
    HtmlPtr<IHTMLStyle> bodyStyle;
    body->get_style(bodyStyle.Out());
    BSTR css = nullptr;
    if (bodyStyle && SUCCEEDED(bodyStyle->get_cssText(&css)))
        reading.style = FromBstr(css);
    SysFreeString(css);
    if (auto attributes = HtmlPtr<IHTMLBodyElement>::Query(body.Get())) {
        reading.background = BodyBstr(*attributes.Get(), &IHTMLBodyElement::get_background);
        reading.bgColor = BodyText(*attributes.Get(), &IHTMLBodyElement::get_bgColor);
        reading.textColor = BodyText(*attributes.Get(), &IHTMLBodyElement::get_text);
        reading.bgProperties = BodyBstr(*attributes.Get(), &IHTMLBodyElement::get_bgProperties);
    }
    return reading;
}

QString BodyTag(const SourcePageReading& reading, const QString& folder,
                const QList<CEmailReplyBody::InlinePart>& inlineParts)
{
    if (!reading.parsed)
        return QStringLiteral("<BODY>");
    QString background = IsFileAddress(reading.background) ? QString() : reading.background;
    for (const CEmailReplyBody::InlinePart& part : inlineParts)
        if (background.compare(part.contentReference, Qt::CaseInsensitive) == 0)
            background = QUrl::fromLocalFile(folder + u'/' + part.fileName).toString(QUrl::FullyEncoded);
    QString tag = QStringLiteral("<BODY");
    const std::pair<const char*, QString> attributes[] = {{"style", reading.style},
                                                           {"background", background},
                                                           {"bgcolor", reading.bgColor},
                                                           {"text", reading.textColor},
                                                           {"bgProperties", reading.bgProperties}};
    for (const auto& [name, value] : attributes)
        if (!value.isEmpty())
            tag += QStringLiteral(" %1=\"%2\"").arg(QString::fromLatin1(name), EscapeHtmlText(value));
    return tag + u'>';
}

// The page for the mode from what was read of the source page.
QString ComposeFromReading(const SourcePageReading& reading, const QString& sourceCharset, const QString& folder,
                           const QList<CEmailReplyBody::InlinePart>& inlineParts, const QString& ownAddress,
                           const QString& senderAddress, const QString& senderName, const QString& dateText,
                           const QString& subject, int mode, QString& documentCharset)
{
    // A charset the page names wins over that of the message part.
    documentCharset = reading.charset.isEmpty() ? sourceCharset : reading.charset;
    const QString& html = reading.html;
    QString inner = html;
    const qsizetype bodyStart = html.indexOf(QStringLiteral("<body"), 0, Qt::CaseInsensitive);
    const qsizetype bodyOpenEnd = bodyStart < 0 ? -1 : html.indexOf(u'>', bodyStart);
    const qsizetype bodyEnd = html.lastIndexOf(QStringLiteral("</body>"), -1, Qt::CaseInsensitive);
    if (bodyOpenEnd >= 0 && bodyEnd > bodyOpenEnd)
        inner = html.mid(bodyOpenEnd + 1, bodyEnd - bodyOpenEnd - 1);
    inner = WithLocalPartAddresses(WithoutFileReferences(inner), folder, inlineParts);

    const QString bodyTag = BodyTag(reading, folder, inlineParts);
    const QString charsetText = EscapeHtmlText(documentCharset.isEmpty() ? QStringLiteral("utf-8") : documentCharset);
    const QString address = EscapeHtmlText(senderAddress);
    const QString name = EscapeHtmlText(senderName);
    const QString own = EscapeHtmlText(ownAddress);
    const QString date = EscapeHtmlText(dateText);
    const QString subjectText = EscapeHtmlText(subject);
    const QString original = EscapeHtmlText(OrDefault(LangLine(1336), QStringLiteral("----- Original Message -----")));
    if (mode == CEmailReplyBody::REPLY)
        return FillTemplate(kReplyTemplate,
                            {charsetText, bodyTag, LastFontSpace(), original,
                             EscapeHtmlText(OrDefault(LangLine(108), QStringLiteral("From:"))), address, address, name,
                             EscapeHtmlText(OrDefault(LangLine(1530), QStringLiteral("Recipient:"))), own, own, own,
                             EscapeHtmlText(OrDefault(LangLine(1531), QStringLiteral("Sent:"))), date,
                             EscapeHtmlText(OrDefault(LangLine(109), QStringLiteral("Subject:"))), subjectText, inner});
    if (mode == CEmailReplyBody::FORWARD)
        return FillTemplate(kForwardTemplate, {charsetText, bodyTag, LastFontSpace(), original, address, address, name,
                                               own, own, own, date, subjectText, inner});
    return FillTemplate(kReeditTemplate, {charsetText, bodyTag, inner});
}

// Writes every part of the message into folder; a forward and a re-edit take the parts
// that are not inline as their attachments.
std::vector<CEmailHelperClient::MessagePart> ExtractMessageParts(CEmailHelperClient& helper, MAILDETAILS& source,
                                                                 const QString& folder, int mode,
                                                                 QStringList& attachments)
{
    std::vector<CEmailHelperClient::MessagePart> parts;
    helper.ExtractParts(source.sRawHeader, source.Body.GetText(), folder, parts);
    if (mode == CEmailReplyBody::FORWARD || mode == CEmailReplyBody::REEDIT) {
        attachments.clear();
        for (const auto& part : parts)
            if (!part.isInline)
                attachments << folder + u'/' + part.fileName;
    }
    return parts;
}
} // namespace

QString CEmailReplyBody::ComposePage(const QString& sourcePage, const QString& sourceCharset, const QString& folder,
                                     const QList<InlinePart>& inlineParts, const QString& ownAddress,
                                     const QString& senderAddress, const QString& senderName,
                                     const QString& dateText, const QString& subject, int mode,
                                     QString& documentCharset)
{
    HtmlPtr<IHTMLDocument2> document;
    return ComposeFromReading(ReadSourcePage(sourcePage, document), sourceCharset, folder, inlineParts, ownAddress,
                              senderAddress, senderName, dateText, subject, mode, documentCharset);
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
    if (BlockHotlinkedImages())
        body = BlockExternalHtmlReferences(helper, body, LangLine(1471));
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
    if (ReadRegInt(u"SEND_MAIL_IN_PLAIN_TEXT", 0, kMainKey, HKEY_CURRENT_USER) != 0) {
        ExtractMessageParts(helper, source, tempFolder, mode, attachments);
        plainBody = BuildQuotedPlainText(FromSystemCodePage(source.sRawHeader),
                                         FromSystemCodePage(source.Body.GetText()), mode, ownAddress,
                                         source.sDateText, source.sSubject);
        return TRUE;
    }
    QString sourceCharset;
    const QString sourcePage = helper.BlockScripts(PrepareSourceHtml(source, helper, sourceCharset));
    // A large page takes long to parse and its tree long to free: the parse runs beside the
    // extraction of the parts, and the tree goes while the page is composed and written.
    std::promise<SourcePageReading> readingPromise;
    std::future<SourcePageReading> pendingReading = readingPromise.get_future();
    const std::jthread reader([&sourcePage, &readingPromise] {
        HtmlPtr<IHTMLDocument2> document;
        readingPromise.set_value(ReadSourcePage(sourcePage, document));
    });
    const std::vector<CEmailHelperClient::MessagePart> parts =
        ExtractMessageParts(helper, source, tempFolder, mode, attachments);
    QList<InlinePart> inlineParts;
    for (const auto& part : parts)
        if (part.isInline && part.contentId.startsWith(QStringLiteral("cid:"), Qt::CaseInsensitive))
            inlineParts.append({part.contentId, part.fileName});
    const QString senderAddress = helper.GetBareAddress(source.sFrom);
    const QString senderName = source.sSenderName.size() < 2 ? senderAddress : source.sSenderName;
    const QString page = ComposeFromReading(pendingReading.get(), sourceCharset, tempFolder, inlineParts, ownAddress,
                                            senderAddress, senderName, source.sDateText, source.sSubject, mode,
                                            charset);
    htmlPath = tempFolder + QStringLiteral("/_cv_tmp_##_repply.html");
    // A scratch page in a folder of its own that the composer reads at once: it needs no
    // flush to disk. A page cut short is removed, so the composer starts from its plain body.
    QFile file(htmlPath);
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray bytes = AsciiWithCharacterReferences(page);
        if (file.write(bytes) != bytes.size() || !file.flush())
            file.remove();
    }
    return TRUE;
}

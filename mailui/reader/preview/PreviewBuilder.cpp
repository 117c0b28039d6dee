/*
 * Turns a message record into the one file the reader shows. BuildPreviewFile gets the bytes of
 * the requested view from ViewContent, copies the flags into the result and replaces the old
 * preview on disk. The two raw views pass the message's bytes on untouched, while converted text
 * is written behind a UTF-8 mark. Only the HTML view runs the blockers, and there the order
 * matters: what arrived is blocked first, and references to extracted files are added afterwards.
 */
#include "mailui/reader/preview/ReaderPreview.h"
#include "mailui/reader/preview/PreviewText.h"

#include "foundation/LangLine.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mail/store/CEmailHelperClient.h"
#include "mailui/sending/BlockExternalHtmlReferences.h"
#include "mailui/sending/PlainTextToHtmlDocument.h"

#include <QDir>

#include <algorithm>

namespace {
// Case-sensitive, so callers list each spelling they want found.
bool ContainsAny(const QString& text, std::initializer_list<const char16_t*> markers)
{
    return std::any_of(markers.begin(), markers.end(), [&](const char16_t* m) { return text.contains(QStringView(m)); });
}

QByteArray Bytes(const std::string& text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The file's bytes and how the window treats them.
struct PreviewContent {
    QByteArray bytes;
    bool html = false;
    QString charset;
    bool armCharsetTimer = false;
    bool silent = false;
};

PreviewContent PlainTextView(MAILDETAILS& message, CEmailHelperClient& helper)
{
    PreviewContent content;
    content.armCharsetTimer = true;
    QString text;
    if (helper.ConvertBodyToPlainText(message.sRawHeader, message.Body.GetText(), text, content.charset))
        content.bytes = DecodedTextBytes(text);
    else // shown as received, so the charset correction can still read it
        content.bytes = Bytes(message.Body.GetText());
    return content;
}

PreviewContent WrappedTextView(MAILDETAILS& message, CEmailHelperClient& helper, const ReaderViewOptions& options)
{
    QString text;
    PlainTextToHtmlDocument(text, message, TRUE, helper);
    if (options.activateUrls)
        text = helper.AddHyperlinks(text);
    PreviewContent content;
    content.bytes = DecodedTextBytes(text);
    // Set outright instead of probed as in HtmlView, since the document is made here. The charset
    // timer stays off, because the bytes begin with the UTF-8 mark.
    content.html = true;
    return content;
}

PreviewContent HtmlView(const PreviewRequest& request, CEmailHelperClient& helper, const ReaderViewOptions& options)
{
    MAILDETAILS& message = *request.message;
    PreviewContent content;
    QString text;
    if (helper.ConvertBodyToHtml(message.sRawHeader, message.Body.GetText(), text, content.charset)) {
        // Links are added only to a body that shows no link or source attribute yet, so addresses
        // inside existing attributes are left alone.
        if (options.activateUrls && !ContainsAny(text, {u"href=", u"HREF=", u"src=\"", u"SRC=\""}))
            text = helper.AddHyperlinks(text);
        // A body that already names a charset, as in content="text/html; charset=utf-8", leaves
        // the timer off.
        content.armCharsetTimer = !ContainsAny(text, {u"http-equiv=", u" charset="});
        if (request.ownSentMessage)
            text = BlockOwnTrackingTags(text);
        if (options.blockImages) {
            content.silent = true;
            text = BlockExternalHtmlReferences(helper, text, LangLine(1471), options.blockOnlineImages);
        }
        if (options.blockScripts) {
            content.silent = true;
            text = helper.BlockScripts(text);
        }
        // A body with none of these markers is taken as bare text and gets a document around it
        // and visible line breaks. CRLF becomes LF first so that both kinds give exactly one
        // break: "a\r\nb" turns into "a\nb", and its LF then into BR and CRLF.
        if (!ContainsAny(text, {u"<html", u"<HTML", u"<BR>", u"<br>", u"<!DOCTYPE"})) {
            PlainTextToHtmlDocument(text, message, FALSE, helper);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(QStringLiteral("\n"), QStringLiteral("<BR>\r\n"));
        }
        // Done after the blockers, which therefore see the cid: references and not the file names
        // put in their place.
        if (request.attachments)
            text = ReplaceInlinePartReferences(text, *request.attachments);
    } else {
        // The body escaped as text: nothing in it can run, but it may still name servers.
        PlainTextToHtmlDocument(text, message, TRUE, helper);
        if (options.activateUrls)
            text = helper.AddHyperlinks(text);
        if (request.ownSentMessage)
            text = BlockOwnTrackingTags(text);
        if (options.blockImages) {
            content.silent = true;
            text = BlockExternalHtmlReferences(helper, text, LangLine(1471), options.blockOnlineImages);
        }
    }
    // Also after the blockers, so the local picture addresses do not pass through them.
    if (options.showPictures && request.attachments)
        text = AppendPictureAttachments(text, *request.attachments, request.folder);
    // Judged on the finished text, because this picks the .html or .txt name; text without the
    // probed markers goes out as .txt even in this view.
    content.html = LooksLikeHtml(text);
    content.bytes = DecodedTextBytes(text);
    return content;
}

// request.viewType decides, not options.viewType. A value without a case of its own, 0 for
// instance, gets the HTML view.
PreviewContent ViewContent(const PreviewRequest& request, const ReaderViewOptions& options)
{
    MAILDETAILS& message = *request.message;
    CEmailHelperClient helper;
    switch (request.viewType) {
    case kViewPlainText:
        return PlainTextView(message, helper);
    case kViewRawText: {
        PreviewContent content;
        content.bytes = Bytes(message.Body.GetText());
        content.armCharsetTimer = true;
        return content;
    }
    case kViewRawWithHeaders: {
        PreviewContent content;
        content.bytes = Bytes(message.sRawHeader) + "\r\n\r\n" + Bytes(message.Body.GetText());
        content.armCharsetTimer = true;
        return content;
    }
    case kViewWrappedText:
        return WrappedTextView(message, helper, options);
    default:
        return HtmlView(request, helper, options);
    }
}
} // namespace

PreviewResult BuildPreviewFile(const PreviewRequest& request, const PreviewFileHooks& hooks)
{
    return BuildPreviewFile(request, ReaderViewOptions::Load(), hooks);
}

PreviewResult BuildPreviewFile(const PreviewRequest& request, const ReaderViewOptions& options,
                               const PreviewFileHooks& hooks)
{
    const PreviewContent content = ViewContent(request, options);
    PreviewResult result;
    result.html = content.html;
    result.charset = content.charset;
    result.armCharsetTimer = content.armCharsetTimer;
    result.silent = content.silent;
    result.path = QDir(request.folder).filePath(PreviewFileName(content.html));
    // A file the view still holds stays as it is; the view then shows what is there.
    result.written = DeletePreviewFile(result.path, hooks) && WriteFileThroughTemporary(result.path, content.bytes);
    return result;
}

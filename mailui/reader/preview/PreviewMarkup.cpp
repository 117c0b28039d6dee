/*
 * Edits and classifies message HTML as plain strings, with no parser and no file access. The
 * preview builder applies the edits in turn: own tracking tags are disarmed, cid: references
 * become file names, and the remaining picture attachments are appended; LooksLikeHtml then judges
 * the result. Each edit returns its input unchanged when it finds nothing to do.
 */
#include "mailui/reader/preview/ReaderPreview.h"

#include "mailui/sending/MessageTracking.h"
#include "mailui/sending/PlainTextToHtmlDocument.h"

#include <QDir>
#include <QUrl>

#include <algorithm>

namespace {
constexpr qsizetype kProbeLength = 10000;

const QString kSentItemsNotice =
    QStringLiteral("CVOnline tag has been blocked since you're opening your own message from \"Sent items\" folder.");

// The content id as the body quotes it after "cid:".
QString BareContentId(const QString& contentId)
{
    return contentId.startsWith(QStringLiteral("cid:"), Qt::CaseInsensitive) ? contentId.mid(4) : contentId;
}
} // namespace

bool IsPictureAttachment(const QString& fileName)
{
    // Only the last extension counts: "a.png.exe" is no picture, "A.PNG" is one.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    static const QStringList pictures = {QStringLiteral("jpeg"), QStringLiteral("jpg"), QStringLiteral("gif"),
                                         QStringLiteral("bmp"),  QStringLiteral("png"), QStringLiteral("tiff"),
                                         QStringLiteral("tif")};
    return pictures.contains(fileName.mid(dot + 1).toLower());
}

bool IsPictureAttachment(const ReaderAttachment& attachment)
{
    return IsPictureAttachment(attachment.fileName);
}

QString FixedTrackingServerAddress()
{
    return QStringLiteral("198.51.100.24");
}

QString BlockOwnTrackingTags(const QString& html, const QString& server)
{
    // With an empty server the search text would shrink to the start of any http image, and all of
    // those would be disarmed.
    if (server.isEmpty())
        return html;
    QString text = html;
    const QString imageStart = QStringLiteral("<img src=\"http://") + server;
    // The underscore turns the image into an unknown tag, so the view requests nothing for it.
    const QString disarmedStart = QStringLiteral("<img_src=\"http://") + server;
    text.replace(TrackingCommentLine() + imageStart,
                 QStringLiteral("<!-- ") + kSentItemsNotice + QStringLiteral(" -->") + disarmedStart);

    const QString watch = QStringLiteral("/CVOnline/mailwatch/mailwatch.php");
    const QString picture = imageStart + watch;
    // The sentence about the notified sender is replaced only when the picture was found; a
    // message that merely uses those words keeps them.
    if (text.contains(picture)) {
        text.replace(picture, disarmedStart + watch);
        text.replace(QStringLiteral("</a> has notified the sender that this message has been received.</td></tr>"),
                     QStringLiteral("</a> ") + kSentItemsNotice + QStringLiteral("</td></tr>"));
    }
    return text;
}

QString BlockOwnTrackingTags(const QString& html)
{
    // Tags disarmed for the fixed server no longer match the search text, so the second pass
    // leaves them alone even if both addresses are equal.
    return BlockOwnTrackingTags(BlockOwnTrackingTags(html, FixedTrackingServerAddress()), GetOnlineServerAddress());
}

// Looks at each colon for cid in front and a known id behind, and on a hit copies the stretch
// since the last one. In src="cid:ab" the colon is at 8: five characters are copied, the file name
// follows, and copied becomes 8 + 1 + 2 = 11, the closing quote.
QString ReplaceInlinePartReferences(const QString& html, const ReaderAttachments& attachments)
{
    struct Reference {
        QString id;
        QString file;
    };
    std::vector<Reference> references;
    for (const ReaderAttachment& part : attachments) {
        const QString id = BareContentId(part.contentId);
        // A relative address: the name's own characters cannot end the attribute or the tag.
        if (part.IsInline() && !id.isEmpty() && !part.fileName.isEmpty())
            references.push_back({id, QString::fromLatin1(QUrl::toPercentEncoding(part.fileName))});
    }
    if (references.empty())
        return html;
    // Longer ids first, so that "cid:ab" does not take the place of "cid:abc".
    std::stable_sort(references.begin(), references.end(),
                     [](const Reference& a, const Reference& b) { return a.id.size() > b.id.size(); });
    // One pass over the page, however many parts there are.
    QString text;
    qsizetype copied = 0;
    for (qsizetype at = html.indexOf(u':'); at >= 0; at = html.indexOf(u':', at + 1)) {
        // max keeps the position from going negative for a colon near the start; the test below
        // then skips it.
        const QStringView scheme = QStringView(html).mid(std::max<qsizetype>(at - 3, 0), 3);
        if (at < 3 || (scheme != u"cid" && scheme != u"CID"))
            continue;
        const QStringView rest = QStringView(html).mid(at + 1);
        const auto found = std::find_if(references.cbegin(), references.cend(),
                                        [&](const Reference& r) { return rest.startsWith(r.id); });
        if (found == references.cend())
            continue;
        text += QStringView(html).mid(copied, at - 3 - copied);
        text += found->file;
        copied = at + 1 + found->id.size();
        // The loop searches from at + 1, so this resumes directly behind the id.
        at = copied - 1;
    }
    if (copied == 0)
        return html;
    text += QStringView(html).mid(copied);
    return text;
}

QString AppendPictureAttachments(const QString& html, const ReaderAttachments& attachments, const QString& folder)
{
    QString pictures;
    for (const ReaderAttachment& part : attachments) {
        if (part.IsInline() || !IsPictureAttachment(part))
            continue;
        const QString address = QUrl::fromLocalFile(QDir(folder).filePath(part.fileName)).toString(QUrl::FullyEncoded);
        pictures += QStringLiteral("\r\n<BR><BR><BR><FONT SIZE=4><CENTER>\r\n");
        // Both values go in through one arg call, so percent codes in the address are not read as
        // placeholders.
        pictures += QStringLiteral("<HR><IMG SRC=\"%1\"><BR>%2\r\n").arg(EscapeHtmlText(address), EscapeHtmlText(part.fileName));
    }
    return pictures.isEmpty() ? html : html + pictures;
}

bool LooksLikeHtml(const QString& text)
{
    const QString probe = text.left(kProbeLength).toLower();
    static const QStringList markers = {QStringLiteral("<html"), QStringLiteral("<br>"), QStringLiteral("<a href="),
                                        QStringLiteral("<p>"), QStringLiteral("<head>")};
    return std::any_of(markers.cbegin(), markers.cend(), [&](const QString& m) { return probe.contains(m); });
}

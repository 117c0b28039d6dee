/*
 * Passes a message's HTML through the helper's blocker of external references and, unless online
 * images are to be blocked too, spares pictures on the online server. Their addresses are given
 * another scheme before the helper runs and get "http:" back afterwards.
 */
#include "mailui/sending/BlockExternalHtmlReferences.h"

#include "foundation/RegistryAccess.h"
#include "mail/store/CEmailHelperClient.h"
#include "mailui/sending/MessageTracking.h"

#include <QRegularExpression>

namespace {
// The blocker leaves addresses of an unknown scheme alone; the tracking pictures wear this
// one while it runs.
const QString kParkedScheme = QStringLiteral("oooo:");

// Within every IMG tag, each occurrence of from (any case) replaced by to.
QString ReplaceInImageTags(const QString& html, const QString& from, const QString& to)
{
    static const QRegularExpression imageTag(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator tags = imageTag.globalMatch(html);
    while (tags.hasNext()) {
        const QRegularExpressionMatch tag = tags.next();
        QString text = tag.captured();
        if (!text.contains(from, Qt::CaseInsensitive))
            continue;
        out += QStringView(html).mid(copied, tag.capturedStart() - copied);
        out += text.replace(from, to, Qt::CaseInsensitive);
        copied = tag.capturedEnd();
    }
    // A replaced tag always ends beyond position 0, so 0 means that nothing was replaced and the
    // text can go back unchanged.
    if (copied == 0)
        return html;
    out += QStringView(html).mid(copied);
    return out;
}
} // namespace

bool BlockHotlinkedImages()
{
    return ReadRegInt(u"Block_hotlinked_images", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
}

bool BlockOnlineImages()
{
    return ReadRegInt(u"Block_CVOnline_images", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
}

QString BlockExternalHtmlReferences(CEmailHelperClient& helper, const QString& html, const QString& notice)
{
    return BlockExternalHtmlReferences(helper, html, notice, BlockOnlineImages());
}

QString BlockExternalHtmlReferences(CEmailHelperClient& helper, const QString& html, const QString& notice,
                                    bool blockOnlineImages)
{
    const QString server = blockOnlineImages ? QString() : GetOnlineServerAddress();
    // An empty server means that there is nothing to spare, either because online images are
    // blocked or because no address is known.
    if (server.isEmpty())
        return helper.BlockExternalReferences(html, notice);
    const QString tracking = QStringLiteral("//%1/CVOnline").arg(server);
    const QString parked = ReplaceInImageTags(html, QStringLiteral("http:") + tracking, kParkedScheme + tracking);
    return ReplaceInImageTags(helper.BlockExternalReferences(parked, notice), kParkedScheme + tracking,
                              QStringLiteral("http:") + tracking);
}

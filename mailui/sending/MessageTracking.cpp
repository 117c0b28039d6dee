/*
 * Makes the tracking id of a message, puts the matching picture tag into its HTML body and works
 * out the receipt and server addresses. A GUID becomes the id, the id and the server address go
 * into the picture link, and the tag takes the place of the body's closing tags. A receipt address
 * can carry the same id before its @ sign. Live_update.dat2 supplies the server and mail domain,
 * with built-in names to fall back on; one failed download is remembered for the rest of the run.
 */
#include "mailui/sending/MessageTracking.h"

#include "foundation/DataFolders.h"
#include "foundation/IniProfile.h"
#include "mail/store/CEmailHelperClient.h"
#include "modules/clients/ComModuleClients.h"
#include "platform/CoCreateGuid.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>

namespace {
const QString kBuiltInOnlineServer = QStringLiteral("online.calvoro.com");
const QString kBuiltInMailDomain = QStringLiteral("online.calvoro.com");
constexpr int kProfileTextLength = 260;
constexpr int kServerTextLength = 255;

// Gives the fallback without opening anything when the path is empty or the file is missing. A
// value that is read is cut to length - 1 characters, so 260 lets 259 through.
QString ProfileText(const QString& path, const QString& key, const QString& fallback, int length)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return fallback;
    return IniProfile(path).GetString(QStringLiteral("COMMON"), key, fallback).left(length - 1);
}
} // namespace

QString TrackingInformationPage()
{
    return QStringLiteral("https://www.calvoro.com/help/tracking");
}

QString FormatTrackingId(const GUID& guid)
{
    // The casts come before the shifts so that a fourth byte of 0x80 or more cannot reach the sign
    // bit of an int. Bytes 01 02 00 00 give 1 + 2 * 256 = 513, printed as 00000513.
    const uint32_t fourth = uint32_t(guid.Data4[0]) | uint32_t(guid.Data4[1]) << 8 | uint32_t(guid.Data4[2]) << 16
        | uint32_t(guid.Data4[3]) << 24;
    return QString::asprintf("%08u-%04u-%04u-%08u", guid.Data1, unsigned(guid.Data2), unsigned(guid.Data3), fourth);
}

QString NewTrackingId()
{
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid)))
        return QString();
    return FormatTrackingId(guid);
}

QString TrackingCommentLine()
{
    return QStringLiteral("<!-- Track your messages with CVOnline: ") + TrackingInformationPage()
        + QStringLiteral(" -->\r\n");
}

QString TrackingTagText(int trackType, const QString& onlineServer, const QString& trackingId)
{
    // The img tag is left open here and closed by the branch: the footer first adds an alt text,
    // the hidden form ends it at once. Any type other than TRACK_FOOTER gets the hidden form with
    // img=1.
    const QString picture =
        QStringLiteral("<img src=\"http://%1/CVOnline/mailwatch/mailwatch.php?srmid=%2&img=%3\" border=\"0\"")
                                .arg(onlineServer, trackingId, QString::number(trackType == TRACK_FOOTER ? 0 : 1));
    if (trackType == TRACK_FOOTER)
        return QStringLiteral("<p><table width=\"100%\" bgcolor=\"#eeeeee\"><tr><td width=\"100%\"><font color=black><a href=\"")
            + TrackingInformationPage() + QStringLiteral("\">") + picture
            + QStringLiteral(" alt=\"CVOnline service\"></a> has notified the sender that this message has been "
                             "received.</td></tr></table><p>\r\n</BODY></HTML>");
    return TrackingCommentLine() + picture + QStringLiteral("></BODY></HTML>");
}

QString InsertTrackingTag(const QString& body, int trackType, const QString& onlineServer, const QString& trackingId)
{
    // The editor writes its tags in lower case; other writers in upper case or with blanks.
    static const QRegularExpression closing(QStringLiteral("</\\s*body\\s*>\\s*</\\s*html\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString tag = TrackingTagText(trackType, onlineServer, trackingId);
    QString result;
    qsizetype copied = 0;
    bool found = false;
    // The search runs over the body and not over the result, so the closing pair that ends an
    // inserted tag is never matched again. "a</body></html>b" becomes a, the tag, b.
    QRegularExpressionMatchIterator matches = closing.globalMatch(body);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(body).mid(copied, match.capturedStart() - copied);
        result += tag;
        copied = match.capturedEnd();
        found = true;
    }
    if (!found)
        return body + tag;
    result += QStringView(body).mid(copied);
    return result;
}

QString ReadReceiptAddress(int receiptMode, const QString& displayAddress, const QString& accountAddress,
                           const QString& trackingId)
{
    if (receiptMode == 1) {
        CEmailHelperClient helper;
        return helper.GetBareAddress(displayAddress.isEmpty() ? accountAddress : displayAddress);
    }
    if (receiptMode != 2 || trackingId.isEmpty())
        return QString();
    // Mode 2 reads the list where it lies and does not try to download it, unlike
    // GetOnlineServerAddress.
    const QString list = QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat2");
    return trackingId + u'@' + ProfileText(list, QStringLiteral("MX_DOMAIN"), kBuiltInMailDomain, kProfileTextLength);
}

QString GetOnlineServerAddress()
{
    // A list that could not be fetched is not fetched again in this run: the address has a
    // built-in default, and one message read offline asks for it once per reference to the
    // service, each failed download showing its own error box.
    static std::atomic<bool> fetchFailed{false};
    const QString local = QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat2");
    QString list = local;
    // The file is looked for before the remembered failure, so a list that appears later in the
    // run is still used.
    if (!QFileInfo::exists(local)) {
        if (fetchFailed || !GetLiveUpdateFilePath(list, 1)) {
            fetchFailed = true;
            return kBuiltInOnlineServer;
        }
    }
    return ProfileText(list, QStringLiteral("CVO_SERVER"), kBuiltInOnlineServer, kServerTextLength + 1);
}

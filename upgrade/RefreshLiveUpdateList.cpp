#include "upgrade/LiveUpdateList.h"

#include "upgrade/CWebGrab.h"
#include "upgrade/CommonFunHelpers.h"
#include "upgrade/UpgradeFolders.h"

#include "foundation/RegistryAccess.h"
#include "foundation/http/PublisherSignature.h"
#include "foundation/http/UpdateSource.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

namespace LiveUpdate {
namespace {
constexpr const char16_t* kLastModifiedValue = u"UPGRADE_LU_FILE_LAST_MOD";

QString ListUrl(const char16_t* name)
{
    return UpdateSource::Site() + u"/misc/live_update/"_qs + QString::fromUtf16(name);
}

bool IsTuesdayToday()
{
    return QDateTime::fromMSecsSinceEpoch(Clock::NowMs()).date().dayOfWeek() == Qt::Tuesday;
}

// The server's copy is the one already held: asked only on other days than Tuesday and
// while the user has not asked to ignore the date. A new date is remembered at once.
bool LocalCopyIsCurrent(CWebGrab& grab, QLabel* statusWindow)
{
    if (ReadRegInt(u"UPGRADE_LU_FILE_LAST_MOD_IGNORE", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0 ||
        IsTuesdayToday())
        return false;
    QString lastModified;
    LONG length = 0;
    LONG status = 0;
    if (!grab.QueryFileInfo(ListUrl(u"Live_update.dat2"), lastModified, length, status, QString(), statusWindow) ||
        lastModified.isEmpty() || length == 0)
        return false;
    const QString stored = GetRegString(kLastModifiedValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (!stored.isEmpty() && stored == lastModified)
        return true;
    WriteRegString(kLastModifiedValue, lastModified, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    return false;
}

// The list is taken only whole (banner and end marker) and signed by the publisher over its
// unpacked text.
bool IsValidList(CWebGrab& grab, const QString& url, const std::string& text)
{
    return text.find(kListEndMarker) != std::string::npos && text.find(kListBannerSentence) != std::string::npos &&
        PublisherSignature::Check(grab.Transfer(), url, text);
}

bool Store(const QString& path, const std::string& text)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.data(), qint64(text.size())) == qint64(text.size()) &&
        file.commit();
}
} // namespace

BOOL RefreshLiveUpdateList(QLabel* statusWindow)
{
    const QString localPath = UpgradeFolders::UserData() + u"/Live_update.dat2"_qs;
    CWebGrab grab;
    grab.SetForceReload(TRUE);
    ApplyProxySettings(grab);
    if (QFile::exists(localPath) && LocalCopyIsCurrent(grab, statusWindow))
        return TRUE;

    std::string text;
    QString url = ListUrl(u"Live_update.dat3");
    bool fetched = grab.GetFile(url, text, QString(), statusWindow, nullptr, QString(), 0, 0) && DecompressText(text);
    if (!fetched) {
        url = ListUrl(u"Live_update.dat2");
        fetched = grab.GetFile(url, text, QString(), statusWindow, nullptr, QString(), 0, 0);
    }
    // The old copy is replaced in one step, so a failure at any point keeps it whole.
    if (fetched && IsValidList(grab, url, text) && Store(localPath, text))
        return TRUE;
    WriteRegString(kLastModifiedValue, QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    return FALSE;
}

} // namespace LiveUpdate

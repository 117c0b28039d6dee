/*
 * Refreshes the local update list in three stages: a header query decides whether a download is
 * needed, the list is fetched compressed or else plain, and it is checked before it is saved. One
 * CWebGrab serves all stages, from the proxy settings to the signature check. The registry value
 * that marks the copy as current is written last, so a failed run leaves it alone and a later call
 * can try again.
 */
#include "modules/common/LiveUpdateListCopy.h"

#include "foundation/BstrConversion.h"
#include "foundation/DataFolders.h"
#include "foundation/HostLanguageText.h"
#include "foundation/KeyboardState.h"
#include "foundation/RegistryAccess.h"
#include "foundation/http/CWebGrab.h"
#include "foundation/http/PublisherSignature.h"
#include "foundation/http/UpdateSource.h"
#include "modules/common/FillPlaceholders.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <string>

namespace {
constexpr char kEndMarker[] = "**|EOF|**";

QString ListUrl(const char16_t* name)
{
    return UpdateSource::Site() + u"/misc/live_update/"_qs + QString::fromUtf16(name);
}

bool IsMondayToday()
{
    // Qt converts to local time here, so Monday follows the computer's time zone.
    return QDateTime::fromMSecsSinceEpoch(Clock::NowMs()).date().dayOfWeek() == Qt::Monday;
}

} // namespace

LiveUpdateListCopy::LiveUpdateListCopy(ICommonFun& owner)
    : m_owner(owner)
{
}

QString LiveUpdateListCopy::LocalPath()
{
    return QString::fromUtf16(GetUserDataPath()) + u"/Live_update.dat2"_qs;
}

HRESULT LiveUpdateListCopy::Ensure(LONG flags)
{
    // The two choices are independent: 3 takes an existing copy and downloads silently if there is
    // none, while 2 refreshes silently.
    const bool takeExisting = flags == 1 || flags == 3;
    const bool showErrors = flags == 0 || flags == 1;
    const QString localPath = LocalPath();
    CWebGrab grab;
    grab.LoadProxySettings();
    const bool exists = QFile::exists(localPath);
    if (takeExisting && exists)
        return S_OK;

    // The header query decides whether the copy is current; its answer is what gets stored.
    QString serverLastModified;
    // If any of these conditions fails, the list is downloaded without a query, and
    // serverLastModified stays empty.
    if (exists && ReadRegInt(u"UPGRADE_LU_FILE_LAST_MOD_IGNORE", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) == 0 &&
        !IsMondayToday() && !KeyboardState::IsShiftDown()) {
        QString lastModified;
        LONG size = 0;
        LONG code = 0;
        if (grab.QueryFileInfo(ListUrl(u"Live_update.dat2"), lastModified, size, code, QString(), nullptr) &&
            !lastModified.isEmpty() && size != 0) {
            // The texts are compared for equality only, so an earlier server date also counts as a
            // change. A failed query falls through to the download.
            if (lastModified == GetRegString(u"UPGRADE_LU_FILE_LAST_MOD", CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
                return S_OK;
            serverLastModified = lastModified;
        }
    }

    std::string list;
    QString listUrl = ListUrl(u"Live_update.dat3");
    bool fetched = false;
    if (grab.DownloadToBuffer(listUrl, list, QString(), nullptr, 0) == CWebGrab::Complete) {
        // The buffer goes in compressed and the inflated data comes back through the same
        // variable, which is freed on success and failure alike.
        BSTR data = StdStringToBstr(list);
        LONG length = 0;
        if (data && SUCCEEDED(m_owner.ZipBufferDecompress(&data, &length))) {
            BstrToStdString(list, data);
            fetched = true;
        }
        SysFreeString(data);
    }
    if (!fetched) {
        // The URL changes together with the data because the signature check below needs the
        // address the list came from.
        listUrl = ListUrl(u"Live_update.dat2");
        fetched = grab.DownloadToBuffer(listUrl, list, QString(), nullptr, 0) == CWebGrab::Complete;
    }
    if (!fetched) {
        if (showErrors)
            DialogService::MessageBox(grab.GetErrorText() + u"\r\n"_qs + HostLanguageText::Get(409), QString(),
                                      MB_ICONERROR);
        return E_FAIL;
    }
    // A cut or foreign list (an error page, a list without the publisher's signature)
    // never replaces the copy.
    if (list.empty() || list.find(kEndMarker) == std::string::npos || !PublisherSignature::Check(grab, listUrl, list)) {
        if (showErrors)
            DialogService::MessageBox(u"XXX ERROR - recived corupted data. Try again later!"_qs, QString(),
                                      MB_ICONERROR);
        return E_FAIL;
    }
    // QSaveFile writes to a temporary file and replaces the target in commit, so a short or failed
    // write keeps the old copy.
    QSaveFile file(localPath);
    const bool saved = file.open(QIODevice::WriteOnly) &&
        file.write(list.data(), qint64(list.size())) == qint64(list.size()) && file.commit();
    if (!saved) {
        if (showErrors)
            DialogService::MessageBox(
                FillPlaceholders(u"XXX Can't save file: %s\n%s"_qs, {localPath, file.errorString()}), QString(),
                MB_ICONERROR);
        return E_FAIL;
    }
    if (!serverLastModified.isEmpty())
        WriteRegString(u"UPGRADE_LU_FILE_LAST_MOD", serverLastModified, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    return S_OK;
}

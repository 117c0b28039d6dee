#include "upgrade/StagingDownloader.h"

#include "upgrade/CWebGrab.h"
#include "upgrade/CommonFunHelpers.h"
#include "upgrade/DownloadRun.h"
#include "upgrade/LiveUpdateList.h"
#include "upgrade/UpgradeFolders.h"

#include "foundation/IniProfile.h"
#include "foundation/LangLine.h"
#include "foundation/MessagePump.h"
#include "foundation/PartFile.h"
#include "foundation/http/DetachedSignature.h"
#include "foundation/http/PublisherSignature.h"
#include "foundation/http/UpdateSource.h"
#include "platform/DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <future>

#include <unistd.h>

namespace LiveUpdate {
namespace {
// Writes the bytes and waits until they are on the disk; 0, or the system's error number.
int WriteToDisk(const QString& path, std::string_view bytes)
{
    errno = 0;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return errno ? errno : EIO;
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.flush())
        return errno ? errno : EIO;
    return ::fdatasync(file.handle()) == 0 ? 0 : errno;
}
} // namespace

StagingDownloader::StagingDownloader(QLabel* statusLine, QProgressBar* progressBar)
    : m_statusLine(statusLine)
    , m_progressBar(progressBar)
{
}

QString StagingDownloader::StagedPath(const CUpdateData& entry)
{
    return UpgradeFolders::Staging() + entry.RelativeFolder() + entry.name;
}

QString StagingDownloader::SignaturePath(const QString& stagedPath)
{
    return stagedPath + u".sig"_qs;
}

void StagingDownloader::ReportFailure(const QString& text) const
{
    if (!DownloadRun::Current().background)
        DialogService::MessageBox(text, LangLine(1441), MB_OK | MB_ICONERROR);
}

BOOL StagingDownloader::DownloadToStaging(const CUpdateData& entry)
{
    PumpMessages();
    // Lists are checked when read; an entry made elsewhere gets the same check.
    if (!IsBareFileName(entry.name) || !IsPlainFolderPath(entry.path))
        return FALSE;
    CWebGrab grab;
    grab.SetForceReload(TRUE);
    ApplyProxySettings(grab);

    const QString staged = StagedPath(entry);
    QFile::remove(staged);
    QFile::remove(SignaturePath(staged));
    if (entry.path.size() > 1)
        EnsureFolderPath(UpgradeFolders::Staging() + entry.RelativeFolder(), FALSE);

    const LONG expected = entry.GetDownloadSize();
    const auto fetch = [&](BOOL preferred, std::string& bytes) {
        return grab.GetFile(entry.GetDownloadUrl(preferred), bytes, QString(), m_statusLine, m_progressBar, entry.name,
                            expected, entry.speedLimit) &&
            qint64(bytes.size()) == qint64(expected);
    };
    std::string bytes;
    BOOL fromPreferred = !entry.preferredServer.isEmpty() && fetch(TRUE, bytes);
    if (!fromPreferred && !fetch(FALSE, bytes)) {
        // An answer of another length (an error page, a cut or oversized file) is told;
        // no answer at all or an abort ends quietly.
        const bool wrongSize = !DownloadRun::Current().abort &&
            ((grab.AnnouncedLength() >= 0 && grab.AnnouncedLength() != expected) ||
             (!bytes.empty() && qint64(bytes.size()) != qint64(expected)));
        if (wrongSize)
            ReportFailure(LangLine(1453));
        return FALSE;
    }
    const QString url = entry.GetDownloadUrl(fromPreferred);

    // The file is unpacked and checked in memory, so nothing unchecked is ever staged.
    if (entry.zipped && !DecompressText(bytes)) {
        ReportFailure(u"Can't decompress local file !"_qs);
        return FALSE;
    }
    QString signature;
    if (!PublisherSignature::Fetch(grab.Transfer(), url, signature)) {
        ReportFailure(LangLine(1453));
        return FALSE;
    }
    const QString signaturePath = SignaturePath(staged);
    const std::string signatureBytes = signature.toLatin1().toStdString();
    const QString publisherKey = UpdateSource::PublisherKey();
    // The file and its signature go to temporary names and onto the disk while the
    // signature is checked: both take about as long as the check. Only a valid signature
    // lets them take their staged names.
    PartFile part(staged);
    PartFile signaturePart(signaturePath);
    std::future<int> written = std::async(std::launch::async, [&] {
        if (!EnsureFolderPath(staged, TRUE))
            return ENOENT;
        const int error = WriteToDisk(part.Path(), bytes);
        return error ? error : WriteToDisk(signaturePart.Path(), signatureBytes);
    });
    const bool valid = DetachedSignature::Verify(bytes, signature, publisherKey);
    int error = written.get();
    if (!valid) {
        ReportFailure(LangLine(1453));
        return FALSE;
    }
    if (!error && !signaturePart.MoveTo(signaturePath))
        error = errno;
    if (!error && !part.MoveTo(staged)) {
        error = errno;
        QFile::remove(signaturePath);
    }
    if (error) {
        ReportFailure(u"Can't create local file: [%1]\nError code: %2"_qs.arg(staged).arg(error));
        return FALSE;
    }
    return TRUE;
}

BOOL WriteStagedList(const CUpdateDataArray& updateList)
{
    IniProfile list(UpgradeFolders::Staging() + u"/Live_update.dat"_qs);
    SetLiveUpdateListKeys(list, updateList, TRUE);
    if (std::any_of(updateList.cbegin(), updateList.cend(),
                    [](const CUpdateData& entry) { return !entry.notInInstallationPackage; }))
        list.SetString(u"COMMON"_qs, u"NEED_ADMIN"_qs, u"1"_qs);
    return list.Save() ? TRUE : FALSE;
}

BOOL EnsureFolderPath(const QString& path, BOOL isFilePath)
{
    const QString folder = isFilePath ? QFileInfo(path).path() : path;
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir() ? TRUE : FALSE;
}

} // namespace LiveUpdate

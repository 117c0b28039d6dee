#include "upgrade/StagingDownloader.h"

#include "upgrade/CWebGrab.h"
#include "upgrade/CommonFunHelpers.h"
#include "upgrade/DownloadRun.h"
#include "upgrade/LiveUpdateList.h"
#include "upgrade/UpgradeFolders.h"

#include "foundation/IniProfile.h"
#include "foundation/LangLine.h"
#include "foundation/MessagePump.h"
#include "foundation/http/DetachedSignature.h"
#include "foundation/http/PublisherSignature.h"
#include "foundation/http/UpdateSource.h"
#include "platform/DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <future>

namespace LiveUpdate {
namespace {
bool WriteWhole(const QString& path, std::string_view bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) &&
        file.commit();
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
    // The signature is checked while the file goes to its temporary name; only a valid one
    // lets the file take its staged name.
    QString signature;
    if (!PublisherSignature::Fetch(grab.Transfer(), url, signature)) {
        ReportFailure(LangLine(1453));
        return FALSE;
    }
    std::future<bool> valid = std::async(std::launch::async, &DetachedSignature::Verify, std::string_view(bytes),
                                         signature, UpdateSource::PublisherKey());
    QSaveFile file(staged);
    const bool written = EnsureFolderPath(staged, TRUE) && file.open(QIODevice::WriteOnly) &&
        file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    if (!valid.get()) {
        file.cancelWriting();
        ReportFailure(LangLine(1453));
        return FALSE;
    }
    if (!written || !WriteWhole(SignaturePath(staged), signature.toLatin1().toStdString()) || !file.commit()) {
        const int error = errno;
        QFile::remove(SignaturePath(staged));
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

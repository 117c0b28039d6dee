/*
 * Chooses the files to update, stages them and tracks what is installed. InitInstance takes the
 * instance lock and dispatches to one mode; the background and wizard modes end in the m_runWizard
 * callback, which receives this object. BuildUpdateList has to fill the lists before
 * StageUpdateList walks them: the background check calls it itself, the wizard mode leaves it to
 * the callback. The background flag, the speed limit and the byte totals live in the shared
 * DownloadRun::Current(), where the transfer code reads them.
 */
#include "upgrade/CUpdateApp.h"

#include "upgrade/CWebGrab.h"
#include "upgrade/DownloadRun.h"
#include "upgrade/LiveUpdateList.h"
#include "upgrade/StagingDownloader.h"
#include "upgrade/UpgradeFolders.h"

#include "foundation/CLang.h"
#include "foundation/DataFolders.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/http/UpdateSource.h"
#include "platform/DialogService.h"
#include "foundation/SingleInstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <cstdlib>
#include <thread>

namespace LiveUpdate {
namespace {
CUpdateApp* g_app = nullptr;

QString InstalledListOf(const QString& folder)
{
    return folder + u"/Live_update.dat"_qs;
}

QString FullListOf(const QString& folder)
{
    return folder + u"/Live_update.dat2"_qs;
}

// One size check of the verify mode: nothing is shown when the server cannot be asked.
void VerifySize(CWebGrab& grab, QString url, LONG expected)
{
    url.replace(u'\\', u'/');
    QString lastModified;
    LONG length = 0;
    LONG status = 0;
    if (!grab.QueryFileInfo(url, lastModified, length, status, QString(), nullptr) || length == expected)
        return;
    DialogService::MessageBox(
        u"Different size:\n%1\n\nLive_update.dat2: %2\nReal size: %3"_qs.arg(url).arg(expected).arg(length), QString(),
        MB_OK);
}
} // namespace

CUpdateApp::CUpdateApp(std::function<void(CUpdateApp&)> runWizard)
    : m_runWizard(std::move(runWizard))
{
    g_app = this;
    // A negative registry value becomes 0, which the rate check of the downloads takes as no
    // limit.
    DownloadRun::Current().backgroundLimit =
        std::max<LONG>(0, ReadRegInt(u"UPGRADE_Max_kbs", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
}

CUpdateApp::~CUpdateApp()
{
    // The pointer is cleared only while it is still this object's, so a later instance stays
    // registered.
    if (g_app == this)
        g_app = nullptr;
}

CUpdateApp* CUpdateApp::Instance()
{
    return g_app;
}

bool CUpdateApp::IsBackground() const
{
    return DownloadRun::Current().background;
}

// The two words must match exactly, letter case included. For the rest the number decides: "7" and
// "12abc" give Background, while "0", "abc" and an empty argument read as 0 and give Wizard.
CUpdateApp::Mode CUpdateApp::ModeOf(const QString& argument)
{
    if (argument == u"instalation_parse_files"_qs)
        return Mode::InstallationMerge;
    if (argument == u"verify"_qs)
        return Mode::Verify;
    // The leading decimal number, as the C library reads it.
    if (std::atoi(argument.toLatin1().constData()) != 0)
        return Mode::Background;
    return Mode::Wizard;
}

void CUpdateApp::InitInstance(const QString& argument)
{
    // One instance keeps the staging folder, the local lists and the live update's values.
    SingleInstanceLock lock(QString::fromLatin1(kInstanceLockName));
    // Each failed attempt is followed by a pause of 1500 ms, the fifth one too, so a run that
    // never gets the lock ends without a message after about 7.5 seconds. Once acquired, the lock
    // is held until this function returns, which covers the whole mode.
    for (int attempt = 0; !lock.Acquire(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kInstanceRetryMs));
        if (attempt + 1 == kInstanceAttempts)
            return;
    }
    const Mode mode = ModeOf(argument);
    // The merge runs for the installation, possibly as another user: that user's staging
    // folder is not this run's to empty.
    if (mode == Mode::InstallationMerge) {
        MergeInstalledList(QCoreApplication::applicationDirPath());
        return;
    }
    EmptyStagingFolder();
    switch (mode) {
    case Mode::Verify:
        VerifyDownloadSizes();
        break;
    case Mode::Background:
        RunBackgroundCheck();
        break;
    // The merge has already returned above; its label here just completes the switch over the
    // enum.
    case Mode::Wizard:
    case Mode::InstallationMerge:
        RunWizardMode();
        break;
    }
}

void CUpdateApp::EmptyStagingFolder()
{
    const QString staging = UpgradeFolders::Staging();
    // The staged list goes first, so an interrupted clean-up never leaves it naming files
    // that are already gone.
    QFile::remove(staging + u"/Live_update.dat"_qs);
    const std::u16string folder = staging.toStdU16String();
    DeleteFolderTree(reinterpret_cast<LPCWSTR>(folder.c_str()));
    EnsureFolderPath(staging, FALSE);
}

void CUpdateApp::LoadLanguage()
{
    GetAppLang().Load(UpgradeFolders::LanguagePath());
}

void CUpdateApp::CreateTitleFont(int height, int weight)
{
    m_titleFont = QFont();
    m_titleFont.setFamilies({LangLine(878), u"Liberation Sans"_qs, u"DejaVu Sans"_qs});
    m_titleFont.setPixelSize(height);
    // Two weights are told apart: the background check's 900 gives Black, the wizard mode's 700
    // gives Bold.
    m_titleFont.setWeight(weight >= 900 ? QFont::Black : QFont::Bold);
    m_titleFont.setStyleStrategy(QFont::PreferAntialias);
}

void CUpdateApp::RunBackgroundCheck()
{
    // Set before the first transfer, because the rate check picks the background limit by this
    // flag.
    DownloadRun::Current().background = true;
    // Without a fresh list the hidden check ends here, with no wizard shown.
    if (!RefreshLiveUpdateList(nullptr))
        return;
    BuildUpdateList();
    LoadLanguage();
    CreateTitleFont(20, 900);
    if (m_runWizard)
        m_runWizard(*this);
}

void CUpdateApp::RunWizardMode()
{
    LoadLanguage();
    CreateTitleFont(21, 700);
    if (m_runWizard)
        m_runWizard(*this);
}

// An entry is offered when it passes all the tests below. languageFile must already be in lower
// case, as BuildUpdateList passes it, since the names are lowered before they are compared with
// it.
bool CUpdateApp::IsOffered(const CUpdateData& entry, const QString& languageFile) const
{
    if (entry.minLiveUpdateVersion > kLiveUpdateVersion)
        return false;
    // Of the language files, the one in use is the only one offered.
    if (entry.path == u"\\LANGUAGES\\"_qs && entry.name.toLower() != languageFile)
        return false;
    // The field holds a language name without its extension: "Polski" becomes "polski.lan" for the
    // comparison.
    if (!entry.onlyWithLanguage.isEmpty() && entry.onlyWithLanguage.toLower() + u".lan"_qs != languageFile)
        return false;
    if (languageFile == u"polski.lan"_qs && entry.name == u"Licence.txt"_qs)
        return false;
    // A file installed at this version or a later one is not offered: the installer of
    // staged files keeps the later version.
    if (const auto installed = m_highestInstalled.constFind(entry.name);
        installed != m_highestInstalled.cend() && *installed >= entry.version)
        return false;
    // A file outside the installation package is an optional module: it is updated where it
    // already exists on disk, but not brought in anew.
    return !entry.notInInstallationPackage || QFileInfo::exists(entry.GetLocalPath());
}

void CUpdateApp::BuildUpdateList()
{
    m_fullList.clear();
    m_installedList.clear();
    m_updateList.clear();
    // Both installed lists go into one array, so a file recorded in either place counts as
    // installed.
    ReadLiveUpdateList(m_installedList, InstalledListOf(UpgradeFolders::Install()));
    ReadLiveUpdateList(m_installedList, InstalledListOf(UpgradeFolders::UserData()));
    ReadLiveUpdateList(m_fullList, FullListOf(UpgradeFolders::UserData()));
    m_highestInstalled.clear();
    // The versions are kept by name alone, without the path. A name listed with versions 3 and 5
    // keeps 5, so an offered version 5 is dropped while 6 passes this test.
    for (const CUpdateData& installed : std::as_const(m_installedList)) {
        const auto known = m_highestInstalled.find(installed.name);
        if (known == m_highestInstalled.end())
            m_highestInstalled.insert(installed.name, installed.version);
        else
            *known = std::max(*known, installed.version);
    }
    const QString languageFile = UpgradeFolders::LanguageFileName().toLower();
    for (const CUpdateData& entry : std::as_const(m_fullList)) {
        if (IsOffered(entry, languageFile))
            m_updateList.append(entry);
    }
}

// Works on local arrays and the given folder alone, so it needs neither the application object nor
// its lists.
BOOL CUpdateApp::MergeInstalledList(const QString& installFolder)
{
    CUpdateDataArray installed;
    CUpdateDataArray full;
    ReadLiveUpdateList(installed, InstalledListOf(installFolder));
    ReadLiveUpdateList(full, FullListOf(installFolder));
    for (const CUpdateData& entry : std::as_const(full)) {
        if (entry.notInInstallationPackage)
            continue;
        // Name and path together identify a file. A match is replaced whatever its version,
        // because the full list describes the files the installation has just brought.
        const auto same = std::find_if(installed.begin(), installed.end(), [&](const CUpdateData& known) {
            return known.name == entry.name && known.path == entry.path;
        });
        if (same != installed.end())
            *same = entry;
        else
            installed.append(entry);
    }
    return WriteLiveUpdateList(installed, InstalledListOf(installFolder), FALSE);
}

void CUpdateApp::VerifyDownloadSizes()
{
    LoadLanguage();
    m_fullList.clear();
    m_installedList.clear();
    m_updateList.clear();
    ReadLiveUpdateList(m_fullList, FullListOf(UpgradeFolders::UserData()));
    CWebGrab grab;
    // A cached answer could hide a file that has changed on the server.
    grab.SetForceReload(TRUE);
    ApplyProxySettings(grab);
    for (const CUpdateData& entry : std::as_const(m_fullList)) {
        const auto check = [&](BOOL preferred) {
            // With sizeNT at zero GetDownloadUrl returns the plain address, so both variants can
            // be checked. An entry with size 1000 and sizeNT 1200 has its plain address compared
            // with 1000 and the ".nt" address with 1200.
            CUpdateData plain = entry;
            plain.sizeNT = 0;
            const QString url = plain.GetDownloadUrl(preferred);
            VerifySize(grab, url, entry.size);
            if (entry.sizeNT != 0)
                VerifySize(grab, url + u".nt"_qs, entry.sizeNT);
        };
        if (!entry.preferredServer.isEmpty())
            check(TRUE);
        // Entries with "Dictionaries" in their path are not checked on the update site.
        if (!entry.path.contains(u"Dictionaries"_qs))
            check(FALSE);
    }
    DialogService::MessageBox(u"Verify done!"_qs, QString(), MB_OK);
}

BOOL CUpdateApp::StageUpdateList(QLabel* statusLine, QProgressBar* progressBar, QLabel* nameLine)
{
    DownloadRun& run = DownloadRun::Current();
    double total = 0;
    for (const CUpdateData& entry : std::as_const(m_updateList))
        total += entry.GetDownloadSize();
    // The total has to be known before the first transfer, since the progress bar shows the
    // received bytes as a share of it.
    run.Begin(total);
    StagingDownloader downloader(statusLine, progressBar);
    // The loop takes references because the failure mark has to stay on the entry in m_updateList.
    for (CUpdateData& entry : m_updateList) {
        if (nameLine)
            nameLine->setText(entry.name);
        // The files staged before a failure stay in place and keep their records in the installed
        // list.
        if (!downloader.DownloadToStaging(entry)) {
            entry.downloadFailed = TRUE;
            return FALSE;
        }
        RecordInstalled(entry);
    }
    return TRUE;
}

// Changes the list in memory and writes no file. Replacing an entry with the same name and path
// keeps a repeated staging from adding duplicates; m_highestInstalled keeps its old values until
// BuildUpdateList runs again.
void CUpdateApp::RecordInstalled(const CUpdateData& entry)
{
    const auto same = std::find_if(m_installedList.begin(), m_installedList.end(), [&](const CUpdateData& known) {
        return known.name == entry.name && known.path == entry.path;
    });
    if (same != m_installedList.end())
        *same = entry;
    else
        m_installedList.append(entry);
}

} // namespace LiveUpdate

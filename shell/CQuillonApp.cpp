/*
 * Runs the program from its first registry access to the end of its main loop. InitInstance is the
 * spine: it prepares the settings store, handles a message file named on the command line, takes
 * the per-user lock, loads the language and hands over to RunMainSheet, which builds the window,
 * worker and pages and stays in the message loop. The order matters: box texts and the font face
 * come from the language file, so failures before it is loaded use fixed English texts. Fatal
 * marks a start that must end at once, and what one run tells the next is kept under the main
 * registry key.
 */
#include "shell/CQuillonApp.h"

#include "filterui/CSetupEmailFiltry.h"
#include "foundation/CLang.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/DataFolders.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "platform/COleDateTime.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "mailui/reader/ReaderOpeners.h"
#include "shell/CPropertyAPPLICATION.h"
#include "foundation/CrashHandler.h"
#include "foundation/LangLine.h"
#include "shell/extras/CAboutAppFreePP.h"
#include "shell/extras/CCrashDlg.h"
#include "shell/CSetupSecurity.h"
#include "shell/MainSheetPages.h"
#include "shell/PluginConfigurations.h"
#include "plugins/host/CPluginCollection.h"
#include "settings/SettingsWindow.h"
#include "plugins/setup/CSetupPlugins.h"
#include "shell/SecurityPassword.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/filters/GENERAL_RULE.h"
#include "mail/filters/MobileDevice.h"
#include "mail/worker/CMailCheckWorker.h"
#include "mail/accounts/EMAILDATA.h"
#include "foundation/SingleInstanceLock.h"
#include "platform/WideText.h"
#include "settings/SmtpServerDetection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <cstdio>

namespace {
constexpr LPCWSTR kMainKey = CALVORO_MAIN_KEY;
// Part of the window title, by which a second start looks for the running copy, and also stored as
// "CURRENT_VERSION".
const QString kVersion = QStringLiteral("5.2");
const QString kStartArgument = QStringLiteral("--start2");
const QString kStoredMessageExtension = QStringLiteral(".cv_mail");
constexpr double kLastRunToleranceDays = 90.0;
constexpr int kLangBadDate = 13;
constexpr int kLangDontShow = 427;
constexpr int kLangFontFace = 878;
constexpr int kLangCacheDamaged = 9001;
constexpr int kLangStoreSetAside = 9002;
constexpr int kLangStoredMessageUnreadable = 9010;
// Longer texts are cut to this many characters, not refused: the program path, a stored-message
// path and the old security values.
constexpr int kMaxPath = 260;
constexpr int kWakeRetryMs = 100;

CQuillonApp* g_theApp = nullptr;

QString ReadMain(LPCWSTR name)
{
    return GetRegString(name, kMainKey, HKEY_CURRENT_USER);
}

void WriteMain(LPCWSTR name, const QString& value)
{
    WriteRegString(name, value, kMainKey, HKEY_CURRENT_USER);
}

// Does nothing when the main key cannot be opened, and a value that is not there is no error
// either.
void DeleteMainValue(LPCWSTR name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kMainKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, name);
    RegCloseKey(key);
}

// Opens the key, or creates it; a key that can be neither ends the program.
bool EnsureRegKey(const QString& subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(subKey), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return true;
    }
    if (!CreateRegKey(HKEY_CURRENT_USER, Wide(subKey)))
        return false;
    // Creating the key is not proof enough: it must also open with full access, as the later
    // writes need.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(subKey), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Asks for read access only. A key that cannot be opened for whatever reason counts as missing.
bool KeyExists(const QString& subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(subKey), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void SetDefaultValue(const QString& subKey, const QString& value)
{
    CreateRegKey(HKEY_CURRENT_USER, Wide(subKey));
    WriteRegString(u"", value, Wide(subKey), HKEY_CURRENT_USER);
}

void ShowBox(const QString& text, const QString& caption, UINT type)
{
    // Also on the error stream, for a start from a terminal or a script.
    std::fprintf(stderr, "calvoro: %s\n", qPrintable(text));
    // Flushed before the box opens, because the box waits for the user and a script should see the
    // text at once.
    std::fflush(stderr);
    DialogService::MessageBox(text, caption, type);
}
} // namespace

CQuillonApp::CQuillonApp(const QStringList& arguments)
    : m_commandLine(JoinCommandLine(arguments))
{
    g_theApp = this;
}

CQuillonApp::~CQuillonApp()
{
    UnloadCrashHandler();
    // Cleared only while it still points here, so a later instance that has taken over the pointer
    // keeps it.
    if (g_theApp == this)
        g_theApp = nullptr;
}

CQuillonApp* CQuillonApp::Instance()
{
    return g_theApp;
}

QString CQuillonApp::WindowTitle()
{
    return QStringLiteral("Calvoro ") + kVersion;
}

QString CQuillonApp::JoinCommandLine(const QStringList& arguments)
{
    QStringList words;
    for (const QString& argument : arguments)
        words << (argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"') : argument);
    return words.join(QLatin1Char(' '));
}

// Compares the whole joined line, so an empty line or "--start2" followed by another word is
// refused as well. A plain "--start" gets its own text about an incomplete installation.
QString CQuillonApp::CommandLineRefusal(const QString& commandLine)
{
    if (commandLine == kStartArgument)
        return {};
    if (commandLine == QStringLiteral("--start"))
        return QStringLiteral("XXX Installation of Calvoro was not fully complete. Make sure that Calvoro is shut "
                              "down, go to ")
            + QUrl(QStringLiteral(CALVORO_WEB_SITE)).host()
            + QStringLiteral(" and download full instalation package and install it over again.");
    return QStringLiteral("XXX calvoro.exe file can't be used to start Calvoro application.\nPlease use Launch.exe "
                          "file to do it.");
}

QString CQuillonApp::StoredMessagePath(const QString& commandLine)
{
    if (!commandLine.contains(kStoredMessageExtension))
        return {};
    QString path = commandLine;
    // The closing quote goes only with an opening one.
    if (path.startsWith(QLatin1Char('"'))) {
        path.remove(0, 1);
        if (path.endsWith(QLatin1Char('"')))
            path.chop(1);
    }
    return path.left(kMaxPath);
}

bool CQuillonApp::LastRunNeedsWarning(const QString& lastRun, double now)
{
    const double day = std::trunc(WideStringToDouble(Wide(lastRun)));
    if (day <= 0)
        return false;
    const double difference = now - day;
    return difference > kLastRunToleranceDays || difference < -kLastRunToleranceDays;
}

void CQuillonApp::StoreLastRun()
{
    const DATE now = COleDateTime::GetCurrentTime();
    WriteMain(u"LAST_RUN", QString::asprintf("%f", now));
}

// LoadCrashHandler passes this path to the handler and ShowPendingCrashReport looks there at the
// next start, so both have to take it from here.
QString CQuillonApp::CrashFilePath()
{
    return QString::fromUtf16(GetTempFilesFolder()) + QStringLiteral("/Calvoro.exception");
}

// Shows the text, then marks the start as over. It does not leave the caller: each caller must
// still return, and InitInstance checks m_endAtOnce after SetupRegistry because that method
// returns nothing.
void CQuillonApp::Fatal(const QString& text, int exitCode)
{
    ShowBox(text, QStringLiteral("FATAL ERROR"), MB_OK | MB_ICONERROR);
    m_endAtOnce = true;
    m_earlyExitCode = exitCode;
}

BOOL CQuillonApp::InitInstance()
{
    SetupRegistry();
    if (m_endAtOnce)
        return FALSE;
    BuildAppTitle();
    // Sockets that crashed or killed copies left behind would only slow the search for a
    // running copy.
    RemoveStaleMessageSockets();
    // The old report is shown before the handler is loaded, since the handler is given the same
    // file for this run's report.
    ShowPendingCrashReport();
    LoadCrashHandler();
    // Comes before the lock, so a stored message opens in its own process even while the main
    // program is running.
    if (!OpenStoredMessageArgument())
        return FALSE;

    // Held in a member for the whole main loop. When another copy has the lock, this start just
    // tries to wake it and ends.
    m_instanceLock = std::make_unique<SingleInstanceLock>(QString::fromLatin1(INSTANCE_LOCK_NAME));
    if (!m_instanceLock->Acquire()) {
        WakeRunningCopy();
        return FALSE;
    }

    const QString refusal = CommandLineRefusal(m_commandLine);
    if (!refusal.isEmpty()) {
        ShowBox(refusal, WindowTitle(), MB_OK);
        return FALSE;
    }
    // The language goes first because the date question is asked in its words. Setting m_endAtOnce
    // also covers a cancelled date question, which does not go through Fatal; the process then
    // ends without ExitInstance and "LAST_RUN" keeps its old value.
    if (!LoadLanguageFile() || !CheckLastRunDate()) {
        m_endAtOnce = true;
        return FALSE;
    }
    RegisterStoredMessageType();
    CSetupSecurity::Register();
    CSetupPlugins::Register();
    CSetupEmailFiltry::Register();
    // Static, because the address is handed over and must stay valid after this method returns.
    static PluginConfigurations pluginConfigurations;
    SetPluginConfigurationSource(&pluginConfigurations);
    // Needs the loaded language for the font face, and must precede RunMainSheet, which passes two
    // of the fonts to the About page.
    CreateFonts();
    LoadMobileDevices();
    // Takes the device names, so the mobile devices have to be loaded first.
    LoadGeneralRules(MobileDeviceNames());
    RunMainSheet();
    // Released only after RunMainSheet has destroyed the window, so a new copy cannot start its
    // own main loop while this one is still closing.
    m_instanceLock->Release();
    return FALSE;
}

void CQuillonApp::RunMainSheet()
{
    // Safe to empty here because the lock is held: a second start ends before this point and
    // leaves the running copy's log alone.
    ClearActivityLog();
    // Declared before the sheet: the sheet stops it while it closes.
    auto worker = std::make_unique<CMailCheckWorker>();
    auto sheet = std::make_unique<CPropertyAPPLICATION>(WindowTitle());
    m_mainSheet = sheet.get();
    m_aboutHidden = ReadMain(u"APPLICATION_HIDE_ABOUT_TAB").toInt() != 0;
    CPluginCollection& plugins = ThePluginCollection();
    plugins.LoadPlugins(QString::fromUtf16(GetPluginsFolder(FALSE)), QStringLiteral("*.dll"));
    AddMainSheetPages(*sheet, plugins, m_aboutHidden ? nullptr : new CAboutAppFreePP(m_titleFont, m_largeFont));
    // The lists are read before OnInitDialog, which starts the worker that checks mail against
    // them.
    LoadMessageCache();
    // No detection of this process has started yet, so a mark is an ended process's.
    ClearStaleSmtpServerDetectionMark();
    sheet->SetMessageListStore(&TheEmailData());
    sheet->SetMailCheckWorker(worker.get());
    m_lastPageIndex = ReadMain(u"Last_selected_page_ID").toInt();
    // The value is "1" only after an orderly end. It is emptied below and set again after the
    // message loop, so a run that was killed leaves it empty, toInt gives 0 and the next start
    // opens the first page instead of the last one used.
    if (ReadMain(u"Application_closed_properly").toInt() == 0)
        m_lastPageIndex = 0;
    WriteMain(u"Application_closed_properly", QString());
    EnsureRegKey(QString::fromUtf16(kMainKey));

    sheet->OnInitDialog();
    if (!m_setAsideStore.isEmpty()) {
        // Told once the program runs, so the box does not hold up the start.
        QString text = LangLine(kLangStoreSetAside);
        // Fills the "%s" places in order: the damaged file, the reason, the place it was moved to.
        // A translation with fewer places simply shows fewer parts.
        for (const QString& part : {m_damagedStore, m_storeDamage, m_setAsideStore})
            if (const qsizetype at = text.indexOf(QStringLiteral("%s")); at >= 0)
                text.replace(at, 2, part);
        QTimer::singleShot(0, [text] { ShowBox(text, WindowTitle(), MB_OK | MB_ICONWARNING); });
    }
    RunMessageLoop();

    WriteMain(u"Last_selected_page_ID", QString::number(m_lastPageIndex));
    WriteMain(u"Application_closed_properly", QStringLiteral("1"));
    // Cleared before the window is destroyed, so MainSheet() does not hand out a window that is
    // being taken down.
    m_mainSheet = nullptr;
    sheet.reset();
    // A worker that did not end within the sheet's wait still runs on its own object: it is
    // left to the end of the process.
    if (!worker->WaitForEnd(0))
        (void)worker.release();
}

// Results other than CacheDamaged pass without a word. The box needs the language file, which
// InitInstance has loaded by now.
void CQuillonApp::LoadMessageCache()
{
    if (TheEmailData().Load() != EMAILDATA::CacheDamaged)
        return;
    ShowBox(LangLine(kLangCacheDamaged).replace(QStringLiteral("%s"), EMAILDATA::DamagedCachePath()), WindowTitle(),
            MB_OK | MB_ICONWARNING);
}

// Writes the time at the end of the run, so the next start measures its gap from here.
int CQuillonApp::ExitInstance()
{
    StoreLastRun();
    return 0;
}

bool CQuillonApp::PrepareSettingsStore()
{
    std::string path;
    std::string reason;
    const RegStoreHealth health = RegExamineUserStore(&path, &reason);
    // There are three outcomes: a usable store goes on, an unwritable folder ends the start with
    // exit code 1, and whatever else is wrong is treated as a damaged file to be moved aside.
    if (health == RegStoreHealth::Usable)
        return true;
    if (health == RegStoreHealth::FolderNotWritable) {
        const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
        Fatal(QStringLiteral("I can't create registry key !\nThe settings folder %1 cannot be written: %2.")
                  .arg(folder, QString::fromStdString(reason)),
              1);
        return false;
    }
    // Nothing is deleted: the damaged file stays beside the fresh one for the user or a
    // repair tool.
    std::string movedTo;
    std::string error;
    if (!RegSetAsideUserStore(&movedTo, &error)) {
        Fatal(QStringLiteral("I can't create registry key !\nThe damaged settings file %1 cannot be moved aside: %2.")
                  .arg(QString::fromStdString(path), QString::fromStdString(error)),
              1);
        return false;
    }
    // Kept in members because the language is not loaded yet. RunMainSheet builds the message from
    // them later, and a non-empty m_setAsideStore is its sign that there is something to tell.
    m_damagedStore = QString::fromStdString(path);
    m_storeDamage = QString::fromStdString(reason);
    m_setAsideStore = QString::fromStdString(movedTo);
    return true;
}

void CQuillonApp::SetupRegistry()
{
    if (!PrepareSettingsStore())
        return;
    const QString mainKey = QString::fromUtf16(kMainKey);
    // The main key comes first, then the two keys below it. One that cannot be made ends the
    // start, since settings could not be kept.
    for (const QString& subKey : {mainKey, mainKey + QStringLiteral("\\WindowsToKill"), mainKey + QStringLiteral("\\EmailAccounts")}) {
        if (!EnsureRegKey(subKey)) {
            Fatal(QStringLiteral("I can't create registry key !"));
            return;
        }
    }
    // The log is kept unless the setting is explicitly 0, because a missing value reads as 1.
    if (ReadRegInt(u"Tweak_KeepLogOfNotifiedEmails", 1, kMainKey, HKEY_CURRENT_USER) == 0)
        QFile::remove(QString::fromUtf16(GetTempFilesFolder()) + QStringLiteral("/__notified_messages.log"));
    // Written only when empty, so a path already stored is kept. RegisterStoredMessageType builds
    // the open command from it.
    if (ReadMain(u"PATH").isEmpty())
        WriteMain(u"PATH", GetAppDirectory().left(kMaxPath));
    WriteMain(u"CURRENT_VERSION", kVersion);
    ConvertOldSecurityValues();
}

// Moves the old password and answer into their present stored forms. The old password is the sign
// that work remains: it is deleted last, together with the other old values, so a start whose
// writes failed leaves it there and the next start tries again.
void CQuillonApp::ConvertOldSecurityValues()
{
    const QString password = ReadMain(u"_Setup_Security_Password").left(kMaxPath);
    if (password.isEmpty())
        return;
    const QString answer = ReadMain(u"_Setup_Security_Odpowiedz").left(kMaxPath);
    // The oldest versions scrambled these texts in a form of their own, marked "99A"; that
    // form cannot be read back, so such a text is dropped with the old values.
    // The old values stay until both new forms are stored, so a failed write loses nothing.
    const QString marker = QStringLiteral("99A");
    // A marked text counts as stored, so it does not block the removal below.
    const bool passwordStored = password.contains(marker) || StoreSecurityPassword(password);
    const bool answerStored = answer.contains(marker) || WriteEncodedRegString(QStringLiteral("SecurityReply"), answer);
    if (!passwordStored || !answerStored)
        return;
    for (LPCWSTR name : {u"_Setup_Security_Password", u"_Setup_Security_Password2", u"_Setup_Security_Odpowiedz",
                         u"_Setup_Security_Odpowiedz2"})
        DeleteMainValue(name);
}

void CQuillonApp::BuildAppTitle()
{
    QGuiApplication::setApplicationDisplayName(WindowTitle());
}

void CQuillonApp::ShowPendingCrashReport()
{
    const QString crashFile = CrashFilePath();
    if (!QFileInfo(crashFile).isReadable())
        return;
    CCrashDlg dialog(crashFile);
    dialog.DoModal();
}

// The handler stays out when "ShowCrash" is 0; a missing value reads as 1 and loads it.
void CQuillonApp::LoadCrashHandler()
{
    if (IsCrashHandlerLoaded() || ReadRegDword(u"ShowCrash", 1, kMainKey, HKEY_CURRENT_USER) == 0)
        return;
    LoadCrashHandlerModule(GetAppDirectory() + QStringLiteral("Falterix.dll"), CrashFilePath());
}

// TRUE means that no message was named and the normal start goes on.
BOOL CQuillonApp::OpenStoredMessageArgument()
{
    const QString path = StoredMessagePath(m_commandLine);
    if (path.isEmpty())
        return TRUE;
    // The start ends here in every case: the message shows in the reader, without an
    // account to answer from, or the user is told that the file cannot be read.
    const QString language = LanguageFilePath();
    // Loaded quietly, without the file dialog of LoadLanguageFile: with no language file the
    // message is still opened.
    if (!language.isEmpty())
        GetAppLang().Load(language);
    if (!ReadStoredMessageFile(nullptr, path, false)) {
        QString text = LangLine(kLangStoredMessageUnreadable);
        ShowBox(text.replace(QStringLiteral("%s"), QDir::toNativeSeparators(path)), WindowTitle(), MB_OK | MB_ICONERROR);
    }
    return FALSE;
}

BOOL CQuillonApp::WakeRunningCopy()
{
    PlayAlertBeep();
    // The first copy may still be starting (its language or date question open): look
    // for its window a while. A copy that cannot be reached is never joined by a second
    // main loop, which would check the same mailboxes twice.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // The search goes by window title, so both copies must build the same one. It looks at
        // least once, then about every 100 ms until 5 seconds have passed.
        const HWND running = FindWindow(WindowTitle());
        if (running != 0)
            return PostMessage(running, WM_MAIL_ICON_NOTIFY, static_cast<WPARAM>(-1), 513);
        if (waited.elapsed() >= WAKE_SEARCH_MS)
            break;
        QThread::msleep(kWakeRetryMs);
    }
    std::fprintf(stderr, "calvoro: another copy is running but does not answer; not starting a second one\n");
    return FALSE;
}

// Only looks and never asks or stores; LoadLanguageFile adds the file dialog and remembers the
// choice.
QString CQuillonApp::LanguageFilePath()
{
    const QString chosen = ReadMain(u"szLanguagePath");
    if (!chosen.isEmpty() && QFileInfo::exists(chosen))
        return chosen;
    // The installation puts the English file beside the program.
    const QString installed = GetAppDirectory() + QStringLiteral("languages/English.lan");
    return QFileInfo::exists(installed) ? installed : QString();
}

BOOL CQuillonApp::LoadLanguageFile()
{
    QString path = ReadMain(u"szLanguagePath");
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        const QString installed = LanguageFilePath();
        if (!installed.isEmpty()) {
            path = installed;
        } else {
            // The user is asked only when neither the stored nor the installed file exists.
            // Cancelling leaves path as it was, so the check below fails and the start ends.
            const QString chosen = QFileDialog::getOpenFileName(
                nullptr, QString(), GetAppDirectory() + QStringLiteral("Languages/English_language.lan"), QString());
            if (!chosen.isEmpty())
                path = chosen;
        }
        // Remembered so that the next start finds the file without searching or asking.
        if (QFileInfo::exists(path))
            WriteMain(u"szLanguagePath", path);
    }
    if (!QFileInfo::exists(path) || !GetAppLang().Load(path)) {
        Fatal(QStringLiteral("I can't use your language file :(\nPlease repat all steps once again and select another file"));
        return FALSE;
    }
    // Set after a successful load, so the code page belongs to the language now in use.
    SetSystemCodePage(LanguageFileCodePage(path));
    return TRUE;
}

BOOL CQuillonApp::CheckLastRunDate()
{
    if (!LastRunNeedsWarning(ReadMain(u"LAST_RUN"), COleDateTime::GetCurrentTime()))
        return TRUE;
    CMessageBox box;
    box.SetMessageWithCheck(QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY), QStringLiteral("DONT_SHOW_bad_date"),
                            LangLine(kLangBadDate), WindowTitle(), CMessageBox::KIND_WARNING,
                            CMessageBox::BUTTONS_YESNO, LangLine(kLangDontShow));
    if (box.DoModal() == IDCANCEL)
        return FALSE;
    // Stored at once, so the same gap is not asked about again even if this run never reaches
    // ExitInstance.
    StoreLastRun();
    return TRUE;
}

void CQuillonApp::RegisterStoredMessageType()
{
    const QString classes = QStringLiteral("Software\\Classes\\");
    // An association that already exists is left untouched, whoever made it.
    if (KeyExists(classes + kStoredMessageExtension))
        return;
    QString program = ReadMain(u"PATH");
    if (program.isEmpty())
        return;
    // PATH may end with either kind of slash or none, and the program name is appended directly to
    // it.
    if (!program.endsWith(QLatin1Char('/')) && !program.endsWith(QLatin1Char('\\')))
        program += QLatin1Char('/');
    SetDefaultValue(classes + kStoredMessageExtension, QStringLiteral("CalvoroEmail"));
    CreateRegKey(HKEY_CURRENT_USER, Wide(classes + QStringLiteral("CalvoroEmail")));
    CreateRegKey(HKEY_CURRENT_USER, Wide(classes + QStringLiteral("CalvoroEmail\\shell")));
    CreateRegKey(HKEY_CURRENT_USER, Wide(classes + QStringLiteral("CalvoroEmail\\shell\\open")));
    // With PATH /opt/app the command becomes "/opt/app/calvoro" "%L", both parts quoted. The
    // quotes keep a message path with blanks together as one argument, which then reaches
    // OpenStoredMessageArgument.
    SetDefaultValue(classes + QStringLiteral("CalvoroEmail\\shell\\open\\command"),
                    QLatin1Char('"') + program + QStringLiteral("calvoro\" \"%L\""));
}

void CQuillonApp::CreateFonts()
{
    const QString face = LangLine(kLangFontFace);
    const auto make = [&face](int pixels, int weight) {
        // A language file may name a face that suits its script; without one the general sans
        // serif face is used. Sizes are in pixels, not points.
        QFont font(face.isEmpty() ? QStringLiteral("Sans Serif") : face);
        font.setPixelSize(pixels);
        font.setWeight(static_cast<QFont::Weight>(weight));
        font.setStyleStrategy(QFont::PreferAntialias);
        return font;
    };
    m_titleFont = make(25, 900);
    m_largeFont = make(20, 900);
    m_boldFont = make(17, 700);
}

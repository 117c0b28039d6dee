#pragma once
// The main program's application object: prepares the registry, the language and the crash
// handler, makes sure one copy runs per user (a second start wakes the first and ends),
// refuses a command line other than "--start2", checks the clock against the last run,
// loads the general rating rules, builds the main window and runs the program's main loop,
// then tidies up. A stored message (".cv_mail") named on the command line is shown in the
// message reader instead, and the program ends when the reader closes.
#include "foundation/SingleInstanceLock.h"
#include "platform/WinTypes.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>

class CPropertyAPPLICATION;

class CQuillonApp {
public:
    // The per-user lock that only one running copy holds.
    static constexpr const char* INSTANCE_LOCK_NAME = SingleInstanceLock::MAIN_PROGRAM_LOCK_NAME;
    // How long a second copy looks for the first copy's window before it gives up.
    static constexpr int WAKE_SEARCH_MS = 5000;

    // arguments: the command line's words after the program name.
    explicit CQuillonApp(const QStringList& arguments);
    ~CQuillonApp();
    CQuillonApp(const CQuillonApp&) = delete;
    CQuillonApp& operator=(const CQuillonApp&) = delete;

    // The whole start-up and the main loop; FALSE always. EndsAtOnce() tells whether the
    // process is to end without ExitInstance.
    BOOL InitInstance();
    // Stores "LAST_RUN"; the process's exit code.
    int ExitInstance();
    bool EndsAtOnce() const { return m_endAtOnce; }
    // The exit code of a start that ended at once.
    int EarlyExitCode() const { return m_earlyExitCode; }

    static CQuillonApp* Instance();
    // The language file to load: "szLanguagePath" when that file exists, else the English
    // file installed beside the program; empty when neither exists.
    static QString LanguageFilePath();
    // "Calvoro 5.2": window title, tray tooltips and the caption of captionless boxes.
    static QString WindowTitle();
    // The command line as one text, words with blanks quoted.
    static QString JoinCommandLine(const QStringList& arguments);
    // Empty for "--start2", else the text that refuses the command line.
    static QString CommandLineRefusal(const QString& commandLine);
    // The path of a stored-message argument ("x.cv_mail" or "\"x y.cv_mail\""); empty when
    // the command line names none.
    static QString StoredMessagePath(const QString& commandLine);
    // TRUE when "LAST_RUN" lies more than 90 days before or after now (OLE dates).
    static bool LastRunNeedsWarning(const QString& lastRun, double now);
    // Writes "LAST_RUN" = now as an OLE date with six decimals.
    static void StoreLastRun();
    // Where the crash handler writes its report.
    static QString CrashFilePath();

    CPropertyAPPLICATION* MainSheet() const { return m_mainSheet; }
    int LastPageIndex() const { return m_lastPageIndex; }
    void SetLastPageIndex(int index) { m_lastPageIndex = index; }
    bool AboutPageHidden() const { return m_aboutHidden; }
    const QFont& TitleFont() const { return m_titleFont; }
    const QFont& LargeFont() const { return m_largeFont; }
    const QFont& BoldFont() const { return m_boldFont; }

private:
    // A damaged store is set aside for a fresh one; FALSE (after telling the user) when the
    // settings folder cannot be written or the store cannot be moved.
    bool PrepareSettingsStore();
    void SetupRegistry();
    void ConvertOldSecurityValues();
    void BuildAppTitle();
    void LoadCrashHandler();
    // The crash report of the last run, when its file is there: the report dialog, modal.
    void ShowPendingCrashReport();
    BOOL OpenStoredMessageArgument();
    BOOL WakeRunningCopy();
    BOOL LoadLanguageFile();
    BOOL CheckLastRunDate();
    void RegisterStoredMessageType();
    void CreateFonts();
    void RunMainSheet();
    // Reads the lists of messages seen on the servers; a damaged cache is set aside and the
    // user told.
    void LoadMessageCache();
    void Fatal(const QString& text, int exitCode = 0);

    QString m_commandLine;
    int m_lastPageIndex = 0;
    bool m_aboutHidden = false;
    bool m_endAtOnce = false;
    int m_earlyExitCode = 0;
    // The store found damaged at start, why, and where it was moved.
    QString m_damagedStore;
    QString m_storeDamage;
    QString m_setAsideStore;
    CPropertyAPPLICATION* m_mainSheet = nullptr;
    std::unique_ptr<SingleInstanceLock> m_instanceLock;
    QFont m_titleFont;
    QFont m_largeFont;
    QFont m_boldFont;
};

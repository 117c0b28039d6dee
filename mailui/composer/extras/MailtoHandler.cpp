#include "mailui/composer/extras/MailtoHandler.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/ShellFunctions.h"
#include "platform/WideText.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
constexpr LPCWSTR kCommandKey = u"Software\\Classes\\mailto\\shell\\open\\command";
constexpr LPCWSTR kBackupValue = u"CV_BACKUP";
constexpr LPCWSTR kDontAskValue = u"_Setup_Email_dont_check_for_cv_def_sender";
const QString kMimeType = QStringLiteral("x-scheme-handler/mailto");
constexpr int kXdgMimeTimeoutMs = 15000;

// Runs xdg-mime with the arguments (no shell); FALSE when it did not run or failed.
BOOL RunXdgMime(const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("xdg-mime"), arguments);
    if (!process.waitForFinished(kXdgMimeTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return FALSE;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return FALSE;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return TRUE;
}

BOOL QueryDefaultHandler(QString& desktopId)
{
    return RunXdgMime({QStringLiteral("query"), QStringLiteral("default"), kMimeType}, &desktopId);
}

// The Exec line of the desktop entry file's main group as it is on disk; empty when the
// file or the line is missing.
QString ExecLineOf(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool mainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'['))
            mainGroup = line == u"[Desktop Entry]";
        else if (mainGroup && line.startsWith(u"Exec="))
            return line.mid(5);
    }
    return QString();
}

QString EntryExecLine()
{
    return ExecLineOf(MailtoDesktopEntryPath());
}

BOOL IsOurEntry(const QString& desktopId)
{
    return desktopId == MailtoDesktopEntryName() && EntryExecLine() == MailtoHandlerCommand();
}

BOOL WriteEntry()
{
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Calvoro\nExec=%1\n"
                                        "MimeType=%2;\nNoDisplay=true\nTerminal=false\n")
                             .arg(MailtoHandlerCommand(), kMimeType);
    return WriteDesktopEntryFile(MailtoDesktopEntryPath(), text);
}
} // namespace

QString MailtoDesktopEntryName()
{
    return QStringLiteral("calvoro-mailto.desktop");
}

QString MailtoDesktopEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications/") +
           MailtoDesktopEntryName();
}

QString MailtoHandlerCommand()
{
    // A plain path stays unquoted: the desktop's default-application lookup takes the
    // Exec line's first word as the program and skips an entry whose program it cannot
    // find. Other paths are quoted as desktop entries require. %u is the link itself.
    const QString program = GetInstallFolderPath(QStringLiteral("Launch"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+,@:-]+$"));
    return (plain.match(program).hasMatch() ? program : DesktopEntryProgram(program)) + QStringLiteral(" %u");
}

BOOL IsDefaultMailtoHandler()
{
    QString current;
    return QueryDefaultHandler(current) && IsOurEntry(current);
}

BOOL ReadDefaultMailtoCommand(QString& command)
{
    QString current;
    if (!QueryDefaultHandler(current) || current.isEmpty())
        return FALSE;
    command = ExecLineOf(QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                QStringLiteral("applications/") + current));
    return !command.isEmpty();
}

void SetDefaultMailtoHandler(BOOL enable)
{
    CRegistryKey key;
    if (!CreateRegKey(HKEY_CURRENT_USER, kCommandKey) || !key.Open(HKEY_CURRENT_USER, kCommandKey, KEY_ALL_ACCESS))
        return;
    QString current;
    if (!QueryDefaultHandler(current))
        return;
    if (enable) {
        if (IsOurEntry(current))
            return;
        if (!WriteEntry())
            return;
        // Our own entry with an older installation's path is no handler to give back to.
        if (current != MailtoDesktopEntryName() && !key.WriteString(kBackupValue, Wide(current)))
            return;
        if (!RunXdgMime({QStringLiteral("default"), MailtoDesktopEntryName(), kMimeType}))
            return;
        CRegistryKey main;
        if (main.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_ALL_ACCESS))
            main.DeleteValue(kDontAskValue);
        return;
    }
    // The kept handler gets the role back only from us: a program that took it over since
    // keeps it.
    QString backup;
    if (current == MailtoDesktopEntryName() && ReadRegString(kBackupValue, backup, kCommandKey, HKEY_CURRENT_USER) &&
        !backup.isEmpty() && RunXdgMime({QStringLiteral("default"), backup, kMimeType}))
        key.DeleteValue(kBackupValue);
    WriteRegString(kDontAskValue, QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

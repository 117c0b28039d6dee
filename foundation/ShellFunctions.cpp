/*
 * Offers shell-style calls on top of Qt and the XDG folders: opening files and addresses, finding
 * special folders, choosing a folder and writing desktop entries. SHBrowseForFolderDyn returns an
 * allocated item that SHGetPathFromIDListDyn can read and the caller must release, with ILFree or
 * as BrowseForFolder does. Output paths go to buffers taken to hold MAX_PATH characters, except in
 * BrowseForFolder, which is told the size.
 */
#include "foundation/ShellFunctions.h"

#include "foundation/StringHelpers.h"
#include "platform/CodePage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {
// By the shell's convention a result above 32 means success, so callers that compare with 32 keep
// working.
constexpr intptr_t kShellSuccess = 33;

QString Text(LPCWSTR text)
{
    return text ? QString::fromUtf16(text) : QString();
}

QString XdgFolder(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // A variable that is set but empty counts as unset, as the XDG rules ask.
    return value.isEmpty() ? QDir::homePath() + fallback : value;
}

QString SpecialFolder(int csidl)
{
    switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case CSIDL_PROGRAMS:
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case CSIDL_PERSONAL:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case CSIDL_STARTUP:
        return XdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("/autostart");
    case CSIDL_APPDATA:
        return XdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"));
    case CSIDL_LOCAL_APPDATA:
        return XdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    case CSIDL_PROGRAM_FILES:
        return QStringLiteral("/opt");
    default:
        return QString();
    }
}

QString SpecialFolderPath(int csidl, BOOL create)
{
    // The create flag may be combined with the folder number; it has to be masked off or no case
    // would match. The test below reads it from the unmasked value.
    const QString folder = SpecialFolder(csidl & ~CSIDL_FLAG_CREATE);
    if (folder.isEmpty())
        return QString();
    if ((create || (csidl & CSIDL_FLAG_CREATE)) && !QDir().mkpath(folder))
        return QString();
    // A folder that does not exist gives an empty path, which the callers report as FALSE.
    return QFileInfo(folder).isDir() ? folder : QString();
}

bool IsAddress(const QString& file)
{
    // "c:" style drive letters never reach here; one letter before ":" is no scheme.
    const QUrl url(file);
    return url.isValid() && url.scheme().size() > 1 && !url.isLocalFile();
}

BOOL CopyPath(const QString& path, LPWSTR out)
{
    // The strict limit leaves room for the NUL; out is not touched on failure.
    if (!out || path.isEmpty() || path.size() >= MAX_PATH)
        return FALSE;
    std::copy_n(path.utf16(), path.size(), out);
    out[path.size()] = u'\0';
    return TRUE;
}
} // namespace

intptr_t ShellExecuteDyn(HWND /*owner*/, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                         int /*show*/)
{
    const QString action = Text(verb).toLower();
    const QString target = Text(file).trimmed();
    if (target.isEmpty())
        return SE_ERR_FNF;
    // A null or empty verb is the default action and is handled like "open".
    if (!action.isEmpty() && action != u"open" && action != u"explore")
        return SE_ERR_NOASSOC;
    // Addresses are dealt with before the separator change and the existence check, which make
    // sense only for files on disk.
    if (IsAddress(target))
        return QDesktopServices::openUrl(QUrl(target)) ? kShellSuccess : SE_ERR_NOASSOC;
    const QString local = QString(target).replace(u'\\', u'/');
    const QFileInfo info(local);
    if (!info.exists())
        return SE_ERR_FNF;
    // isFile is needed because folders carry the executable permission too. With "explore" even a
    // program goes to the desktop's handler instead of being run.
    if (action != u"explore" && info.isFile() && info.isExecutable()) {
        const QString folder = Text(directory).replace(u'\\', u'/');
        // splitCommand honours double quotes, so -a "b c" gives two arguments. Success means that
        // the process was started; its exit code is not awaited.
        return QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(Text(parameters)), folder)
                   ? kShellSuccess
                   : SE_ERR_NOASSOC;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? kShellSuccess : SE_ERR_NOASSOC;
}

BOOL SHGetSpecialFolderPathDyn(HWND /*owner*/, LPWSTR path, int csidl, BOOL create)
{
    return CopyPath(SpecialFolderPath(csidl, create), path);
}

BOOL SHGetSpecialFolderPathDyn(HWND /*owner*/, LPSTR path, int csidl, BOOL create)
{
    const QString folder = SpecialFolderPath(csidl, create);
    // The length is checked after the conversion, because one UTF-16 unit can become several bytes
    // in the code page.
    const std::string narrow = ToSystemCodePage(folder);
    if (!path || narrow.empty() || narrow.size() >= size_t(MAX_PATH))
        return FALSE;
    std::copy(narrow.begin(), narrow.end(), path);
    path[narrow.size()] = '\0';
    return TRUE;
}

void ILFree(LPITEMIDLIST item)
{
    delete item;
}

LPITEMIDLIST SHBrowseForFolderDyn(BROWSEINFOW* info)
{
    // A widget dialog needs a QApplication; with only a core application the call returns null,
    // the same as a cancelled dialog.
    if (!info || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // lParam is read as a pointer to NUL-terminated UTF-16 text and takes precedence over
    // pidlRoot, so it must hold either such a pointer or zero.
    const QString start = info->lParam ? Text(reinterpret_cast<LPCWSTR>(info->lParam)).replace(u'\\', u'/')
                          : info->pidlRoot ? info->pidlRoot->path
                                           : QString();
    const QString chosen = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), Text(info->lpszTitle), start,
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return nullptr;
    // Only the last part of the chosen path is stored. The buffer must hold MAX_PATH units, and
    // the temporary string lives until the copy has returned.
    if (info->pszDisplayName)
        vh_strcpyW(info->pszDisplayName, MAX_PATH,
                   reinterpret_cast<LPCWSTR>(QFileInfo(chosen).fileName().toStdU16String().c_str()));
    return new ITEMIDLIST{QDir::cleanPath(chosen)};
}

BOOL SHGetPathFromIDListDyn(LPCITEMIDLIST item, LPWSTR path)
{
    return item ? CopyPath(item->path, path) : FALSE;
}

BOOL BrowseForFolder(HWND owner, LPWSTR path, int cchPath, LPCWSTR title)
{
    if (!path || cchPath <= 0)
        return FALSE;
    WCHAR displayName[MAX_PATH] = {};
    const std::u16string start(path);
    BROWSEINFOW info;
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    // Only the address is handed over, so start has to stay alive and unchanged while the dialog
    // runs.
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    std::unique_ptr<ITEMIDLIST> chosen(SHBrowseForFolderDyn(&info));
    // When the user cancels, path keeps the text it came with.
    if (!chosen)
        return FALSE;
    const std::u16string folder = chosen->path.toStdU16String();
    vh_strcpyW(path, cchPath, folder.c_str());
    return TRUE;
}

int OpenAsRunDllDyn(HWND /*owner*/, LPVOID /*instance*/, LPCWSTR /*file*/, int /*show*/)
{
    return 0;
}

// Two layers of escaping, applied in order: a$b first becomes "a\$b" with its quotes, then
// "a\\$b". A literal backslash therefore ends up as four, and 50% as 50%%.
QString DesktopEntryProgram(const QString& program)
{
    // Inside the quotes '"', '`', '$' and '\' take a backslash; then the file's own string
    // escapes apply to the whole value: '\' doubles, '%' doubles so that it is not read as a
    // field code, and line breaks are written as escapes.
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    QString value;
    // This pass must run over the quoted text, since the backslashes added by the first pass have
    // to be doubled as well.
    for (QChar c : quoted) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'%')
            value += QStringLiteral("%%");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

BOOL WriteDesktopEntryFile(const QString& path, const QString& text)
{
    // The folder must exist first, because QSaveFile creates its temporary file beside the target.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return FALSE;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    file.write(text.toUtf8());
    // commit also fails when an earlier write failed, so this one result covers both, and the old
    // file then stays in place.
    return file.commit();
}

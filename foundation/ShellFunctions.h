#pragma once
// The shell functions the program once bound at run time, on the desktop's own means:
// programs start without a shell (QProcess), documents and addresses open with the user's
// chosen application (QDesktopServices), folders are the XDG folders, and the folder picker
// is Qt's. Results keep their old meaning, so callers keep their checks.
#include "platform/WinTypes.h"

#include <QString>

#include <memory>

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;

// Failure results of ShellExecuteDyn (a result above 32 means success).
constexpr intptr_t SE_ERR_FNF = 2;
constexpr intptr_t SE_ERR_NOASSOC = 31;

// verb "open" (or none): an executable file is started with the parameters (split like a
// command line, never given to a shell) in the folder; any other file, folder or address
// is opened with the user's application for it. "explore" opens a folder. SE_ERR_FNF for
// a missing local file, SE_ERR_NOASSOC when nothing could open it or for another verb.
intptr_t ShellExecuteDyn(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show);

// The special folders the program asks for, as the XDG folders of this user.
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PROGRAMS = 0x0002;        // the user's applications menu entries
constexpr int CSIDL_PERSONAL = 0x0005;        // documents
constexpr int CSIDL_STARTUP = 0x0007;         // autostart entries
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_APPDATA = 0x001A;         // $XDG_CONFIG_HOME
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;   // $XDG_DATA_HOME
constexpr int CSIDL_PROGRAM_FILES = 0x0026;   // /opt, where add-on programs are installed
constexpr int CSIDL_FLAG_CREATE = 0x8000;
// The folder into path (MAX_PATH), created when create is set (or CSIDL_FLAG_CREATE is in
// csidl); FALSE for a folder this system has no counterpart for, or one that does not fit.
BOOL SHGetSpecialFolderPathDyn(HWND owner, LPWSTR path, int csidl, BOOL create);
BOOL SHGetSpecialFolderPathDyn(HWND owner, LPSTR path, int csidl, BOOL create);

// A chosen shell item: here always a file-system folder. Freed with ILFree.
struct ITEMIDLIST {
    QString path;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
void ILFree(LPITEMIDLIST item);

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;

struct BROWSEINFOW {
    HWND hwndOwner = 0;
    LPCITEMIDLIST pidlRoot = nullptr;
    LPWSTR pszDisplayName = nullptr; // receives the chosen folder's name (MAX_PATH)
    LPCWSTR lpszTitle = nullptr;
    UINT ulFlags = 0;
    LPARAM lParam = 0;               // the folder selected first (LPCWSTR), or 0
};
// Qt's folder picker on the GUI thread; null when the user cancels or no GUI runs.
LPITEMIDLIST SHBrowseForFolderDyn(BROWSEINFOW* info);
// The item's path into path (MAX_PATH); FALSE for no item or one that does not fit.
BOOL SHGetPathFromIDListDyn(LPCITEMIDLIST item, LPWSTR path);

// The folder picker opened on path; on OK the chosen folder is copied back into path
// (cchPath characters, cut and reported like vh_strcpyW). FALSE when cancelled.
BOOL BrowseForFolder(HWND owner, LPWSTR path, int cchPath, LPCWSTR title);

// The system's "open with" dialog: the desktop offers none to programs, so this always
// gives 0 and callers take their path for a missing function.
int OpenAsRunDllDyn(HWND owner, LPVOID instance, LPCWSTR file, int show);

// A program path as the first word of a desktop entry's Exec line: quoted and escaped as
// desktop entries require, so that blanks, quotes and "%" in the path stay part of it.
QString DesktopEntryProgram(const QString& program);
// Writes a desktop entry file whole (through a temporary file), making its folder.
BOOL WriteDesktopEntryFile(const QString& path, const QString& text);

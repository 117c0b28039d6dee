#pragma once
// The program's way to the in-process modules of the "COM_modules" folder. Each creator
// runs the creation sequence of foundation/ComModuleCreation.h, repairing through the
// elevated helper when need be and telling the user through IModuleRepairUi.
#include "foundation/ComModuleCreation.h"
#include "platform/Guid.h"
#include "platform/WinTypes.h"

#include <QPoint>
#include <QString>

#include <string>

// TRUE with the interface in *out; FALSE after the failure sequence.
BOOL CreateComModuleObject(ComModuleId module, REFIID iid, void** out);
BOOL CreateCommonFunObject(REFIID iid, void** out);
BOOL CreateEmailHelperObject(REFIID iid, void** out);
BOOL CreateSpellCheckObject(REFIID iid, void** out);
BOOL CreateTemplateDesignerObject(REFIID iid, void** out);

// The spell checker, each call on a fresh object: the spelling dialog over a plain-text
// editor of this process (its window handle) or over an HTML document, owned by parent;
// and dropping the loaded dictionaries. TRUE when the method succeeded.
class IHTMLDocument2;
BOOL SpellCheckEdit(HWND edit, HWND parent);
BOOL SpellCheckHtml(IHTMLDocument2* document, HWND parent);
BOOL SpellFreeMemory();

// Registers the module file, through the elevated helper when the program's own
// registration fails; TRUE when the module is registered afterwards.
BOOL RepairComModule(const QString& dllPath);

// Opens a web address in the browser through the common functions module (no repair, no
// message); without the module, with the desktop's handler for the address. Anything but a
// well-formed http, https, ftp or mailto address is refused on both ways.
void OpenUrlViaCommonFun(const QString& url);

// A balloon anchored at the screen point, through the common functions module (with its
// one-time repair); nothing when the module cannot be created.
void ShowBalloonTip(const QString& title, const QString& text, QPoint anchor, int icon, HWND parent, UINT options,
                    const QString& link, UINT timeoutMs);

// Downloads through the common functions module, with its progress window over parent (0
// for none), the program's proxy settings and no speed cap or time-out.
// The whole file at url; TRUE when the call succeeded and returned data.
BOOL GetHttpFileToString(const QString& url, std::string& out, BOOL forceReload, HWND parent);
// The file at url (reloaded) written to localPath through a temporary name; a file that
// cannot be created is reported in a box ("XXX Can't create local file:" and the path).
BOOL DownloadFileToDisk(const QString& url, const QString& localPath, HWND parent);
// The path of an up-to-date local copy of the live-update list (flags as
// EnsureRecentLocalCopyOfLuFile takes them); path is set whenever the module gives one.
BOOL GetLiveUpdateFilePath(QString& path, LONG flags);
// Adds (add 1, with its version) or removes (add 0) a file's entry in the local live-update
// list of installed files.
BOOL UpdateLiveUpdateFileEntry(const QString& fileName, BOOL add, LONG version, const QString& filePath);

// The bytes through the common functions module: level 9 compression (the form of the
// stored message texts) and its inverse. out is untouched on failure.
BOOL ZipCompressString(const std::string& in, std::string& out);
BOOL ZipDecompressString(const std::string& in, std::string& out);

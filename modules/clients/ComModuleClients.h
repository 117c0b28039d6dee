#pragma once
// The program's way to the in-process modules of the "COM_modules" folder. Each creator
// calls CoInitialize (the caller calls CoUninitialize after releasing the object), creates
// the object and, when that fails, repairs the module's registration once and tries again;
// when that fails too the user is told once per module and process (IModuleRepairUi).
#include "platform/Guid.h"
#include "platform/WinTypes.h"

#include <QPoint>
#include <QString>

#include <string>

enum class ComModuleId {
    CommonFun,        // "Tesselin.dll"
    EmailHelper,      // "Corvane.dll"
    MailAddressBook,  // "Missivar.dll"
    SpellCheckEngine, // "Orthane.dll"
    TemplateDesigner, // "Folioset.dll"
};

// The module file: the installation folder (main-key value "PATH"), "COM_modules", the
// file name.
QString ComModulePath(ComModuleId module);

// TRUE with the interface in *out; FALSE after the failure sequence.
BOOL CreateComModuleObject(ComModuleId module, REFIID iid, void** out);
BOOL CreateCommonFunObject(REFIID iid, void** out);
BOOL CreateEmailHelperObject(REFIID iid, void** out);
BOOL CreateSpellCheckObject(REFIID iid, void** out);
BOOL CreateTemplateDesignerObject(REFIID iid, void** out);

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

// The bytes through the common functions module: level 9 compression (the form of the
// stored message texts) and its inverse. out is untouched on failure.
BOOL ZipCompressString(const std::string& in, std::string& out);
BOOL ZipDecompressString(const std::string& in, std::string& out);

#pragma once
// The functions a plug-in library may export, by name and with C linkage. Every one is
// optional: the host calls only what a library exports. A plug-in includes this header and
// defines the ones it offers inside extern "C".
#include "foundation/IconHandle.h"
#include "platform/Bstr.h"
#include "platform/WinTypes.h"

extern "C" {
// The plug-in's own name in the system code page, or null.
using OnGetYourNamePPFn = const char* (*)();
// The icon of its tab; the plug-in keeps it.
using OnGetYourIconPPFn = HICON (*)();
// Before any window of the main window exists; plug-ins start their own threads here.
using OnStartYourBackgroundActivityPPFn = void (*)();
using OnResumeAllBackgroundActivityPPFn = int (*)();
using OnPauseAllBackgroundActivityPPFn = int (*)();
// Last call before the library is unloaded.
using OnExitPPFn = void (*)();
// Language lines of its name and of its short name.
using OnGetYourName_LineInTxtFileFn = int (*)();
using OnGetYourShortName_LineInTxtFileFn = int (*)();
// Its version; 0 for none.
using OnGetYour_VersionFn = double (*)();
// The main window's handle, once.
using OnParentDialogCreatedFn = int (*)(HWND sheet);
// Fills the argument that is not null: a new BSTR with the caption of its settings page
// (the host frees it), or the handle of its settings dialog.
using OnGetConfigurationDlgFn = void (*)(BSTR* caption, HWND* dialog);
// Creates or re-parents its window as a child of the page whose handle *page holds; x and y
// are the screen position of the page's client area.
using CreatePPFn = void (*)(int x, int y, HWND* page);
using OnMovePPFn = void (*)(int x, int y);
using OnSetActivatePPFn = void (*)();
using OnKillActivatePPFn = void (*)();
// The size of the page's area given to the plug-in.
using OnSizePPFn = void (*)(int width, int height);
}

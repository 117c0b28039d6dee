/*
 * Runs the letter composer as one modal call and turns its outcome into an HRESULT. EditTemplate
 * sets the application up, checks the document, settles the working folder, shows the dialog and
 * afterwards deletes the folder only if MakeWorkingFolder created it.
 */
#include "modules/letters/designer/TemplateDesigner.h"

#include "foundation/BstrConversion.h"
#include "foundation/DataFolders.h"
#include "modules/letters/dialog/CLetterCreatorDlg.h"
#include "modules/letters/pagebase/CFoliosetApp.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/WideText.h"
#include "platform/WindowMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <cerrno>

namespace {
constexpr LONG kVersion = 1;
constexpr int kFolderAttempts = 100;

// The static local runs InitInstance on the first call only.
void InitialiseModuleOnce()
{
    static const bool initialised = [] {
        CFoliosetApp::InitInstance();
        return true;
    }();
    (void)initialised;
}
} // namespace

TemplateDesigner::TemplateDesigner(ComModule& module)
    : ComObject<ITemplateDesigner>(module)
{
}

// Tries the base name, then the base with _1 up to _99, and gives an empty text if none can be
// created. `attempted` receives the base name for the caller's message.
QString TemplateDesigner::MakeWorkingFolder(QString& attempted)
{
    const QString base = QString::fromUtf16(GetTempFilesFolder()) + u"/_cv_tmp_##_LetterCreator_"_qs
        + QString::number(int32_t(Clock::TickMs()));
    attempted = base;
    // A folder of that name may be another call's: it is never taken over.
    for (int i = 0; i < kFolderAttempts; ++i) {
        const QString path = i == 0 ? base : base + u'_' + QString::number(i);
        if (QDir().mkdir(path))
            return path;
        // Creation failed though nothing has this name, so another number would not help.
        if (!QFileInfo::exists(path))
            return QString();
    }
    return QString();
}

HRESULT TemplateDesigner::EditTemplate(IUnknown* a_pUnknown, BSTR a_bstrTempPath, LONG a_lHwndParent)
{
    InitialiseModuleOnce();
    HtmlPtr<IHTMLDocument2> document;
    if (a_pUnknown) {
        document = HtmlPtr<IHTMLDocument2>::Query(a_pUnknown);
        if (!document) {
            // The string is taken over on this path too.
            SysFreeString(a_bstrTempPath);
            return E_INVALIDARG;
        }
    }
    QString folder = a_bstrTempPath ? BstrToQString(a_bstrTempPath) : QString();
    SysFreeString(a_bstrTempPath);
    QString ownFolder;
    if (folder.isEmpty()) {
        ownFolder = MakeWorkingFolder(folder);
        if (ownFolder.isEmpty())
            DialogService::MessageBox(u"XXX Unable to create temporary directory: "_qs + folder
                                          + u"\nApplication can work incorretly!"_qs,
                                      CFoliosetApp::Name(), MB_OK);
        else
            folder = ownFolder;
    }
    int result = IDCANCEL;
    {
        // The inner block destroys the dialog before its working folder is deleted.
        CLetterCreatorDlg dialog(document.Get(), folder, qobject_cast<QWidget*>(WindowObject(HWND(a_lHwndParent))));
        result = dialog.DoModal();
    }
    if (!ownFolder.isEmpty())
        DeleteFolderTree(Wide(ownFolder));
    return result == IDOK ? S_OK : S_FALSE;
}

HRESULT TemplateDesigner::get_Version(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = kVersion;
    return S_OK;
}

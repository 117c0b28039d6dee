/*
 * Gives the program its in-process modules and wraps single calls on them. The creators lead to
 * one CreateComModuleObject, which passes in ProgramModuleRepair, so a module that fails to load
 * can be registered again, if need be through the elevated helper. The wrappers share one pattern:
 * create a fresh object, call it, release it, then undo the CoInitialize that creation left
 * behind. OpenUrlViaCommonFun stands outside that pattern and creates its object directly, because
 * the repair's own problem report ends in it.
 */
#include "modules/clients/ComModuleClients.h"

#include "foundation/BstrConversion.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ShellFunctions.h"
#include "foundation/SystemFunctions.h"
#include "foundation/Utilities.h"
#include "foundation/html/document/IHTMLDocument2.h"
#include "modules/common/ICommonFun.h"
#include "modules/spellcheck/ISpellCheckEngine.h"
#include "platform/ComRuntime.h"
#include "modules/clients/CAdminProcess.h"
#include "modules/clients/IModuleRepairUi.h"

#include "platform/DialogService.h"
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>


namespace {
// The program repairs through its elevated helper when need be, and asks in its own
// language whether to open the help page.
class ProgramModuleRepair : public IComModuleRepair {
public:
    BOOL Repair(const QString& dllPath) override { return RepairComModule(dllPath); }
    void ReportProblem() override
    {
        IModuleRepairUi* ui = ModuleRepairUi();
        if (ui && ui->AskOpenModuleHelp())
            OpenUrlViaCommonFun(QStringLiteral(CALVORO_WEB_SITE "/com_problem_eng.html"));
    }
};

// Runs one call on a fresh common functions object.
template <class Call>
BOOL WithCommonFun(Call call)
{
    ICommonFun* fun = nullptr;
    BOOL result = FALSE;
    if (CreateCommonFunObject(IID_ICommonFun, reinterpret_cast<void**>(&fun))) {
        result = call(fun);
        fun->Release();
    }
    // Creation leaves a CoInitialize to undo whether or not it succeeded, so this stands outside
    // the if. It follows Release because the object must be gone before COM is closed down.
    CoUninitialize();
    return result;
}

BOOL ZipBuffer(const std::string& in, std::string& out, bool compress)
{
    return WithCommonFun([&](ICommonFun* fun) {
        // One BSTR serves as input and output: the module gets its address and leaves the result
        // in it, so the single free below releases whatever it holds by then.
        BSTR data = StdStringToBstr(in);
        if (!data)
            return FALSE;
        LONG length = 0;
        const HRESULT hr = compress ? fun->ZipBufferCompress(&data, &length, ZipBestCompression)
                                    : fun->ZipBufferDecompress(&data, &length);
        if (SUCCEEDED(hr))
            BstrToStdString(out, data);
        SysFreeString(data);
        return SUCCEEDED(hr) ? TRUE : FALSE;
    });
}
} // namespace

BOOL RepairComModule(const QString& dllPath)
{
    if (RegisterComModule(TRUE, dllPath))
        return TRUE;
    // The program's own registration comes first, as it needs no extra rights. The helper is
    // started only for a file that exists, since administrator rights cannot register a missing
    // one.
    if (!QFileInfo::exists(dllPath) || !IsWinNT5OrLater())
        return FALSE;
    CAdminProcess admin;
    if (!admin.Start(0))
        return FALSE;
    return admin.RegisterComDll(dllPath);
}

BOOL CreateComModuleObject(ComModuleId module, REFIID iid, void** out)
{
    // The repair object lives on the stack, for this one creation only.
    ProgramModuleRepair repair;
    return CreateComModuleObject(module, iid, out, repair);
}

void OpenUrlViaCommonFun(const QString& url)
{
    // Addresses reach here from imported files and mail: only well-formed web and mail
    // addresses are opened, on both ways, so no file or script is run in the user's name.
    if (!IsWebOrMailAddress(url) || !QUrl(url, QUrl::StrictMode).isValid())
        return;
    // Creates the object directly and not through CreateCommonFunObject: a failure there can reach
    // ReportProblem, which calls this function for the help page, and would start the same failing
    // creation again. The COM initialisation that the creators otherwise bring is therefore made
    // here and undone at the end on both ways.
    CoInitialize(nullptr);
    ICommonFun* fun = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_CommonFun, nullptr, CLSCTX_INPROC_SERVER, IID_ICommonFun,
                                   reinterpret_cast<void**>(&fun)))) {
        fun->OpenURL(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(url.utf16()), UINT(url.size())), 0,
                     SW_SHOWNORMAL);
        fun->Release();
    } else {
        const std::u16string address = url.toStdU16String();
        ShellExecuteDyn(0, u"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    CoUninitialize();
}

void ShowBalloonTip(const QString& title, const QString& text, QPoint anchor, int icon, HWND parent, UINT options,
                    const QString& link, UINT timeoutMs)
{
    ICommonFun* fun = nullptr;
    if (CreateCommonFunObject(IID_ICommonFun, reinterpret_cast<void**>(&fun))) {
        fun->LaunchBalloon2(QStringToBstr(title), QStringToBstr(text), anchor.x(), anchor.y(), icon, options, LONG(parent),
                            QStringToBstr(link), timeoutMs);
        fun->Release();
    }
    CoUninitialize();
}

BOOL GetHttpFileToString(const QString& url, std::string& out, BOOL forceReload, HWND parent)
{
    ICommonFun* fun = nullptr;
    BOOL received = FALSE;
    if (CreateCommonFunObject(IID_ICommonFun, reinterpret_cast<void**>(&fun))) {
        // Both start as null, which SysFreeString accepts, so the frees below fit each outcome,
        // including an error text without data. A call that succeeds without data counts as not
        // received and leaves out alone.
        BSTR data = nullptr;
        BSTR error = nullptr;
        LONG errorCode = 0;
        if (SUCCEEDED(fun->GetHttpFile(QStringToBstr(url), &data, nullptr, LONG(parent), -1, 1, -1, forceReload ? 1 : 0,
                                       &errorCode, &error)) &&
            data != nullptr) {
            BstrToStdString(out, data);
            received = TRUE;
        }
        SysFreeString(data);
        SysFreeString(error);
        fun->Release();
    }
    CoUninitialize();
    return received;
}

BOOL DownloadFileToDisk(const QString& url, const QString& localPath, HWND parent)
{
    std::string bytes;
    // The download is held whole in memory and finished before the local file is touched, so a
    // failed one leaves an existing file as it was.
    if (!GetHttpFileToString(url, bytes, TRUE, parent))
        return FALSE;
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        DialogService::MessageBox(QStringLiteral("XXX Can't create local file:\n") + localPath, QString(), MB_OK);
        return FALSE;
    }
    // QSaveFile remembers a failed write and then refuses to commit, so the result of write needs
    // no check of its own. Without the commit the target keeps its old content.
    file.write(bytes.data(), qint64(bytes.size()));
    return file.commit() ? TRUE : FALSE;
}

BOOL GetLiveUpdateFilePath(QString& path, LONG flags)
{
    ICommonFun* fun = nullptr;
    BOOL succeeded = FALSE;
    if (CreateCommonFunObject(IID_ICommonFun, reinterpret_cast<void**>(&fun))) {
        BSTR listPath = nullptr;
        succeeded = SUCCEEDED(fun->EnsureRecentLocalCopyOfLuFile(&listPath, flags)) ? TRUE : FALSE;
        if (listPath != nullptr)
            path = TakeBstrText(listPath);
        fun->Release();
    }
    CoUninitialize();
    return succeeded;
}

BOOL UpdateLiveUpdateFileEntry(const QString& fileName, BOOL add, LONG version, const QString& filePath)
{
    ICommonFun* fun = nullptr;
    BOOL succeeded = FALSE;
    if (CreateCommonFunObject(IID_ICommonFun, reinterpret_cast<void**>(&fun))) {
        BSTR name = QStringToBstr(fileName);
        BSTR folder = QStringToBstr(filePath);
        // The module takes the version last, after the folder, while this function takes it before
        // filePath.
        succeeded = SUCCEEDED(fun->AddRemoveFromLiveUpdateFile(name, add ? 1 : 0, folder, version)) ? TRUE : FALSE;
        SysFreeString(name);
        SysFreeString(folder);
        fun->Release();
    }
    CoUninitialize();
    return succeeded;
}

// Like the other creators below, this leaves the caller two duties: Release after success, and
// CoUninitialize after either outcome.
BOOL CreateCommonFunObject(REFIID iid, void** out)
{
    return CreateComModuleObject(ComModuleId::CommonFun, iid, out);
}

BOOL CreateEmailHelperObject(REFIID iid, void** out)
{
    return CreateComModuleObject(ComModuleId::EmailHelper, iid, out);
}

BOOL CreateSpellCheckObject(REFIID iid, void** out)
{
    return CreateComModuleObject(ComModuleId::SpellCheckEngine, iid, out);
}

BOOL CreateTemplateDesignerObject(REFIID iid, void** out)
{
    return CreateComModuleObject(ComModuleId::TemplateDesigner, iid, out);
}

namespace {
// Runs one call on a fresh spell checker object.
template <class Call>
BOOL WithSpellChecker(Call call)
{
    ISpellCheckEngine* engine = nullptr;
    BOOL result = FALSE;
    if (CreateSpellCheckObject(IID_ISpellCheckEngine, reinterpret_cast<void**>(&engine))) {
        // The work returns an HRESULT here, unlike in WithCommonFun, where it returns the final
        // BOOL. SUCCEEDED takes any non-negative code, so S_FALSE gives TRUE too.
        result = SUCCEEDED(call(engine)) ? TRUE : FALSE;
        engine->Release();
    }
    CoUninitialize();
    return result;
}
} // namespace

BOOL SpellCheckEdit(HWND edit, HWND parent)
{
    return WithSpellChecker([&](ISpellCheckEngine* engine) { return engine->SpellCheckEditCtrl(LONG(edit), LONG(parent)); });
}

BOOL SpellCheckHtml(IHTMLDocument2* document, HWND parent)
{
    return WithSpellChecker(
        [&](ISpellCheckEngine* engine) { return engine->SpellCheckHtmlCtrl(document, LONG(parent)); });
}

BOOL SpellFreeMemory()
{
    // This too needs an engine object first, so an absent module sets off the creation sequence
    // with its repair even when there is only memory to free.
    return WithSpellChecker([](ISpellCheckEngine* engine) { return engine->FreeMemory(); });
}

BOOL ZipCompressString(const std::string& in, std::string& out)
{
    return ZipBuffer(in, out, true);
}

BOOL ZipDecompressString(const std::string& in, std::string& out)
{
    return ZipBuffer(in, out, false);
}

#include "modules/clients/ComModuleClients.h"

#include "foundation/BstrConversion.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ShellFunctions.h"
#include "foundation/SystemFunctions.h"
#include "foundation/Utilities.h"
#include "modules/common/ICommonFun.h"
#include "platform/ComRuntime.h"
#include "modules/clients/CAdminProcess.h"
#include "modules/clients/IModuleRepairUi.h"

#include "platform/DialogService.h"
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <atomic>

namespace {
struct ModuleEntry {
    CLSID clsid;
    const char16_t* file;
};

constexpr ModuleEntry kModules[] = {
    {CLSID_CommonFun, u"Tesselin.dll"},
    {MakeGuid("993C1083-B954-11D7-B751-00304F20BD3B"), u"Corvane.dll"},
    {MakeGuid("50D7F4F0-8DBC-4E4A-A3B7-1719A48DAC7D"), u"Missivar.dll"},
    {MakeGuid("4E68186E-CED3-4BD7-BC1C-9266C695E83D"), u"Orthane.dll"},
    {MakeGuid("9699015B-5B75-4F6C-807B-CF050B064B00"), u"Folioset.dll"},
};

// Set once the user was told about a module; never reset.
std::atomic<int> g_problemReported[std::size(kModules)];

const ModuleEntry& Entry(ComModuleId module)
{
    return kModules[size_t(module)];
}

HRESULT Create(ComModuleId module, REFIID iid, void** out)
{
    return CoCreateInstance(Entry(module).clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
}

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
    CoUninitialize();
    return result;
}

BOOL ZipBuffer(const std::string& in, std::string& out, bool compress)
{
    return WithCommonFun([&](ICommonFun* fun) {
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

QString ComModulePath(ComModuleId module)
{
    QString folder;
    ReadRegString(u"PATH", folder, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    return folder + u"/COM_modules/"_qs + QString::fromUtf16(Entry(module).file);
}

BOOL RepairComModule(const QString& dllPath)
{
    if (RegisterComModule(TRUE, dllPath))
        return TRUE;
    if (!QFileInfo::exists(dllPath) || !IsWinNT5OrLater())
        return FALSE;
    CAdminProcess admin;
    if (!admin.Start(0))
        return FALSE;
    return admin.RegisterComDll(dllPath);
}

BOOL CreateComModuleObject(ComModuleId module, REFIID iid, void** out)
{
    CoInitialize(nullptr);
    if (SUCCEEDED(Create(module, iid, out)))
        return TRUE;
    RepairComModule(ComModulePath(module));
    if (SUCCEEDED(Create(module, iid, out)))
        return TRUE;
    if (g_problemReported[size_t(module)].exchange(1))
        return FALSE;
    IModuleRepairUi* ui = ModuleRepairUi();
    if (ui && ui->AskOpenModuleHelp())
        OpenUrlViaCommonFun(QStringLiteral(CALVORO_WEB_SITE "/com_problem_eng.html"));
    return FALSE;
}

void OpenUrlViaCommonFun(const QString& url)
{
    // Addresses reach here from imported files and mail: only well-formed web and mail
    // addresses are opened, on both ways, so no file or script is run in the user's name.
    if (!IsWebOrMailAddress(url) || !QUrl(url, QUrl::StrictMode).isValid())
        return;
    CoInitialize(nullptr);
    ICommonFun* fun = nullptr;
    if (SUCCEEDED(Create(ComModuleId::CommonFun, IID_ICommonFun, reinterpret_cast<void**>(&fun)))) {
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
    if (!GetHttpFileToString(url, bytes, TRUE, parent))
        return FALSE;
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        DialogService::MessageBox(QStringLiteral("XXX Can't create local file:\n") + localPath, QString(), MB_OK);
        return FALSE;
    }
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
        succeeded = SUCCEEDED(fun->AddRemoveFromLiveUpdateFile(name, add ? 1 : 0, folder, version)) ? TRUE : FALSE;
        SysFreeString(name);
        SysFreeString(folder);
        fun->Release();
    }
    CoUninitialize();
    return succeeded;
}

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

BOOL ZipCompressString(const std::string& in, std::string& out)
{
    return ZipBuffer(in, out, true);
}

BOOL ZipDecompressString(const std::string& in, std::string& out)
{
    return ZipBuffer(in, out, false);
}

/*
 * Wraps calls on the ICommonFun COM interface as plain functions over Qt and standard strings. The
 * functions after CreateCommonFunObject pass a lambda to WithCommonFun, which owns the object's
 * lifetime; the lambda makes the BSTRs, calls one method and maps the HRESULT to a BOOL or int.
 * Who frees a BSTR differs by method, so it has to be checked for each call.
 */
#include "modules/spellcheck/CommonFunClient.h"

#include "foundation/BstrConversion.h"
#include "foundation/ComModuleCreation.h"
#include "foundation/HostLanguageText.h"
#include "foundation/RegisterComModule.h"
#include "foundation/ShellFunctions.h"
#include "modules/common/ICommonFun.h"
#include "platform/ComRuntime.h"
#include "platform/DialogService.h"

namespace {
constexpr HRESULT kCancelled = 1223;

// The module repairs with its own registration only (it has no elevated helper) and asks
// in the main program's language.
class ModuleRepair : public IComModuleRepair {
public:
    BOOL Repair(const QString& dllPath) override { return RegisterComModule(TRUE, dllPath); }
    void ReportProblem() override
    {
        if (DialogService::MessageBox(HostLanguageText::Get(1472), QString(), MB_ICONWARNING | MB_YESNO) != IDYES)
            return;
        // Held in a variable so that the text behind c_str outlives the call.
        const std::u16string page = QStringLiteral(CALVORO_WEB_SITE "/com_problem_eng.html").toStdU16String();
        ShellExecuteDyn(0, u"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
};

// Runs one call on a fresh object; the result is the call's, FALSE without an object.
template <class Call>
auto WithCommonFun(Call call) -> decltype(call(static_cast<ICommonFun*>(nullptr)))
{
    ICommonFun* fun = nullptr;
    // Value-initialised, so a failed creation gives 0 or FALSE.
    decltype(call(fun)) result{};
    if (CreateCommonFunObject(IID_ICommonFun, reinterpret_cast<void**>(&fun))) {
        result = call(fun);
        fun->Release();
    }
    // Follows Release, because no interface may be used once COM is shut down on the thread.
    CoUninitialize();
    return result;
}
} // namespace

BOOL CreateCommonFunObject(REFIID iid, void** out)
{
    ModuleRepair repair;
    return CreateComModuleObject(ComModuleId::CommonFun, iid, out, repair);
}

int GetHttpFileToString(const QString& url, std::string& data, int maxSpeed, BOOL forceReload, HWND parent)
{
    return WithCommonFun([&](ICommonFun* fun) {
        BSTR received = nullptr;
        // The method frees the address it is given.
        const HRESULT hr = fun->GetHttpFile(QStringToBstr(url), &received, nullptr, LONG(parent), maxSpeed, 1, -1,
                                            forceReload ? 1 : 0, nullptr, nullptr);
        int result = 0;
        // Tested before SUCCEEDED: 1223 is positive and would count as a success, giving 0 or 1
        // instead of -1.
        if (hr == kCancelled) {
            result = -1;
        } else if (SUCCEEDED(hr) && received != nullptr) {
            // Only this branch touches data; after a cancel or a failure the caller keeps what it
            // had.
            data.clear();
            BstrToStdString(data, received);
            result = 1;
        }
        SysFreeString(received);
        return result;
    });
}

BOOL GetLiveUpdateFilePath(QString& path, LONG flags)
{
    return WithCommonFun([&](ICommonFun* fun) {
        BSTR listPath = nullptr;
        const BOOL succeeded = SUCCEEDED(fun->EnsureRecentLocalCopyOfLuFile(&listPath, flags)) ? TRUE : FALSE;
        if (listPath != nullptr)
            path = TakeBstrText(listPath);
        return succeeded;
    });
}

BOOL UpdateLiveUpdateFileEntry(const QString& fileName, BOOL add, LONG version, const QString& filePath)
{
    return WithCommonFun([&](ICommonFun* fun) {
        // This method leaves its strings to the caller, so they are held in variables and freed
        // below.
        BSTR name = QStringToBstr(fileName);
        BSTR folder = QStringToBstr(filePath);
        const BOOL succeeded = SUCCEEDED(fun->AddRemoveFromLiveUpdateFile(name, add ? 1 : 0, folder, version)) ? TRUE : FALSE;
        SysFreeString(name);
        SysFreeString(folder);
        return succeeded;
    });
}

BOOL DecompressFileInPlace(const QString& path)
{
    // One path serves as source and target, so the inflated file replaces the compressed one; each
    // argument needs its own string, as both are freed.
    return WithCommonFun([&](ICommonFun* fun) {
        // The method frees both paths.
        return SUCCEEDED(fun->ZipFileDecompress(QStringToBstr(path), QStringToBstr(path))) ? TRUE : FALSE;
    });
}

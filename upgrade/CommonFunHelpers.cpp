/*
 * Creates the module's COM object, with one repair attempt, and unpacks a byte text through it.
 */
#include "upgrade/CommonFunHelpers.h"

#include "upgrade/UpgradeFolders.h"

#include "foundation/BstrConversion.h"
#include "foundation/RegisterComModule.h"
#include "modules/common/ICommonFun.h"
#include "platform/ComRuntime.h"

namespace LiveUpdate {

BOOL CreateCommonFunObject(REFIID iid, void** out)
{
    // Not undone when both attempts fail, so the caller owes CoUninitialize after FALSE as well.
    CoInitialize(nullptr);
    if (SUCCEEDED(CoCreateInstance(CLSID_CommonFun, nullptr, CLSCTX_INPROC_SERVER, iid, out)))
        return TRUE;
    RegisterComModule(TRUE, UpgradeFolders::Install() + u"/COM_modules/Tesselin.dll"_qs);
    return SUCCEEDED(CoCreateInstance(CLSID_CommonFun, nullptr, CLSCTX_INPROC_SERVER, iid, out)) ? TRUE : FALSE;
}

BOOL DecompressText(std::string& text)
{
    ICommonFun* fun = nullptr;
    BOOL unpacked = FALSE;
    if (CreateCommonFunObject(IID_ICommonFun, reinterpret_cast<void**>(&fun))) {
        // The text is overwritten only after a successful call, which keeps the caller's bytes on
        // failure. SysFreeString accepts null, so it needs no check below.
        BSTR data = StdStringToBstr(text);
        LONG length = 0;
        if (data && SUCCEEDED(fun->ZipBufferDecompress(&data, &length))) {
            BstrToStdString(text, data);
            unpacked = TRUE;
        }
        SysFreeString(data);
        fun->Release();
    }
    CoUninitialize();
    return unpacked;
}

} // namespace LiveUpdate

#include "modules/common/CommonFun.h"

#include "foundation/BalloonQueue.h"
#include "foundation/BstrConversion.h"
#include "foundation/Utilities.h"
#include "modules/common/ZipCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <initializer_list>

namespace {
// Takes over an [in] BSTR: gives its text and frees it.
QString TakeText(BSTR text)
{
    const QString copy = QString::fromUtf16(text, qsizetype(SysStringLen(text)));
    SysFreeString(text);
    return copy;
}

void FreeAll(std::initializer_list<BSTR> texts)
{
    for (BSTR text : texts)
        SysFreeString(text);
}

// The file layer takes either separator.
QString FilePath(BSTR name)
{
    return TakeText(name).replace(u'\\', u'/');
}

HRESULT RunCodec(std::string_view input, bool compress, int level, std::string& output)
{
    return compress ? ZipCodec::Compress(input, level, output) : ZipCodec::Decompress(input, output);
}
} // namespace

CommonFun::CommonFun(ComModule& module)
    : ComObject<ICommonFun>(module)
{
}

HRESULT CommonFun::LaunchBalloon(LONG, LONG, LONG, LONG, UINT, LONG, LONG, UINT)
{
    return E_INVALIDARG;
}

HRESULT CommonFun::LaunchBalloon2(BSTR a_sTitle, BSTR a_sContent, LONG a_lxAnchor, LONG a_lyAnchor, LONG a_lIcon,
                                  UINT a_unOptions, LONG a_lppParentWnd, BSTR a_sURL, UINT a_unTimeout)
{
    // The host's balloon queue shows it on the GUI thread, whichever thread calls; each
    // request is shown (kind 0).
    const QString title = TakeText(a_sTitle);
    const QString content = TakeText(a_sContent);
    const QString url = TakeText(a_sURL);
    const POINT anchor{a_lxAnchor, a_lyAnchor};
    QueueBalloon(title, content, 0, &anchor, int(a_unTimeout), int(a_lIcon), DWORD(a_unOptions),
                 HWND(a_lppParentWnd), url);
    return S_OK;
}

HRESULT CommonFun::GetHttpFile(BSTR a_bstrURL, BSTR* a_bstrOutputBuffer, BSTR a_bstrAgentName, LONG, LONG, LONG, LONG,
                               LONG, LONG*, BSTR*)
{
    FreeAll({a_bstrURL, a_bstrAgentName});
    if (a_bstrOutputBuffer)
        *a_bstrOutputBuffer = nullptr;
    return E_NOTIMPL;
}

HRESULT CommonFun::GetHttpFileInfo(BSTR a_bstrURL, BSTR* a_bstrLastModified, LONG*, LONG*, BSTR a_bstrAgentName, LONG)
{
    FreeAll({a_bstrURL, a_bstrAgentName});
    if (a_bstrLastModified)
        *a_bstrLastModified = nullptr;
    return E_NOTIMPL;
}

HRESULT CommonFun::EnsureRecentLocalCopyOfLuFile(BSTR* a_bstrLuPath, LONG)
{
    if (a_bstrLuPath)
        *a_bstrLuPath = nullptr;
    return E_NOTIMPL;
}

HRESULT CommonFun::AddRemoveFromLiveUpdateFile(BSTR, LONG, BSTR, LONG)
{
    return E_NOTIMPL;
}

HRESULT CommonFun::CheckAndPrepareCvFile(LONG, BSTR a_bstrLuFileName, LONG, BSTR a_bstrTitle,
                                         BSTR a_bstrModuleNotPresentMsg, BSTR a_bstrDoYouWantMsg,
                                         BSTR a_bstrFileSize, LONG)
{
    FreeAll({a_bstrLuFileName, a_bstrTitle, a_bstrModuleNotPresentMsg, a_bstrDoYouWantMsg, a_bstrFileSize});
    return E_NOTIMPL;
}

HRESULT CommonFun::ZipFileCompress(BSTR a_bstrInName, BSTR a_bstrOutName, COMPRESSION_TYPE a_eCompression)
{
    return ZipFile(a_bstrInName, a_bstrOutName, true, a_eCompression);
}

HRESULT CommonFun::ZipFileDecompress(BSTR a_bstrInName, BSTR a_bstrOutName)
{
    return ZipFile(a_bstrInName, a_bstrOutName, false, 0);
}

HRESULT CommonFun::ZipBufferCompress(BSTR* a_bstrData, LONG* a_plDataLen, COMPRESSION_TYPE a_eCompression)
{
    return ZipBuffer(a_bstrData, a_plDataLen, true, a_eCompression);
}

HRESULT CommonFun::ZipBufferDecompress(BSTR* a_bstrData, LONG* a_plDataLen)
{
    return ZipBuffer(a_bstrData, a_plDataLen, false, 0);
}

HRESULT CommonFun::ZipBuffer(BSTR* data, LONG* length, bool compress, int level)
{
    if (!data || !length)
        return E_INVALIDARG;
    std::string input;
    BstrToStdString(input, *data);
    SysFreeString(*data);
    *data = nullptr;
    std::string output;
    const HRESULT hr = RunCodec(input, compress, level, output);
    if (FAILED(hr))
        return hr;
    BSTR result = StdStringToBstr(output);
    if (!result)
        return E_OUTOFMEMORY;
    *data = result;
    *length = LONG(output.size());
    return S_OK;
}

HRESULT CommonFun::ZipFile(BSTR inName, BSTR outName, bool compress, int level)
{
    if (!inName || !outName)
        return E_INVALIDARG;
    const QString inPath = FilePath(inName);
    const QString outPath = FilePath(outName);
    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly))
        return E_FAIL;
    const qint64 size = in.size();
    if (size > 0x7FFFFFF0)
        return E_OUTOFMEMORY;
    std::string input;
    try {
        input.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (in.read(input.data(), size) != size)
        return E_FAIL;
    in.close();
    std::string output;
    if (FAILED(RunCodec(input, compress, level, output)))
        return E_FAIL;
    // A temporary file renamed over the output: the old file (perhaps the input itself)
    // stays whole until the new one is complete.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly))
        return E_FAIL;
    if (out.write(output.data(), qint64(output.size())) != qint64(output.size()) || !out.commit())
        return E_FAIL;
    return S_OK;
}

HRESULT CommonFun::OpenURL(BSTR a_bstrURL, LONG a_lhwnd, LONG a_lShowType)
{
    if (!a_bstrURL)
        return E_INVALIDARG;
    // Addresses come from mail too: only web, ftp and mail addresses are opened.
    const std::u16string url = TakeText(a_bstrURL).toStdU16String();
    return OpenUrl(url.c_str(), HWND(a_lhwnd), int(a_lShowType), TRUE) ? S_OK : E_FAIL;
}

HRESULT CommonFun::get_Version(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = 4;
    return S_OK;
}

#pragma once
// The common functions module "Tesselin.dll": the class CommonFun with its interface
// ICommonFun. Clients include only this header and create the object by its class id.
//
// Ownership of BSTR arguments: every [in] BSTR of LaunchBalloon2, GetHttpFile,
// GetHttpFileInfo, ZipFileCompress, ZipFileDecompress, OpenURL and CheckAndPrepareCvFile
// is freed by the method; AddRemoveFromLiveUpdateFile leaves its BSTRs to the caller; an
// [in,out] BSTR is freed and replaced (NULL after a failure); [out] BSTRs are the
// caller's to free. Byte data travels one byte per character (foundation/BstrConversion.h)
// and its length is the byte count.
#include "platform/Bstr.h"
#include "platform/Unknown.h"

constexpr CLSID CLSID_CommonFun = MakeGuid("205FFA98-896A-4575-AC20-5B074A538619");
constexpr GUID LIBID_TESSELINLib = MakeGuid("D8A7DF74-07CA-4E5C-B373-2319B242FE70");

// zlib compression levels; any other level zlib accepts (0 to 9) works too.
enum COMPRESSION_TYPE : LONG {
    ZipNoCompression = 0,
    ZipBestSpeed = 1,
    ZipBestCompression = 9,
};

class ICommonFun : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("B3FC6B95-67C9-42CD-8F4D-50D7C8E8A6C3");

    // The in-process form took addresses of caller objects in 32-bit values, which cannot
    // carry an address here; it refuses with E_INVALIDARG. Use LaunchBalloon2.
    virtual HRESULT LaunchBalloon(LONG a_lpsTitle, LONG a_lpsContent, LONG a_lpptAnchor, LONG a_lpszIcon,
                                  UINT a_unOptions, LONG a_lppParentWnd, LONG a_lpsURL, UINT a_unTimeout) = 0;
    // A balloon at a screen point; a_lppParentWnd is a window handle or 0.
    virtual HRESULT LaunchBalloon2(BSTR a_sTitle, BSTR a_sContent, LONG a_lxAnchor, LONG a_lyAnchor, LONG a_lIcon,
                                   UINT a_unOptions, LONG a_lppParentWnd, BSTR a_sURL, UINT a_unTimeout) = 0;
    // The whole file at an http or https address: S_OK with its bytes, ERROR_CANCELLED (1223)
    // when the user cancelled the progress window, E_FAIL otherwise (also for an answer with
    // a status of 400 or more and for files over 256 MiB). The progress window is shown when
    // a parent is given and the call comes on the GUI thread; a parent widget of this
    // process (the one that named itself for the handle) stays disabled meanwhile. *a_lpErrorCode is
    // 1 when the download itself failed, 0 when no connection was made or the data ended early.
    virtual HRESULT GetHttpFile(BSTR a_bstrURL, BSTR* a_bstrOutputBuffer, BSTR a_bstrAgentName,
                                LONG a_lhWndOfParentForModalDlg, LONG a_lMaxDloadSpeed, LONG a_lLoadCvProxySettings,
                                LONG a_lTimeOut, LONG a_lForceReload, LONG* a_lpErrorCode,
                                BSTR* a_bstrErrorMessage) = 0;
    // Last-Modified (empty when the server sends none) and Content-Length, without the body.
    // E_FAIL with the HTTP status for a status of 400 or more, or with the system's error
    // number when no answer came.
    virtual HRESULT GetHttpFileInfo(BSTR a_bstrURL, BSTR* a_bstrLastModified, LONG* a_lpFileSize,
                                    LONG* a_lpErrorCode, BSTR a_bstrAgentName, LONG a_lhWndOfParentForModalDlg) = 0;
    // Keeps "Live_update.dat2" in the user's data folder current with the update site's
    // signed list and gives its path in every case. Flags 1 and 3 take an existing copy as
    // it is; flags 0 and 1 show failures in boxes.
    virtual HRESULT EnsureRecentLocalCopyOfLuFile(BSTR* a_bstrLuPath, LONG a_lENSURE_LU_FILE_FLAGS) = 0;
    // Records an installed file (or version -1 for a removed one) in "Live_update.dat" of the
    // user's data folder.
    virtual HRESULT AddRemoveFromLiveUpdateFile(BSTR a_bstrFileName, LONG a_lAdd, BSTR a_bstrFilePath,
                                                LONG a_lVersion) = 0;
    // Whole files through the zlib stream. The output is written to a temporary file and
    // renamed, so input and output may be the same file and a failed write keeps it.
    virtual HRESULT ZipFileCompress(BSTR a_bstrInName, BSTR a_bstrOutName, COMPRESSION_TYPE a_eCompression) = 0;
    virtual HRESULT ZipFileDecompress(BSTR a_bstrInName, BSTR a_bstrOutName) = 0;
    // The bare zlib stream (RFC 1950). *a_plDataLen receives the output byte count.
    // Decompression refuses a truncated or damaged stream and one that inflates beyond a
    // fixed ceiling (E_FAIL).
    virtual HRESULT ZipBufferCompress(BSTR* a_bstrData, LONG* a_plDataLen, COMPRESSION_TYPE a_eCompression) = 0;
    virtual HRESULT ZipBufferDecompress(BSTR* a_bstrData, LONG* a_plDataLen) = 0;
    // E_FAIL when the address is not a web, ftp or mail address or nothing could open it.
    virtual HRESULT OpenURL(BSTR a_bstrURL, LONG a_lhwnd, LONG a_lShowType) = 0;
    // Always 4.
    virtual HRESULT get_Version(LONG* pVal) = 0;
    // Fetches a module that the update list offers and the install folder lacks, after
    // asking when a_lAskDloadQuestion is set: S_OK once installed (inflated, signed by the
    // publisher, recorded), S_FALSE when already there, E_ABORT when the user declined.
    virtual HRESULT CheckAndPrepareCvFile(LONG a_lHwndParent, BSTR a_bstrLuFileName, LONG a_lAskDloadQuestion,
                                          BSTR a_bstrTitle, BSTR a_bstrModuleNotPresentMsg, BSTR a_bstrDoYouWantMsg,
                                          BSTR a_bstrFileSize, LONG a_lIsNT) = 0;

protected:
    ~ICommonFun() = default;
};

constexpr IID IID_ICommonFun = ICommonFun::Id;

/*
 * Declares the object that stands behind ICommonFun; clients create it by class id and see only
 * the interface, where the rules for strings and results are written. It adds no data members, so
 * its methods pass nothing to each other through the object. The public compression methods are
 * thin fronts for two private ones, split by whether the data is in memory or on disk.
 */
#pragma once
// The one class of the common functions module.
#include "modules/common/ICommonFun.h"
#include "platform/ComObject.h"

class CommonFun final : public ComObject<ICommonFun> {
public:
    explicit CommonFun(ComModule& module);

    // Must stay although it only refuses: COM clients call by position in the interface, and
    // removing it would shift every method after it.
    HRESULT LaunchBalloon(LONG a_lpsTitle, LONG a_lpsContent, LONG a_lpptAnchor, LONG a_lpszIcon, UINT a_unOptions,
                          LONG a_lppParentWnd, LONG a_lpsURL, UINT a_unTimeout) override;
    HRESULT LaunchBalloon2(BSTR a_sTitle, BSTR a_sContent, LONG a_lxAnchor, LONG a_lyAnchor, LONG a_lIcon,
                           UINT a_unOptions, LONG a_lppParentWnd, BSTR a_sURL, UINT a_unTimeout) override;
    HRESULT GetHttpFile(BSTR a_bstrURL, BSTR* a_bstrOutputBuffer, BSTR a_bstrAgentName, LONG a_lhWndOfParentForModalDlg,
                        LONG a_lMaxDloadSpeed, LONG a_lLoadCvProxySettings, LONG a_lTimeOut, LONG a_lForceReload,
                        LONG* a_lpErrorCode, BSTR* a_bstrErrorMessage) override;
    HRESULT GetHttpFileInfo(BSTR a_bstrURL, BSTR* a_bstrLastModified, LONG* a_lpFileSize, LONG* a_lpErrorCode,
                            BSTR a_bstrAgentName, LONG a_lhWndOfParentForModalDlg) override;
    HRESULT EnsureRecentLocalCopyOfLuFile(BSTR* a_bstrLuPath, LONG a_lENSURE_LU_FILE_FLAGS) override;
    HRESULT AddRemoveFromLiveUpdateFile(BSTR a_bstrFileName, LONG a_lAdd, BSTR a_bstrFilePath,
                                        LONG a_lVersion) override;
    HRESULT ZipFileCompress(BSTR a_bstrInName, BSTR a_bstrOutName, COMPRESSION_TYPE a_eCompression) override;
    HRESULT ZipFileDecompress(BSTR a_bstrInName, BSTR a_bstrOutName) override;
    HRESULT ZipBufferCompress(BSTR* a_bstrData, LONG* a_plDataLen, COMPRESSION_TYPE a_eCompression) override;
    HRESULT ZipBufferDecompress(BSTR* a_bstrData, LONG* a_plDataLen) override;
    HRESULT OpenURL(BSTR a_bstrURL, LONG a_lhwnd, LONG a_lShowType) override;
    HRESULT get_Version(LONG* pVal) override;
    HRESULT CheckAndPrepareCvFile(LONG a_lHwndParent, BSTR a_bstrLuFileName, LONG a_lAskDloadQuestion,
                                  BSTR a_bstrTitle, BSTR a_bstrModuleNotPresentMsg, BSTR a_bstrDoYouWantMsg,
                                  BSTR a_bstrFileSize, LONG a_lIsNT) override;

private:
    // Consumes *data even when it fails, leaving NULL there.
    HRESULT ZipBuffer(BSTR* data, LONG* length, bool compress, int level);
    // Takes over both names once neither is null; the level is ignored when decompressing.
    HRESULT ZipFile(BSTR inName, BSTR outName, bool compress, int level);
};

/*
 * Turns the COM calls of ICommonFun into calls on the program's own classes: BSTR and LONG
 * arguments become Qt strings, flags and handles, and the outcome becomes an HRESULT. Downloads
 * run through CWebGrab with an optional DownloadWindow around them. The four compression methods
 * meet in ZipBuffer and ZipFile, which share RunCodec. CheckAndPrepareCvFile first refreshes the
 * update list through EnsureRecentLocalCopyOfLuFile and only then hands over to the installer. Who
 * frees a string differs between methods, so TakeText (copies and frees) and BstrToQString (copies
 * only) must not be swapped.
 */
#include "modules/common/CommonFun.h"

#include "foundation/BalloonQueue.h"
#include "foundation/BstrConversion.h"
#include "foundation/HostLanguageText.h"
#include "foundation/Utilities.h"
#include "foundation/http/CDownloadProgressDlg.h"
#include "foundation/http/CWebGrab.h"
#include "modules/common/InstalledFileList.h"
#include "modules/common/LiveUpdateListCopy.h"
#include "modules/common/OptionalModuleInstaller.h"
#include "modules/common/ZipCodec.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QSaveFile>
#include <QString>


namespace {
// Takes over an [in] BSTR: gives its text and frees it.
QString TakeText(BSTR text)
{
    // The length comes from the BSTR itself, so embedded zero characters survive. A null BSTR has
    // length 0 and gives an empty text, and freeing it does nothing.
    const QString copy = QString::fromUtf16(text, qsizetype(SysStringLen(text)));
    SysFreeString(text);
    return copy;
}

// The progress window of one download, shown when the caller names a parent window. On
// the GUI thread it is the download's own window; a parent of this process (the widget
// that named itself for the handle) owns it and stays disabled meanwhile. A
// worker thread gets a progress window of the dialog service instead.
class DownloadWindow {
public:
    // Ends in one of three states: no parent leaves both the id and the dialog empty, a worker
    // thread gets only a progress id, and the GUI thread gets only a dialog.
    explicit DownloadWindow(HWND parent)
    {
        if (!parent)
            return;
        const QCoreApplication* app = QCoreApplication::instance();
        // Without an application object the cast gives null and the test stops there, before
        // app->thread() is reached.
        if (!qobject_cast<const QApplication*>(app) || QThread::currentThread() != app->thread()) {
            const QString caption = HostLanguageText::Get(524);
            m_progressId = DialogService::OpenProgress(caption.isEmpty() ? u"Please wait..."_qs : caption, QString());
            return;
        }
        m_parent = qobject_cast<QWidget*>(WindowObject(parent));
        // Only a parent that was enabled is disabled and remembered, so one that somebody else had
        // already disabled is not enabled by the destructor.
        if (m_parent && m_parent->isEnabled()) {
            m_parent->setEnabled(false);
            m_disabledParent = true;
        }
        m_dialog = new CDownloadProgressDlg(m_parent);
        m_dialog->show();
    }
    ~DownloadWindow()
    {
        if (m_progressId)
            DialogService::CloseProgress(m_progressId);
        // The parent is enabled before the dialog goes, so it can take the activation back when
        // the dialog disappears.
        if (m_disabledParent && m_parent)
            m_parent->setEnabled(true);
        delete m_dialog;
    }
    // A copy would close the same progress window and enable the parent a second time.
    DownloadWindow(const DownloadWindow&) = delete;
    DownloadWindow& operator=(const DownloadWindow&) = delete;

    int ProgressId() const { return m_progressId; }
    CDownloadProgressDlg* Dialog() const { return m_dialog; }

private:
    // Events can run during a download and destroy the parent, which takes its child dialog with
    // it. Both pointers then turn null, and the destructor touches neither.
    QPointer<QWidget> m_parent;
    bool m_disabledParent = false;
    QPointer<CDownloadProgressDlg> m_dialog;
    int m_progressId = 0;
};

// The file layer takes either separator.
QString FilePath(BSTR name)
{
    return TakeText(name).replace(u'\\', u'/');
}

// The level matters only for compression; the decompressing callers pass 0 as a filler.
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

// S_OK says that the request was handed to the queue, not that the balloon has appeared.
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

HRESULT CommonFun::GetHttpFile(BSTR a_bstrURL, BSTR* a_bstrOutputBuffer, BSTR a_bstrAgentName,
                               LONG a_lhWndOfParentForModalDlg, LONG a_lMaxDloadSpeed, LONG a_lLoadCvProxySettings,
                               LONG a_lTimeOut, LONG a_lForceReload, LONG* a_lpErrorCode, BSTR* a_bstrErrorMessage)
{
    // Both strings are taken over before the output pointer is checked, so they are freed on the
    // E_INVALIDARG path too.
    const QString url = TakeText(a_bstrURL);
    const QString agent = a_bstrAgentName ? TakeText(a_bstrAgentName) : QString();
    if (!a_bstrOutputBuffer)
        return E_INVALIDARG;
    // Declared before the grabber and therefore destroyed after it: the window outlasts the
    // download on every return path.
    DownloadWindow window{HWND(a_lhWndOfParentForModalDlg)};
    CWebGrab grab;
    grab.SetStatusProgress(window.ProgressId());
    if (a_lLoadCvProxySettings)
        grab.LoadProxySettings();
    grab.SetForceReload(a_lForceReload != 0);
    // Zero or a negative value leaves the grabber's own time-out in place.
    if (a_lTimeOut > 0)
        grab.SetReceiveTimeout(DWORD(a_lTimeOut));
    if (a_lpErrorCode)
        *a_lpErrorCode = 0;
    std::string bytes;
    const int result = grab.DownloadToBuffer(url, bytes, agent, window.Dialog(), a_lMaxDloadSpeed);
    if (result == CWebGrab::Complete) {
        // *a_bstrOutputBuffer is written only on full success; after any failure it keeps what the
        // caller had in it.
        BSTR data = StdStringToBstr(bytes);
        if (!data)
            return E_OUTOFMEMORY;
        *a_bstrOutputBuffer = data;
        return S_OK;
    }
    if (a_lpErrorCode)
        *a_lpErrorCode = grab.HasError();
    if (a_bstrErrorMessage)
        *a_bstrErrorMessage = QStringToBstr(grab.GetErrorText());
    // 1223 is a positive number, so FAILED() does not catch a cancelled download. Callers have to
    // compare with S_OK.
    return result == CWebGrab::Cancelled ? HRESULT(ERROR_CANCELLED) : E_FAIL;
}

HRESULT CommonFun::GetHttpFileInfo(BSTR a_bstrURL, BSTR* a_bstrLastModified, LONG* a_lpFileSize, LONG* a_lpErrorCode,
                                   BSTR a_bstrAgentName, LONG)
{
    // Only the headers are asked for: no window, no proxy values of the program, no
    // time-out of the caller.
    const QString url = TakeText(a_bstrURL);
    const QString agent = a_bstrAgentName ? TakeText(a_bstrAgentName) : QString();
    CWebGrab grab;
    QString lastModified;
    LONG size = 0;
    LONG code = 0;
    // The results land in locals first, so the caller's date and size change only on success,
    // while the error code is set either way.
    const BOOL found = grab.QueryFileInfo(url, lastModified, size, code, agent, nullptr);
    if (a_lpErrorCode)
        *a_lpErrorCode = found ? 0 : code;
    if (!found)
        return E_FAIL;
    if (a_bstrLastModified)
        *a_bstrLastModified = QStringToBstr(lastModified);
    if (a_lpFileSize)
        *a_lpFileSize = size;
    return S_OK;
}

HRESULT CommonFun::EnsureRecentLocalCopyOfLuFile(BSTR* a_bstrLuPath, LONG a_lENSURE_LU_FILE_FLAGS)
{
    if (!a_bstrLuPath)
        return E_INVALIDARG;
    // The caller gets the path whatever happens, to fall back on an older copy.
    *a_bstrLuPath = QStringToBstr(LiveUpdateListCopy::LocalPath());
    // The path is already set at this point, so the caller has a string to free even when this
    // returns a failure.
    return LiveUpdateListCopy(*this).Ensure(a_lENSURE_LU_FILE_FLAGS);
}

HRESULT CommonFun::AddRemoveFromLiveUpdateFile(BSTR a_bstrFileName, LONG a_lAdd, BSTR a_bstrFilePath, LONG a_lVersion)
{
    // The caller keeps its strings.
    if (!a_bstrFileName || !a_bstrFilePath)
        return E_INVALIDARG;
    return InstalledFileList::Record(BstrToQString(a_bstrFileName), a_lAdd != 0, BstrToQString(a_bstrFilePath),
                                     a_lVersion);
}

HRESULT CommonFun::CheckAndPrepareCvFile(LONG a_lHwndParent, BSTR a_bstrLuFileName, LONG a_lAskDloadQuestion,
                                         BSTR a_bstrTitle, BSTR a_bstrModuleNotPresentMsg, BSTR a_bstrDoYouWantMsg,
                                         BSTR a_bstrFileSize, LONG a_lIsNT)
{
    BSTR listPath = nullptr;
    // With flag 1 an existing list is taken as it is and failures are shown in boxes. The path is
    // not needed here and is freed at once.
    const HRESULT listed = EnsureRecentLocalCopyOfLuFile(&listPath, 1);
    SysFreeString(listPath);
    // Worked out before the strings are taken over: afterwards the pointers are freed, and a null
    // argument would look like an empty text. The title is required only when the question will be
    // asked.
    const bool missing = !a_bstrLuFileName || !a_bstrModuleNotPresentMsg || !a_bstrDoYouWantMsg || !a_bstrFileSize ||
                         (a_lAskDloadQuestion && !a_bstrTitle);
    OptionalModuleInstaller::Question question;
    question.ask = a_lAskDloadQuestion != 0;
    question.title = TakeText(a_bstrTitle);
    question.moduleNotPresent = TakeText(a_bstrModuleNotPresentMsg);
    question.doYouWant = TakeText(a_bstrDoYouWantMsg);
    question.fileSize = TakeText(a_bstrFileSize);
    const QString fileName = TakeText(a_bstrLuFileName);
    // Both checks wait until every string has been freed. A list failure wins over a missing
    // argument.
    if (FAILED(listed))
        return E_FAIL;
    if (missing)
        return E_INVALIDARG;
    return OptionalModuleInstaller(*this, a_lHwndParent).Prepare(fileName, question, a_lIsNT != 0);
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

// Works in place on the caller's BSTR. *length is never read, because the BSTR knows its own size,
// and it is written only on success.
HRESULT CommonFun::ZipBuffer(BSTR* data, LONG* length, bool compress, int level)
{
    if (!data || !length)
        return E_INVALIDARG;
    std::string input;
    BstrToStdString(input, *data);
    // Freed and set to null before the codec runs, so a failure leaves the caller with NULL and
    // not with a pointer to freed memory.
    SysFreeString(*data);
    *data = nullptr;
    std::string output;
    const HRESULT hr = RunCodec(input, compress, level, output);
    if (FAILED(hr))
        return hr;
    // One character per byte: 300 bytes of output become a BSTR of 300 characters and a *length of
    // 300.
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
    // The limit is 2147483632, 15 below the largest 32-bit signed value; a bigger file is refused
    // before any memory is requested.
    if (size > 0x7FFFFFF0)
        return E_OUTOFMEMORY;
    std::string input;
    // An exception must not leave a COM method, so a failed allocation becomes an HRESULT.
    try {
        input.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (in.read(input.data(), size) != size)
        return E_FAIL;
    // Input and output may be the same file, so the input is closed before the new file is renamed
    // over it.
    in.close();
    std::string output;
    // Any codec error becomes E_FAIL here, while ZipBuffer passes the codec's own code on.
    if (FAILED(RunCodec(input, compress, level, output)))
        return E_FAIL;
    // A temporary file renamed over the output: the old file (perhaps the input itself)
    // stays whole until the new one is complete.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly))
        return E_FAIL;
    // Nothing replaces the old file until commit() succeeds; on an earlier return QSaveFile
    // discards its temporary file.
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

// ModuleRepairTest expects this number, so the two change together.
HRESULT CommonFun::get_Version(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = 4;
    return S_OK;
}

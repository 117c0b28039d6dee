#pragma once
// The window in which the user reads one message: a row of command buttons, a caption
// strip and the preview of the message, which is always a file written into the reader's
// own temporary folder (the preview module makes it). The reader is opened for a message
// of an account's server list, for a message of a local folder and for a stored message
// file; the opener sets the context members below and runs DoModal, then reads the
// answered and deleted flags.
//
// The parts of the message are extracted into the temporary folder as the window opens:
// at once for ordinary messages, on a worker thread for long ones, which also writes their
// first preview, so the window answers meanwhile; the worker hands its results over as
// queued events (dropped when the reader has gone; the reader ends and joins the worker
// before it goes).
#include "foundation/CResizableDialog.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mailui/reader/attachments/ReaderAttachment.h"

#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class BCMenu;
class CEmailFolderCache;
class CGradientStatic;
class CTrackLookButton;
class CTrackSelectButton;
class CWebBrowser2;
class ReaderExtraction;
struct PreviewResult;

class CEmailViewMessage : public CResizableDialog {
    Q_OBJECT
public:
    // The reader's message: wParam MAKELONG(ordinary parts, all parts), lParam 1 when the
    // parts were extracted on the window thread, 0 when the worker did it.
    static constexpr UINT WM_ATTACHMENTS_READY = WM_USER + 1;
    // To the opener: wParam LVNI_ABOVE (Previous) or LVNI_BELOW (Next), lParam the deleted
    // flag. ADJACENT_OPENED: the opener shows the other message and this reader closes.
    static constexpr UINT WM_OPEN_ADJACENT_MESSAGE = 0x414;
    static constexpr WPARAM ADJACENT_ABOVE = 0x100;
    static constexpr WPARAM ADJACENT_BELOW = 0x200;
    static constexpr LRESULT ADJACENT_OPENED = 16;
    // Commands of the drop-down strips.
    static constexpr UINT ID_REPLY_MENU = 1460;
    static constexpr UINT ID_ATTACHMENT_MENU = 1341;
    // Commands of the Reply drop-down.
    static constexpr UINT REPLY_MENU_REPLY = 1;
    static constexpr UINT REPLY_MENU_REPLY_ALL = 2;
    // Commands of the More menu (and the Friends items 20 to 23 of the sender menu).
    static constexpr UINT MORE_PRINT = 57607;        // ID_FILE_PRINT
    static constexpr UINT MORE_SAVE = 57603;         // ID_FILE_SAVE
    static constexpr UINT MORE_FOLDERS = 5;
    static constexpr UINT MAIN_ADDRESS_BOOK_COMMAND = 32992;
    // Timers.
    static constexpr int ACCOUNT_TIMER = 1;
    static constexpr int SPINNER_TIMER = 2;
    static constexpr int CHARSET_TIMER = 3;
    // Commands do nothing until this long after the window opened.
    static constexpr int64_t COMMAND_GUARD_MS = 300;
    // Longer bodies are shown first and their parts extracted on a worker thread.
    static constexpr size_t EXTRACT_IN_WINDOW_LIMIT = 500000;

    // What the reader takes from the windows above it; an unset one leaves its command
    // without effect.
    struct Services {
        std::function<void(const QString& from, const QString& subject, const QString& header, const QString& body,
                           QWidget* parent)>
            newFilter;
        // The settings pop-up at a category (8: the white list).
        std::function<void(int category, QWidget* parent)> openSettings;
    };
    static void SetServices(Services services);
    static Services& TheServices();

    explicit CEmailViewMessage(QWidget* parent = nullptr);
    ~CEmailViewMessage() override;

    // Sets and gives the own-sent-message flag: the path lies in the sent folder.
    BOOL CheckSentFolderPath(const QString& path);
    // Marks the server record answered (replied, else forwarded) while the list still
    // holds the same message at the reader's index, with the two logs.
    void MarkServerMessageAnswered(BOOL replied);
    // Writes the preview file of the view type and gives its path (not yet shown).
    QString BuildPreview(int viewType);
    // Builds the preview of the current view type and shows it.
    void RebuildAndShowPreview();
    void ShowViewTypeMenu();
    BOOL PrintMessage();

    // The context the opener sets before DoModal.
    MAILDETAILS m_details;
    int m_nAccount = -1;
    int m_nMessage = -1;
    QString m_strUidl;
    CEmailFolderCache* m_pFolderCache = nullptr;
    int m_nFolderEntry = -1;
    BOOL m_bFromFolder = FALSE;
    BOOL m_bNoAccountContext = FALSE;
    BOOL m_bOwnSentMessage = FALSE;
    // Where Previous and Next ask for the adjacent message (0: nobody).
    HWND m_hOpener = 0;
    // Read by the opener after DoModal.
    BOOL m_bAnswered = FALSE;
    BOOL m_bDeleted = FALSE;

    // What the window shows, for the opener and for tests.
    QString TempFolder() const { return m_tempFolder; }
    const ReaderAttachments& Attachments() const { return m_attachments; }
    bool AttachmentsKnown() const { return m_attachmentsKnown; }
    int ViewType() const { return m_viewType; }
    QString MessageCharset() const { return m_charset; }
    QString ShownPreviewPath() const { return m_shownPreview; }
    CWebBrowser2* Preview() const { return m_preview; }
    CWebBrowser2* PrintView() const { return m_printView; }
    QPushButton* Button(int id) const;
    bool IsTimerActive(int id) const;
    bool ExtractionRunning() const;

    // The menus as they show, and their commands (also for the keyboard and tests).
    void FillViewTypeMenu(BCMenu& menu) const;
    void OnViewTypeCommand(UINT command);
    void FillMoreMenu(BCMenu& menu, BCMenu& friends) const;
    void OnMoreCommand(UINT command);
    void OnReplyMenuCommand(UINT command);

    // The commands of the buttons; each does nothing within COMMAND_GUARD_MS of opening.
    void OnNewMessage();
    void OnReply(BOOL replyAll);
    void OnForward();
    void OnDelete();
    void OnNewFilter();
    void OnMore();
    void OnViewType();
    void OnAttachments();
    void OnAttachmentMenu();
    void OnPrevious();
    void OnNext();
    void OnSaveToFile();
    void OnAddSenderToWhiteList();
    void OnAddSenderToAddressBook();

protected:
    void OnInitDialog() override;
    void OnOK() override;
    bool event(QEvent* event) override;

private:
    void BuildControls();
    void SetButtonIcons();
    void StartAttachmentExtraction();
    LRESULT OnAttachmentsReady(WPARAM wParam, LPARAM lParam, ReaderAttachments parts);
    void OnAccountTimer();
    void OnSpinnerTimer();
    void OnCharsetTimer();
    void StartTimer(int id, int milliseconds);
    void StopTimer(int id);
    void NavigatePreview(const QString& path);
    // The message charset, the kind of file and the charset timer of a written preview.
    void TakePreviewResult(const PreviewResult& result);
    void ShowBuiltPreview(const PreviewResult& result);
    bool CommandAllowed() const;
    bool AccountBusy() const;
    void OpenAdjacent(WPARAM direction);
    // The answered flag, and the mark on the folder row or the server record.
    void MarkAnswered(BOOL replied);
    void SaveMessageAs(const QString& path);
    void UpdateWindowCaption();

    QString m_tempFolder;
    ReaderAttachments m_attachments;
    bool m_attachmentsKnown = false;
    QString m_charset;
    int m_viewType = 2;
    QString m_shownPreview;
    bool m_shownPreviewIsHtml = false;
    // Counts the previews asked for, so a worker's late one does not replace a newer one.
    int m_previewGeneration = 0;
    int64_t m_openedTicks = 0;
    bool m_opened = false;
    std::unique_ptr<ReaderExtraction> m_extraction;
    std::array<QTimer, 4> m_timers;

    CGradientStatic* m_caption = nullptr;
    CWebBrowser2* m_preview = nullptr;
    CWebBrowser2* m_printView = nullptr;
    CTrackLookButton* m_newMessage = nullptr;
    CTrackSelectButton* m_reply = nullptr;
    CTrackLookButton* m_forward = nullptr;
    CTrackLookButton* m_delete = nullptr;
    CTrackLookButton* m_newFilter = nullptr;
    CTrackLookButton* m_more = nullptr;
    CTrackLookButton* m_viewTypeButton = nullptr;
    CTrackSelectButton* m_attachmentsButton = nullptr;
    CTrackLookButton* m_previous = nullptr;
    CTrackLookButton* m_next = nullptr;
    CTrackLookButton* m_close = nullptr;
};

#pragma once
// The window in which the user writes one outgoing message: sender account, To, Cc and Bcc
// rows, subject, a plain or HTML body, attachments, signatures, priority and the tracking
// mode. It opens for a new message (mode 0), a forward (1), a reply (2) or the re-edit of a
// stored message (3); the opener sets the public members before the window is shown.
// Modeless composers delete themselves when closed.
#include "foundation/CComboHistory.h"
#include "foundation/CResizableDialog.h"
#include "mail/smtp/EmailAddressPair.h"
#include "mailui/composer/InlinePicturePolicy.h"
#include "mailui/composer/extras/EmailSignature.h"
#include "modules/clients/CWrapper_IMailAddressBook.h"
#include "platform/WindowHandle.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class CHtmlEditCtrl2;
class ComposerAttachmentList;
class ComposerFormatBar;
class CAutoCompleteComboBox;
class CGradientStatic;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QUrl;
class QVBoxLayout;
class SmtpSession;
class EmailAccountSettings;
struct FolderSaveBatch;

class CSendEmailDlg : public CResizableDialog {
    Q_OBJECT
public:
    enum Mode { NEW_MESSAGE = 0, FORWARD = 1, REPLY = 2, REEDIT = 3 };
    // Rows of the address fields.
    enum Row { TO_ROW = 0, CC_ROW = 1, BCC_ROW = 2 };
    static constexpr int ATTACHMENT_SPACE = 80;
    static constexpr int BACKUP_INTERVAL_MS = 2000;

    CSendEmailDlg(int mode, QWidget* parent, BOOL modeless);
    ~CSendEmailDlg() override;

    // What the composer takes from the windows above it: the settings window at a
    // category.
    struct Services {
        std::function<void(int category, QWidget* parent)> openSettings;
    };
    static void SetServices(Services services);

    // The charset the plain body uses by default: "_Email_encoding" when it names a row,
    // else the row of language line 1319.
    static int DefaultPlainCharsetRow();

    // Commands of the menus, the toolbar, the keys and the buttons.
    void OnCommand(int commandId);
    BOOL IsHtmlMode() const { return m_pHtmlEditor != nullptr; }
    void SwitchHtmlMode();
    void ShowBccRow(bool show);
    bool IsBccRowShown() const;
    void AddAttachment(const QString& path);
    int FindAccountSignature() const;
    void InsertSignature(int index, BOOL caretBack);
    // Stores the message in the drafts folder; FALSE when it was not stored (the previous
    // draft, if any, is then kept).
    BOOL SaveDraft();
    // The current body: the editor's HTML or the plain text.
    QString CurrentBody();
    // Makes the HTML body sendable: allowed local pictures (and the background) become
    // "cid:" references to inline files listed in m_arrInlineFiles; the editor keeps
    // showing them from disk. Plain mode gives the body text.
    QString PrepareBodyForSending();

    // How one send goes out: the tracking tag (-1 none, 0 footer, 1 hidden), one message
    // per recipient (1) or one for all (0; -1 not decided yet), the first-read notification
    // (0 none, 1 tray icon, 2 e-mail to notifyAddress) and the read receipt (0 none, 1
    // ordinary, 2 through the online service).
    struct SendPlan {
        int trackType = -1;
        int separate = -1;
        int notifyType = 0;
        QString notifyAddress;
        int receiptMode = 0;
    };

    // TRUE while the message is going out: the window can neither close nor send again.
    bool IsSending() const { return m_sending; }

    struct SenderAndCharset {
        QString subject;
        EmailAddressPair displayPair;
        BOOL plainNoAttachments = FALSE;
        QString charset;
        QString accountShortName;
    };
    // The final subject, the sender shown, and the charset of the message.
    SenderAndCharset BuildSenderAndCharset();

    CHtmlEditCtrl2* Editor() const { return m_pHtmlEditor; }
    // The letter composer module over the message's document; a template's subject
    // becomes the message's.
    void OnLetterComposer();
    ComposerFormatBar* FormatBar() const { return m_formatBar; }
    ComposerAttachmentList* AttachmentList() const { return m_attachmentList; }
    QAction* MenuAction(int commandId) const { return m_menuActions.value(commandId); }
    QMenuBar* MenuBar() const { return m_menuBar; }
    QPlainTextEdit* BodyEdit() const { return m_bodyEdit; }
    QComboBox* RecipientRow(Row row) const;
    QLineEdit* SubjectEdit() const { return m_subjectEdit; }
    QComboBox* FromList() const { return m_fromList; }
    // The editor has loaded its document and is ready for editing.
    bool IsEditorReady() const { return m_editorReady; }
    // The signatures that the menu offers.
    const EmailSignatureList& Signatures() const { return m_arrSignatures; }
    QMenu* SignaturePopup() const { return m_signatureMenu; }

    int m_nMode;
    int m_nPriority = 0;
    int m_nAccount = -1;
    QString m_strBcc, m_strCc, m_strTo;
    QString m_strBody;
    QString m_strSubject;
    QString m_strFromAddress;
    QStringList m_arrAttachments;
    QString m_strTempHtmlPath;
    QString m_strTempFolder;
    QString m_strCharset;
    QString m_strDraftPath;
    CComboHistory m_history;
    QStringList m_arrInlineFiles;
    BOOL m_bKeepCopy = TRUE;
    int m_nTrackMode = -1;
    int m_nHtmlCharset = -1;
    int m_nPlainCharset = -1;
    BOOL m_bModeless;
    QString m_strOriginalBody;
    int m_nPendingSignature = -1;

signals:
    // The HTML editor has loaded its document (after a switch to HTML or on opening).
    void EditorReady();

protected:
    void OnInitDialog() override;
    // Sends the message and closes the window when it has gone.
    void OnOK() override;
    void OnCancel() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildButtonRow();
    void BuildMenus();
    void UpdateMenuChecks();
    void FillFromList();
    void ResolveOnce();
    BOOL ResolveRecipients(QStringList& to, QStringList& cc, QStringList& bcc, QStringList& all, BOOL noWindow,
                           BOOL expandGroups);
    void OnAddressButton(Row row);
    void OnAttachFiles();
    void OnAttachmentCountChanged(int count);
    void OnSignatureButton();
    void ShowSignatureMenu();
    void ReloadSignatures();
    void OpenSignatureSettings();
    bool ConfirmRtfSignature();
    void SwitchToHtml();
    bool SwitchToPlain();
    void CreateHtmlEditor();
    void DestroyHtmlEditor();
    void OnEditorLoaded(bool ok);
    void RunEditorCommand(int commandId);
    void InsertPicture(const QString& path, const QUrl& address);
    void OnEmoticon(bool last);
    void AskToBecomeDefaultSender();
    void OnInsertPicture();
    void OnBackgroundImage();
    void OnBackColour();
    void OnTextStyle();
    void OnPastePlainText();
    void OnEncoding(int row);
    void ShowEditorContextMenu(const QPoint& at);
    void OnBackupTimer();
    QString BackupText();
    void EnableAddressBookButtons(bool on);
    // Records pictures that a command put into the document, so they may travel inline.
    void AllowNewPictures(const QStringList& before);
    // The same for a background picture that replaced before.
    void AllowNewBackground(const QString& before);
    void CloseWindow();
    void ApplyMailtoText();
    // Steps of OnOK.
    bool CheckAccount(EmailAccountSettings& account);
    bool DecideTracking(int addressCount, SendPlan& plan);
    // The local path of an inline picture whose file name another inline file already
    // uses: a copy under a name of its own in the temporary folder.
    QString DistinctInlineCopy(const QString& path);
    void AfterMessageSent(SmtpSession& session, const SendPlan& plan, const QString& trackingId,
                          const QString& recipient, const SenderAndCharset& sender, FolderSaveBatch& sentCopies);
    void DeleteDraftAfterSending();
    void EndUnsentMessage();
    void SetContentEnabled(bool enabled);
    void OnSpellCheck();

    QMenuBar* m_menuBar = nullptr;
    CGradientStatic* m_captionStrip = nullptr;
    QComboBox* m_fromList = nullptr;
    CAutoCompleteComboBox* m_rows[3] = {};
    QPushButton* m_rowButtons[3] = {};
    QWidget* m_bccRow = nullptr;
    QLineEdit* m_subjectEdit = nullptr;
    QPlainTextEdit* m_bodyEdit = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    ComposerAttachmentList* m_attachmentList = nullptr;
    QLabel* m_attachmentLabel = nullptr;
    ComposerFormatBar* m_formatBar = nullptr;
    QPushButton* m_modeButton = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QToolButton* m_signatureButton = nullptr;
    QPushButton* m_trackButton = nullptr;
    QPushButton* m_letterButton = nullptr;
    QMenu* m_signatureMenu = nullptr;
    QHash<int, QAction*> m_menuActions;

    CHtmlEditCtrl2* m_pHtmlEditor = nullptr;
    BOOL m_bSpellUsed = FALSE;
    bool m_editorReady = false;
    EmailSignatureList m_arrSignatures;
    CWrapper_IMailAddressBook m_addressBook;
    InlinePicturePolicy m_inlinePictures;
    QTimer m_backupTimer;
    bool m_closing = false;
    bool m_sending = false;
    // The window handles the spell checker works through: the composer as the owner of its
    // dialog, the plain body as the text it checks.
    WindowHandle m_window{[](UINT, WPARAM, LPARAM) { return LRESULT(0); }};
    WindowHandle m_bodyWindow{[](UINT, WPARAM, LPARAM) { return LRESULT(0); }};
};

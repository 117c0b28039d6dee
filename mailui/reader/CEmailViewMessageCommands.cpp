// The commands of the reader: answering, deleting on the server, filters, the More and
// attachment menus, saving the message and stepping to the adjacent message.
#include "mailui/reader/CEmailViewMessage.h"

#include "foundation/BCMenu.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ShellFunctions.h"
#include "foundation/Utilities.h"
#include "foundation/controls/CMessageBoxExtra.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/controls/CTrackSelectButton.h"
#include "foundation/html/CWebBrowser2.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/filters/WhiteList.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/CMailStoreLock.h"
#include "mailui/CEmailPP.h"
#include "mailui/SenderMenu.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/ReplyComposer.h"
#include "mailui/folders/CEmailFoldersDialog.h"
#include "mailui/reader/RawMessageFile.h"
#include "mailui/reader/attachments/AttachmentMenu.h"
#include "mailui/reader/attachments/CViewAttachmentsDialog.h"
#include "mailui/serverops/BuildReplySubject.h"
#include "mailui/serverops/PageServerOperations.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/WideFormat.h"
#include "platform/WideText.h"

#include <QFileDialog>
#include <QUrl>

namespace {
constexpr int kLangNewMessageAddress = 478;
constexpr int kLangDeleteQuestion = 351;
constexpr int kLangKeepCopy = 1371;
constexpr int kLangReply = 1350;
constexpr int kLangReplyAll = 1357;
constexpr int kLangPrint = 283;
constexpr int kLangFolders = 1356;
constexpr int kLangSaveToFile = 1385;
constexpr int kLangFriends = 1867;
constexpr int kLangAllFiles = 528;
constexpr int kLangFileError = 433;
constexpr int kLangFileErrorCaption = 434;
constexpr int kWhiteListSettings = 8;

// A missing value reads as 1, so new messages and replies use the program's own composer unless
// the setting is stored as 0.
bool SendsWithOwnComposer()
{
    return ReadRegInt(u"_Setup_Email_More_settings_DONT_USE_OUTLOOK_TO_SEND", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) !=
           0;
}

HWND MainWindowHandle()
{
    return HWND(ReadRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
}

// Composers outlive the reader: they belong to the main window (or stand alone without one).
QWidget* ComposerParent()
{
    return qobject_cast<QWidget*>(WindowObject(MainWindowHandle()));
}

// Opens the menu at the lower left corner of the button, in screen coordinates. TPM_RETURNCMD
// makes the call return the chosen command, or 0 when the user picks nothing.
UINT DropMenu(BCMenu& menu, QWidget* below)
{
    const QPoint at = below->mapToGlobal(QPoint(0, below->height()));
    return menu.TrackPopupMenu(TPM_RETURNCMD, at.x(), at.y(), 0);
}
} // namespace

void CEmailViewMessage::OnOK()
{
    if (CommandAllowed())
        CResizableDialog::OnOK();
}

void CEmailViewMessage::OnNewMessage()
{
    if (!CommandAllowed())
        return;
    if (!SendsWithOwnComposer()) {
        OpenUrl(Wide(QStringLiteral("mailto:%1").arg(LangLine(kLangNewMessageAddress))), 0, SW_SHOWNORMAL, FALSE);
        return;
    }
    // The composer is not modal and the reader neither keeps nor deletes it; the account is set
    // before the window shows.
    auto* composer = new CSendEmailDlg(CSendEmailDlg::NEW_MESSAGE, ComposerParent(), TRUE);
    composer->m_nAccount = m_nAccount;
    composer->show();
}

// Command 0 means nothing was chosen yet, so the menu is dropped; a given command, 2 for instance,
// goes straight to OnReply(TRUE). A dismissed menu leaves 0, which matches neither branch.
void CEmailViewMessage::OnReplyMenuCommand(UINT command)
{
    if (!CommandAllowed())
        return;
    if (command == 0) {
        BCMenu menu(this);
        menu.AppendODMenu(LangLine(kLangReply), MF_STRING, REPLY_MENU_REPLY);
        menu.AppendODMenu(LangLine(kLangReplyAll), MF_STRING, REPLY_MENU_REPLY_ALL);
        command = DropMenu(menu, m_reply);
    }
    if (command == REPLY_MENU_REPLY)
        OnReply(FALSE);
    else if (command == REPLY_MENU_REPLY_ALL)
        OnReply(TRUE);
}

void CEmailViewMessage::OnReply(BOOL replyAll)
{
    if (!CommandAllowed())
        return;
    // The mailto link hands the reply to the system's mail program, and the return skips
    // MarkAnswered, so the message gets no replied mark on this path.
    if (!SendsWithOwnComposer()) {
        const QString address = m_details.sReplyTo.isEmpty() ? m_details.sFrom : m_details.sReplyTo;
        OpenUrl(Wide(BuildReplyMailto(address, BuildReplySubject(m_details.sSubject, FALSE))), 0, SW_SHOWNORMAL, FALSE);
        return;
    }
    OpenReplyComposer(ComposerParent(), m_details, m_nAccount, CSendEmailDlg::REPLY, replyAll != FALSE);
    // The mark is set as the composer opens, without waiting for the mail to be sent.
    MarkAnswered(TRUE);
}

void CEmailViewMessage::OnForward()
{
    if (!CommandAllowed())
        return;
    OpenReplyComposer(ComposerParent(), m_details, m_nAccount, CSendEmailDlg::FORWARD, false);
    // FALSE stands for forwarded here, not for unanswered; MarkAnswered sets m_bAnswered either
    // way.
    MarkAnswered(FALSE);
}

// A server message is marked in the account's list, a folder row through the cache. A stored
// message file opened as a folder message has no cache, so only m_bAnswered changes.
void CEmailViewMessage::MarkAnswered(BOOL replied)
{
    m_bAnswered = TRUE;
    if (!m_bFromFolder) {
        MarkServerMessageAnswered(replied);
    } else if (m_pFolderCache) {
        CMailStoreLock lock;
        if (replied)
            m_pFolderCache->MarkReplied(m_nFolderEntry);
        else
            m_pFolderCache->MarkForwarded(m_nFolderEntry);
    }
}

void CEmailViewMessage::OnDelete()
{
    // The enabled test also stops a call that does not come from a click, such as a second delete
    // after the first succeeded.
    if (!CommandAllowed() || !m_delete->isEnabled())
        return;
    CMessageBoxExtra confirm(this);
    confirm.SetText(QStringLiteral("\n") + LangLine(kLangDeleteQuestion));
    confirm.SetCheckText(LangLine(kLangKeepCopy));
    confirm.SetValueName(QStringLiteral("_Keep_copy_of_deleted_messages"));
    if (confirm.DoModal() != IDOK)
        return;
    // The whole window is disabled during the server operation, so the user cannot click another
    // command while it runs.
    setEnabled(false);
    // The UIDL goes along with the index because the list can change while the reader is open. On
    // failure m_bDeleted keeps its value and the button becomes usable again.
    if (DeleteListedMessageOnServer(this, TheEmailData(), m_nAccount, m_nMessage, m_strUidl, confirm.GetCheck()))
        m_bDeleted = TRUE;
    setEnabled(true);
    m_delete->setEnabled(!m_bDeleted);
}

void CEmailViewMessage::OnNewFilter()
{
    if (!CommandAllowed() || !TheServices().newFilter)
        return;
    // Header and body are kept as raw bytes, so they are turned into text with the system code
    // page first.
    TheServices().newFilter(m_details.sFrom, m_details.sSubject, FromSystemCodePage(m_details.sRawHeader),
                            FromSystemCodePage(m_details.Body.GetText()), this);
}

// The caller owns both menus and must keep friends alive as long as menu, which shows it as its
// submenu.
void CEmailViewMessage::FillMoreMenu(BCMenu& menu, BCMenu& friends) const
{
    menu.AppendODMenu(LangLine(kLangPrint), MF_STRING, MORE_PRINT);
    menu.AppendODMenu(QString(), MF_SEPARATOR, 0);
    menu.AppendODMenu(LangLine(kLangFolders), m_bFromFolder ? MF_GRAYED : MF_STRING, MORE_FOLDERS);
    const QString save = LangLine(kLangSaveToFile);
    menu.AppendODMenu(save.isEmpty() ? QStringLiteral("Save message to file") : save, MF_STRING, MORE_SAVE);
    menu.AppendODMenu(QString(), MF_SEPARATOR, 0);
    BuildSenderMenu(friends, MF_STRING, MF_STRING, FALSE);
    menu.AppendODMenu(LangLine(kLangFriends), MF_POPUP, 0, {}, &friends);
}

void CEmailViewMessage::OnMore()
{
    if (!CommandAllowed())
        return;
    BCMenu menu(this);
    // Declared after its parent, so it is destroyed first, as a child on the stack must be.
    BCMenu friends(&menu);
    FillMoreMenu(menu, friends);
    const UINT command = DropMenu(menu, m_more);
    if (command != 0)
        OnMoreCommand(command);
}

// Runs without the opening guard, which OnMore has tested before it shows the menu. Numbers
// without a case, 0 among them, do nothing.
void CEmailViewMessage::OnMoreCommand(UINT command)
{
    switch (command) {
    case MORE_PRINT:
        if (!PrintMessage())
            m_preview->PrintPreview();
        break;
    case MORE_FOLDERS:
        // The menu greys this entry for folder messages; the test repeats the rule for commands
        // that arrive without the menu.
        if (!m_bFromFolder) {
            CEmailFoldersDialog folders(this);
            folders.DoModal();
        }
        break;
    case MORE_SAVE:
        OnSaveToFile();
        break;
    case SENDER_MENU_WHITE_LIST:
        OnAddSenderToWhiteList();
        break;
    case SENDER_MENU_ADDRESS_BOOK:
        OnAddSenderToAddressBook();
        break;
    case SENDER_MENU_WHITE_LIST_SETTINGS:
        if (TheServices().openSettings)
            TheServices().openSettings(kWhiteListSettings, this);
        break;
    case SENDER_MENU_PERSONAL_ADDRESS_BOOK:
        SendMessage(MainWindowHandle(), WM_COMMAND, MAIN_ADDRESS_BOOK_COMMAND, 0);
        break;
    default:
        break;
    }
}

void CEmailViewMessage::OnAddSenderToWhiteList()
{
    AddSenderToWhiteList(m_details, this);
}

void CEmailViewMessage::OnAddSenderToAddressBook()
{
    AddSenderToAddressBook(m_details, this);
}

void CEmailViewMessage::OnSaveToFile()
{
    QFileDialog dialog(this, QString(), QString(),
                       QStringLiteral("EML files (*.eml);;%1 (*)").arg(LangLine(kLangAllFiles)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Applies to a name typed without an extension: letter becomes letter.eml, letter.txt stays.
    dialog.setDefaultSuffix(QStringLiteral("eml"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveMessageAs(dialog.selectedFiles().front());
}

void CEmailViewMessage::SaveMessageAs(const QString& path)
{
    int errorCode = 0;
    QString errorText;
    if (WriteRawMessageFile(path, m_details.sRawHeader, m_details.Body.GetText(), errorCode, errorText))
        return;
    // The language line serves as the format, so its placeholders must take the path, the numeric
    // error code and the error text in this order.
    const QString text = QString::fromStdU16String(
        WideFormat(Wide(LangLine(kLangFileError)), Wide(path), errorCode, Wide(errorText)));
    DialogService::MessageBox(text, LangLine(kLangFileErrorCaption), MB_OK | MB_ICONERROR);
}

void CEmailViewMessage::OnViewType()
{
    if (CommandAllowed())
        ShowViewTypeMenu();
}

void CEmailViewMessage::OnAttachments()
{
    if (!CommandAllowed() || !m_attachmentsKnown)
        return;
    CViewAttachmentsDialog dialog(m_attachments, m_tempFolder, this);
    dialog.DoModal();
    // Only view type 2 is rebuilt after the pictures option changed; other views stay as they are.
    if (dialog.PicturesOptionChanged() && m_viewType == 2)
        RebuildAndShowPreview();
}

void CEmailViewMessage::OnAttachmentMenu()
{
    if (!CommandAllowed() || !m_attachmentsKnown || !m_attachmentsButton->isEnabled())
        return;
    AttachmentMenu menu(m_attachments, m_tempFolder, this);
    menu.Popup(m_attachmentsButton);
}

void CEmailViewMessage::OnPrevious()
{
    if (CommandAllowed())
        OpenAdjacent(ADJACENT_ABOVE);
}

void CEmailViewMessage::OnNext()
{
    if (CommandAllowed())
        OpenAdjacent(ADJACENT_BELOW);
}

void CEmailViewMessage::OpenAdjacent(WPARAM direction)
{
    // A reader for a stored message file has no opener set, so Previous and Next do nothing there.
    if (m_hOpener == 0)
        return;
    // SendMessage waits for the opener's answer. The deleted flag tells it whether this message
    // was already deleted on the server; with an answer other than ADJACENT_OPENED the reader
    // stays open.
    if (SendMessage(m_hOpener, WM_OPEN_ADJACENT_MESSAGE, direction, m_bDeleted) == ADJACENT_OPENED)
        EndDialog(IDCANCEL);
}

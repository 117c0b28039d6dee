// The commands of the folders window on the selected messages and on the folders.
#include "mailui/folders/CEmailFoldersDialog.h"

#include "foundation/BCManagedMenu.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "foundation/controls/CMessageBoxExtra.h"
#include "mail/accounts/CEmailRawMessage.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/store/CMailStoreLock.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/MailFolders.h"
#include "mailui/CListCtrlViewRich.h"
#include "mailui/EmailColumns.h"
#include "mailui/FolderChoice.h"
#include "mailui/SenderMenu.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/ReplyComposer.h"
#include "mailui/folders/CEmailFindDlg.h"
#include "mailui/folders/StoredMessageViewer.h"
#include "mailui/folders/UserFolderRemoval.h"
#include "mailui/sending/CEmailReplyBody.h"
#include "mailui/sending/CWaitForEmail.h"
#include "platform/CodePage.h"
#include "platform/Messaging.h"
#include "platform/WideText.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

namespace {
// Carries out the window's commands on the messages and folders it shows. Message commands start
// from the selected rows: those that only set marks work on index rows under the store lock and
// end in SaveIndexAndRefresh, while moving and deleting hand file names to the store's operations
// and then reload the folder. Work that needs the message text goes through LoadMessage first.
// Folder commands keep three things in step: the tree item, its entry in m_folders and the shown
// folder with its index. The menus are filled here too, and OnMenuCommand turns their ids back
// into these commands.
constexpr const char* kMoveFolders[] = {kSentFolder, kTrashFolder, kSpamFolder};
// The three tables run in parallel, and the position is also the offset from MENU_MOVE_TO_SENT, so
// they must be reordered together. Position 1, for example, is the trash folder with text 1363,
// picture 2 and command 101.
constexpr int kMoveFolderLines[] = {1362, 1363, 1364};
constexpr int kMoveFolderImages[] = {1, 2, 3};
constexpr WPARAM kAddressBookCommand = 32992;
constexpr int kWhiteListSettings = 8;

UINT EnabledIf(bool on)
{
    return on ? MF_STRING : MF_STRING | MF_GRAYED;
}

} // namespace

// Gives the caller both forms of the message: raw holds the stored text and record the fields
// parsed from it. A false result means the row is out of range or its text could not be loaded,
// and record has not been filled. The range test stands first because GetAt must not see a bad
// row.
bool CEmailFoldersDialog::LoadMessage(int indexRow, MAILDETAILS& record, std::string& raw) const
{
    if (indexRow < 0 || indexRow >= m_index.GetCount() || !m_index.GetAt(indexRow).LoadRawText(raw))
        return false;
    CEmailRawMessage message;
    message.SetText(raw.c_str());
    CEmailHelperClient helper;
    FillMailDetails(message, record, FALSE, TRUE, helper);
    return true;
}

// Names stay valid when the index is reloaded, whereas row numbers may then point at other
// messages. Commands that open a question or let events run therefore work from this list. It is
// empty when nothing is selected.
QStringList CEmailFoldersDialog::SelectedFileNames() const
{
    QStringList names;
    for (int row : SelectedIndexRows())
        names << m_index.GetAt(row).GetFileName();
    return names;
}

// Expects index rows, not list rows, and callers here hold a CMailStoreLock around it. It redraws
// the given rows and leaves the list's set of rows alone, so it suits changed marks; after
// messages were moved or deleted, RefreshFolder is needed instead.
void CEmailFoldersDialog::SaveIndexAndRefresh(const std::vector<int>& rows)
{
    m_index.Save();
    RefreshRows(rows);
    UpdateStatusBar();
}

void CEmailFoldersDialog::OnRead()
{
    int row = 0;
    if (!FirstSelected(row))
        return;
    std::string raw;
    MAILDETAILS record;
    if (!LoadMessage(row, record, raw))
        return;
    // Gathers changes from the read mark and from the reader, so the index is written once at the
    // end, and not at all for a message that was already read and stayed unaltered.
    bool changed = false;
    if (!m_index.GetAt(row).m_bRead) {
        // The lock lasts only for this mark and is released before a composer or reader opens, so
        // the store is not held while the user reads.
        CMailStoreLock lock;
        changed = m_index.MarkRead(row) != FALSE;
    }
    if (IsDrafts()) {
        // Allocated with new because show() returns at once and the composer has to outlive this
        // call. The index is saved below while the composer is still open.
        auto* composer = new CSendEmailDlg(CSendEmailDlg::REEDIT, this, TRUE);
        composer->m_nAccount = AccountOfStoredMessage(m_index.GetAt(row));
        EmailAccountSettings settings;
        TheAccountList().GetAccount(composer->m_nAccount, settings);
        CEmailRawMessage message;
        message.SetText(raw.c_str());
        composer->m_strTo = record.sTo;
        composer->m_strCc = record.sCc;
        // Bcc is read from the header of the raw text, unlike To, Cc and the subject, which come
        // from the parsed record. That is why the text is parsed a second time here.
        composer->m_strBcc = message.GetHeaderField("Bcc");
        composer->m_strSubject = record.sSubject;
        composer->m_strDraftPath = m_index.GetAt(row).GetFilePath();
        // PrepareBody is given this same path next, so a file already there is cleared first. With
        // no such file, remove simply returns false.
        QFile::remove(composer->m_strTempHtmlPath);
        CEmailReplyBody body;
        body.PrepareBody(composer->m_strTempHtmlPath, composer->m_arrAttachments, composer->m_strTempFolder,
                         composer->m_strCharset, composer->m_strBody, settings.sEmail, record, CEmailReplyBody::REEDIT);
        composer->show();
    } else if (ReadsInOwnReader()) {
        bool readerChanged = false;
        // The reader works on the window's own index and may change flags in it; readerChanged is
        // how this method learns that a save is due.
        if (TheServices().read)
            TheServices().read(this, m_index, row, IsSent(), readerChanged);
        changed = changed || readerChanged;
    } else {
        OpenInDefaultMailProgram(raw);
    }
    if (changed) {
        CMailStoreLock lock;
        SaveIndexAndRefresh({row});
    }
}

void CEmailFoldersDialog::OnReply(bool replyAll)
{
    OpenAnswer(CSendEmailDlg::REPLY, replyAll);
}

void CEmailFoldersDialog::OnForward()
{
    OpenAnswer(CSendEmailDlg::FORWARD, false);
}

void CEmailFoldersDialog::OpenAnswer(int mode, bool replyAll)
{
    int row = 0;
    // A draft cannot be answered, and an empty selection gives nothing to answer; both end in the
    // beep. A message that fails to load ends the command silently.
    if (IsDrafts() || !FirstSelected(row)) {
        PlayAlertBeep();
        return;
    }
    std::string raw;
    MAILDETAILS record;
    if (!LoadMessage(row, record, raw))
        return;
    OpenReplyComposer(this, record, AccountOfStoredMessage(m_index.GetAt(row)), mode, replyAll);
    CMailStoreLock lock;
    // The two marks are made in separate statements on purpose. Joined directly by ||, a
    // successful MarkRead would skip the second call, and an unread message would never be marked
    // replied or forwarded.
    const bool read = m_index.MarkRead(row) != FALSE;
    const bool answered =
        (mode == CSendEmailDlg::FORWARD ? m_index.MarkForwarded(row) : m_index.MarkReplied(row)) != FALSE;
    if (read || answered)
        SaveIndexAndRefresh({row});
}

// The Move menu also offers the folder being shown, so that choice is caught here and does
// nothing, as does any move out of the drafts. Names are taken before the move because the reload
// afterwards rebuilds the rows.
void CEmailFoldersDialog::OnMoveTo(const QString& folder)
{
    const QStringList names = SelectedFileNames();
    if (names.isEmpty() || IsDrafts() || folder == m_shownFolder)
        return;
    MoveMessagesToFolder(m_shownFolder, names, folder, Handle());
    RefreshFolder();
}

void CEmailFoldersDialog::OnDelete()
{
    // By name: the folder may be reloaded while the question is open.
    const QStringList names = SelectedFileNames();
    if (names.isEmpty())
        return;
    CMessageBoxExtra box(this);
    box.SetText(QStringLiteral("\r\n") + LangLine(351));
    box.SetCheckText(LangLine(1372));
    const bool trash = m_shownFolder == QLatin1String(kTrashFolder);
    if (trash) {
        box.SetCheck(FALSE);
        box.SetFixedOption(TRUE);
    } else {
        box.SetValueName(m_shownFolder == QLatin1String(kSpamFolder)
                             ? QStringLiteral("_Move_messages_to_trash_instead_delete")
                             : QStringLiteral("_Move_SPAM_messages_to_trash_instead_delete"));
    }
    if (box.DoModal() != IDOK)
        return;
    // In the trash folder the third argument is false whatever the box reports, since moving to
    // trash makes no sense there. In any other folder it is the user's tick: a ticked box in the
    // sent folder passes true.
    DeleteMessagesFromFolder(m_shownFolder, names, !trash && box.GetCheck(), Handle());
    RefreshFolder();
}

void CEmailFoldersDialog::OnBounce()
{
    const QStringList names = SelectedFileNames();
    if (names.isEmpty() || IsDrafts() || !TheServices().bounce)
        return;
    // Without a confirmBounce service the command goes on unasked, whereas a missing bounce
    // service has already ended it above.
    if (TheServices().confirmBounce && !TheServices().confirmBounce(this))
        return;
    // Events run during each bounce, so the window stays disabled to keep the user from starting
    // another command in the middle of the loop. The loop leaves only by break or by running out,
    // so the enabling call after it is reached.
    setEnabled(false);
    CWaitForEmail progress(TRUE, this);
    progress.setModal(false);
    // Cancel before a delivery started closes the window at once; either way no further
    // message is bounced.
    bool closed = false;
    connect(&progress, &QDialog::finished, [&closed] { closed = true; });
    progress.show();
    for (const QString& name : names) {
        if (closed || progress.IsCancelled())
            break;
        // Each bounce lets window events run, so the row is found again by name.
        const int row = m_index.FindByFileName(name);
        std::string raw;
        MAILDETAILS record;
        if (row < 0 || !LoadMessage(row, record, raw))
            continue;
        // LoadMessage builds the record from the message text, but the bounced flag is kept in the
        // index, so it is copied over before the service sees the record.
        record.bBounced = m_index.GetAt(row).m_bBounced;
        const int result = TheServices().bounce(record, progress);
        // The row may have moved or gone while the bounce ran. If it was 5 before and a reload
        // made it 4, the mark must go to 4; a negative row means the message is no longer in the
        // folder. Results other than 1 and 2 leave it unmarked.
        const int now = m_index.FindByFileName(name);
        if (now < 0 || (result != 1 && result != 2))
            continue;
        CMailStoreLock lock;
        if (result == 1)
            m_index.MarkBounced(now);
        else
            m_index.MarkBounceFailed(now);
        // Saving after each message keeps the marks of those already bounced when the user cancels
        // the rest.
        SaveIndexAndRefresh({now});
    }
    setEnabled(true);
}

void CEmailFoldersDialog::OnMark(MarkKind kind)
{
    const std::vector<int> rows = SelectedIndexRows();
    if (rows.empty())
        return;
    // One lock and one save cover the whole selection, so marking fifty messages writes the index
    // once. All selected rows are redrawn, including those that already had the mark.
    CMailStoreLock lock;
    for (int row : rows) {
        if (kind == MARK_READ)
            m_index.MarkRead(row);
        else if (kind == MARK_UNREAD)
            m_index.MarkUnread(row);
        else
            m_index.ClearMarks(row);
    }
    SaveIndexAndRefresh(rows);
}

void CEmailFoldersDialog::OnNewFilter()
{
    int row = 0;
    std::string raw;
    MAILDETAILS record;
    if (!TheServices().newFilter || !FirstSelected(row) || !LoadMessage(row, record, raw))
        return;
    CEmailRawMessage message;
    message.SetText(raw.c_str());
    // Sender and subject come from the parsed record, but the filter also needs the complete
    // header and body. These are byte text in the message and are converted through the system
    // code page to become QStrings.
    TheServices().newFilter(record.sFrom, record.sSubject, FromSystemCodePage(message.GetHeader()),
                                      FromSystemCodePage(message.GetBody()), this);
}

void CEmailFoldersDialog::OnAddSenderToWhiteList()
{
    if (!TheServices().addSenderToWhiteList)
        return;
    // Works through the whole selection and passes over messages that cannot be loaded, while the
    // address book command below takes only the first selected one.
    for (int row : SelectedIndexRows()) {
        std::string raw;
        MAILDETAILS record;
        if (LoadMessage(row, record, raw))
            TheServices().addSenderToWhiteList(record);
    }
}

void CEmailFoldersDialog::OnAddSenderToAddressBook()
{
    int row = 0;
    std::string raw;
    MAILDETAILS record;
    if (TheServices().addSenderToAddressBook && FirstSelected(row) && LoadMessage(row, record, raw))
        TheServices().addSenderToAddressBook(record);
}

void CEmailFoldersDialog::OnNewMessage()
{
    // The default of 1 means that a missing setting leads to the composer service; only a stored 0
    // hands the new message to the system's mailto handler.
    if (ReadRegInt(u"_Setup_Email_More_settings_DONT_USE_OUTLOOK_TO_SEND", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) == 0) {
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + LangLine(478)));
        return;
    }
    if (TheServices().compose)
        TheServices().compose(this);
}

void CEmailFoldersDialog::OnFind()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    const QString text = item != nullptr ? item->text(0) : FolderChoiceEverything();
    CEmailFindDlg find(text, m_folders.IsUserFolderItem(item) != FALSE, this);
    find.DoModal();
    // A search can save folder caches itself, which would leave the index held by this window
    // behind the stored one. The reload is skipped when nothing was saved.
    if (find.CachesSaved())
        RefreshFolder();
}

void CEmailFoldersDialog::OnNewFolder()
{
    const QString name = CUserDefMailFolders::CreateNewFolder();
    if (name.isEmpty())
        return;
    QIcon icon = CreateFolderImageList()[4];
    icon.addPixmap(CreateFolderImageList()[5].pixmap(16, 16), QIcon::Selected);
    QTreeWidgetItem* item = nullptr;
    {
        // Setting the icon and flags would emit change signals for an item that m_folders does not
        // know yet. The block ends with this scope, so the selection made further down is
        // signalled as usual.
        const QSignalBlocker block(m_tree);
        item = new QTreeWidgetItem(m_userRoot, {name});
        item->setIcon(0, icon);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // The item must be registered before it becomes current, because the selection and the label
    // edit look it up in m_folders. Editing opens last, so the user can replace the generated name
    // at once.
    m_folders.AddFolder(item, name);
    m_userRoot->setExpanded(true);
    m_tree->setCurrentItem(item);
    m_tree->editItem(item);
}

void CEmailFoldersDialog::OnLabelEdited(QTreeWidgetItem* item)
{
    // Putting the old text back below changes the item again and can lead straight back here;
    // m_renaming makes that nested call return before it tries another rename.
    if (m_renaming || !m_folders.IsUserFolderItem(item))
        return;
    const QString oldFolder = m_folders.GetDirectoryName(item);
    const QString oldName = oldFolder.mid(int(qstrlen(kUserFolderPrefix)));
    const QString newName = item->text(0);
    // Has to be worked out before Rename, after which GetDirectoryName gives the new directory and
    // the comparison with the old one is lost.
    const bool shown = m_shownFolder == oldFolder;
    // An empty or unchanged name never reaches Rename. These cases and a failed rename all fall
    // through to restoring the old label.
    if (!newName.isEmpty() && newName != oldName && m_folders.Rename(newName, item)) {
        if (shown) {
            // The same messages now live under another name, so the index only gets the new folder
            // name and is not reloaded. The shown folder, the index, the announced folder and the
            // remembered selection have to change together.
            m_shownFolder = m_folders.GetDirectoryName(item);
            m_index.SetFolderName(m_shownFolder);
            SetShownMailFolder(m_shownFolder, Handle());
            WriteRegString(u"LastMailFolderSel", newName, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        }
        UpdateStatusBar();
        return;
    }
    m_renaming = true;
    item->setText(0, oldName);
    m_renaming = false;
}

void CEmailFoldersDialog::OnDeleteFolder()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!m_folders.IsUserFolderItem(item))
        return;
    CMessageBoxExtra box(this);
    box.setObjectName(QStringLiteral("deleteFolderBox"));
    box.SetText(LangLine(1406));
    box.SetCheckText(LangLine(1407));
    box.SetCheck(TRUE);
    if (box.DoModal() != IDOK)
        return;
    const QString folder = m_folders.GetDirectoryName(item);
    if (m_shownFolder == folder) {
        // The window lets go of the folder before it goes.
        m_index = CEmailFolderCache();
        m_list->DeleteAllItemsFast();
        m_shownFolder.clear();
        SetShownMailFolder(QString(), 0);
    }
    if (!RemoveUserFolder(folder, box.GetCheck(), Handle())) {
        // The folder is still there after a failed removal, so its item is selected again, which
        // brings back the view that was emptied above.
        OnTreeSelection(item);
        return;
    }
    // The entry goes first because m_folders finds it by the item pointer, which is dead after the
    // delete.
    m_folders.RemoveFolder(item);
    delete item;
    // Deleting the item has already taken it out of the parent, so the count is the new one: of
    // three folders two remain, and child 1, the last, is chosen. With none left the selection
    // goes to the sent folder.
    QTreeWidgetItem* next = m_userRoot->childCount() > 0 ? m_userRoot->child(m_userRoot->childCount() - 1)
                                                          : FolderItem(QString::fromLatin1(kSentFolder));
    m_tree->setCurrentItem(next);
}

void CEmailFoldersDialog::FillMoveMenu(QMenu& menu)
{
    const bool some = !SelectedIndexRows().empty();
    const std::vector<QIcon>& pictures = CreateFolderImageList();
    for (size_t n = 0; n < std::size(kMoveFolders); ++n) {
        QAction* action = menu.addAction(pictures[size_t(kMoveFolderImages[n])], LangLine(kMoveFolderLines[n]));
        action->setData(uint(MENU_MOVE_TO_SENT + n));
        action->setEnabled(some);
    }
    const std::vector<CUserDefMailFolders::Entry>& folders = m_folders.Entries();
    if (!folders.empty())
        menu.addSeparator();
    for (size_t n = 0; n < folders.size(); ++n) {
        QAction* action = menu.addAction(pictures[4], folders[n].name);
        // The id carries the position in Entries(), so the third folder gets 202 and OnMenuCommand
        // reads entry 2. The order of the entries must not change between filling the menu and
        // handling the choice.
        action->setData(uint(MENU_MOVE_TO_USER + n));
        action->setEnabled(some);
    }
}

void CEmailFoldersDialog::FillMessageListMenu(BCManagedMenu& menu)
{
    const int selected = int(SelectedIndexRows().size());
    const bool drafts = IsDrafts();
    // Commands that open or answer a single message need exactly one selected row, the others at
    // least one. With three rows selected, Delete is available and Reply is greyed.
    const UINT one = EnabledIf(selected == 1);
    const UINT some = EnabledIf(selected >= 1);
    menu.AppendItemW(one, MENU_READ, LangLine(drafts ? 1695 : 142));
    if (!drafts) {
        menu.AppendItemW(one, MENU_REPLY, LangLine(355));
        menu.AppendItemW(one, MENU_FORWARD, LangLine(1335));
        menu.AppendItemW(MF_SEPARATOR, 0, QString());
        // The menu is the parent of its submenus and so destroys them with itself.
        auto* move = new QMenu(&menu);
        FillMoveMenu(*move);
        menu.AppendPopupW(LangLine(1373), move);
    }
    menu.AppendItemW(some, MENU_DELETE, LangLine(201));
    if (!drafts) {
        menu.AppendItemW(some, MENU_BOUNCE, LangLine(688));
        menu.AppendItemW(MF_SEPARATOR, 0, QString());
        auto* friends = new BCMenu(&menu);
        BuildSenderMenu(*friends, some, one, TRUE);
        menu.AppendPopupW(LangLine(1867), friends);
        menu.AppendItemW(one, MENU_NEW_FILTER, LangLine(349));
        menu.AppendItemW(one, MENU_MATCHING_FILTERS, LangLine(1481));
        menu.AppendItemW(MF_SEPARATOR, 0, QString());
    }
    menu.AppendItemW(some, MENU_MARK_READ, LangLine(1263));
    menu.AppendItemW(some, MENU_MARK_UNREAD, LangLine(1264));
    if (!drafts)
        menu.AppendItemW(some, MENU_CLEAR_STATUS, LangLine(1259));
    menu.AppendItemW(MF_SEPARATOR, 0, QString());
    menu.AppendItemW(MF_STRING, MENU_DEFAULT_COLUMN_SIZES, LangLine(233));
    // The tick is read from the setting each time the menu is filled, under the value name that
    // AutoSizeValueName gives at that moment.
    menu.AppendItemW(IsAutoSizeOn(AutoSizeValueName()) ? MF_CHECKED : MF_UNCHECKED, MENU_AUTO_SIZE, LangLine(235));
}

void CEmailFoldersDialog::FillTreeMenu(BCManagedMenu& menu)
{
    const bool user = m_folders.IsUserFolderItem(m_tree->currentItem()) != FALSE;
    // Compacting and rebuilding depend on a folder being shown, while renaming and deleting depend
    // on the tree's current item being a user folder.
    const UINT shown = EnabledIf(!m_shownFolder.isEmpty());
    menu.AppendItemW(MF_STRING, MENU_NEW_FOLDER, LangLine(1366));
    menu.AppendItemW(EnabledIf(user), MENU_RENAME_FOLDER, LangLine(1368));
    menu.AppendItemW(EnabledIf(user), MENU_DELETE_FOLDER, LangLine(1367));
    menu.AppendItemW(MF_SEPARATOR, 0, QString());
    menu.AppendItemW(shown, MENU_COMPACT, LangLine(460));
    menu.AppendItemW(shown, MENU_RECREATE_CACHE, LangLine(1380));
}

void CEmailFoldersDialog::OnMenuCommand(UINT id)
{
    switch (id) {
    case MENU_READ:
        OnRead();
        return;
    case MENU_REPLY:
        OnReply(false);
        return;
    case MENU_FORWARD:
        OnForward();
        return;
    case MENU_DELETE:
        OnDelete();
        return;
    case MENU_BOUNCE:
        OnBounce();
        return;
    case MENU_NEW_FILTER:
        OnNewFilter();
        return;
    case MENU_MATCHING_FILTERS: {
        int row = 0;
        std::string raw;
        MAILDETAILS record;
        if (TheServices().showMatchingFilters && FirstSelected(row) && LoadMessage(row, record, raw))
            TheServices().showMatchingFilters(record, this);
        return;
    }
    case MENU_MARK_READ:
        OnMark(MARK_READ);
        return;
    case MENU_MARK_UNREAD:
        OnMark(MARK_UNREAD);
        return;
    case MENU_CLEAR_STATUS:
        OnMark(MARK_CLEAR_STATUS);
        return;
    case MENU_DEFAULT_COLUMN_SIZES:
        ApplyDefaultEmailColumnWidths(m_list, IsSent(), IsDrafts());
        return;
    case MENU_AUTO_SIZE: {
        const QString value = AutoSizeValueName();
        // The callback reads the setting again, so columns are fitted only if auto-sizing is on
        // when it runs. The value name is captured by copy and stays valid even if the callback
        // outlives this call.
        ToggleAutoSize(m_list, value, [this, value] {
            if (IsAutoSizeOn(value))
                m_list->FitColumnsToWidth();
        });
        return;
    }
    case MENU_NEW_FOLDER:
        OnNewFolder();
        return;
    case MENU_RENAME_FOLDER:
        if (m_folders.IsUserFolderItem(m_tree->currentItem()))
            m_tree->editItem(m_tree->currentItem());
        return;
    case MENU_DELETE_FOLDER:
        OnDeleteFolder();
        return;
    case MENU_COMPACT:
        OnCompact();
        return;
    case MENU_RECREATE_CACHE:
        OnRecreateCache();
        return;
    case SENDER_MENU_WHITE_LIST:
        OnAddSenderToWhiteList();
        return;
    case SENDER_MENU_ADDRESS_BOOK:
        OnAddSenderToAddressBook();
        return;
    case SENDER_MENU_WHITE_LIST_SETTINGS:
        if (TheServices().openSettings)
            TheServices().openSettings(kWhiteListSettings, this);
        return;
    case SENDER_MENU_PERSONAL_ADDRESS_BOOK:
        // The command goes to the window whose handle is stored under the HWND value, with 0 used
        // when none is stored.
        SendMessage(HWND(ReadRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER)), WM_COMMAND, kAddressBookCommand,
                    0);
        return;
    default:
        break;
    }
    // Both ranges test the lower bound first, because id is unsigned and the subtraction would
    // wrap below it. 101 picks the trash folder and 202 the third user folder; ids from 103 to 199
    // do nothing, as does a user id past the last entry.
    if (id >= MENU_MOVE_TO_SENT && id < MENU_MOVE_TO_SENT + std::size(kMoveFolders)) {
        OnMoveTo(QString::fromLatin1(kMoveFolders[id - MENU_MOVE_TO_SENT]));
    } else if (id >= MENU_MOVE_TO_USER && id - MENU_MOVE_TO_USER < m_folders.Entries().size()) {
        OnMoveTo(m_folders.Entries()[id - MENU_MOVE_TO_USER].identifier);
    }
}

/*
 * Drives the folders window through its tree, list, buttons and handlers, and compares what it
 * shows with what is on disk. A test stores its messages first, then Open creates the window, Show
 * selects a folder in the tree, and Select marks list rows by subject before a handler such as
 * OnMark or OnDelete is called. Results are read from the list and status text, and from a
 * separate CEmailFolderCache that loads the saved index. Handlers that block in a modal box are
 * run through WhileModal, whose second lambda answers the box.
 */
#include "foundation/BCManagedMenu.h"
#include "foundation/CBalloonWindow.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "mail/store/FolderOperations.h"
#include "mailui/CListCtrlViewRich.h"
#include "mailui/folders/CEmailFindDlg.h"
#include "mailui/folders/CEmailFoldersDialog.h"
#include "mailui/folders/tests/FoldersTestStore.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {
using Column = CEmailFoldersDialog::Column;

// The using declaration makes BuildMenu public here, so a test can turn the filled entries into
// actions and read their texts without popping the menu up.
class MenuProbe : public BCManagedMenu {
public:
    MenuProbe()
        : BCManagedMenu(QString(), QString(), 3, 20)
    {
    }
    using BCManagedMenu::BuildMenu;
};

class FoldersWindow : public FoldersTestStore {
protected:
    void SetUp() override
    {
        FoldersTestStore::SetUp();
        // Blanked so that a folder selection kept from an earlier test does not carry over into
        // the next window.
        WriteRegString(u"LastMailFolderSel", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
    void TearDown() override
    {
        window.reset();
    }

    CEmailFoldersDialog& Open()
    {
        window = std::make_unique<CEmailFoldersDialog>();
        window->resize(900, 500);
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }
    void Show(const QString& folder)
    {
        // Selecting the tree item makes the window show the folder, and the events run here let
        // work queued by that go ahead. The ASSERT leaves this helper, not the test that calls it.
        QTreeWidgetItem* item = window->FolderItem(folder);
        ASSERT_NE(item, nullptr) << folder.toStdString();
        window->Tree()->setCurrentItem(item);
        QCoreApplication::processEvents();
    }
    QString Cell(int row, Column column) const
    {
        // ListColumn turns the logical column into its present place in the list, because the
        // shown columns change with the folder; a column not shown gives -1.
        return window->List()->GetItemText(row, window->ListColumn(column));
    }
    // The list row of the message with this subject.
    int RowOf(const QString& subject) const
    {
        // Rows move when the list is sorted or messages leave it, so tests look a row up by
        // subject; -1 means it is not shown.
        for (int row = 0; row < window->List()->GetItemCount(); ++row)
            if (Cell(row, Column::Subject) == subject)
                return row;
        return -1;
    }
    void Select(const std::vector<QString>& subjects)
    {
        window->List()->clearSelection();
        for (const QString& subject : subjects) {
            const int row = RowOf(subject);
            ASSERT_GE(row, 0) << subject.toStdString();
            window->List()->selectionModel()->select(window->List()->model()->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Called directly so that the buttons match the new selection without waiting for events.
        window->UpdateButtons();
    }
    const CCachedEmail& IndexRowOf(const QString& subject) const
    {
        return window->Index().GetAt(int(window->List()->GetItemData(RowOf(subject))));
    }

    std::unique_ptr<CEmailFoldersDialog> window;
};

// Covers three tracking states: "untracked" has no key, "waiting" has key K1 but no report, and
// "read twice" has K2 with a report of 2 readings. The report is matched by key, so K1 stays at 0.
void StoreSentMessages()
{
    StoreMessage(u"CV_sent"_qs, RawMessage(u"Me <me@home.example>"_qs, u"untracked"_qs, "a", u"Ann <ann@x.example>"_qs));
    StoreMessage(u"CV_sent"_qs, RawMessage(u"Me <me@home.example>"_qs, u"waiting"_qs, "b", u"Bob <bob@x.example>"_qs),
                 true, u"K1"_qs);
    StoreMessage(u"CV_sent"_qs, RawMessage(u"Me <me@home.example>"_qs, u"read twice"_qs, "c", u"Cy <cy@x.example>"_qs),
                 true, u"K2"_qs);
    ASSERT_TRUE(UpdateSentReadStatus({{u"K2"_qs, u"2024-02-03 04:05:06"_qs, u"2024-02-04 04:05:06"_qs, 2}}));
}
} // namespace

TEST_F(FoldersWindow, SentFolderWithTrackingShowsItsColumnsAndPanel)
{
    StoreSentMessages();
    StoreMessage(u"CV_trash"_qs, RawMessage(u"Dan <dan@x.example>"_qs, u"old"_qs));
    WriteRegDword(u"EmailFolder_CVOSent", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    Open();
    Show(u"CV_sent"_qs);
    ASSERT_EQ(window->List()->GetItemCount(), 3);
    EXPECT_TRUE(window->TrackingPanel()->isVisible());
    // Without the online service's client the tracking counts as not set up.
    EXPECT_EQ(window->TrackingCheck()->checkState(), Qt::PartiallyChecked);
    ASSERT_NE(window->TrackingBalloon(), nullptr);
    EXPECT_EQ(window->TrackingBalloon()->Title(), u"CVOnline service"_qs);
    EXPECT_TRUE(window->TrackingBalloon()->Content().startsWith(u"Your CVOnline account is not set up yet."_qs));
    const int received = window->ListColumn(Column::Received);
    ASSERT_GE(received, 0);
    EXPECT_EQ(window->ListColumn(Column::TimesRead), received + 1);
    EXPECT_EQ(window->ListColumn(Column::LastRead), received + 2);
    // The three tracking columns stand together at the end: with Received at place r, the list has
    // r + 3 columns.
    EXPECT_EQ(window->List()->GetColumnCount(), received + 3);
    // The own-messages view shows the recipient and has no sender columns.
    EXPECT_EQ(window->List()->Model()->Heading(window->ListColumn(Column::FromOrTo)), u"To:"_qs);
    EXPECT_EQ(window->ListColumn(Column::Rating), -1);
    EXPECT_EQ(Cell(RowOf(u"waiting"_qs), Column::FromOrTo), u"Bob"_qs);

    const int waiting = RowOf(u"waiting"_qs);
    // A tracked message without a report shows empty dates, a count of 0 and an image. The image
    // is absent for the untracked message and for the one already read.
    EXPECT_EQ(Cell(waiting, Column::Received), QString());
    EXPECT_EQ(Cell(waiting, Column::TimesRead), u"0"_qs);
    EXPECT_EQ(Cell(waiting, Column::LastRead), QString());
    EXPECT_FALSE(window->List()->CellImage(waiting, window->ListColumn(Column::TimesRead)).isNull());
    const int untracked = RowOf(u"untracked"_qs);
    EXPECT_EQ(Cell(untracked, Column::Received), u"-- not tracked --"_qs);
    EXPECT_EQ(Cell(untracked, Column::LastRead), u"-- not tracked --"_qs);
    EXPECT_EQ(Cell(untracked, Column::TimesRead), QString());
    EXPECT_TRUE(window->List()->CellImage(untracked, window->ListColumn(Column::TimesRead)).isNull());
    const int read = RowOf(u"read twice"_qs);
    EXPECT_EQ(Cell(read, Column::TimesRead), u"2"_qs);
    EXPECT_TRUE(Cell(read, Column::Received).contains(u"2024"_qs));
    EXPECT_TRUE(window->List()->CellImage(read, window->ListColumn(Column::TimesRead)).isNull());

    // Sorting by "Received:" puts the untracked row first, then the unread one.
    window->List()->SortByColumn(received);
    EXPECT_EQ(Cell(0, Column::Subject), u"untracked"_qs);
    EXPECT_EQ(Cell(1, Column::Subject), u"waiting"_qs);
    EXPECT_EQ(Cell(2, Column::Subject), u"read twice"_qs);
    // The wider list leaves the folder buttons their whole texts.
    for (const char* id : {"1362", "1363"}) {
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(id));
        ASSERT_NE(button, nullptr);
        EXPECT_GE(button->width(), button->minimumSizeHint().width()) << id;
    }
    DialogTest::SaveScreenshot(window.get(), u"folders_sent_tracking"_qs);

    Show(u"CV_trash"_qs);
    EXPECT_FALSE(window->TrackingPanel()->isVisible());
    EXPECT_EQ(window->ListColumn(Column::Received), -1);
    EXPECT_EQ(window->List()->Model()->Heading(window->ListColumn(Column::FromOrTo)), u"From:"_qs);
    EXPECT_TRUE(window->StatusText(1).startsWith(u"Total number of messages: 1,"_qs)) << window->StatusText(1).toStdString();

    // Switching the tracking off takes the columns away; on again brings them back.
    Show(u"CV_sent"_qs);
    window->TrackingCheck()->click();
    EXPECT_EQ(window->TrackingCheck()->checkState(), Qt::Unchecked);
    // The default passed is 1, so reading 0 proves that the click stored the switch.
    EXPECT_EQ(ReadRegDword(u"EmailFolder_CVOSent", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 0u);
    EXPECT_EQ(window->ListColumn(Column::Received), -1);
    // Switching on again ends in the partly checked state, since the tracking still counts as not
    // set up.
    window->TrackingCheck()->click();
    EXPECT_EQ(window->TrackingCheck()->checkState(), Qt::PartiallyChecked);
    EXPECT_GE(window->ListColumn(Column::Received), 0);
}

TEST_F(FoldersWindow, DraftsOfferContinueEditAndOnlyTheirMenuItems)
{
    const QString draft = StoreMessage(u"CV_drafts"_qs, RawMessage(u"Me <me@home.example>"_qs, u"unfinished"_qs));
    Open();
    Show(u"CV_drafts"_qs);
    Select({u"unfinished"_qs});
    EXPECT_FALSE(window->ToolButton(1056)->isEnabled());
    EXPECT_FALSE(window->ToolButton(1058)->isEnabled());
    EXPECT_FALSE(window->ToolButton(1055)->isEnabled());
    EXPECT_TRUE(window->ToolButton(1054)->isEnabled());
    EXPECT_TRUE(window->ToolButton(1052)->isEnabled());
    EXPECT_EQ(window->ToolButton(1052)->text(), u"Continue edit"_qs);

    MenuProbe menu;
    // The entries are filled in first, as BuildMenu makes the actions that are read below. The
    // whole list is compared in order, so an extra or moved entry fails the test.
    window->FillMessageListMenu(menu);
    menu.BuildMenu();
    QStringList texts;
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, QStringList({u"Continue edit"_qs, u"Delete selected"_qs, u"Mark selected messages read"_qs,
                                  u"Mark selected messages unread"_qs, u"Set default size of columns"_qs,
                                  u"Auto set size of columns on this list control"_qs}));

    // A draft that a composer sends or saves anew leaves the shown list.
    ASSERT_TRUE(RemoveMessageFromFolderCache(draft, u"CV_drafts"_qs));
    // The removal may reach the window through the event loop, so the test waits up to 5 seconds
    // for the row to go.
    EXPECT_TRUE(RunEventsUntil([&] { return window->List()->GetItemCount() == 0; }, 5000));

    Show(u"CV_trash"_qs);
    EXPECT_EQ(window->ToolButton(1052)->text(), u"Read"_qs);
}

TEST_F(FoldersWindow, AFileDeletedOutsideIsNoticedAndTheIndexRebuilt)
{
    StoreMessage(u"USER_Box"_qs, RawMessage(u"a@x.example"_qs, u"one"_qs));
    const QString gone = StoreMessage(u"USER_Box"_qs, RawMessage(u"b@x.example"_qs, u"two"_qs));
    const QString findCache = GetMailFolderPath(u"USER_Box"_qs) + u"/CV_mail.find_cache"_qs;
    {
        // The block closes the file, which writes its buffered content out before the window
        // opens. The content does not matter, as the rebuild has to delete the file.
        QFile cache(findCache);
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        cache.write("cached texts");
    }
    // Removing the file directly leaves two messages in the index and one on disk.
    ASSERT_TRUE(QFile::remove(gone));
    Open();
    Show(u"USER_Box"_qs);
    // The mismatch may be found after the folder is shown, so the list can hold 2 rows at first
    // and drop to 1 with the rebuild.
    ASSERT_TRUE(RunEventsUntil([&] { return window->List()->GetItemCount() == 1; }, 10000));
    EXPECT_FALSE(QFile::exists(findCache));
    EXPECT_TRUE(IndexInStep(u"USER_Box"_qs));
    EXPECT_TRUE(window->StatusText(1).startsWith(u"Total number of messages: 1,"_qs));
}

TEST_F(FoldersWindow, CountingResultForAFolderNoLongerShownIsDropped)
{
    StoreMessage(u"USER_A"_qs, RawMessage(u"a@x.example"_qs, u"one"_qs));
    const QString gone = StoreMessage(u"USER_A"_qs, RawMessage(u"b@x.example"_qs, u"two"_qs));
    ASSERT_TRUE(QFile::remove(gone));
    Open();
    // The count of USER_A starts and the window moves on before it comes back.
    window->Tree()->setCurrentItem(window->FolderItem(u"USER_A"_qs));
    // The tree is used directly here because Show runs events, which could let the count arrive
    // while USER_A is still shown.
    window->Tree()->setCurrentItem(window->FolderItem(u"CV_trash"_qs));
    QTest::qWait(300);
    CEmailFolderCache stale;
    ASSERT_TRUE(stale.SetFolder(u"USER_A"_qs));
    ASSERT_TRUE(stale.Load(FALSE));
    // The saved index still lists both messages. A rebuild would have brought it down to 1, as one
    // file is gone.
    EXPECT_EQ(stale.GetCount(), 2);
}

TEST_F(FoldersWindow, LargeFoldersKeepTheirShownOrderAndSmallOnesDoNot)
{
    // 300 is the limit: with 301 messages the shown order is written back to the index, with 300
    // it is not.
    for (const int count : {301, 300}) {
        SCOPED_TRACE(count);
        const QString folder = QStringLiteral("USER_Big%1").arg(count);
        // Subjects run against the file order: with 301 messages, file 0 gets "subject 0301" and
        // file 300 gets "subject 0001". An ascending index therefore points to the sorted list and
        // not to the order of writing.
        WriteMessages(folder, count, [count](int n) {
            return RawMessage(QStringLiteral("s%1@x.example").arg(n),
                              QStringLiteral("subject %1").arg(count - n, 4, 10, QLatin1Char('0')));
        });
        Open();
        Show(folder);
        ASSERT_EQ(window->List()->GetItemCount(), count);
        window->List()->SortByColumn(window->ListColumn(Column::Subject));
        // The first sort may come out descending; sorting by the same column again turns it round.
        if (window->List()->GetItemText(0, window->ListColumn(Column::Subject)) != u"subject 0001"_qs)
            window->List()->SortByColumn(window->ListColumn(Column::Subject));
        // The window is closed and destroyed before the index is read, so that whatever it saves
        // on the way out is on disk.
        window->reject();
        window.reset();
        CEmailFolderCache index;
        ASSERT_TRUE(index.SetFolder(folder));
        ASSERT_TRUE(index.Load(TRUE));
        ASSERT_EQ(index.GetCount(), count);
        const bool sorted = index.GetAt(0).m_sSubject == u"subject 0001"_qs &&
                            index.GetAt(count - 1).m_sSubject == QStringLiteral("subject %1").arg(count, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(sorted, count > 300);
    }
}

TEST_F(FoldersWindow, MarksMovesAndDeletesKeepTheIndexesInStep)
{
    StoreMessage(u"USER_Work"_qs, RawMessage(u"a@x.example"_qs, u"alpha"_qs), false);
    StoreMessage(u"USER_Work"_qs, RawMessage(u"b@x.example"_qs, u"beta"_qs), false);
    StoreMessage(u"USER_Work"_qs, RawMessage(u"c@x.example"_qs, u"gamma"_qs));
    Open();
    Show(u"USER_Work"_qs);
    EXPECT_TRUE(window->StatusText(1).endsWith(u"Unread messages: 2"_qs)) << window->StatusText(1).toStdString();
    EXPECT_TRUE(window->List()->StateOfRow(RowOf(u"alpha"_qs)).unread);

    Select({u"alpha"_qs, u"beta"_qs});
    window->OnMark(CEmailFoldersDialog::MARK_READ);
    EXPECT_FALSE(window->List()->StateOfRow(RowOf(u"alpha"_qs)).unread);
    EXPECT_TRUE(window->StatusText(1).endsWith(u"Unread messages: 0"_qs));
    Select({u"gamma"_qs});
    window->OnMark(CEmailFoldersDialog::MARK_UNREAD);
    {
        // A second cache object reads the saved index, so this checks that the marks reached the
        // disk. The unread count went from 2 to 0, and then to 1 for gamma.
        CEmailFolderCache stored;
        ASSERT_TRUE(stored.SetFolder(u"USER_Work"_qs));
        ASSERT_TRUE(stored.Load(TRUE));
        EXPECT_EQ(stored.GetUnreadCount(), 1);
    }

    Select({u"alpha"_qs});
    window->OnMoveTo(u"CV_spam"_qs);
    EXPECT_EQ(window->List()->GetItemCount(), 2);
    EXPECT_EQ(FilesIn(u"CV_spam"_qs).size(), 1);

    // Delete asks with the move-to-trash box; Yes with the box checked moves to the trash.
    Select({u"beta"_qs});
    // OnDelete blocks in its modal box, so the second lambda runs while the box is open and must
    // click a button for the call to return. An ASSERT in it leaves the lambda, not the test.
    DialogTest::WhileModal([&] { window->OnDelete(); return 0; }, [](QWidget* box) {
        auto* check = box->findChild<QCheckBox*>(u"1045"_qs);
        ASSERT_NE(check, nullptr);
        check->setChecked(true);
        box->findChild<QPushButton*>(u"1"_qs)->click();
    });
    EXPECT_EQ(window->List()->GetItemCount(), 1);
    EXPECT_EQ(FilesIn(u"CV_trash"_qs).size(), 1);
    // A move changes the source and the target, so the indexes of all three folders involved are
    // checked.
    for (const char* folder : {"USER_Work", "CV_spam", "CV_trash"})
        EXPECT_TRUE(IndexInStep(QString::fromLatin1(folder))) << folder;

    // In the trash the box cannot move, so the message goes for good.
    Show(u"CV_trash"_qs);
    Select({u"beta"_qs});
    DialogTest::WhileModal([&] { window->OnDelete(); return 0; }, [](QWidget* box) {
        auto* check = box->findChild<QCheckBox*>(u"1045"_qs);
        EXPECT_FALSE(check->isEnabled());
        EXPECT_FALSE(check->isChecked());
        box->findChild<QPushButton*>(u"1"_qs)->click();
    });
    EXPECT_EQ(FilesIn(u"CV_trash"_qs).size(), 0);
    EXPECT_TRUE(IndexInStep(u"CV_trash"_qs));
}

TEST_F(FoldersWindow, ReplyAndForwardMarkTheStoredMessage)
{
    // Both messages start unread, so the read marks checked below come from replying and
    // forwarding.
    StoreMessage(u"USER_In"_qs, RawMessage(u"Ann <ann@x.example>"_qs, u"question"_qs), false);
    StoreMessage(u"USER_In"_qs, RawMessage(u"Bob <bob@x.example>"_qs, u"news"_qs), false);
    Open();
    Show(u"USER_In"_qs);
    Select({u"question"_qs});
    window->OnReply(false);
    Select({u"news"_qs});
    window->OnForward();
    // The composers opened by the two calls are windows of their own. They are picked by class
    // name and scheduled for deletion, since the fixture holds no pointer to them.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("CSendEmailDlg"))
            top->deleteLater();
    QCoreApplication::processEvents();
    CEmailFolderCache stored;
    ASSERT_TRUE(stored.SetFolder(u"USER_In"_qs));
    ASSERT_TRUE(stored.Load(TRUE));
    for (int i = 0; i < stored.GetCount(); ++i) {
        const CCachedEmail& row = stored.GetAt(i);
        EXPECT_TRUE(row.m_bRead);
        // Comparing for equality checks both ways: the question must be marked as replied to and
        // the news must not. The next line does the same for forwarding.
        EXPECT_EQ(row.m_bReplied != FALSE, row.m_sSubject == u"question"_qs);
        EXPECT_EQ(row.m_bForwarded != FALSE, row.m_sSubject == u"news"_qs);
    }
    // Image 2 stands for a message replied to, image 1 for a forwarded one.
    EXPECT_EQ(window->List()->Model()->GetItemImage(RowOf(u"question"_qs)), 2);
    EXPECT_EQ(window->List()->Model()->GetItemImage(RowOf(u"news"_qs)), 1);
}

TEST_F(FoldersWindow, UserFoldersAreMadeRenamedAndRemovedFromTheTree)
{
    Open();
    // A taken name gets a number in brackets, so three calls give "New folder", "New folder[1]"
    // and "New folder[2]".
    window->OnNewFolder();
    window->OnNewFolder();
    window->OnNewFolder();
    QStringList names;
    for (int i = 0; i < window->UserFoldersRoot()->childCount(); ++i)
        names << window->UserFoldersRoot()->child(i)->text(0);
    EXPECT_EQ(names, QStringList({u"New folder"_qs, u"New folder[1]"_qs, u"New folder[2]"_qs}));
    // FolderItem takes the stored name with its USER_ prefix, while the tree shows the name
    // without it.
    QTreeWidgetItem* item = window->FolderItem(u"USER_New folder[1]"_qs);
    ASSERT_NE(item, nullptr);
    window->Tree()->setCurrentItem(item);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->ShownFolder(), u"USER_New folder[1]"_qs);

    // Editing the label renames; a clash or an escape is refused and the label goes back.
    item->setText(0, u"Holiday"_qs);
    EXPECT_EQ(window->ShownFolder(), u"USER_Holiday"_qs);
    EXPECT_TRUE(QFileInfo(GetMailFolderPath(u"USER_Holiday"_qs)).isDir());
    item->setText(0, u"New folder"_qs);
    EXPECT_EQ(item->text(0), u"Holiday"_qs);
    item->setText(0, u"../x"_qs);
    EXPECT_EQ(item->text(0), u"Holiday"_qs);
    EXPECT_EQ(window->ShownFolder(), u"USER_Holiday"_qs);
    StoreMessage(u"USER_Holiday"_qs, RawMessage(u"Ann <ann@x.example>"_qs, u"postcard"_qs));
    StoreMessage(u"USER_Holiday"_qs, RawMessage(u"Bob <bob@x.example>"_qs, u"photos"_qs));
    // The messages were stored while the folder was already shown, so the window is told to read
    // it again.
    window->RefreshFolder();
    EXPECT_EQ(window->List()->GetItemCount(), 2);
    DialogTest::SaveScreenshot(window.get(), u"folders_user_folder"_qs);

    DialogTest::WhileModal([&] { window->OnDeleteFolder(); return 0; }, [](QWidget* box) {
        auto* check = box->findChild<QCheckBox*>(u"1045"_qs);
        // The box comes up checked here, so confirming it puts both messages into the trash while
        // the folder itself goes.
        EXPECT_TRUE(check->isChecked());
        DialogTest::SaveScreenshot(box, u"folders_delete_folder_box"_qs);
        box->findChild<QPushButton*>(u"1"_qs)->click();
    });
    EXPECT_FALSE(QFileInfo::exists(GetMailFolderPath(u"USER_Holiday"_qs)));
    EXPECT_EQ(FilesIn(u"CV_trash"_qs).size(), 2);
    EXPECT_EQ(window->FolderItem(u"USER_Holiday"_qs), nullptr);
    // The removed folder was the shown one, so the window has to move on to a folder that still
    // exists.
    EXPECT_EQ(window->ShownFolder(), u"USER_New folder[2]"_qs);
}

TEST_F(FoldersWindow, FindOpensOnTheSelectedFolderWithItsOwnUserFlag)
{
    StoreMessage(u"USER_Drafts"_qs, RawMessage(u"Ann <ann@x.example>"_qs, u"mine"_qs));
    Open();
    // Both folders read "Drafts" in the search dialog, so the user flag is what tells them apart.
    for (const auto& [folder, user] : {std::pair{u"USER_Drafts"_qs, true}, std::pair{u"CV_drafts"_qs, false}}) {
        Show(folder);
        // The flag is copied by an init capture, because a structured binding could not be
        // captured directly before C++20. The dialog has to be closed for OnFind to return, which
        // the reject at the end does.
        DialogTest::WhileModal([&] { window->OnFind(); return 0; }, [&, user = user](QWidget* dialog) {
            auto* find = qobject_cast<CEmailFindDlg*>(dialog);
            ASSERT_NE(find, nullptr);
            EXPECT_EQ(find->FolderText(), u"Drafts"_qs);
            EXPECT_EQ(find->UserFolderFlag(), user);
            find->reject();
        });
    }
}

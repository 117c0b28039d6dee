// The address book window as the composer and the manager open it through the module,
// clicked as a person would.
#include "foundation/controls/CListCtrlExtra.h"
#include "modules/clients/CWrapper_IMailAddressBook.h"
#include "modules/addressbook/tests/AddressBookModuleFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace {

// Drives the address book window from opening to closing and checks what its caller gets back.
// Show makes the blocking DisplayAddressBook call and runs the test's clicks inside the modal
// window, then hands over the result code and the three recipient lists. The other helpers find
// controls by object names that are mostly numbers, and read or select list rows by their text in
// column 0. The container id links successive windows, since selections made in one are there
// again in the next. Boxes the window raises are answered from m_presenter, so an answer has to be
// queued before the click that raises the box.
class AddressBookDialog : public AddressBookModule {
protected:
    // What one showing gave back. In the cases below hr is S_OK after confirming with selectors
    // on, and E_ABORT after closing the window, in viewer mode or when the container has no book.
    struct Outcome {
        HRESULT hr = S_OK;
        QStringList to;
        QStringList cc;
        QStringList bcc;
    };

    // Opens the window over the container and runs action in it; the action must end it.
    Outcome Show(int id, LONG selectors, LONG focus, const std::function<void(QWidget*)>& action,
                 bool* shown = nullptr)
    {
        // The three variants are initialised first because the module receives them as outputs,
        // and VariantInit makes them VT_EMPTY instead of leaving stack contents in them.
        Outcome outcome;
        VARIANT to;
        VARIANT cc;
        VARIANT bcc;
        VariantInit(&to);
        VariantInit(&cc);
        VariantInit(&bcc);
        // DisplayAddressBook blocks until the window ends, so the call and the clicks are passed
        // as two functions: the second works on the dialog while the first is still waiting.
        // Without a window the action has nothing to run on, and shown reports that.
        DialogTest::WhileModal(
            [&] {
                outcome.hr = m_object->DisplayAddressBook(id, 0, selectors, focus, &to, &cc, &bcc);
                return 0;
            },
            [&](QWidget* dialog) {
                // Qt gives keyboard focus only within the active window, and several buttons here
                // depend on which list has the focus.
                QApplication::setActiveWindow(dialog);
                action(dialog);
            },
            shown);
        outcome.to = TakeList(to);
        outcome.cc = TakeList(cc);
        outcome.bcc = TakeList(bcc);
        return outcome;
    }

    // Looks the list up by object name, for example "1000" for the contacts or "201" for To. A
    // missing list is recorded as a failure under its id, but EXPECT_NE does not end the test, so
    // the null pointer is still returned.
    static CListCtrlExtra* List(QWidget* dialog, const char* id)
    {
        auto* list = dialog->findChild<CListCtrlExtra*>(QString::fromLatin1(id));
        EXPECT_NE(list, nullptr) << id;
        return list;
    }

    // Column 0 of the rows from top to bottom, so comparisons with it check order and duplicates
    // as well as content.
    static QStringList Names(CListCtrlExtra* list)
    {
        QStringList names;
        for (int row = 0; row < list->GetItemCount(); ++row)
            names << list->GetItemText(row, 0);
        return names;
    }

    // Gives the list the focus and selects the rows showing these names.
    static void Select(CListCtrlExtra* list, const QStringList& names)
    {
        // Activation comes before setFocus, and the events are processed before the selection
        // changes, so that what the window does on a focus change is over by the time rows are
        // selected.
        QApplication::setActiveWindow(list->window());
        list->setFocus();
        QApplication::processEvents();
        // Clearing first makes the result exactly the rows named. Selection goes by text, so with
        // two rows "Ann" the name selects both of them.
        list->selectionModel()->clearSelection();
        for (int row = 0; row < list->GetItemCount(); ++row) {
            if (names.contains(list->GetItemText(row, 0)))
                list->selectionModel()->select(list->Model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Opens the list's context menu and gives its items' texts, greyed ones marked "-" and
    // checked ones "*"; then chooses the item at choose (none when -1).
    static QStringList Menu(CListCtrlExtra* list, int choose)
    {
        QStringList items;
        // The timer has to be armed before the signal is emitted: when the menu runs its own event
        // loop, emit does not return until the menu closes, and the timer fires inside that loop.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // In a lambda a failed ASSERT leaves just the lambda. Menu then returns an empty list,
            // and the caller's comparison fails too.
            ASSERT_NE(menu, nullptr);
            const QList<QAction*> actions = menu->actions();
            // The texts are collected before an item is triggered, so the marks show the state
            // before the choice. A greyed and checked item would read "-*" followed by its text.
            for (QAction* action : actions)
                items << (action->isEnabled() ? u""_qs : u"-"_qs) + (action->isChecked() ? u"*"_qs : u""_qs) + action->text();
            if (choose >= 0 && choose < actions.size())
                actions[choose]->trigger();
            // Triggering an action from code does not close its menu, so it is closed here to let
            // a waiting menu loop return.
            menu->close();
        });
        emit list->customContextMenuRequested(QPoint(5, 5));
        // Should the menu open without blocking, the timer fires here, while items and choose,
        // which it holds by reference, are still alive.
        QApplication::processEvents();
        return items;
    }

    // Gives the caption of a button or the text of a label. For another kind of widget, or none at
    // all, the result is an empty string.
    static QString Text(QWidget* dialog, const char* id)
    {
        auto* widget = dialog->findChild<QWidget*>(QString::fromLatin1(id));
        EXPECT_NE(widget, nullptr) << id;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return button->text();
        auto* label = qobject_cast<QLabel*>(widget);
        return label ? label->text() : QString();
    }
};

// Runs three windows on one container: one confirmed, one cancelled, and one confirmed untouched
// to see what the container kept.
TEST_F(AddressBookDialog, PickerAddsRemovesAndGivesTheNamesOnOk)
{
    const int id = OpenWith({"Ann", "ann@x.org", "Bob", "bob@x.org", "Cid", "cid@x.org"});
    // Selectors 3 shows the recipient lists, and focus 1 stresses Cc: its button 205 is bold while
    // To's button 202 is not.
    const Outcome outcome = Show(id, 3, 1, [&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Calvoro"_qs);
        EXPECT_EQ(Text(dialog, "987"), u"Personal address book"_qs);
        EXPECT_EQ(Text(dialog, "1016"), u"3"_qs);
        EXPECT_EQ(Text(dialog, "1017"), u"0"_qs);
        EXPECT_FALSE(Button(dialog, "9")->isEnabled());
        EXPECT_TRUE(Button(dialog, "205")->font().bold()) << "the focused selector is stressed";
        EXPECT_FALSE(Button(dialog, "202")->font().bold());

        CListCtrlExtra* contacts = List(dialog, "1000");
        CListCtrlExtra* to = List(dialog, "201");
        Select(contacts, {"Ann"});
        Button(dialog, "202")->click();
        Button(dialog, "202")->click();
        EXPECT_EQ(Names(to), QStringList({"Ann", "Ann"})) << "added twice, listed twice";
        Select(to, {"Ann"});
        // Select has just marked both rows "Ann", so the selection is narrowed to row 1. Otherwise
        // Remove would be given two rows and the check for one remaining would mean nothing.
        to->selectionModel()->select(to->Model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        Button(dialog, "203")->click();
        EXPECT_EQ(Names(to), QStringList({"Ann"})) << "one Remove removes one";

        // A double click in the picker adds to the stressed list, here Cc.
        Select(contacts, {"Bob", "Cid"});
        // The signal is emitted for row 0, yet Cc receives Bob and Cid: the selected rows are
        // added, not the row named by the index.
        emit contacts->doubleClicked(contacts->Model()->index(0, 0));
        EXPECT_EQ(Names(List(dialog, "204")), QStringList({"Bob", "Cid"}));
        Select(contacts, {"Cid"});
        Button(dialog, "208")->click();
        DialogTest::SaveScreenshot(dialog, u"addressbook_dialog_picker"_qs);
        Button(dialog, "1")->click();
    });
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_EQ(outcome.to, QStringList({"Ann"}));
    EXPECT_EQ(outcome.cc, QStringList({"Bob", "Cid"}));
    EXPECT_EQ(outcome.bcc, QStringList({"Cid"}));

    // Cancelling keeps the changes in the selections but gives nothing back.
    const Outcome cancelled = Show(id, 3, 0, [&](QWidget* dialog) {
        // Ann is there without being added again, because the container still holds the selection
        // confirmed in the previous window.
        EXPECT_EQ(Names(List(dialog, "201")), QStringList({"Ann"}));
        Select(List(dialog, "1000"), {"Bob"});
        Button(dialog, "202")->click();
        dialog->close();
    });
    EXPECT_EQ(cancelled.hr, E_ABORT);
    EXPECT_TRUE(cancelled.to.isEmpty());
    // This window adds nothing itself, so Bob can only come from the cancelled one.
    EXPECT_EQ(Show(id, 3, 0, [](QWidget* dialog) { Button(dialog, "1")->click(); }).to, QStringList({"Ann", "Bob"}));
}

// Selectors 0 turns the picker into a plain viewer. Its button 1 reads Close, and clicking it
// yields E_ABORT, where the picker's button 1 yields S_OK.
TEST_F(AddressBookDialog, ViewerHidesTheSelectionsAndNeverConfirms)
{
    const int id = OpenWith({"Ann", "ann@x.org"});
    const Outcome outcome = Show(id, 0, 0, [&](QWidget* dialog) {
        for (const char* hidden : {"201", "204", "207", "202", "203", "205", "206", "208", "209", "215", "1016", "1017"})
            EXPECT_TRUE(dialog->findChild<QWidget*>(QString::fromLatin1(hidden))->isHidden()) << hidden;
        EXPECT_EQ(Text(dialog, "1"), u"Cl&ose"_qs);
        // A share of the window's width is checked rather than a fixed size: in a window 1000 wide
        // the list must be wider than 800.
        EXPECT_GT(List(dialog, "1000")->width(), dialog->width() * 8 / 10) << "the lists take the freed room";
        DialogTest::SaveScreenshot(dialog, u"addressbook_dialog_viewer"_qs);
        Button(dialog, "1")->click();
    });
    EXPECT_EQ(outcome.hr, E_ABORT);

    // A released container has no book: nothing is shown.
    m_object->ReleaseWAB(id);
    // Preset to true so that the false expected below has to come from WhileModal finding no
    // window.
    bool shown = true;
    EXPECT_EQ(Show(id, 3, 0, [](QWidget*) {}, &shown).hr, E_ABORT);
    EXPECT_FALSE(shown);
}

// Deletes one entry normally and one that has already left the store, and compares the book's list
// and the Cc list after each attempt.
TEST_F(AddressBookDialog, DeleteTakesTheEntryOutOfTheSelectionsOnlyWhenTheBookDid)
{
    const int id = OpenWith({"Ann", "ann@x.org", "Bob", "bob@x.org"});
    Show(id, 3, 0, [&](QWidget* dialog) {
        CListCtrlExtra* contacts = List(dialog, "1000");
        Select(contacts, {"Ann", "Bob"});
        // Both names go into Cc first, so that the deletion has a selection to update.
        Button(dialog, "205")->click();
        Select(contacts, {"Ann"});
        m_presenter.AnswerNextBox(IDYES);
        Button(dialog, "1005")->click();
        // The presenter records a box as kind, title, text and a number, joined by '|'. Entry 0 is
        // the question for Ann.
        EXPECT_EQ(m_presenter.Shown().value(0),
                  u"box|Personal address book|Ann\n\nAre you sure to delete selected items?|36"_qs);
        EXPECT_EQ(Names(contacts), QStringList({"Bob"}));
        EXPECT_EQ(Names(List(dialog, "204")), QStringList({"Bob"}));

        // Gone from the store behind the window's back: the delete fails, Bob stays chosen.
        ContactStore store(m_bookFile);
        // A second connection to the same file removes the entry without the window being told of
        // it.
        ASSERT_EQ(store.Open(), S_OK);
        std::vector<StoredEntry> stored;
        ASSERT_EQ(store.List(stored), S_OK);
        // One entry left shows that deleting Ann reached the store and not just the window's list.
        ASSERT_EQ(stored.size(), 1u);
        ASSERT_EQ(store.Delete(stored[0].id), S_OK);
        Select(contacts, {"Bob"});
        // Two answers are queued because two boxes follow: the question, then the error message.
        // Together with Ann's question that puts the error at index 2.
        m_presenter.AnswerNextBox(IDYES);
        m_presenter.AnswerNextBox(IDOK);
        Button(dialog, "1005")->click();
        EXPECT_EQ(m_presenter.Shown().value(2), u"box|Personal address book|XXX Error deleting item form WAB!|0"_qs);
        EXPECT_EQ(Names(contacts), QStringList({"Bob"}));
        EXPECT_EQ(Names(List(dialog, "204")), QStringList({"Bob"}));
        Button(dialog, "1")->click();
    });
    // Bob is still reported although the store no longer has him: the container answers from the
    // list it holds, and the failed delete did not change that list.
    EXPECT_EQ(AllContacts(id), QStringList({"Bob\tbob@x.org"}));
}

// A dialog within a dialog: the group is named in a modal window opened from the address book, so
// a second WhileModal runs inside the action of Show.
TEST_F(AddressBookDialog, NewGroupIsListedAndSelected)
{
    const int id = OpenWith({"Ann", "ann@x.org", "Bob", "bob@x.org"});
    Show(id, 3, 0, [&](QWidget* dialog) {
        DialogTest::WhileModal(
            [&] {
                Button(dialog, "1006")->click();
                return 0;
            },
            [&](QWidget* group) {
                group->findChild<QLineEdit*>(u"name"_qs)->setText(u"Team"_qs);
                Button(group, "1")->click();
            });
        CListCtrlExtra* groups = List(dialog, "1001");
        EXPECT_EQ(Names(groups), QStringList({"Team"}));
        // Checked before the Select call below, so the selected row is the window's own doing.
        EXPECT_EQ(groups->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(Text(dialog, "1017"), u"1"_qs);
        Select(groups, {"Team"});
        Button(dialog, "202")->click();
        EXPECT_EQ(Names(List(dialog, "201")), QStringList({"Team"})) << "a group is a recipient too";
        Button(dialog, "1")->click();
    });
    // The group was created without members, which its text shows as the count "[00]" and an empty
    // list of names.
    EXPECT_TRUE(AllContacts(id).contains(u"Team\t[00]: "_qs));
}

// Properties and Delete work on entries of the book, so they are greyed while one of the three
// recipient lists has the focus.
TEST_F(AddressBookDialog, RecipientListFocusTurnsOffPropertiesAndDelete)
{
    const int id = OpenWith({"Ann", "ann@x.org"});
    Show(id, 3, 0, [&](QWidget* dialog) {
        QPushButton* properties = Button(dialog, "1010");
        // This is the button that deletes from the book, 1005, not the Remove button beside a
        // recipient list.
        QPushButton* remove = Button(dialog, "1005");
        for (const char* list : {"201", "204", "207"}) {
            List(dialog, list)->setFocus();
            QApplication::processEvents();
            EXPECT_FALSE(properties->isEnabled()) << list;
            EXPECT_FALSE(remove->isEnabled()) << list;
            // Going back to the group list between rounds enables both buttons again, so that for
            // each recipient list the greying is a change of its own and not left over from the
            // list before.
            List(dialog, "1001")->setFocus();
            QApplication::processEvents();
            EXPECT_TRUE(properties->isEnabled());
            EXPECT_TRUE(remove->isEnabled());
        }
        Button(dialog, "1")->click();
    });
}

// Analyses two books in turn, the first without findings and the second with a name containing ';'
// and two entries of the same name.
TEST_F(AddressBookDialog, AnalyzeReportsCleanBooksAndNamesAlike)
{
    const int clean = OpenWith({"Ann", "ann@x.org", "Bob", "bob@x.org"});
    Show(clean, 0, 0, [&](QWidget* dialog) {
        m_presenter.AnswerNextBox(IDOK);
        Button(dialog, "1012")->click();
        Button(dialog, "1")->click();
    });
    EXPECT_EQ(m_presenter.Shown(), QStringList({u"box|Personal address book|Analyze complete.|64"_qs}));
    m_object->ReleaseWAB(clean);
    // Both containers use the same file. If it stayed, adding Ann a second time would be refused
    // with E_FAIL and OpenWith would report a failure.
    QFile::remove(m_bookFile);

    const int alike = OpenWith({"Twin", "t1@x.org", "Twin", "t2@x.org", "a;b", "ab@x.org", "Ann", "ann@x.org"});
    Show(alike, 0, 0, [&](QWidget* dialog) {
        // Two findings raise two questions, and both are declined, so no repair is started.
        for (int i = 0; i < 2; ++i)
            m_presenter.AnswerNextBox(IDNO);
        Button(dialog, "1012")->click();
        Button(dialog, "1")->click();
    });
    const QStringList shown = m_presenter.Shown();
    // The presenter keeps its record over both windows: index 0 is the box of the first book, so
    // the questions are at 1 and 2.
    ASSERT_EQ(shown.size(), 3);
    // ';' separates recipients in an address field, so "a;b" could not be typed there as one name.
    EXPECT_TRUE(shown[1].contains(u"incorrect names:\n\na;b\r\n\n\nWould you like to fix this problem now?"_qs)) << qPrintable(shown[1]);
    EXPECT_TRUE(shown[2].contains(u"Those names are not:\n\nTwin\r\nTwin\r\n\n\nWould"_qs)) << qPrintable(shown[2]);
}

// Changes the store from outside while the window is open, then refreshes twice: once with a
// readable store and once with a damaged one.
TEST_F(AddressBookDialog, RefreshRebuildsTheSelectionsWithoutEntriesDeletedElsewhere)
{
    const int id = OpenWith({"Ann", "ann@x.org", "Bob", "bob@x.org"});
    const Outcome outcome = Show(id, 3, 0, [&](QWidget* dialog) {
        Select(List(dialog, "1000"), {"Ann", "Bob"});
        Button(dialog, "202")->click();
        ContactStore store(m_bookFile);
        ASSERT_EQ(store.Open(), S_OK);
        std::vector<StoredEntry> stored;
        ASSERT_EQ(store.List(stored), S_OK);
        for (const StoredEntry& entry : stored) {
            if (entry.name == u"Ann"_qs) {
                ASSERT_EQ(store.Delete(entry.id), S_OK);
            }
        }
        // Receives the new entry's id and hides the container's id for the rest of this lambda.
        QByteArray id;
        ASSERT_EQ(store.AddContact(u"Cid"_qs, u"cid@x.org"_qs, id), S_OK);
        Button(dialog, "1009")->click();
        EXPECT_EQ(Names(List(dialog, "1000")), QStringList({"Bob", "Cid"}));
        // Ann leaves the recipients along with the book, and Cid, though new in the book, is not
        // added to them.
        EXPECT_EQ(Names(List(dialog, "201")), QStringList({"Bob"}));

        // A store that can no longer be read is reported and leaves the window as it was.
        QFile::remove(m_bookFile + QStringLiteral("-wal"));
        // The side files are removed before the main file is overwritten, so that nothing of the
        // old book is left beside the damaged one.
        QFile::remove(m_bookFile + QStringLiteral("-shm"));
        QFile file(m_bookFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 4096 equal bytes stand in for a file that exists but cannot be read as a store.
        file.write(QByteArray(4096, '\x5a'));
        file.close();
        m_presenter.AnswerNextBox(IDOK);
        Button(dialog, "1009")->click();
        // Exactly one box in the whole case also shows that the first refresh raised none.
        ASSERT_EQ(m_presenter.Shown().size(), 1);
        EXPECT_TRUE(m_presenter.Shown().first().contains(u"Unable to initialize"_qs));
        EXPECT_EQ(Names(List(dialog, "1000")), QStringList({"Bob", "Cid"}));
        EXPECT_EQ(Names(List(dialog, "201")), QStringList({"Bob"}));
        Button(dialog, "1")->click();
    });
    EXPECT_EQ(outcome.to, QStringList({"Bob"}));
}

// Turns auto size off for the contact list alone, resizes the window and compares both lists, then
// opens a second window to see which parts of the layout were kept.
TEST_F(AddressBookDialog, ColumnsFollowTheAutoSizeValuesAndLayoutsSurviveClosing)
{
    ASSERT_TRUE(WriteRegInt(u"_Auto_size_wab_l1", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    const int id = OpenWith({"Ann", "ann@x.org"});
    QSize resized;
    Show(id, 3, 0, [&](QWidget* dialog) {
        CListCtrlExtra* contacts = List(dialog, "1000");
        CListCtrlExtra* groups = List(dialog, "1001");
        // Lets the layout settle, so that the widths and the position taken next are those of the
        // finished window.
        QApplication::processEvents();
        const int contactsWidth = contacts->GetColumnWidth(0);
        const int groupsWidth = groups->GetColumnWidth(0);
        const int buttonY = Button(dialog, "1004")->y();
        dialog->resize(dialog->width() + 300, dialog->height() + 200);
        // Processed twice, so that work left queued by the first pass is done before the sizes are
        // compared.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(contacts->GetColumnWidth(0), contactsWidth) << "auto size off";
        EXPECT_GT(groups->GetColumnWidth(0), groupsWidth) << "auto size on";
        EXPECT_EQ(Button(dialog, "1004")->y(), buttonY + 200) << "the buttons stay at the bottom";
        EXPECT_EQ(List(dialog, "201")->GetColumnWidth(0), List(dialog, "201")->viewport()->width());
        // Moves column 1 to the first place, which the next window must report as the order {1,
        // 0}.
        contacts->horizontalHeader()->moveSection(1, 0);
        resized = dialog->size();
        DialogTest::SaveScreenshot(dialog, u"addressbook_dialog_resized"_qs);
        Button(dialog, "1")->click();
    });
    Show(id, 3, 0, [&](QWidget* dialog) {
        EXPECT_EQ(dialog->size(), resized);
        EXPECT_EQ(List(dialog, "1000")->GetColumnOrderArray(), std::vector<int>({1, 0}));
        Button(dialog, "1")->click();
    });
    // Registry values outlast the window, and the context menu case expects to find auto size
    // switched on, so the value is set back to 1.
    WriteRegInt(u"_Auto_size_wab_l1", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Fills the store directly instead of through the module. The inner block ends the store object
// before the container opens the same file.
TEST_F(AddressBookDialog, LargeBookWithOddNamesOpensFillsAndResizes)
{
    {
        ContactStore store(m_bookFile);
        ASSERT_EQ(store.Open(), S_OK);
        const QString longName(500, u'x');
        for (int i = 0; i < 10000; ++i) {
            QByteArray entryId;
            // Three kinds of name take turns: 0 gives one with a tab, 1 one with a semicolon, 2
            // one of 500 letters and the number. As i is part of the name, no two are alike.
            const QString name = i % 3 == 0 ? u"tab\there %1"_qs.arg(i) : i % 3 == 1 ? u"semi;colon %1"_qs.arg(i)
                                                                                     : longName + QString::number(i);
            ASSERT_EQ(store.AddContact(name, u"p%1@x.org"_qs.arg(i), entryId), S_OK);
        }
    }
    const int id = Open();
    Show(id, 3, 0, [&](QWidget* dialog) {
        EXPECT_EQ(Text(dialog, "1016"), u"10000"_qs);
        CListCtrlExtra* contacts = List(dialog, "1000");
        EXPECT_EQ(contacts->GetItemCount(), 10000);
        dialog->resize(dialog->width() + 100, dialog->height() + 100);
        QApplication::processEvents();
        // The name of the last row belongs to that row alone, so selecting by name adds a single
        // recipient.
        Select(contacts, {contacts->GetItemText(9999, 0)});
        Button(dialog, "202")->click();
        EXPECT_EQ(List(dialog, "201")->GetItemCount(), 1);
        Button(dialog, "1")->click();
    });
}

// Calls the module through the wrapper class, which takes string lists in place of variants and
// answers with a BOOL.
TEST_F(AddressBookDialog, TheProgramGetsTheChosenNamesThroughItsWrapper)
{
    // The container is needed just to put the contacts into the book file, and is released before
    // the wrapper opens the book for itself.
    m_object->ReleaseWAB(OpenWith({"Ann", "ann@x.org", "Bob", "bob@x.org"}));
    CWrapper_IMailAddressBook wrapper;
    // Filled beforehand to show that confirming replaces the caller's list: "typed" is gone and
    // Bob is there afterwards.
    QStringList to{"typed"};
    QStringList cc;
    QStringList bcc;
    BOOL confirmed = FALSE;
    DialogTest::WhileModal(
        [&] {
            confirmed = wrapper.DisplayAddressBook(0, to, cc, bcc, 3, 2);
            return 0;
        },
        [&](QWidget* dialog) {
            Select(List(dialog, "1000"), {"Bob"});
            Button(dialog, "202")->click();
            Button(dialog, "208")->click();
            Button(dialog, "1")->click();
        });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(to, QStringList({"Bob"}));
    EXPECT_TRUE(cc.isEmpty());
    EXPECT_EQ(bcc, QStringList({"Bob"}));

    DialogTest::WhileModal(
        [&] {
            // With selectors 0 nothing is confirmed and the lists keep their contents, so to still
            // holds Bob from the first call.
            confirmed = wrapper.DisplayAddressBook(0, to, cc, bcc, 0, 0);
            return 0;
        },
        [&](QWidget* dialog) { Button(dialog, "1")->click(); });
    EXPECT_FALSE(confirmed) << "the book alone confirms nothing";
    EXPECT_EQ(to, QStringList({"Bob"}));
}

TEST_F(AddressBookDialog, ContextMenusRemoveRecipientsAndSwitchAutoSize)
{
    const int id = OpenWith({"Ann", "ann@x.org"});
    Show(id, 3, 0, [&](QWidget* dialog) {
        CListCtrlExtra* to = List(dialog, "201");
        Select(List(dialog, "1000"), {"Ann"});
        Button(dialog, "202")->click();
        // Starts without a selected row, the state in which both items have to be greyed.
        to->selectionModel()->clearSelection();
        EXPECT_EQ(Menu(to, -1), QStringList({"-Properities", "-Remove"})) << "greyed without a selected row";
        Select(to, {"Ann"});
        // Item 1 is Remove. The texts are read before it is triggered, so the comparison still
        // sees it enabled, and the list is empty afterwards.
        EXPECT_EQ(Menu(to, 1), QStringList({"Properities", "Remove"}));
        EXPECT_EQ(to->GetItemCount(), 0);

        CListCtrlExtra* contacts = List(dialog, "1000");
        EXPECT_EQ(Menu(contacts, 1),
                  QStringList({"Set default size of columns", "*Auto set size of columns on this list control"}));
        // The default passed is the opposite of the value expected, here and in the second reading
        // below, so a value that was never written would fail the check.
        EXPECT_EQ(ReadRegInt(u"_Auto_size_wab_l1", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 0);
        // The missing '*' shows that the first choice switched auto size off, and this second
        // choice switches it on again.
        EXPECT_EQ(Menu(contacts, 1)[1], u"Auto set size of columns on this list control"_qs);
        EXPECT_EQ(ReadRegInt(u"_Auto_size_wab_l1", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 1);
        Button(dialog, "1")->click();
    });
}

// In the viewer a double click opens the entry's properties, where in the picker it adds
// recipients.
TEST_F(AddressBookDialog, ViewerEditsEntriesThroughTheirPropertiesAndSearches)
{
    const int id = OpenWith({"Ann", "ann@x.org", "Bob", "bob@x.org"});
    Show(id, 0, 0, [&](QWidget* dialog) {
        CListCtrlExtra* contacts = List(dialog, "1000");
        Select(contacts, {"Bob"});
        DialogTest::WhileModal(
            [&] {
                emit contacts->doubleClicked(contacts->Model()->index(1, 0));
                return 0;
            },
            [&](QWidget* properties) {
                properties->findChild<QLineEdit*>(u"name"_qs)->setText(u"Bobby"_qs);
                Button(properties, "1")->click();
            });
        EXPECT_EQ(Names(contacts), QStringList({"Ann", "Bobby"}));
        // Renaming may rebuild or reorder the rows, so the selection is checked by the text of its
        // row and not by a row number.
        const QModelIndexList selected = contacts->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(contacts->GetItemText(selected[0].row(), 0), u"Bobby"_qs) << "the edited entry stays selected";

        // Set inside the search dialog's action, so it stays false if button 1011 opens no window.
        bool searched = false;
        DialogTest::WhileModal(
            [&] {
                Button(dialog, "1011")->click();
                return 0;
            },
            [&](QWidget* find) {
                searched = true;
                Button(find, "1")->click();
            });
        EXPECT_TRUE(searched);
        Button(dialog, "1")->click();
    });
    // The new name is in the container's list after the window has closed, and the address, which
    // was not edited, is unchanged.
    EXPECT_EQ(AllContacts(id), QStringList({"Ann\tann@x.org", "Bobby\tbob@x.org"}));
}

} // namespace

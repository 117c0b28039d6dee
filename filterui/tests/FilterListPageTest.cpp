// The first page of the mail filters as a user clicks it, on the program's real filter
// collection and "mail_filters.bin": adding and cancelling through the editor, editing
// while the mail check counts uses, deleting under another sort, the date column, the
// on/off switch and the column menu; and a filter made from a received message.
#include "filterui/CAddNewFilter.h"
#include "filterui/CSetupEmailFiltry.h"
#include "filterui/tests/FilterDialogsFixture.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "mail/filters/FILTER_MATCH.h"
#include "platform/Clock.h"
#include "testsupport/DialogTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using FilterDialogs::Control;
using FilterDialogs::PressOk;

namespace {
// Builds a subject rule that deletes, so the tests vary only its text and use record. The last use
// is given in seconds since 1970, and 0 means not used yet.
CSpamFilter Rule(const QString& text, int useCount, int64_t lastUse)
{
    CSpamFilter filter;
    filter.sText = text;
    filter.nMatch = CSpamFilter::MatchSubject;
    filter.nAction = CSpamFilter::ActionDelete;
    filter.nUseCount = useCount;
    filter.tLastUse = lastUse;
    return filter;
}

// Returns the raw bytes, which lets a test prove that an action left the file untouched. A file
// that cannot be opened gives an empty array.
QByteArray StoredFile()
{
    QFile file(CSpamFilterCollection::Global().sFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Loads a second collection from the same file, so the result shows what was really saved and not
// what the global collection holds in memory.
QStringList StoredTexts()
{
    CSpamFilterCollection stored(CSpamFilterCollection::Global().sFile, FALSE);
    QStringList texts;
    for (int i = 0; i < stored.GetCount(); ++i) {
        CSpamFilter filter;
        stored.GetAt(i, filter);
        texts << filter.sText;
    }
    return texts;
}

// Reads the cells in the order the list shows its rows, so the result follows the current sort.
QStringList Column(CListCtrlExtra* list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->GetItemCount(); ++row)
        texts << list->GetItemText(row, column);
    return texts;
}

class FilterListPageTest : public FilterDialogsTest {
protected:
    void SetUp() override
    {
        FilterDialogsTest::SetUp();
        WriteRegString(u"_Setup_Email_Filters_bEnable", QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"_Auto_size_setup_filters", QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        // All tests share this one collection and its file. Both are emptied here, or rules of an
        // earlier test would shift the rows and indexes the next one relies on.
        CSpamFilterCollection::Global().Clear();
        ASSERT_TRUE(CSpamFilterCollection::Global().Save(TRUE));
    }

    static void Click(CSetupEmailFiltry& page, int id)
    {
        Control<QAbstractButton>(&page, QString::number(id))->click();
    }

    // Clicks the page's button, which opens the editor, and runs action in the editor.
    static void WithEditor(CSetupEmailFiltry& page, int id, const std::function<void(QWidget*)>& action)
    {
        // The editor is modal, so the click returns only once action has closed it with OK or
        // Cancel.
        DialogTest::WhileModal(
            [&] {
                Click(page, id);
                return 0;
            },
            action);
    }

    static void TypeAndConfirm(QWidget* editor, const QString& text)
    {
        Control<QLineEdit>(editor, QStringLiteral("1009"))->setText(text);
        PressOk(editor);
    }
};
} // namespace

TEST_F(FilterListPageTest, AddingGoesToTheFileWithAFreshUseRecordAndCancelChangesNothing)
{
    CSetupEmailFiltry page;
    page.show();
    EXPECT_EQ(page.List()->GetItemCount(), 0);
    // Nothing to edit or delete in an empty list.
    Click(page, CSetupEmailFiltry::ID_EDIT);
    Click(page, CSetupEmailFiltry::ID_DELETE);
    EXPECT_TRUE(boxes.Shown().isEmpty());

    // The working rule still holds a used rule's record, as after editing one.
    g_editFilter = Rule(QStringLiteral("old"), 7, 1700000000);
    g_editFilter.nRatingChange = 30;
    // The change stamp and the file are noted together: the stamp reveals a change in memory, the
    // bytes one on disk, and Cancel may cause neither.
    const int stampBefore = CSpamFilterCollection::Global().GetChangeStamp();
    const QByteArray fileBefore = StoredFile();
    WithEditor(page, CSetupEmailFiltry::ID_ADD, [](QWidget* editor) {
        // The left-over text "old" must not appear in the editor for a new filter.
        EXPECT_TRUE(Control<QLineEdit>(editor, QStringLiteral("1009"))->text().isEmpty());
        Control<QPushButton>(editor, QStringLiteral("IDCANCEL"))->click();
    });
    EXPECT_EQ(CSpamFilterCollection::Global().GetChangeStamp(), stampBefore);
    EXPECT_EQ(StoredFile(), fileBefore);
    EXPECT_EQ(page.List()->GetItemCount(), 0);

    WithEditor(page, CSetupEmailFiltry::ID_ADD,
               [](QWidget* editor) { TypeAndConfirm(editor, QStringLiteral("cheap watches")); });
    // The stamp has to move when a filter is added, so that whoever compares stamps notices the
    // change.
    EXPECT_NE(CSpamFilterCollection::Global().GetChangeStamp(), stampBefore);
    EXPECT_EQ(StoredTexts(), QStringList{QStringLiteral("cheap watches")});
    CSpamFilter added;
    ASSERT_TRUE(CSpamFilterCollection::Global().GetAt(0, added));
    EXPECT_EQ(added.nUseCount, 0);
    EXPECT_EQ(added.tLastUse, CSpamFilter().tLastUse) << "a new filter has never been used";
    ASSERT_EQ(page.List()->GetItemCount(), 1);
    EXPECT_EQ(page.List()->GetItemText(0, 0), QStringLiteral("cheap watches"));
    // Column 4 shows the number of uses and column 5 the last use, which stays blank for a filter
    // without one.
    EXPECT_EQ(page.List()->GetItemText(0, 4), QStringLiteral("0"));
    EXPECT_TRUE(page.List()->GetItemText(0, 5).isEmpty());
}

TEST_F(FilterListPageTest, EditKeepsTheUsesTheMailCheckCountsMeanwhile)
{
    CSpamFilterCollection::Global().Add(Rule(QStringLiteral("lottery"), 2, 1700000000), TRUE);
    CSetupEmailFiltry page;
    page.show();
    page.List()->selectRow(0);
    const QDateTime matched(QDate(2026, 3, 4), QTime(9, 30));
    // Stops the clock at a known moment, so that the time RecordFilterUse stores can be compared
    // exactly. System time comes back once the editor has closed.
    Clock::SetNow(matched.toMSecsSinceEpoch());
    WithEditor(page, CSetupEmailFiltry::ID_EDIT, [](QWidget* editor) {
        // The mail check matches the filter while its editor is open.
        FILTER_MATCH match;
        match.nKind = CSpamFilter::ActionIgnore;
        match.nFilter = 0;
        // The count in the collection goes from 2 to 3 while the editor still works on the rule as
        // it was when opened. Saving that copy whole would put the count back to 2, so the edit
        // has to keep the newer use record.
        CSpamFilterCollection::Global().RecordFilterUse(match);
        TypeAndConfirm(editor, QStringLiteral("lottery win"));
    });
    Clock::UseSystemTime();
    CSpamFilter edited;
    ASSERT_TRUE(CSpamFilterCollection::Global().GetAt(0, edited));
    EXPECT_EQ(edited.sText, QStringLiteral("lottery win"));
    EXPECT_EQ(edited.nUseCount, 3);
    EXPECT_EQ(edited.tLastUse, matched.toSecsSinceEpoch());
    EXPECT_EQ(StoredTexts(), QStringList{QStringLiteral("lottery win")});
    EXPECT_EQ(page.List()->GetItemText(0, 4), QStringLiteral("3"));
    // Compares the date alone and leaves the time after the dash open.
    EXPECT_TRUE(page.List()->GetItemText(0, 5).startsWith(QStringLiteral("March 04, 2026 - ")))
        << qPrintable(page.List()->GetItemText(0, 5));

    // Cancel leaves the filter as it is.
    page.List()->selectRow(0);
    WithEditor(page, CSetupEmailFiltry::ID_EDIT,
               [](QWidget* editor) { Control<QPushButton>(editor, QStringLiteral("IDCANCEL"))->click(); });
    EXPECT_EQ(StoredTexts(), QStringList{QStringLiteral("lottery win")});
    // The collection holds one filter, so index 5 is out of range and the edit is refused without
    // opening an editor.
    EXPECT_FALSE(CSetupEmailFiltry::EditSpamFilter(5));
}

TEST_F(FilterListPageTest, DateColumnSortsByLastUseAndDeletingUnderItRemovesExactlyTheSelected)
{
    CSpamFilterCollection& filters = CSpamFilterCollection::Global();
    // Last uses chosen so that the date order differs from the text order and from the
    // order of the dates' texts.
    const struct {
        const char* text;
        int64_t lastUse;
    } rules[] = {{"alpha", 1767225600 /* 2026-01-01 */}, {"bravo", 1704067200 /* 2024-01-01 */},
                 {"charlie", 1738368000 /* 2025-02-01 */}, {"delta", 1709251200 /* 2024-03-01 */},
                 {"echo", 1751328000 /* 2025-07-01 */}};
    for (const auto& rule : rules)
        filters.Add(Rule(QString::fromLatin1(rule.text), 1, rule.lastUse), FALSE);
    // A last use of 0 puts this rule before all dated ones in ascending order.
    filters.Add(Rule(QStringLiteral("foxtrot"), 0, 0), TRUE);

    CSetupEmailFiltry page;
    page.show();
    CListCtrlExtra* list = page.List();
    list->SortByColumn(CSetupEmailFiltry::DATE_COLUMN);
    // Sorting the same column again turns the direction round, so a second call is made only if
    // the first gave descending order.
    if (!list->GetSortDirection(CSetupEmailFiltry::DATE_COLUMN))
        list->SortByColumn(CSetupEmailFiltry::DATE_COLUMN);
    // Ascending by time: not used, January 2024, March 2024, February 2025, July 2025, January
    // 2026. Sorting the shown texts would go by month name and put February first.
    EXPECT_EQ(Column(list, 0), QStringList({"foxtrot", "bravo", "delta", "charlie", "echo", "alpha"}));
    EXPECT_TRUE(list->GetItemText(0, 5).isEmpty()) << "never used: no date";

    // Rows 1, 3 and 5 as the list shows them: bravo, charlie and alpha.
    for (int row : {1, 3, 5})
        list->selectionModel()->select(list->Model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // After No all six filters remain and so does the selection, since the second click on Delete
    // works on the same rows.
    boxes.AnswerNextBox(IDNO);
    Click(page, CSetupEmailFiltry::ID_DELETE);
    EXPECT_EQ(filters.GetCount(), 6);
    boxes.AnswerNextBox(IDYES);
    Click(page, CSetupEmailFiltry::ID_DELETE);
    // The selected rows must be translated to positions in the collection. Taken directly as
    // positions, 1, 3 and 5 would remove bravo, delta and foxtrot. The survivors keep the order in
    // which they were added, whatever the list's sort.
    EXPECT_EQ(StoredTexts(), QStringList({"delta", "echo", "foxtrot"}));
    EXPECT_EQ(boxes.Shown().size(), 2) << "one question per delete";
    EXPECT_TRUE(boxes.Shown().last().contains(QStringLiteral("Are you sure ?")));
    EXPECT_EQ(Column(list, 0), QStringList({"foxtrot", "delta", "echo"})) << "the sort stays";
}

TEST_F(FilterListPageTest, SwitchIsWrittenAtOnceAndTheColumnMenuFollowsTheSelection)
{
    CSpamFilterCollection::Global().Add(Rule(QStringLiteral("x-mailer: bulk"), 0, 0), TRUE);
    CSetupEmailFiltry page;
    page.show();
    QCheckBox* enable = Control<QCheckBox>(&page, QString::number(CSetupEmailFiltry::ID_ENABLE));
    EXPECT_TRUE(enable->isChecked());
    enable->click();
    EXPECT_EQ(ReadRegInt(u"_Setup_Email_Filters_bEnable", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 0)
        << "written without Apply";
    // The switch has already been saved, so the page has nothing pending for OK and does not count
    // as modified.
    EXPECT_FALSE(page.ApplyOnOk());
    EXPECT_FALSE(page.IsModified());

    // The menu without a selection: Edit and Delete grey; then switch automatic sizing off.
    QStringList items;
    // The menu runs its own event loop and blocks the line that opens it. The timer is therefore
    // set first and fires inside that loop, while the menu is the active popup.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            // Puts each entry's state in front of its text: "-" for disabled and "*" for ticked,
            // so one list comparison covers wording, order and state.
            if (!action->isSeparator())
                items << (action->isEnabled() ? u""_qs : u"-"_qs) + (action->isChecked() ? u"*"_qs : u""_qs) +
                             action->text();
        }
        // The last entry is the automatic sizing, on since SetUp. It is triggered after the states
        // were noted, so the list still shows it ticked while the registry value ends as 0.
        menu->actions().last()->trigger();
    });
    // Stands in for a right click on the list, at a point where no row has been selected.
    emit page.List()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(items, QStringList({"Add new", "-Edit selected", "-Delete selected", "Set default size of columns",
                                  "*Auto set size of columns on this list control"}));
    EXPECT_EQ(ReadRegInt(u"_Auto_size_setup_filters", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 0);
    DialogTest::SaveScreenshot(&page, QStringLiteral("settings_filter_list"));
}

TEST_F(FilterListPageTest, FilterFromAMessageIsANewVersionOneSixFilterOnTheSender)
{
    // A used rule left in the working filter; neither its text nor its count and date may reach
    // the filter made from the message.
    g_editFilter = Rule(QStringLiteral("left over"), 4, 1700000000);
    // The editor offers the sender while the last new filter looked at the sender.
    WriteRegString(u"_Add_new_filter_last_MATCH", QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    bool added = false;
    DialogTest::WhileModal(
        [&] {
            // Passes sender, subject, header and body in turn. With match code 1 remembered, the
            // editor offers the first of them as the filter text.
            added = CSetupEmailFiltry::AddFilterFromMessage(QStringLiteral("offers@bulk.example"),
                                                            QStringLiteral("Cheap pills"), QStringLiteral("X-A: 1"),
                                                            QStringLiteral("body"));
            return 0;
        },
        [](QWidget* editor) {
            EXPECT_EQ(Control<QLineEdit>(editor, QStringLiteral("1009"))->text(), QStringLiteral("offers@bulk.example"));
            // Confirms the offered text unchanged, so the sender is also what has to arrive in the
            // collection and in the file.
            PressOk(editor);
        });
    ASSERT_TRUE(added);
    CSpamFilter filter;
    ASSERT_TRUE(CSpamFilterCollection::Global().GetAt(0, filter));
    EXPECT_EQ(filter.sText, QStringLiteral("offers@bulk.example"));
    EXPECT_FLOAT_EQ(filter.fVersion, 1.6f);
    EXPECT_EQ(filter.nUseCount, 0);
    EXPECT_EQ(filter.tLastUse, CSpamFilter().tLastUse);
    EXPECT_EQ(StoredTexts(), QStringList{QStringLiteral("offers@bulk.example")});
}

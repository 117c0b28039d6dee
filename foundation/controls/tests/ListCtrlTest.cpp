// The sortable list: its stored layout, the column sizing, the comparers and a user's
// clicks on the headings.
#include "ControlsGallery.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "foundation/controls/CListHeaderCtrl.h"
#include "foundation/controls/ListItemModel.h"
#include "foundation/controls/ListLayoutValues.h"
#include "foundation/controls/LocaleDateParser.h"
#include "testsupport/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
constexpr LPCWSTR kKey = CALVORO_MAIN_KEY;

class ListCtrlTest : public testing::Test {
protected:
    // Runs once for the suite, so stored values carry over from one test to the next. The tests
    // that store a layout therefore each use their own value name.
    static void SetUpTestSuite() { Gallery::Prepare(); }
};

QString Stored(const QString& name)
{
    // utf16() gives a zero-terminated pointer into the string itself, so the name has to outlive
    // the call, which a parameter does.
    return GetRegString(reinterpret_cast<LPCWSTR>(name.utf16()), kKey, HKEY_CURRENT_USER);
}

void Store(const QString& name, const QString& value)
{
    WriteRegString(reinterpret_cast<LPCWSTR>(name.utf16()), value, kKey, HKEY_CURRENT_USER);
}

// Columns: name (text), size (number), received (date); item data = the row's number.
std::unique_ptr<CListCtrlExtra> MessageList(const std::vector<std::array<const char*, 3>>& rows)
{
    auto list = std::make_unique<CListCtrlExtra>();
    list->resize(420, 200);
    list->InsertColumn(0, QStringLiteral("Subject"), CListCtrlExtra::LVCFMT_LEFT, 150, 0, CompareItemsText);
    list->InsertColumn(1, QStringLiteral("Size"), CListCtrlExtra::LVCFMT_RIGHT, 80, 1, CompareItemsNumber);
    list->InsertColumn(2, QStringLiteral("Received"), CListCtrlExtra::LVCFMT_LEFT, 160, 2, CompareItemsDate);
    for (const auto& row : rows) {
        // Appends at the end and uses the index that comes back for the other cells, so the cells
        // and the item data land in the same row.
        const int at = list->InsertItem(list->GetItemCount(), QString::fromUtf8(row[0]));
        list->SetItemText(at, 1, QString::fromUtf8(row[1]));
        list->SetItemText(at, 2, QString::fromUtf8(row[2]));
        list->SetItemData(at, at + 1);
    }
    return list;
}

// The rows are chosen for the comparers: 1.0, 1 and 01 are the same number in three spellings, one
// subject starts with a small letter, and one date cannot be parsed.
const std::vector<std::array<const char*, 3>> kRows = {
    {"Invoice", "10", "2026-03-01T10:00:00"},
    {"agenda", "1.0", "2026-01-15T08:30:00"},
    {"Holiday", "2", "not a date"},
    {"Budget", "1", "2025-12-31T23:59:00"},
    {"Zebra", "01", "2026-03-01T09:00:00"},
};

// Reads the cells from the top row down, so the result shows the order the last sort left.
QStringList Column(const CListCtrlExtra& list, int column)
{
    QStringList texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts << list.GetItemText(row, column);
    return texts;
}

// An order is one digit per column, with each column present exactly once. The rejected texts are
// too short, repeat a column, hold a letter, name column 5 of 0 to 4, are empty, or are too long.
TEST_F(ListCtrlTest, StoredLayoutValuesParseAsStoredOrNotAtAll)
{
    EXPECT_EQ(ListLayoutValues::ParseOrder(QStringLiteral("02134"), 5), (std::vector<int>{0, 2, 1, 3, 4}));
    for (const char* bad : {"0213", "00134", "0213a", "02135", "", "021345"})
        EXPECT_FALSE(ListLayoutValues::ParseOrder(QString::fromLatin1(bad), 5).has_value()) << bad;
    EXPECT_EQ(ListLayoutValues::FormatOrder({0, 2, 1, 3, 4}), QStringLiteral("02134"));

    // A width counts when its bar follows, so the 80 in "120|80" is dropped. An empty, negative or
    // non-numeric entry becomes -1 but keeps its place, so the widths after it still belong to the
    // right columns.
    EXPECT_EQ(ListLayoutValues::ParseWidths(QStringLiteral("100||50|")), (std::vector<int>{100, -1, 50}));
    EXPECT_EQ(ListLayoutValues::ParseWidths(QStringLiteral("120|80|200|")), (std::vector<int>{120, 80, 200}));
    EXPECT_EQ(ListLayoutValues::ParseWidths(QStringLiteral("120|80")), (std::vector<int>{120}));
    EXPECT_EQ(ListLayoutValues::ParseWidths(QStringLiteral("x|-4|9|")), (std::vector<int>{-1, -1, 9}));
    EXPECT_EQ(ListLayoutValues::ParseWidths(QStringLiteral("1|").repeated(50)).size(), 50u);
    // Fifty widths are the limit; one more rejects the whole value instead of cutting it short.
    EXPECT_TRUE(ListLayoutValues::ParseWidths(QStringLiteral("1|").repeated(51)).empty());
    EXPECT_EQ(ListLayoutValues::FormatWidths({120, 80, 200}), QStringLiteral("120|80|200|"));

    struct SortCase {
        const char* text;
        int direction;
        int column;
    };
    // The first character is the direction and all the rest the column, which lets "012" mean
    // direction 0, column 12. A part that cannot be read becomes -1 on its own: "1x" keeps
    // direction 1.
    for (const SortCase& c : {SortCase{"012", 0, 12}, SortCase{"13", 1, 3}, SortCase{"", -1, -1}, SortCase{"1x", 1, -1}}) {
        const auto value = ListLayoutValues::ParseSort(QString::fromLatin1(c.text));
        EXPECT_EQ(value.direction, c.direction) << c.text;
        EXPECT_EQ(value.column, c.column) << c.text;
    }
    EXPECT_EQ(ListLayoutValues::FormatSort(false, 12), QStringLiteral("012"));
}

TEST_F(ListCtrlTest, ColumnsScaleToTheClientWidth)
{
    struct Case {
        std::vector<int> current;
        std::vector<int> weights;
        int fixedColumn;
        int fixedWidth;
        int client;
        std::vector<int> expected;
    };
    // Each share is client width times weight over the sum of weights, rounded, and the last
    // column is then corrected so that the total is the client width less 2. In the first case 101
    // + 302 is 403, so the last column drops to 299 to reach 400. A fixed column is taken off
    // before sharing (224 - 22 = 202), but a column of weight 0 is not: there the last column
    // pays, 151 becoming 109.
    const Case cases[] = {
        {{50, 50}, {1, 3}, -1, 0, 402, {101, 299}},              // 100.5, 301.5 rounded up; last takes -3
        {{30, 50, 50}, {0, 1, 1}, 0, 22, 224, {22, 101, 99}},   // the fixed column keeps 22 pixels
        {{40, 60, 80}, {0, 1, 1}, -1, 0, 302, {40, 151, 109}},  // weight 0 keeps its width
        {{40, 60, 80}, {9001, 1, 1}, -1, 0, 302, {40, 0, 260}}, // above 9000 too, and counts in the sum
        {{40, 60}, {}, -1, 0, 202, {81, 119}},                   // no weights: the current widths
        {{40, 60}, {1, 1}, -1, 0, 5, {40, 60}},                  // narrower than 6: nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListLayoutValues::ScaleColumnWidths(c.current, c.weights, c.fixedColumn, c.fixedWidth, c.client), c.expected)
            << c.client;
}

TEST_F(ListCtrlTest, ComparersOrderNumbersDatesAndTextsConsistently)
{
    auto list = MessageList(kRows);
    list->SortByColumn(1);
    // Equal numbers are ordered by their text, which gives 01, 1, 1.0. The rows went in as 1.0, 1,
    // 01, so a stable sort without that second comparison would have left them that way round.
    EXPECT_EQ(Column(*list, 1), (QStringList{"01", "1", "1.0", "2", "10"}));
    // Sorting by the same column again turns the direction, and the ties turn with it. Another
    // column starts upward again.
    list->SortByColumn(1);
    EXPECT_EQ(Column(*list, 1), (QStringList{"10", "2", "1.0", "1", "01"}));
    list->SortByColumn(2);
    // The text that is no date sorts as text among the dates.
    EXPECT_EQ(Column(*list, 0), (QStringList{"Budget", "agenda", "Zebra", "Invoice", "Holiday"}));
    list->SortByColumn(0);
    // By character code: capitals first.
    EXPECT_EQ(Column(*list, 0), (QStringList{"Budget", "Holiday", "Invoice", "Zebra", "agenda"}));
    list->SortByColumn(0);
    EXPECT_EQ(Column(*list, 0).first(), QStringLiteral("agenda"));
}

TEST_F(ListCtrlTest, DateComparerIgnoresItsParameterText)
{
    // The LPARAM carries the address of this text to the comparer, so the array is static and
    // stays valid for every sort.
    static const char16_t prefix[] = u"Sent: ";
    CListCtrlExtra list;
    list.InsertColumn(0, QStringLiteral("When"), CListCtrlExtra::LVCFMT_LEFT, 200, 0, CompareItemsDate, LPARAM(prefix));
    const char* texts[] = {"Sent: 2026-05-02T10:00:00", "2026-05-01T10:00:00", "Sent: 2026-04-30T10:00:00"};
    for (const char* text : texts)
        list.SetItemData(list.InsertItem(list.GetItemCount(), QString::fromLatin1(text)), list.GetItemCount());
    list.SortByColumn(0);
    // If the prefix were left in, the entry without it would come first as plain text, since "2"
    // sorts before "S". With it skipped the three run by date: 30 April, 1 May, 2 May.
    EXPECT_EQ(Column(list, 0), (QStringList{texts[2], texts[1], texts[0]}));
}

TEST_F(ListCtrlTest, DatesParseInTheLocalesFormats)
{
    struct Case {
        QLocale::Language language;
        const char* format;
        const char* text;
        QDate date;
        QTime time;
    };
    // The second case shows that extra spaces, small letters and a full month name pass for MMM.
    // Two-digit years fall in different centuries, 26 in 2026 and 45 in 1945. In 12-hour time
    // 12:05 AM is 0:05, and a format without a time gives midnight.
    const Case cases[] = {
        {QLocale::C, "d MMM yyyy HH:mm:ss", "1 Mar 2026 10:00:07", {2026, 3, 1}, {10, 0, 7}},
        {QLocale::C, "d MMM yyyy HH:mm:ss", "1  march 2026 10:00:07", {2026, 3, 1}, {10, 0, 7}},
        {QLocale::German, "dd.MM.yy HH:mm", "01.03.26 10:05", {2026, 3, 1}, {10, 5}},
        {QLocale::German, "dd.MM.yy HH:mm", "01.03.45 10:05", {1945, 3, 1}, {10, 5}},
        {QLocale::English, "M/d/yy h:mm AP", "3/1/26 1:05 PM", {2026, 3, 1}, {13, 5}},
        {QLocale::English, "M/d/yy h:mm AP", "3/1/26 12:05 AM", {2026, 3, 1}, {0, 5}},
        {QLocale::German, "dddd, d. MMMM yyyy", "Sonntag, 1. März 2026", {2026, 3, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        const LocaleDateParser parser(QLocale(c.language), QString::fromLatin1(c.format));
        QDate date;
        QTime time;
        ASSERT_TRUE(parser.Parse(QString::fromUtf8(c.text), date, time)) << c.text;
        EXPECT_EQ(date, c.date) << c.text;
        EXPECT_EQ(time, c.time) << c.text;
    }
    const LocaleDateParser english(QLocale(QLocale::English), QStringLiteral("M/d/yy h:mm AP"));
    QDate date;
    QTime time;
    // Refused in turn: month 13, hour 13 on a 12-hour clock, a missing AM or PM, text left over at
    // the end, an empty text and the wrong separator.
    for (const char* bad : {"13/1/26 1:05 PM", "3/1/26 13:05 PM", "3/1/26 1:05", "3/1/26 1:05 PM later", "", "3-1-26 1:05 PM"})
        EXPECT_FALSE(english.Parse(QString::fromLatin1(bad), date, time)) << bad;
}

TEST_F(ListCtrlTest, MergeSortSurvivesAComparerThatContradictsItself)
{
    // The result depends on (a + b) % 3, so it is the same with a and b exchanged: for 0 and 1
    // each is said to precede the other. Such a comparer is undefined behaviour for std::sort. The
    // merge sort need not give a meaningful order here, but it must not lose or repeat a row.
    const auto order = ListItemModel::MergeSortOrder(1000, [](int a, int b) { return (a * 7 + b * 13) % 3 != 0; });
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(sorted[size_t(i)], i) << "every row once";
}

TEST_F(ListCtrlTest, ClickingAHeadingSortsUpThenDownAndTheOwnerHearsIt)
{
    auto list = MessageList(kRows);
    QSignalSpy clicks(list.get(), &CListCtrlExtra::ColumnClick);
    Gallery::Show(list.get());
    CListHeaderCtrl* header = list->Header();
    // Clicks 20 pixels inside the heading, clear of the border where a press would start a resize.
    // The position is in viewport coordinates, so the click goes to the viewport and not to the
    // header.
    const auto clickHeading = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 20, header->height() / 2));
    };
    const auto headingPicture = [&](int column) {
        return header->viewport()->grab(QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height()))
            .toImage();
    };
    // Taken before the first click; the arrow is checked by comparing pictures of this one heading
    // in its three states.
    const QImage unsorted = headingPicture(1);
    clickHeading(1);
    const QImage upward = headingPicture(1);
    EXPECT_NE(unsorted, upward) << "the arrow shows";
    EXPECT_EQ(Column(*list, 1), (QStringList{"01", "1", "1.0", "2", "10"}));
    EXPECT_EQ(header->SortColumn(), 1);
    EXPECT_TRUE(header->SortAscending());
    Gallery::Shot(list.get(), QStringLiteral("list_sorted_ascending"));
    clickHeading(1);
    EXPECT_EQ(Column(*list, 1).first(), QStringLiteral("10"));
    EXPECT_FALSE(header->SortAscending());
    EXPECT_NE(headingPicture(1), upward) << "the arrow turns";
    Gallery::Shot(list.get(), QStringLiteral("list_sorted_descending"));
    clickHeading(0);
    EXPECT_EQ(header->SortColumn(), 0) << "one heading carries the arrow";
    // Each click must reach the owner exactly once, and the signal's first argument is the column
    // clicked.
    ASSERT_EQ(clicks.count(), 3);
    EXPECT_EQ(clicks.at(2).at(0).toInt(), 0);
}

TEST_F(ListCtrlTest, FewerThanTwoRowsOnlyRememberTheColumn)
{
    auto list = MessageList({{"Only", "1", "2026-01-01T00:00:00"}});
    list->SortByColumn(2);
    EXPECT_EQ(list->GetSortColumn(), 2);
    // With a single row nothing is sorted: the list keeps column 2 as its sort column, but the
    // heading gets no arrow and the direction stays false.
    EXPECT_EQ(list->Header()->SortColumn(), -1);
    EXPECT_FALSE(list->GetSortDirection(2));
}

TEST_F(ListCtrlTest, ANewListRegainsOrderWidthsAndSort)
{
    const QString name = QStringLiteral("_LIST_CTRL_GALLERY_");
    {
        auto list = MessageList(kRows);
        list->InitPersistence(name, QString::fromUtf16(kKey), TRUE, TRUE);
        // InitPersistence writes the order itself when it finds none that it can use, before
        // anything calls SaveState.
        EXPECT_EQ(Stored(name), QStringLiteral("012")) << "the natural order is written at first";
        list->SetColumnOrderArray({2, 0, 1});
        list->SetColumnWidth(0, 111);
        list->SetColumnWidth(1, 66);
        list->SetColumnWidth(2, 177);
        // Two calls leave column 1 descending, which is stored as "01": direction 0, then the
        // column.
        list->SortByColumn(1);
        list->SortByColumn(1);
        list->SaveState();
        // SaveState also forgets the current sort, so code that needs the sort column has to read
        // it before saving.
        EXPECT_EQ(list->GetSortColumn(), -1);
    }
    EXPECT_EQ(Stored(name), QStringLiteral("201"));
    EXPECT_EQ(Stored(name + QStringLiteral("_WIDTH")), QStringLiteral("111|66|177|"));
    EXPECT_EQ(Stored(name + QStringLiteral("_SORT")), QStringLiteral("01"));

    // A second list with the same rows and default widths stands for the next start of the
    // program. Widths and sort are asked for by their own calls, after InitPersistence has
    // supplied the name they are stored under.
    auto again = MessageList(kRows);
    again->InitPersistence(name, QString::fromUtf16(kKey), TRUE, TRUE);
    EXPECT_TRUE(again->RestoreColumnWidths());
    again->RestoreSort(0, 1);
    EXPECT_EQ(again->GetColumnOrderArray(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(again->GetColumnWidth(0), 111);
    EXPECT_EQ(again->GetColumnWidth(2), 177);
    EXPECT_EQ(again->GetSortColumn(), 1);
    EXPECT_FALSE(again->GetSortDirection(1));
    EXPECT_EQ(Column(*again, 1).first(), QStringLiteral("10"));
}

TEST_F(ListCtrlTest, MalformedStoredLayoutKeepsOrRebuildsTheLayout)
{
    const QString name = QStringLiteral("_LIST_CTRL_BROKEN_");
    // Repeats column 0 and names a column 7 that three columns do not have, so it is refused and
    // replaced by the natural order.
    Store(name, QStringLiteral("007"));
    Store(name + QStringLiteral("_WIDTH"), QStringLiteral("wide|narrow|"));
    Store(name + QStringLiteral("_SORT"), QStringLiteral("12345"));
    auto list = MessageList(kRows);
    list->InitPersistence(name, QString::fromUtf16(kKey), TRUE, TRUE);
    EXPECT_EQ(list->GetColumnOrderArray(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Stored(name), QStringLiteral("012"));
    EXPECT_FALSE(list->RestoreColumnWidths());
    list->RestoreSort(-1, -1);
    EXPECT_EQ(list->GetSortColumn(), -1) << "a sort value longer than four characters reads as none";
    // With no sort restored the rows stay as they were inserted.
    EXPECT_EQ(Column(*list, 0).first(), QStringLiteral("Invoice"));
}

TEST_F(ListCtrlTest, StoredSortOfColumnTwelveDescending)
{
    const QString name = QStringLiteral("_LIST_CTRL_WIDE_");
    Store(name + QStringLiteral("_SORT"), QStringLiteral("012"));
    CListCtrlExtra list;
    for (int column = 0; column < 13; ++column)
        list.InsertColumn(column, QStringLiteral("C%1").arg(column), CListCtrlExtra::LVCFMT_LEFT, 40, column, CompareItemsNumber);
    for (int row = 0; row < 3; ++row) {
        list.InsertItem(row, QString());
        list.SetItemText(row, 12, QString::number(row * 5));
        list.SetItemData(row, row + 1);
    }
    list.InitPersistence(name, QString::fromUtf16(kKey), TRUE, TRUE);
    // With 13 columns the text has 16 characters and cannot be read back as one digit per column,
    // so an order changed by the user could not be told apart reliably.
    EXPECT_EQ(Stored(name), QStringLiteral("0123456789101112")) << "more than ten columns keep their natural order";
    // The stored "012" wins over the arguments 0 and 1: column 12, descending, so the values 0, 5,
    // 10 come out as 10, 5, 0.
    list.RestoreSort(0, 1);
    EXPECT_EQ(list.GetSortColumn(), 12);
    EXPECT_FALSE(list.GetSortDirection(12));
    EXPECT_EQ(Column(list, 12), (QStringList{"10", "5", "0"}));
}

TEST_F(ListCtrlTest, HeadingTooltipOnlyWhenTheTextDoesNotFit)
{
    auto list = MessageList(kRows);
    CListHeaderCtrl* header = list->Header();
    const int text = header->fontMetrics().horizontalAdvance(QStringLiteral("Size"));
    // Leaves the text 24 spare pixels. For a text 30 wide the column is 54; once the arrow takes
    // 20, the remaining 34 are too few for the text and its margins, and the tooltip appears.
    list->SetColumnWidth(1, text + 14 + 10);
    EXPECT_TRUE(header->HeadingTooltip(1).isEmpty());
    list->SortByColumn(1);
    EXPECT_EQ(header->HeadingTooltip(1), QStringLiteral("Size")) << "the arrow takes 20 more pixels";
    list->SetColumnWidth(0, 10);
    EXPECT_EQ(header->HeadingTooltip(0), QStringLiteral("Subject"));
    list->SetHeaderTooltips(false);
    EXPECT_TRUE(header->HeadingTooltip(0).isEmpty());
}

TEST_F(ListCtrlTest, EmptyListTextAndSelectAll)
{
    auto list = MessageList({});
    list->SetEmptyText(QStringLiteral("There are no messages in this folder."));
    Gallery::Show(list.get());
    // The empty text is painted, so it is checked by comparing pictures of the viewport with and
    // without it.
    const QImage withText = list->viewport()->grab().toImage();
    Gallery::Shot(list.get(), QStringLiteral("list_empty"));
    list->SetEmptyText(QString());
    EXPECT_NE(withText, list->viewport()->grab().toImage());

    list->SetEmptyText(QStringLiteral("There are no messages in this folder."));
    list->InsertItem(0, QStringLiteral("one"));
    list->SetItemData(0, 1);
    list->InsertItem(1, QStringLiteral("two"));
    list->SetItemData(1, 2);
    const QImage filled = list->viewport()->grab().toImage();
    list->SetEmptyText(QString());
    EXPECT_EQ(filled, list->viewport()->grab().toImage()) << "the text shows only while the list is empty";

    list->setFocus();
    QTest::keyClick(list.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->GetSelectedCount(), 2);
    // Cleared first, since the two rows selected by the earlier Ctrl+A would otherwise still
    // count. In single selection the key may select one row or none, but not both.
    list->clearSelection();
    list->SetSingleSelection(true);
    QTest::keyClick(list.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_LE(list->GetSelectedCount(), 1);
}

TEST_F(ListCtrlTest, GridLinesFollowTheSetting)
{
    struct Case {
        const char* value;
        bool grid;
    };
    // A missing value means grid lines, but a value that is present and does not read as a
    // non-zero number, such as "x", means none.
    for (const Case& c : {Case{nullptr, true}, Case{"1", true}, Case{"0", false}, Case{"x", false}, Case{"1234", true}}) {
        if (c.value == nullptr) {
            CRegistryKey key;
            ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kKey, KEY_ALL_ACCESS));
            // Deleted rather than emptied: Gallery::Prepare leaves an empty text here, and that is
            // not the missing value this case needs.
            key.DeleteValue(u"VH_ShowGridLinesInListControls");
        } else {
            Store(QStringLiteral("VH_ShowGridLinesInListControls"), QString::fromLatin1(c.value));
        }
        // Builds a new list for each case, so the setting is read afresh.
        EXPECT_EQ(CListCtrlExtra().HasGridLines(), c.grid) << (c.value ? c.value : "missing");
    }
}

TEST_F(ListCtrlTest, AResizedHeadingIsSavedAfterTheMouseIsReleased)
{
    const QString name = QStringLiteral("_LIST_CTRL_DRAGGED_");
    auto list = MessageList(kRows);
    list->InitPersistence(name, QString::fromUtf16(kKey), TRUE, TRUE);
    Gallery::Show(list.get());
    // Saves the undragged widths first, so that any later difference in the stored text comes from
    // the drag.
    list->SaveState();
    const QString before = Stored(name + QStringLiteral("_WIDTH"));
    QWidget* headerArea = list->Header()->viewport();
    // The last pixel of the first heading, 149 for a heading that starts at 0 and is 150 wide; a
    // press there takes hold of the border instead of clicking the heading.
    const int border = list->Header()->sectionViewportPosition(0) + list->GetColumnWidth(0) - 1;
    const int y = list->Header()->height() / 2;
    QTest::mousePress(headerArea, Qt::LeftButton, {}, QPoint(border, y));
    QTest::mouseMove(headerArea, QPoint(border + 40, y));
    QTest::mouseRelease(headerArea, Qt::LeftButton, {}, QPoint(border + 40, y));
    EXPECT_NE(list->GetColumnWidth(0), 150);
    // The save need not have happened when the release returns, so the events run until the stored
    // text changes, for three seconds at most.
    ASSERT_TRUE(RunEventsUntil([&] { return Stored(name + QStringLiteral("_WIDTH")) != before; }, 3000));
    // The bar is part of the comparison, so that a width of 190 does not match a stored 1900.
    EXPECT_TRUE(Stored(name + QStringLiteral("_WIDTH")).startsWith(QString::number(list->GetColumnWidth(0)) + QLatin1Char('|')));
}
} // namespace

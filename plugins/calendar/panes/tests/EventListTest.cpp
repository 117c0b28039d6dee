// The event list used as a person uses it: periods chosen in the drop-down on the settable
// clock, the search text typed, columns taken away and added from the "+" menu, settings
// read back after a restart, rows deleted and printed to PDF.
#include "plugins/calendar/panes/tests/PaneTestSupport.h"

#include "plugins/calendar/panes/CEventListCtrl.h"

#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/CalendarValues.h"
#include "plugins/calendar/views/CPrintPreviewFrameWnd.h"

#include "platform/WideText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>

#include <algorithm>

namespace {
using namespace PaneTest;

// Shared steps for the event list tests: build a list under the test's parent window, read its
// titles, and read or write its stored settings directly.
class EventList : public PaneCase {
protected:
    // The settings are loaded as the last step, so a test that wants stored values must write them
    // before calling this. A test that deletes the list must also clear m_parent->lists, which
    // keeps the pointer.
    CEventListCtrl* MakeList()
    {
        auto* list = new CEventListCtrl(106, m_parent.get());
        list->setGeometry(0, 0, 680, 400);
        m_parent->lists.push_back(list);
        m_parent->show();
        list->LoadListSettings();
        return list;
    }
    // Sorting makes the result independent of the list's own sort order. The titles are joined by
    // blanks, so the tests that use this give their records titles of one word.
    static std::string Titles(CEventListCtrl* list)
    {
        QStringList titles = ColumnTexts(list->List(), 0);
        titles.sort();
        return titles.join(QLatin1Char(' ')).toStdString();
    }
    static QString Setting(const QString& name)
    {
        // The fallback text makes a setting that was never written show up as such in a failed
        // comparison.
        WCHAR buffer[64] = {};
        ReadCalendarValue(u"EVENT_LIST", Wide(name), u"<missing>", buffer, 64);
        return QString::fromUtf16(buffer);
    }
    static void Store(const QString& name, const QString& value)
    {
        // A failed ASSERT leaves only this function; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(WriteCalendarValue(u"EVENT_LIST", Wide(name), Wide(value)));
    }
};

TEST_F(EventList, PeriodsCountTheirDaysFromTodayOnTheClock)
{
    SetClock(At(2028, 2, 10, 12));
    // Each record lasts from 09:00 to 10:00, since 9.0 / 24 is nine hours as a fraction of a day.
    const auto hour = [this](const char* title, DATE day) { return AddRecord(QString::fromLatin1(title), day + 9.0 / 24, day + 10.0 / 24); };
    hour("today", At(2028, 2, 10));
    // February 2028 has 29 days, so 30 days after the 10th is 11 March and 31 days after is 12
    // March.
    hour("day30", At(2028, 2, 10) + 30);
    hour("day31", At(2028, 2, 10) + 31);
    hour("feb29", At(2028, 2, 29));
    hour("mar1", At(2028, 3, 1));
    hour("past", At(2028, 1, 3));
    AddRecord(QStringLiteral("task"), At(2028, 2, 10, 9), At(2028, 2, 10, 10), true);
    // Weekly from Wednesday 5 January, six times: the last one was yesterday.
    CAlarmEvent* ended = hour("ended", At(2028, 1, 5));
    // Its start in January and its end yesterday set it apart: it belongs to this month through
    // the February occurrences, but to no period that begins today.
    ended->m_bRepeatRateType = CAlarmEvent::repeatWeekly;
    ended->m_dwRepeatCount = 6;
    CEventListCtrl* list = MakeList();
    EXPECT_EQ(list->Period(), CEventListCtrl::futureEvents);

    struct Case {
        int period;
        const char* titles;
    };
    // Today counts as the first day: 31 days from the 10th are offsets 0 to 30, so day30 is in and
    // day31 is out. The task lies today and yet appears in no row, because this list shows events
    // only. The selected day is empty as long as no view is linked.
    const Case cases[] = {
        {CEventListCtrl::allEvents, "day30 day31 ended feb29 mar1 past today"},
        {CEventListCtrl::todaysEvents, "today"},
        {CEventListCtrl::next7Days, "today"},
        {CEventListCtrl::next31Days, "day30 feb29 mar1 today"},
        {CEventListCtrl::thisMonth, "ended feb29 today"},
        {CEventListCtrl::futureEvents, "day30 day31 feb29 mar1 today"},
        {CEventListCtrl::selectedDay, ""},
    };
    for (const Case& c : cases) {
        // The index in the drop-down is the period's number, and choosing it must both refill the
        // list and store the setting.
        list->PeriodList()->setCurrentIndex(c.period);
        EXPECT_EQ(Titles(list), c.titles) << "period " << c.period;
        EXPECT_EQ(Setting(QStringLiteral("nShowEvents")).toInt(), c.period);
    }
    // With a linked view the selected day's records come.
    CCalendarCtrl linked(5, m_parent.get());
    linked.SetDate(At(2028, 2, 29));
    list->SetLinkedView(&linked);
    list->RebuildList();
    EXPECT_EQ(Titles(list), "feb29");
    // The view is a local variable, while the list lives on under the parent window, so the link
    // is taken off again.
    list->SetLinkedView(nullptr);

    // The series that has ended shows its last occurrence under "All Events".
    list->PeriodList()->setCurrentIndex(CEventListCtrl::allEvents);
    const int row = int(ColumnTexts(list->List(), 0).indexOf(QStringLiteral("ended")));
    // indexOf gives -1 for a missing title; stopping here keeps that from being used as a row.
    ASSERT_GE(row, 0);
    // The sixth occurrence is five weeks, or 35 days, after 5 January, which is 9 February.
    const DATE last = At(2028, 2, 9, 9);
    EXPECT_EQ(list->List()->GetItemText(row, 1),
              CalendarDateText::FormatDateLocale(last, "%x") + QStringLiteral(" ") + CalendarDateText::FormatClockTime(last, false));
    EXPECT_EQ(list->List()->GetItemText(row, 2), CalendarDateText::FormatDateLocale(last, "%x") + QStringLiteral(" 10:00"));

    // February 2100 has 28 days: the 1st of March is no day of that month.
    SetClock(At(2100, 2, 10, 12));
    // 2100 divides by 100 but not by 400, so it is no leap year. A rule that only divides by four
    // would count 1 March as a 29th day of February.
    hour("feb28_2100", At(2100, 2, 28));
    hour("mar1_2100", At(2100, 3, 1));
    // A combo box signals only a real change. The index stood at allEvents, so this choice makes
    // the list take in the new clock and the two new records.
    list->PeriodList()->setCurrentIndex(CEventListCtrl::thisMonth);
    EXPECT_EQ(Titles(list), "feb28_2100");
}

// Each of two records holds the letters in one case only: "Bus" within the category "Business",
// "bus" within the note "by bus". A search that ignored case would find both each time. The third
// record matches neither and returns only when the text is cleared.
TEST_F(EventList, TheSearchHeedsCase)
{
    CAlarmEvent* meeting = AddRecord(QStringLiteral("Meeting"), At(2028, 2, 10, 9), At(2028, 2, 10, 10));
    meeting->m_bCategoryId = CAlarmEvent::kCustomCategory;
    meeting->m_strCategory = QStringLiteral("Business");
    CAlarmEvent* ride = AddRecord(QStringLiteral("Ride"), At(2028, 2, 10, 9), At(2028, 2, 10, 10));
    ride->m_strNote = QStringLiteral("by bus");
    AddRecord(QStringLiteral("Else"), At(2028, 2, 10, 9), At(2028, 2, 10, 10));
    CEventListCtrl* list = MakeList();
    // This test does not set the clock itself, so it takes the period that leaves no record out
    // because of its date.
    list->PeriodList()->setCurrentIndex(CEventListCtrl::allEvents);
    list->SearchEdit()->setText(QStringLiteral("Bus"));
    EXPECT_EQ(Titles(list), "Meeting");
    list->SearchEdit()->setText(QStringLiteral("bus"));
    EXPECT_EQ(Titles(list), "Ride");
    EXPECT_EQ(Setting(QStringLiteral("strCriteria")).toStdString(), "bus");
    list->SearchEdit()->clear();
    EXPECT_EQ(Titles(list), "Else Meeting Ride");
}

TEST_F(EventList, ThePlusMenuTakesColumnsAwayAndPutsThemBeforeIt)
{
    AddRecord(QStringLiteral("One"), At(2028, 2, 10, 9), At(2028, 2, 10, 10));
    CEventListCtrl* list = MakeList();
    // Type 100 is the plus column, which stands last.
    EXPECT_EQ(list->ColumnTypes(), (std::vector<int>{1, 2, 3, 4, 100}));
    QHeaderView* header = list->List()->horizontalHeader();
    // The position of the plus column changes as columns come and go, so it is looked up at each
    // click: first its place among the types, then the column at that place through the order
    // array. The click lands 4 pixels inside its left edge.
    const auto clickPlus = [&] {
        const std::vector<int> types = list->ColumnTypes();
        const int plus = int(std::find(types.begin(), types.end(), 100) - types.begin());
        const int column = list->List()->GetColumnOrderArray()[size_t(plus)];
        UserClick(header->viewport(), QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    };
    std::vector<bool> checked;
    // The answer to the menu is prepared before the click that opens it. The ticks are read while
    // the menu is open, before the command takes effect.
    OnNextMenu(CRecordListPane::ID_COLUMN_BASE + 2, [&](QMenu& menu) {
        for (QAction* action : menu.actions())
            checked.push_back(action->isChecked());
        SaveWithMenu(list, menu, QStringLiteral("event_list_columns_menu"));
    });
    clickPlus();
    // Four of the six kinds are shown and ticked; column 2 still counts, as it is taken away only
    // afterwards.
    EXPECT_EQ(checked, (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_EQ(list->ColumnTypes(), (std::vector<int>{1, 3, 4, 100}));
    // The same command puts the column back, but just before the plus and not in its old second
    // place.
    OnNextMenu(CRecordListPane::ID_COLUMN_BASE + 2);
    clickPlus();
    EXPECT_EQ(list->ColumnTypes(), (std::vector<int>{1, 3, 4, 2, 100}));
    // The column comes back with a width of 100 and with its cells filled, not as an empty column.
    EXPECT_EQ(list->List()->GetColumnWidth(3), 100);
    EXPECT_FALSE(list->List()->GetItemText(0, 3).isEmpty());
    // What was saved comes back after a restart.
    EXPECT_EQ(Setting(QStringLiteral("ColumnCount")).toStdString(), "5");
    // Settings are keyed by position: place 3 holds type 2. The count of 5 above includes the plus
    // column.
    EXPECT_EQ(Setting(QStringLiteral("3")).toStdString(), "2");
    EXPECT_EQ(Setting(QStringLiteral("Width_3")).toStdString(), "100");
    // The second list can know the layout only from the store, because the first is gone by then.
    delete list;
    m_parent->lists.clear();
    EXPECT_EQ(MakeList()->ColumnTypes(), (std::vector<int>{1, 3, 4, 2, 100}));
}

// Each bad value must fall back by itself and leave the readable values beside it in force.
TEST_F(EventList, StoredSettingsThatDoNotParseGiveTheDefaults)
{
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> stored;
        std::vector<int> types;
        int firstWidth;
        int period;
    };
    // A layout without a plus column gets one at the end. A count that is no number brings back
    // the whole default layout, yet the period 2 stored beside it is kept. Of the types 77, 3, 3
    // only one 3 remains, since the unknown one and the repeat are dropped. Period 6 is the
    // default, the future events.
    const Case cases[] = {
        {"no plus column", {{"ColumnCount", "2"}, {"0", "4"}, {"1", "1"}, {"Width_0", "80"}}, {4, 1, 100}, 80, 6},
        {"count no number", {{"ColumnCount", "many"}, {"nShowEvents", "2"}}, {1, 2, 3, 4, 100}, 100, 2},
        {"period no number", {{"nShowEvents", "soon"}}, {1, 2, 3, 4, 100}, 100, 6},
        {"period out of range", {{"nShowEvents", "9"}}, {1, 2, 3, 4, 100}, 100, 6},
        {"width and type no number", {{"ColumnCount", "2"}, {"0", "5"}, {"Width_0", "wide"}, {"1", "x"}}, {5, 100}, 100, 6},
        {"unknown and repeated types", {{"ColumnCount", "3"}, {"0", "77"}, {"1", "3"}, {"2", "3"}}, {3, 100}, 100, 6},
    };
    for (const Case& c : cases) {
        // Values left over from the case before would hide a missing fallback, so the store is
        // emptied first.
        StoreTest::Reset();
        for (const auto& [name, value] : c.stored)
            Store(name, value);
        CEventListCtrl* list = MakeList();
        EXPECT_EQ(list->ColumnTypes(), c.types) << c.name;
        // The width is that of the column shown first, found through the order array, since
        // columns can be shown in another order than they are numbered.
        EXPECT_EQ(list->List()->GetColumnWidth(list->List()->GetColumnOrderArray()[0]), c.firstWidth) << c.name;
        EXPECT_EQ(list->Period(), c.period) << c.name;
        EXPECT_EQ(list->PeriodList()->currentIndex(), c.period) << c.name;
        delete list;
        m_parent->lists.clear();
    }
}

// Covers both ways a record can go: through the list, which asks first, and directly in the store,
// after which the list still has a row for it.
TEST_F(EventList, DeletingAsksAndSelectionServicesNeverHandOutDeletedRecords)
{
    CAlarmEvent* first = AddRecord(QStringLiteral("First"), At(2028, 2, 10, 9), At(2028, 2, 10, 10));
    CAlarmEvent* second = AddRecord(QStringLiteral("Second"), At(2028, 2, 11, 9), At(2028, 2, 11, 10));
    CEventListCtrl* list = MakeList();
    list->PeriodList()->setCurrentIndex(CEventListCtrl::allEvents);
    list->List()->selectRow(list->RowOf(first));
    EXPECT_EQ(list->GetSelectedItem(0), first);
    EXPECT_EQ(m_parent->Count(CALN_SELECTION_CHANGED), 1);
    // No keeps the record; Yes deletes it, and the layer file no longer has it.
    m_boxes.AnswerNextBox(IDNO);
    // The answer is queued before the key is sent, because the question is asked while the key is
    // being handled. After No the row stays selected, so the second Delete concerns the same
    // record.
    SendKey(list->List(), Qt::Key_Delete);
    EXPECT_TRUE(m_boxes.Shown().back().contains(QStringLiteral("Are you sure to delete this event?")));
    EXPECT_EQ(list->List()->GetItemCount(), 2);
    m_boxes.AnswerNextBox(IDYES);
    SendKey(list->List(), Qt::Key_Delete);
    EXPECT_EQ(list->List()->GetItemCount(), 1);
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_CHANGED), 1);
    // Reading the store again shows what was really written, not just what the list displays.
    ReloadStore();
    EXPECT_EQ(FindByTitle(QStringLiteral("First")), nullptr);
    ASSERT_NE(FindByTitle(QStringLiteral("Second")), nullptr);

    // A record that the store no longer holds is never handed out.
    list->RebuildList();
    // The reload came in between, so the record is looked up again instead of using the earlier
    // pointer.
    second = FindByTitle(QStringLiteral("Second"));
    list->SelectOnlyItem(second);
    EXPECT_EQ(list->GetSelectedItem(0), second);
    EXPECT_TRUE(list->EnsureItemVisible(second));
    // This goes past the list, so its selected row remains while the record behind it is gone.
    CAlarmEventHolder::Instance().DeleteEvent(second);
    EXPECT_EQ(list->GetSelectedItem(0), nullptr);
    // The pointer is stale by now and may serve only to be looked for, not to be read. The count
    // stays at the one row selected before.
    list->AddItemToSelection(second);
    EXPECT_EQ(list->GetSelectedCount(), 1);
}

// Editing and creating report differently: an edit sends CALN_ITEMS_MODIFIED, a new record
// CALN_ITEMS_CHANGED. The counts are checked after each step, so a wrong code shows at once.
TEST_F(EventList, TheMenuEditsAndNewRecordsReachTheLayerFile)
{
    ConfirmingSheet sheet;
    SetClock(At(2028, 2, 10, 12));
    // It starts two hours after the clock's noon, so it is listed under the default period.
    CAlarmEvent* record = AddRecord(QStringLiteral("Edited"), At(2028, 2, 10, 14), At(2028, 2, 10, 15));
    CEventListCtrl* list = MakeList();
    const QPoint row = CellCentre(list->List(), list->RowOf(record), 0);
    bool editEnabled = false;
    OnNextMenu(ID_CAL_EDIT, [&](QMenu& menu) {
        // The state is copied while the menu is open, for the check that follows after it has
        // closed.
        editEnabled = FindInMenu(menu, ID_CAL_EDIT)->isEnabled();
        SaveWithMenu(list, menu, QStringLiteral("event_list_menu"));
    });
    RightClick(list->List(), row);
    EXPECT_TRUE(editEnabled);
    EXPECT_EQ(sheet.runs, 1);
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_MODIFIED), 1);
    // A double click opens the sheet as well.
    UserClick(list->List()->viewport(), row);
    DoubleClickAt(list->List()->viewport(), row);
    EXPECT_EQ(sheet.runs, 2);
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_MODIFIED), 2);
    OnNextMenu(ID_CAL_NEW_EVENT);
    // Four pixels above the bottom edge there is no row, as the list holds one record, so the
    // click hits empty space.
    RightClick(list->List(), QPoint(30, list->List()->viewport()->height() - 4));
    EXPECT_EQ(sheet.runs, 3);
    EXPECT_EQ(list->List()->GetItemCount(), 2);
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_CHANGED), 1);
    ReloadStore();
    // Two records after the reload mean that the new one reached the file and did not just appear
    // in the list.
    EXPECT_EQ(CAlarmEventHolder::Instance().GetEventCount(), 2);
    ASSERT_NE(FindByTitle(QStringLiteral("Edited")), nullptr);
    // Confirming the sheet twice without a change must leave the times as they were.
    EXPECT_EQ(Text(FindByTitle(QStringLiteral("Edited"))->m_tmEnd.m_dt), "2028-02-10 15:00");
}

// The printout of the list on pages just high enough for 20 rows under the header.
class EventListPrint : public EventList {
protected:
    // The printer and the picture made from the PDF share this resolution, so one printed pixel is
    // one picture pixel and PrintMargin can be used as a picture coordinate.
    static constexpr int kDpi = 100;

    // Prints in two passes: a trial printer only tells the row height and margin at this
    // resolution, then the real page is cut to fit them. The inner block ends the trial before the
    // same path is written again.
    QString PrintToPdf(CEventListCtrl* list, const QString& name)
    {
        const QString path = QDir(QStringLiteral(CALVORO_SCREENSHOT_DIR)).filePath(name);
        QDir().mkpath(QStringLiteral(CALVORO_SCREENSHOT_DIR));
        int rowHeight = 0;
        int margin = 0;
        {
            QPrinter probe;
            probe.setOutputFormat(QPrinter::PdfFormat);
            probe.setOutputFileName(path);
            probe.setResolution(kDpi);
            QPainter painter(&probe);
            list->BeginPrinting(painter, probe);
            rowHeight = list->PrintRowHeight();
            margin = list->PrintMargin();
        }
        // Room for the header and 20 rows, plus half a row so that rounding cannot push out the
        // last one while a further row still does not fit. With a margin of 50 and rows of 20 this
        // is 100 + 420 + 10 = 530 pixels.
        const double pixels = 2 * margin + 21 * rowHeight + rowHeight / 2;
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(kDpi);
        // Page sizes are given in points, 72 to the inch: 600 pixels at 100 per inch are 432
        // points.
        printer.setPageSize(QPageSize(QSizeF(600.0 * 72 / kDpi, pixels * 72 / kDpi), QPageSize::Point));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        EXPECT_TRUE(list->PrintOn(printer));
        return path;
    }
    // The rows drawn on the page, the header included: the horizontal lines down the first
    // column, less one.
    static int RowsOnPage(const QString& pdf, int page, int x)
    {
        // With -singlefile pdftoppm adds no page number to the name, so the page is part of the
        // stem and the pages do not overwrite each other.
        const QString stem = pdf + QStringLiteral("-%1").arg(page);
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"),
                                                       QString::number(page), QStringLiteral("-l"), QString::number(page),
                                                       QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, stem});
        const QImage image(stem + QStringLiteral(".png"));
        // If the tool or the page is missing there is no picture, and -1 matches none of the
        // expected counts.
        if (image.isNull())
            return -1;
        int lines = 0;
        bool inLine = false;
        for (int y = 0; y < image.height(); ++y) {
            const bool dark = QColor(image.pixel(x, y)).lightness() < 100;
            // Only the step from light to dark counts, so a line several pixels thick is still one
            // line.
            if (dark && !inLine)
                ++lines;
            inLine = dark;
        }
        return lines - 1;
    }
    static int PageCount(const QString& pdf)
    {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished();
        // pdfinfo prints a line such as "Pages:   3"; the first six characters are the label.
        // Without such a line the result is -1.
        for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("Pages:")))
                return line.mid(6).trimmed().toInt();
        return -1;
    }
};

TEST_F(EventListPrint, FortyFiveRowsAtTwentyAPageMakeThreePages)
{
    for (int k = 0; k < 45; ++k) {
        CAlarmEvent* record = AddRecord(QStringLiteral("Row %1").arg(k, 2, 10, QLatin1Char('0')), At(2028, 2, 10, 9), At(2028, 2, 10, 10));
        // Rows 0, 9, 18, 27 and 36 become private, five in all.
        record->m_bPrivate = k % 9 == 0 ? TRUE : FALSE;
    }
    CEventListCtrl* list = MakeList();
    list->PeriodList()->setCurrentIndex(CEventListCtrl::allEvents);
    // The page counts below hold only for 45 rows, so the test stops here if the list has any
    // other number.
    ASSERT_EQ(list->List()->GetItemCount(), 45);
    const QString all = PrintToPdf(list, QStringLiteral("event_list_all.pdf"));
    EXPECT_EQ(list->RowsPerPage(), 20);
    EXPECT_EQ(list->PageCount(), 3);
    EXPECT_EQ(PageCount(all), 3);
    // Just right of the first column's left border, where no text runs.
    const int x = list->PrintMargin() - 7 * kDpi / 96 + 2;
    // In whole numbers 7 * 100 / 96 is 7, so x is the margin less 5. The 45 rows split into 20, 20
    // and 5, and the header is repeated: 21 on the first page, 6 on the last.
    EXPECT_EQ(RowsOnPage(all, 1, x), 21);
    EXPECT_EQ(RowsOnPage(all, 3, x), 6);
    // Without private records: five fewer rows, two pages.
    list->m_bPrintPrivate = 0;
    const QString open = PrintToPdf(list, QStringLiteral("event_list_public.pdf"));
    // 40 rows fill exactly two pages, which also shows that no empty third page follows.
    EXPECT_EQ(list->PageCount(), 2);
    EXPECT_EQ(PageCount(open), 2);
    EXPECT_EQ(RowsOnPage(open, 2, x), 21);

    // The preview, after OK in the options.
    list->m_strPrintTitle = QStringLiteral("Events");
    // PrintPreview waits in its options dialog, so the click on OK has to come from the second
    // function while the first is still running.
    DialogTest::WhileModal([&] { list->PrintPreview(); return 0; }, [](QWidget* options) {
        options->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
    });
    ASSERT_NE(CPrintableView::OpenPreview(), nullptr);
    // Lets the preview lay itself out and paint before its picture is taken.
    QCoreApplication::processEvents();
    SaveScreenshot(CPrintableView::OpenPreview(), QStringLiteral("event_list_preview"));
    CPrintableView::OpenPreview()->close();
    // Events left by the closing are handled while the list still exists.
    QCoreApplication::processEvents();
}

} // namespace

// The recurrence page: filling from the record, its display rules, the short-month warning,
// exceptions, and storing back through the sheet's OK.
#include "plugins/calendar/dialogs/tests/ItemSheetTestSupport.h"

#include <QFocusEvent>

using namespace ItemSheetTest;

namespace {

// Checks the recurrence page in both directions: how a record's series fills it and what OK writes
// back. Some tests run the modal sheet through InSheet and read the result from the saved file;
// the others open the sheet with OpenSheet, which has no modal loop, and look at the same record
// after PressOk. The start date decides which weekday, month day and monthly choices the page
// offers, and it is looked at again when the page is shown. Tests that expect the page to store
// something show its tab first, since an unshown page writes nothing.
class RecurrencePage : public ItemSheetCase {};

constexpr int kRecurrenceTab = 1;

QWidget* Recurrence(QWidget* sheet)
{
    return Page(sheet, CReccurencePropDlg::IDD);
}

TEST_F(RecurrencePage, YearlySeriesComesBackUnchanged)
{
    CAlarmEvent* record = NewRecord(QStringLiteral("Anniversary"), At(2026, 2, 14, 19, 0), At(2026, 2, 14, 22, 0));
    record->m_bRepeatRateType = CAlarmEvent::repeatYearly;
    record->m_dwRepeatRate = 2;
    record->m_tmExceptions = {COleDateTime(At(2030, 2, 14))};
    InSheet([&] { return record->EditItem(FALSE); }, [&](QWidget* sheet) {
        ShowTab(sheet, kRecurrenceTab);
        QWidget* page = Recurrence(sheet);
        EXPECT_TRUE(On<QCheckBox>(page, 3026)->isChecked());
        EXPECT_EQ(On<QComboBox>(page, 3028)->currentText(), QStringLiteral("Years"));
        EXPECT_TRUE(On<QRadioButton>(page, 3038)->isChecked());
        // The record has no count limit, yet the field shows 1. OK must not take that 1 as the
        // count, which the check for kUnlimitedCount below confirms.
        EXPECT_EQ(On<QLineEdit>(page, 3040)->text(), QStringLiteral("1"));
        PressOk(sheet);
    });
    const CAlarmEvent* stored = Reloaded(QStringLiteral("Anniversary"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_bRepeatRateType, CAlarmEvent::repeatYearly);
    EXPECT_EQ(stored->m_dwRepeatRate, 2u);
    EXPECT_EQ(stored->m_bRepeatType, 0);
    EXPECT_EQ(stored->m_dwRepeatCount, CAlarmEvent::kUnlimitedCount);
    ASSERT_EQ(stored->m_tmExceptions.size(), 1u);
    EXPECT_EQ(Text(stored->m_tmExceptions[0].m_dt), "2030-02-14 00:00");
    EXPECT_EQ(Text(stored->GetOccurrence(1)), "2028-02-14 19:00");
}

TEST_F(RecurrencePage, ForeverStoresNoCountAndShowsOne)
{
    CAlarmEvent* record = NewRecord(QStringLiteral("Gym"), At(2026, 3, 2, 18, 0), At(2026, 3, 2, 19, 0));
    record->m_bRepeatRateType = CAlarmEvent::repeatDaily;
    // An endless series and one with a count both go with m_bRepeatType 0; the count itself
    // decides whether the page selects 3039 or the endless 3038.
    record->m_dwRepeatCount = 5;
    auto sheet = OpenSheet(*record, kRecurrenceTab);
    QWidget* page = Recurrence(sheet.get());
    EXPECT_TRUE(On<QRadioButton>(page, 3039)->isChecked());
    EXPECT_EQ(On<QLineEdit>(page, 3040)->text(), QStringLiteral("5"));
    EXPECT_TRUE(On<QWidget>(page, 3040)->isEnabled());
    EXPECT_FALSE(On<QWidget>(page, 3042)->isEnabled());
    DialogTest::SaveScreenshot(sheet.get(), QStringLiteral("recurrence_days"));
    Click(page, 3038);
    EXPECT_FALSE(On<QWidget>(page, 3040)->isEnabled());
    EXPECT_FALSE(On<QWidget>(page, 1124)->isEnabled());
    PressOk(sheet.get());
    EXPECT_EQ(record->m_dwRepeatCount, CAlarmEvent::kUnlimitedCount);
    EXPECT_EQ(record->m_bRepeatType, 0);
    auto again = OpenSheet(*record, kRecurrenceTab);
    EXPECT_TRUE(On<QRadioButton>(Recurrence(again.get()), 3038)->isChecked());
    EXPECT_EQ(On<QLineEdit>(Recurrence(again.get()), 3040)->text(), QStringLiteral("1"));
}

// In a 30-day month the 15th is the third of its weekday; the 24th has no fourth week after
// it and is the last one.
TEST_F(RecurrencePage, MonthlyWeekdayTextFollowsTheStart)
{
    struct Case {
        DATE start;
        const char* text;
        BYTE mode;
    };
    // April 2026 has Wednesdays on the 1st, 8th and 15th, which makes the 15th the third. For
    // Friday the 24th, 24 + 7 = 31 is past the month's 30 days, so it is named the last and not
    // the fourth.
    for (const Case& c : {Case{At(2026, 4, 15, 9, 0), "3 Wednesday of the month", CAlarmEvent::sameWeekday},
                          Case{At(2026, 4, 24, 9, 0), "Last Friday of the month", CAlarmEvent::lastWeekday}}) {
        // A DATE counts days, so 0.5 / 24 is half an hour.
        CAlarmEvent* record = NewRecord(QStringLiteral("Board"), c.start, c.start + 0.5 / 24);
        record->m_bRepeatRateType = CAlarmEvent::repeatMonthly;
        auto sheet = OpenSheet(*record, kRecurrenceTab);
        QWidget* page = Recurrence(sheet.get());
        // The button's text can hold an & that marks its shortcut key; it is removed before
        // comparing.
        EXPECT_EQ(On<QRadioButton>(page, 3037)->text().remove(u'&'), QString::fromUtf8(c.text));
        EXPECT_EQ(On<QRadioButton>(page, 3036)->text().remove(u'&'),
                  QStringLiteral("On the %1 of the month").arg(COleDateTime(c.start).GetDay()));
        EXPECT_TRUE(On<QRadioButton>(page, 3037)->isVisible());
        EXPECT_FALSE(On<QWidget>(page, 3029)->isVisible());
        Click(page, 3037);
        if (c.mode == CAlarmEvent::lastWeekday)
            DialogTest::SaveScreenshot(sheet.get(), QStringLiteral("recurrence_months"));
        PressOk(sheet.get());
        // Button 3037 stands for two stored modes; the start date decides which one is written.
        EXPECT_EQ(record->m_bRepeatEveryMonthType, c.mode) << c.text;
    }
}

TEST_F(RecurrencePage, LastDayOfTheMonthFollowsAStartMovedOnTheEventPage)
{
    CAlarmEvent* record = NewRecord(QStringLiteral("Rent"), At(2026, 1, 31, 8, 0), At(2026, 1, 31, 9, 0));
    record->m_bRepeatRateType = CAlarmEvent::repeatMonthly;
    record->m_bRepeatEveryMonthType = CAlarmEvent::lastDay;
    InSheet([&] { return record->EditItem(FALSE); }, [&](QWidget* sheet) {
        ShowTab(sheet, kRecurrenceTab);
        QWidget* page = Recurrence(sheet);
        EXPECT_TRUE(On<QWidget>(page, 3084)->isEnabled());
        EXPECT_TRUE(On<QRadioButton>(page, 3084)->isChecked());
        ShowTab(sheet, 0);
        WaitUntilReady(sheet);
        Paste(Page(sheet, CEventPropDlg::IDD), 3003, DateText(At(2026, 1, 30)));
        ShowTab(sheet, kRecurrenceTab);
        // 31 January was the month's last day and 30 January is not, so the choice is withdrawn
        // and the selection moves to 3036, the day of the month.
        EXPECT_FALSE(On<QWidget>(page, 3084)->isEnabled());
        EXPECT_FALSE(On<QRadioButton>(page, 3084)->isChecked());
        EXPECT_TRUE(On<QRadioButton>(page, 3036)->isChecked());
        EXPECT_EQ(On<QRadioButton>(page, 3036)->text().remove(u'&'), QStringLiteral("On the 30 of the month"));
        PressOk(sheet);
    });
    const CAlarmEvent* stored = Reloaded(QStringLiteral("Rent"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_bRepeatEveryMonthType, CAlarmEvent::sameDay);
    EXPECT_EQ(Text(stored->m_tmStart.m_dt), "2026-01-30 08:00");
}

// "The last day of the month" is offered only on a month's last day; 2100 is no leap year,
// 2000 is one.
TEST_F(RecurrencePage, LastDayOfFebruaryFollowsTheGregorianCalendar)
{
    struct Case {
        DATE start;
        bool lastDay;
    };
    // 2100 divides by 100 but not by 400, so its February ends on the 28th; 2000 divides by 400
    // and has a 29th, so the 28th is not its last day.
    for (const Case& c : {Case{At(2100, 2, 28, 9, 0), true}, Case{At(2000, 2, 28, 9, 0), false},
                          Case{At(2024, 2, 29, 9, 0), true}}) {
        CAlarmEvent* record = NewRecord(QStringLiteral("Audit"), c.start, c.start + 1.0 / 24);
        record->m_bRepeatRateType = CAlarmEvent::repeatMonthly;
        auto sheet = OpenSheet(*record, kRecurrenceTab);
        EXPECT_EQ(On<QWidget>(Recurrence(sheet.get()), 3084)->isEnabled(), c.lastDay) << Text(c.start);
    }
}

// Choosing weeks, then months, with the keyboard: the start's weekday is always part of a
// weekly series, and a monthly one past the 28th warns about short months.
TEST_F(RecurrencePage, UnitChoiceShowsItsControlsAndWarnsAboutShortMonths)
{
    struct Case {
        int day;
        bool warned;
    };
    // Day 30 is missing in February, while day 28 exists in each month, so only the first case
    // warns.
    for (const Case& c : {Case{30, true}, Case{28, false}}) {
        const DATE start = At(2026, 3, c.day, 7, 0);
        CAlarmEvent* record = NewRecord(QStringLiteral("Report"), start, start + 1.0 / 24);
        record->m_bRepeatRateType = CAlarmEvent::repeatDaily;
        auto sheet = OpenSheet(*record, kRecurrenceTab);
        QWidget* page = Recurrence(sheet.get());
        auto* unit = On<QComboBox>(page, 3028);
        QTest::keyClick(unit, Qt::Key_Down);
        ASSERT_EQ(unit->currentIndex(), CReccurencePropDlg::unitWeeks);
        // GetDayOfWeek counts from 1 for Sunday, and the weekday boxes start at 3029. 30 March
        // 2026 is a Monday: 3029 + 2 - 1 = 3030; the 28th, a Saturday, gives 3035.
        auto* own = On<QCheckBox>(page, 3029 + COleDateTime(start).GetDayOfWeek() - 1);
        EXPECT_TRUE(own->isVisible());
        EXPECT_TRUE(own->isChecked());
        EXPECT_FALSE(own->isEnabled());
        EXPECT_FALSE(On<QWidget>(page, 3036)->isVisible());
        if (c.warned) {
            DialogTest::SaveScreenshot(sheet.get(), QStringLiteral("recurrence_weeks"));
            // Must be set before the key press below, during which the warning appears; the
            // presenter clears the name after one picture.
            presenter.nextPhoto = QStringLiteral("short_month_warning");
        }
        // The presenter keeps the boxes of earlier passes too, so only those added by the next key
        // press are looked at.
        const int boxesBefore = int(presenter.Shown().size());
        QTest::keyClick(unit, Qt::Key_Down);
        ASSERT_EQ(unit->currentIndex(), CReccurencePropDlg::unitMonths);
        const QStringList boxes = presenter.Shown().mid(boxesBefore);
        if (c.warned) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].contains(QStringLiteral("Some months have fewer than 30 days.")));
        } else {
            EXPECT_TRUE(boxes.isEmpty());
        }
        PressOk(sheet.get());
        EXPECT_EQ(record->m_bRepeatRateType, CAlarmEvent::repeatMonthly);
        EXPECT_EQ(record->m_tblRepeatWeekDays[COleDateTime(start).GetDayOfWeek() - 1], 1);
    }
}

TEST_F(RecurrencePage, ExceptionsAreListedOnceAndARateBelowOneBecomesOne)
{
    CAlarmEvent* record = NewRecord(QStringLiteral("Walk"), At(2026, 3, 2, 7, 0), At(2026, 3, 2, 8, 0));
    record->m_bRepeatRateType = CAlarmEvent::repeatDaily;
    auto sheet = OpenSheet(*record, kRecurrenceTab);
    QWidget* page = Recurrence(sheet.get());
    auto* list = On<QListWidget>(page, 3046);
    EXPECT_FALSE(On<QWidget>(page, 3045)->isEnabled());
    // The second 12 March adds no row but selects the one already there, and the 15th goes between
    // the other two: the rows are 12, 15, 20 whatever the order of entry.
    for (const DATE day : {At(2026, 3, 12), At(2026, 3, 12), At(2026, 3, 20), At(2026, 3, 15)}) {
        Paste(page, 3043, DateText(day));
        Click(page, 3044);
        EXPECT_EQ(list->currentItem()->text(), DateText(day));
    }
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), DateText(At(2026, 3, 20)));
    list->setCurrentRow(2);
    Click(page, 3045);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(On<QWidget>(page, 3045)->isEnabled());

    auto* rate = On<QLineEdit>(page, 3027);
    rate->clear();
    // An empty rate is corrected when the field loses focus. The event is sent directly, so the
    // test does not depend on the window having focus, and it is handled before sendEvent returns.
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(rate, &leave);
    EXPECT_EQ(rate->text(), QStringLiteral("1"));
    PressOk(sheet.get());
    ASSERT_EQ(record->m_tmExceptions.size(), 2u);
    EXPECT_EQ(Text(record->m_tmExceptions[0].m_dt), "2026-03-12 00:00");
    EXPECT_EQ(Text(record->m_tmExceptions[1].m_dt), "2026-03-15 00:00");
    EXPECT_EQ(record->m_dwRepeatRate, 1u);
    // The 15th is still an exception; the 20th was removed from the list, so the daily series
    // falls on it again.
    EXPECT_FALSE(record->OccursOnDay(At(2026, 3, 15)));
    EXPECT_TRUE(record->OccursOnDay(At(2026, 3, 20)));
}

TEST_F(RecurrencePage, AnUnshownPageLeavesTheRecurrenceAlone)
{
    CAlarmEvent* record = NewRecord(QStringLiteral("Once"), At(2026, 3, 2, 7, 0), At(2026, 3, 2, 8, 0));
    record->m_bRepeatRateType = CAlarmEvent::repeatWeekly;
    // Index 5 is Friday, while the start, 2 March 2026, is a Monday with index 1. Had the page
    // stored itself, it would have ticked Monday too, so index 1 staying 0 shows that it did not.
    record->m_tblRepeatWeekDays[5] = 1;
    auto sheet = OpenSheet(*record, 0);
    PressOk(sheet.get());
    EXPECT_EQ(record->m_bRepeatRateType, CAlarmEvent::repeatWeekly);
    EXPECT_EQ(record->m_tblRepeatWeekDays[5], 1);
    EXPECT_EQ(record->m_tblRepeatWeekDays[1], 0);
}

} // namespace

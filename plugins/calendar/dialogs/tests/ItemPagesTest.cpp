// The event and task pages clicked through as a user does, for new records and edits, with
// the results read back from the layer file.
#include "plugins/calendar/dialogs/tests/ItemSheetTestSupport.h"

using namespace ItemSheetTest;

namespace {

// Drives the sheet's item page through its real widgets, found by control id, and checks what
// reaches the record. A test makes a record or lets AddNewItem make one, and InSheet runs the
// modal sheet while a lambda acts in it. Most then call Reloaded, which saves the layers, clears
// the store and reads the files back, so the checks see what was persisted and must use the record
// it returns, not the earlier pointer. Pickers are pasted into only after WaitUntilReady, because
// the page does not follow them before that.
class ItemPages : public ItemSheetCase {};

// True only if all four are enabled, so a false result proves no more than one grey control; where
// each must be grey, the event test checks the ids one by one. 3016, the "More" button, is left
// out because it also needs an alarm dialog opener.
bool AlarmControlsEnabled(QWidget* page)
{
    for (int id : {1124, 3013, 3014, 3015})
        if (!On<QWidget>(page, id)->isEnabled())
            return false;
    return true;
}

TEST_F(ItemPages, NewEventIsTypedInAndStored)
{
    CAlarmEvent* added = nullptr;
    InSheet([&] { return (added = store.AddNewItem(FALSE, At(2026, 3, 10, 10, 0))) != nullptr; },
            [&](QWidget* sheet) {
                EXPECT_EQ(sheet->windowTitle(), QStringLiteral("New Event"));
                QWidget* page = Page(sheet, CEventPropDlg::IDD);
                WaitUntilReady(sheet);
                On<QLineEdit>(page, 3001)->setText(QStringLiteral("Standup"));
                // "Visit URL" wants a URL.
                EXPECT_FALSE(On<QPushButton>(page, 3010)->isEnabled());
                On<QLineEdit>(page, 3009)->setText(QStringLiteral("https://example.com/standup"));
                EXPECT_TRUE(On<QPushButton>(page, 3010)->isEnabled());
                On<QLineEdit>(page, 3009)->clear();
                EXPECT_FALSE(On<QPushButton>(page, 3010)->isEnabled());

                // A cancelled event rings no alarm: the box and every alarm control go grey.
                Click(page, 3012);
                EXPECT_TRUE(AlarmControlsEnabled(page));
                On<QComboBox>(page, 3017)->setCurrentIndex(CEventPropDlg::statusCancelled);
                EXPECT_FALSE(On<QWidget>(page, 3012)->isEnabled());
                for (int id : {1124, 3013, 3014, 3015, 3016})
                    EXPECT_FALSE(On<QWidget>(page, id)->isEnabled()) << id;
                // Cancelling greys the alarm box without unticking it: back at confirmed, the
                // alarm controls are usable again with no further click, and the alarm is stored
                // as on.
                On<QComboBox>(page, 3017)->setCurrentIndex(CEventPropDlg::statusConfirmed);
                EXPECT_TRUE(On<QWidget>(page, 3012)->isEnabled());
                EXPECT_TRUE(AlarmControlsEnabled(page));
                // Without the alarm information dialog there is nothing "More" could open.
                EXPECT_FALSE(On<QWidget>(page, 3016)->isEnabled());

                // An hour from 23:30 ends the next day.
                Paste(page, 3004, TimeText(At(1899, 12, 30, 23, 30)));
                // Clock times are given on 1899-12-30, day zero of a DATE, and carry no day of
                // their own. The rollover therefore shows in two controls: 23:30 plus one hour
                // reads 0:30 in 3006, while 3005 moves from the 10th to the 11th.
                EXPECT_EQ(On<CDateTimePicker>(page, 3006)->ValueText(), TimeText(At(1899, 12, 30, 0, 30)));
                EXPECT_EQ(On<CDateTimePicker>(page, 3005)->GetDay(), 11);
                // Free text that is not in the category list; it is stored as kCustomCategory with
                // the words kept in m_strCategory.
                On<QComboBox>(page, 3018)->setEditText(QStringLiteral("Gardening"));
                On<QComboBox>(page, 3019)->setCurrentIndex(On<QComboBox>(page, 3019)->findText(QStringLiteral("Work")));
                DialogTest::SaveScreenshot(sheet, QStringLiteral("event_page"));
                PressOk(sheet);
            });
    // The index of the layer chosen in the sheet is written to the registry. SetUp creates Work
    // first, so it is 0; the default of -1 would mean that nothing was written.
    ASSERT_EQ(ReadRegInt(u"ADD_EDIT_LAST_LAYER", -1, CALENDAR_KEY, HKEY_CURRENT_USER), 0);
    const CAlarmEvent* stored = Reloaded(QStringLiteral("Standup"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Text(stored->m_tmStart.m_dt), "2026-03-10 23:30");
    EXPECT_EQ(Text(stored->m_tmEnd.m_dt), "2026-03-11 00:30");
    EXPECT_EQ(stored->m_bCategoryId, CAlarmEvent::kCustomCategory);
    EXPECT_EQ(stored->m_strCategory, QStringLiteral("Gardening"));
    EXPECT_TRUE(stored->m_bAlarm);
    EXPECT_EQ(stored->m_bStatus, CEventPropDlg::statusConfirmed);
    EXPECT_EQ(stored->m_bUseEvent, 1);
    EXPECT_TRUE(stored->m_strURL.isEmpty());
}

TEST_F(ItemPages, EditedEventKeepsItsLeadTimeAndEndsAfterItsStart)
{
    CAlarmEvent* record = NewRecord(QStringLiteral("Dentist"), At(2026, 5, 4, 9, 0), At(2026, 5, 7, 10, 0));
    record->m_bAlarm = TRUE;
    record->m_dwAlarmMinutes = 90;
    // Asks for hours, but 90 minutes is one hour with 30 minutes over, so the page falls back to
    // unit index 0 and the full 90.
    record->m_bAlarmTimeType = 1;
    InSheet([&] { return record->EditItem(FALSE); }, [&](QWidget* sheet) {
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Edit Event"));
        QWidget* page = Page(sheet, CEventPropDlg::IDD);
        // An hour and a half is no whole number of hours: it is shown in minutes.
        EXPECT_EQ(On<QLineEdit>(page, 3013)->text(), QStringLiteral("90"));
        EXPECT_EQ(On<QComboBox>(page, 3014)->currentIndex(), 0);
        WaitUntilReady(sheet);
        // A new start date takes the end date with it, however far the end was.
        Paste(page, 3003, DateText(At(2026, 5, 12)));
        // The end lands on 12 May, the new start date itself, and not on 15 May as it would if the
        // three-day span were kept.
        EXPECT_EQ(On<CDateTimePicker>(page, 3005)->ValueText(), DateText(At(2026, 5, 12)));
        // An end before the start.
        Paste(page, 3006, TimeText(At(1899, 12, 30, 8, 0)));
        On<QComboBox>(page, 3018)->setEditText(QStringLiteral("Meeting"));
        PressOk(sheet);
    });
    const CAlarmEvent* stored = Reloaded(QStringLiteral("Dentist"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_dwAlarmMinutes, 90u);
    EXPECT_EQ(Text(stored->m_tmStart.m_dt), "2026-05-12 09:00");
    // The end typed above, 12 May 08:00, lies an hour before the start, so it is raised to the
    // start and the event is stored with no length.
    EXPECT_EQ(Text(stored->m_tmEnd.m_dt), "2026-05-12 09:00");
    EXPECT_EQ(stored->GetCategoryText(), QStringLiteral("Meeting"));
    // A typed name that is in the list is stored as its index there, unlike the free text of the
    // new event, which gets the custom id.
    EXPECT_EQ(stored->m_bCategoryId, CAlarmEvent::GetCategoryList().indexOf(QStringLiteral("Meeting")));
}

TEST_F(ItemPages, CancelLeavesTheRecordAsItWas)
{
    CAlarmEvent* record = NewRecord(QStringLiteral("Lunch"), At(2026, 5, 4, 12, 0), At(2026, 5, 4, 13, 0));
    InSheet([&] { return record->EditItem(FALSE); }, [&](QWidget* sheet) {
        On<QLineEdit>(Page(sheet, CEventPropDlg::IDD), 3001)->setText(QStringLiteral("Dinner"));
        // Showing the recurrence page makes the sheet take up what was typed on the event page;
        // even then the edit must stay inside the sheet until OK.
        ShowTab(sheet, 1);
        On<QPushButton>(sheet, IDCANCEL)->click();
    }, FALSE);
    EXPECT_EQ(record->m_strTitle, QStringLiteral("Lunch"));
}

// The user reschedules an event whose alarm has rung, clicking "Alarm" on the way: the
// alarm rings again at the new time.
TEST_F(ItemPages, MovedEventRingsAgainAfterTheAlarmBoxWasClicked)
{
    CAlarmEvent* record = NewRecord(QStringLiteral("Call"), At(2026, 3, 10, 10, 0), At(2026, 3, 10, 11, 0));
    record->m_bAlarm = TRUE;
    record->m_dwAlarmMinutes = 15;
    SetClockTo(At(2026, 3, 10, 9, 50));
    ASSERT_EQ(Text(record->GetNextAlarm(COleDateTime::GetCurrentTime().m_dt, FALSE)), "2026-03-10 09:45");
    // After the query the count stands at 1: the alarm, due at 10:00 less 15 minutes, has rung,
    // and the edit below must make it ring anew.
    ASSERT_EQ(record->m_dwAlarmCount, 1u);
    InSheet([&] { return record->EditItem(FALSE); }, [&](QWidget* sheet) {
        QWidget* page = Page(sheet, CEventPropDlg::IDD);
        WaitUntilReady(sheet);
        Paste(page, 3004, TimeText(At(1899, 12, 30, 14, 0)));
        Click(page, 3012);
        Click(page, 3012);
        PressOk(sheet);
    });
    SetClockTo(At(2026, 3, 10, 13, 50));
    CAlarmEvent* stored = Reloaded(QStringLiteral("Call"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Text(stored->GetNextAlarm(COleDateTime::GetCurrentTime().m_dt, FALSE)), "2026-03-10 13:45");
}

TEST_F(ItemPages, NewTaskKeepsPickerValuesAndFlags)
{
    CAlarmEvent* added = nullptr;
    QString completedDate;
    InSheet([&] { return (added = store.AddNewItem(TRUE, At(2026, 6, 1, 8, 0))) != nullptr; },
            [&](QWidget* sheet) {
                EXPECT_EQ(sheet->windowTitle(), QStringLiteral("New Task"));
                QWidget* page = Page(sheet, CTaskPropDlg::IDD);
                WaitUntilReady(sheet);
                On<QLineEdit>(page, 3001)->setText(QStringLiteral("Taxes"));
                EXPECT_TRUE(On<QPushButton>(page, 3010)->isEnabled());
                Click(page, 3020);
                Click(page, 3021);
                EXPECT_FALSE(On<QWidget>(page, 3003)->isEnabled());
                EXPECT_FALSE(On<QWidget>(page, 3006)->isEnabled());
                On<QComboBox>(page, 3025)->setEditText(QStringLiteral("35"));
                // Completed: the percentage goes grey and keeps its value.
                Click(page, 3023);
                EXPECT_FALSE(On<QWidget>(page, 3025)->isEnabled());
                EXPECT_EQ(On<QComboBox>(page, 3025)->currentText(), QStringLiteral("35"));
                EXPECT_TRUE(On<QWidget>(page, 3024)->isEnabled());
                Paste(page, 3024, DateText(At(2026, 6, 3)));
                Paste(page, 3007, TimeText(At(1899, 12, 30, 17, 45)));
                // Cancelled: the alarm controls go grey, the alarm stays on.
                Click(page, 3012);
                // The alarm has to be ticked first: cancelling disables its box, and click() does
                // nothing on a disabled button, so in the other order the alarm would stay off.
                Click(page, 3017);
                EXPECT_FALSE(On<QWidget>(page, 3012)->isEnabled());
                EXPECT_FALSE(AlarmControlsEnabled(page));
                EXPECT_TRUE(On<QCheckBox>(page, 3012)->isChecked());
                DialogTest::SaveScreenshot(sheet, QStringLiteral("task_page"));
                PressOk(sheet);
            });
    const CAlarmEvent* stored = Reloaded(QStringLiteral("Taxes"));
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->m_bStart);
    EXPECT_FALSE(stored->m_bEnd);
    // Unticking clears only the flags m_bStart and m_bEnd. The dates stay in the record: the 08:00
    // passed to AddNewItem and a due time two hours later.
    EXPECT_EQ(Text(stored->m_tmStart.m_dt), "2026-06-01 08:00");
    EXPECT_EQ(Text(stored->m_tmEnd.m_dt), "2026-06-01 10:00");
    EXPECT_EQ(stored->m_iCompletePercents, 35);
    EXPECT_TRUE(stored->m_bCompleted);
    EXPECT_EQ(Text(stored->m_tmCompleted.m_dt), "2026-06-03 17:45");
    EXPECT_TRUE(stored->m_bAlarm);
    EXPECT_EQ(stored->m_bStatus, 1);
}

// Opening and confirming a task changes none of what it had, whatever the page shows;
// a percentage is stored whole.
TEST_F(ItemPages, EditedTaskKeepsItsValuesAndClampsThePercentage)
{
    struct Case {
        const char* typed;
        int stored;
    };
    // An empty text counts as 0, 100 is the upper bound and stays, and 300 is cut to 100.
    for (const Case& c : {Case{"", 0}, Case{"100", 100}, Case{"300", 100}}) {
        // Each pass gets its own title, as the records of earlier passes stay in the layer and
        // Reloaded returns the first match.
        const QString title = QString::fromUtf8(c.typed) + QStringLiteral("%");
        CAlarmEvent* record = NewRecord(title, At(2026, 6, 1, 8, 0), At(2026, 6, 2, 9, 0), true);
        record->m_bCompleted = TRUE;
        record->m_bAlarm = TRUE;
        // Far from the current time and before 1970, so a completion time that was reset or lost
        // on the way would be noticed.
        record->m_tmCompleted.m_dt = At(1965, 2, 3, 4, 5);
        record->m_dwAlarmMinutes = 2 * 1440;
        record->m_bAlarmTimeType = 2;
        record->m_iPriority = 3;
        InSheet([&] { return record->EditItem(FALSE); }, [&](QWidget* sheet) {
            EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Edit Task"));
            QWidget* page = Page(sheet, CTaskPropDlg::IDD);
            EXPECT_EQ(On<QLineEdit>(page, 3013)->text(), QStringLiteral("2"));
            // Unticking and ticking the box again must bring back the old completion time and not
            // the present one.
            Click(page, 3023);
            Click(page, 3023);
            On<QComboBox>(page, 3025)->setEditText(QString::fromUtf8(c.typed));
            PressOk(sheet);
        });
        const CAlarmEvent* stored = Reloaded(title);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->m_iCompletePercents, c.stored) << c.typed;
        EXPECT_EQ(Text(stored->m_tmCompleted.m_dt), "1965-02-03 04:05");
        EXPECT_EQ(stored->m_dwAlarmMinutes, 2u * 1440);
        EXPECT_EQ(stored->m_bAlarmTimeType, 2);
        EXPECT_EQ(stored->m_iPriority, 3);
    }
}

// "More" stores the page first, so the alarm information dialog sees what was typed, and
// what that dialog changes stays in the working copy that OK keeps.
TEST_F(ItemPages, MoreOpensTheAlarmDialogOnTheStoredWorkingCopy)
{
    CAlarmEvent* record = NewRecord(QStringLiteral("Flight"), At(2026, 8, 1, 6, 0), At(2026, 8, 1, 9, 0));
    record->m_bAlarm = TRUE;
    QString seenTitle;
    // Stands in for the alarm dialog and works on the reference it is given: the title it notes
    // shows what came in, the flag it sets shows what goes back out. It is set before the sheet
    // opens and, with the alarm on, enables "More".
    CItemPropPage::SetAlarmDialogOpener([&](QWidget*, CAlarmEvent& working) {
        seenTitle = working.m_strTitle;
        working.m_bForwardAlarmToEmail = TRUE;
    });
    InSheet([&] { return record->EditItem(FALSE); }, [&](QWidget* sheet) {
        QWidget* page = Page(sheet, CEventPropDlg::IDD);
        ASSERT_TRUE(On<QWidget>(page, 3016)->isEnabled());
        On<QLineEdit>(page, 3001)->setText(QStringLiteral("Flight home"));
        Click(page, 3016);
        PressOk(sheet);
    });
    // The opener is static and refers to a local of this test, so it must not outlive it; the new
    // event test also expects "More" to be grey without one.
    CItemPropPage::SetAlarmDialogOpener(nullptr);
    EXPECT_EQ(seenTitle, QStringLiteral("Flight home"));
    const CAlarmEvent* stored = Reloaded(QStringLiteral("Flight home"));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->m_bForwardAlarmToEmail);
}

TEST_F(ItemPages, NewItemOnAHiddenLayerAsksToShowIt)
{
    store.SetPreferredLayer(&away);
    // The answer is queued before the sheet opens, because the question comes up inside the
    // InSheet run.
    presenter.AnswerNextBox(IDYES);
    presenter.nextPhoto = QStringLiteral("hidden_layer_question");
    InSheet([&] { return store.AddNewItem(FALSE, At(2026, 7, 1, 9, 0)) != nullptr; }, [&](QWidget* sheet) {
        EXPECT_EQ(On<QComboBox>(Page(sheet, CEventPropDlg::IDD), 3019)->currentText(), QStringLiteral("Away"));
        On<QLineEdit>(Page(sheet, CEventPropDlg::IDD), 3001)->setText(QStringLiteral("Trip"));
        PressOk(sheet);
    });
    ASSERT_EQ(presenter.Shown().size(), 1);
    EXPECT_TRUE(presenter.Shown()[0].contains(QStringLiteral("belongs to the layer that is hidden now")));
    // Yes has switched the layer on; SetUp had created it hidden.
    EXPECT_TRUE(store.GetLayer(store.FindLayerIndex(&away)).m_bUseLayer);
    EXPECT_EQ(ReadRegInt(u"ADD_EDIT_LAST_LAYER", -1, CALENDAR_KEY, HKEY_CURRENT_USER), 1);
}

} // namespace

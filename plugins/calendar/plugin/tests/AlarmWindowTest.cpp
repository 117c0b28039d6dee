// The alarm window on the settable clock, offscreen: due alarms collected into rows, the
// tray icon with its balloon and menu, the character's announcement, acknowledging and
// snoozing, forwardings refused and tried again, a deleted record, a new
// start of the program on the same files, a save cut short by a killed process, and the
// alarm information dialog.
#include "plugins/calendar/plugin/tests/PluginTestSupport.h"

#include "plugins/calendar/plugin/CEventAlarmPropDlg.h"

#include "plugins/calendar/panes/tests/PaneTestSupport.h"

#include "plugins/calendar/views/CDateTimePicker.h"

#include "foundation/BCTitleMenu.h"
#include "foundation/CMsAgent.h"
#include "foundation/controls/CListCtrlExtra.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSystemTrayIcon>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using namespace PluginTest;

// Drives the main window by hand: a test sets the clock, puts records in the store, opens the
// window and calls Tick at the moment it wants the alarms looked at, so no test has to wait for a
// timer.
class AlarmWindow : public MainWindowCase {
protected:
    // A weekly record on Mondays at 9:00 since 19 February, whose alarms of 26 February and
    // 4 March were missed while the program was closed.
    CAlarmEvent* WeeklyMissedTwice()
    {
        CAlarmEvent* record = AddAlarm(QStringLiteral("Team meeting"), At(2024, 2, 19, 9));
        record->m_bRepeatRateType = CAlarmEvent::repeatWeekly;
        // One alarm, that of 19 February, counts as used up, so the next ones are 26 February and
        // 4 March.
        record->m_dwAlarmCount = 1;
        return record;
    }
    void Tick() { m_main->OnAlarmTick(); }
};

// At 9:30 on 4 March two alarms of the same record are due and the one of 11 March is not, so one
// row must carry two texts.
TEST_F(AlarmWindow, MissedAlarmsOfARecordMakeOneRow)
{
    SetClock(At(2024, 3, 4, 9, 30));
    CAlarmEvent* weekly = WeeklyMissedTwice();
    Open();
    Tick();
    ASSERT_EQ(Alarms().RowCount(), 1);
    EXPECT_EQ(Alarms().Row(0).dueText, QStringLiteral("26 February 2024 09:00, 4 March 2024 09:00"));
    EXPECT_EQ(Alarms().windowTitle(), QStringLiteral("1 Alarm"));
    EXPECT_EQ(weekly->m_dwAlarmCount, 1u) << "collecting uses no alarm up";
    ASSERT_NE(Alarms().TrayIcon(), nullptr);
    EXPECT_EQ(Alarms().TrayIcon()->toolTip(), QStringLiteral("1 Alarm"));
    EXPECT_EQ(Alarms().BalloonText(), QStringLiteral("1 Alarm"));
    EXPECT_EQ(Alarms().BalloonCount(), 1);
    EXPECT_TRUE(Alarms().isHidden()) << "due alarms never open the window by themselves";
    // The label gives each occurrence a line of its own; the blank before "4 March" is the one
    // that followed the comma in the row's text.
    EXPECT_EQ(Alarms().findChild<QLabel*>(QStringLiteral("3049"))->text(),
              QStringLiteral("26 February 2024 09:00\r\n 4 March 2024 09:00"));

    // The same rows at the next tick: no new balloon.
    Tick();
    EXPECT_EQ(Alarms().BalloonCount(), 1);

    // A second due record.
    AddAlarm(QStringLiteral("Call"), At(2024, 3, 4, 9, 15));
    Tick();
    EXPECT_EQ(Alarms().windowTitle(), QStringLiteral("2 Alarms"));
    // The number of rows went from one to two, which is a change, so a second balloon is due.
    EXPECT_EQ(Alarms().BalloonCount(), 2);

    // Opened from the tray icon, then photographed with its tray menu.
    Alarms().OnTrayNotify(WM_LBUTTONDOWN);
    EXPECT_TRUE(Alarms().isVisible());
    // Opening the window from the tray goes through the host, which is asked for its consent once.
    EXPECT_EQ(m_host->passwordQuestions, 1);
    SavePicture(ViewTest::Render(&Alarms()), QStringLiteral("cal_alarm_window"));
    BCTitleMenu menu(QString(), QString(), 0, 0);
    Alarms().BuildTrayMenu(menu);
    EXPECT_EQ(Alarms().TrayMenuTitle(), QStringLiteral("Calvoro: 2 Alarms"));
    // TrackPopupMenu does not return while the menu is open, so the checks are queued beforehand
    // and run inside its event loop. They must close the menu at the end, or the test would hang
    // there.
    QTimer::singleShot(0, [] {
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr);
        SavePicture(shown->grab().toImage(), QStringLiteral("cal_alarm_tray_menu"));
        const QList<QAction*> actions = shown->actions();
        QStringList texts;
        for (QAction* action : actions)
            if (!action->isSeparator() && !action->text().isEmpty())
                texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
        // The window is visible at this point, so restoring it is greyed and hiding it is on
        // offer.
        EXPECT_TRUE(texts.contains(QStringLiteral("Restore window (greyed)"))) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Hide window"))) << texts.join(u'|').toStdString();
        shown->close();
    });
    menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, 10, 10, Alarms().Handle());

    // Hide from the tray; without the host's consent the window stays hidden.
    Alarms().RunTrayCommand(CAlarmDlg::ID_HIDE);
    EXPECT_TRUE(Alarms().isHidden());
    // From here on the host refuses, so the same click on the tray icon that opened the window
    // above must leave it hidden.
    m_host->allow = 0;
    Alarms().OnTrayNotify(WM_LBUTTONDOWN);
    EXPECT_TRUE(Alarms().isHidden());
}

// Follows one record through a refused snooze, a real one and its end, and then an
// acknowledgement; two more records then serve for Acknowledge All.
TEST_F(AlarmWindow, AcknowledgeAndSnooze)
{
    SetClock(At(2024, 3, 4, 9, 30));
    CAlarmEvent* weekly = WeeklyMissedTwice();
    Open();
    Tick();
    ASSERT_EQ(Alarms().RowCount(), 1);

    // Snooze: a value that is no positive number is refused and changes nothing.
    for (const char* value : {"0", ""}) {
        // Zero and an empty field get the same message, and the record must stay without a snooze
        // time.
        SCOPED_TRACE(value);
        Alarms().SnoozeValue()->setText(QString::fromLatin1(value));
        Alarms().Snooze();
        ASSERT_FALSE(m_boxes.Shown().isEmpty());
        EXPECT_TRUE(m_boxes.Shown().last().contains(QStringLiteral("Enter value from 1 to 9999"))) << m_boxes.Shown().last().toStdString();
        EXPECT_EQ(weekly->m_dtAlarmSnoozed, 0.0);
    }

    // Snoozing five minutes hides the row; five minutes later it is back.
    Alarms().SnoozeUnit()->setCurrentIndex(0);
    // Unit 0 is minutes: set at 9:30, the snooze ends at 9:35. At 9:34 there is no row yet; at
    // 9:35 the row is back, because an alarm equal to the current time counts as due.
    Alarms().SnoozeValue()->setText(QStringLiteral("5"));
    Alarms().Snooze();
    EXPECT_EQ(Alarms().RowCount(), 0);
    // With no due row left the tray icon goes away altogether.
    EXPECT_EQ(Alarms().TrayIcon(), nullptr);
    EXPECT_EQ(CAlarmDlg::s_dwDefaultSnoozeTime, 5u);
    EXPECT_EQ(ReadCalendarInt(u"GLOBAL", u"dwDefaultSnoozeTime", 0), 5) << "the save keeps the snooze time";
    EXPECT_EQ(m_main->AlarmTimerMs(), 60000) << "the snooze ends in five minutes";
    AdvanceMinutes(4);
    Tick();
    EXPECT_EQ(Alarms().RowCount(), 0);
    AdvanceMinutes(1);
    Tick();
    ASSERT_EQ(Alarms().RowCount(), 1);
    // The snooze used up neither of the missed alarms, so the row returns with both texts.
    EXPECT_EQ(Alarms().Row(0).dueText, QStringLiteral("26 February 2024 09:00, 4 March 2024 09:00"));

    // Acknowledge moves the record past both alarms.
    Alarms().SelectRow(0);
    Alarms().Acknowledge();
    EXPECT_EQ(Alarms().RowCount(), 0);
    // One acknowledgement covers all the alarms in the row: the next one is Monday 11 March, not 4
    // March.
    EXPECT_EQ(weekly->GetNextAlarm(COleDateTime::GetCurrentTime().m_dt, TRUE), At(2024, 3, 11, 9));

    // Acknowledge All asks first.
    AddAlarm(QStringLiteral("A"), At(2024, 3, 4, 9));
    AddAlarm(QStringLiteral("B"), At(2024, 3, 4, 9, 5));
    Tick();
    ASSERT_EQ(Alarms().RowCount(), 2);
    // The answer has to be scripted before the call, since the box is shown and answered inside
    // it. No must leave both rows in place.
    m_boxes.AnswerNextBox(IDNO);
    Alarms().AcknowledgeAll();
    EXPECT_EQ(Alarms().RowCount(), 2);
    m_boxes.AnswerNextBox(IDYES);
    Alarms().AcknowledgeAll();
    EXPECT_TRUE(m_boxes.Shown().last().contains(QStringLiteral("Are you sure to Acknowledge All Alarms?")));
    EXPECT_EQ(Alarms().RowCount(), 0);
    EXPECT_TRUE(Alarms().isHidden());
}

// A row names its record by identifier, so deleting the record must leave a row that leads to
// nothing rather than to freed memory.
TEST_F(AlarmWindow, ADeletedRecordLeavesNoRow)
{
    SetClock(At(2024, 3, 4, 9, 30));
    CAlarmEvent* first = AddAlarm(QStringLiteral("Same title"), At(2024, 3, 4, 9));
    Open();
    Tick();
    ASSERT_EQ(Alarms().RowCount(), 1);
    Alarms().SelectRow(0);
    // The record goes and another with the same title falls due in its place.
    ASSERT_TRUE(CAlarmEventHolder::Instance().DeleteEvent(first));
    // No tick has run since the deletion, so the row is still listed, but looking up its record
    // finds none.
    EXPECT_EQ(Alarms().RowRecord(0), nullptr);
    // The selected row has no record behind it; both calls must simply come back.
    Alarms().Acknowledge();
    Alarms().Edit();
    CAlarmEvent* second = AddAlarm(QStringLiteral("Same title"), At(2024, 3, 4, 9, 10));
    Tick();
    // The number of rows and the title are the same as before, so it takes the record's identifier
    // to see that this is another row; the list must then show 09:10 and not the old 09:00.
    ASSERT_EQ(Alarms().RowCount(), 1);
    EXPECT_EQ(Alarms().RowRecord(0), second);
    EXPECT_EQ(Alarms().List()->GetItemText(0, 1), QStringLiteral("4 March 2024 09:10"));
}

// Leaves one record acknowledged, one snoozed and one untouched, then starts again from the files.
// The test calls no save itself, so what the new start finds was written by these actions or when
// the window closed.
TEST_F(AlarmWindow, ANewStartKeepsWhatWasDone)
{
    SetClock(At(2024, 3, 4, 9, 30));
    AddAlarm(QStringLiteral("Acknowledged"), At(2024, 3, 4, 9));
    AddAlarm(QStringLiteral("Snoozed"), At(2024, 3, 4, 9, 5));
    AddAlarm(QStringLiteral("Pending"), At(2024, 3, 4, 9, 10));
    Open();
    Tick();
    ASSERT_EQ(Alarms().RowCount(), 3);
    Alarms().SelectRow(0);
    Alarms().Acknowledge();
    // Row 0 is now "Snoozed": the acknowledged row above it has gone and the list has closed up.
    Alarms().SelectRow(0);
    // One unit of index 1 is an hour: the snooze runs from 9:30 to 10:30, which the step of 60
    // minutes further down just reaches.
    Alarms().SnoozeValue()->setText(QStringLiteral("1"));
    Alarms().SnoozeUnit()->setCurrentIndex(1);
    Alarms().Snooze();
    ASSERT_EQ(Alarms().RowCount(), 1);
    m_main.reset();

    // The program starts again on the same files.
    PaneTest::ReloadStore();
    Open();
    Tick();
    ASSERT_EQ(Alarms().RowCount(), 1);
    EXPECT_EQ(Alarms().Row(0).title, QStringLiteral("Pending"));
    // The new window counts its balloons from zero, so the alarm still pending is announced once
    // more after a start.
    EXPECT_EQ(Alarms().BalloonCount(), 1);
    Tick();
    EXPECT_EQ(Alarms().BalloonCount(), 1) << "a pending alarm is announced once";
    AdvanceMinutes(60);
    Tick();
    ASSERT_EQ(Alarms().RowCount(), 2);
    // Rows follow the order of the store, not the time at which they came back, so "Snoozed"
    // stands before "Pending" again.
    EXPECT_EQ(Alarms().Row(0).title, QStringLiteral("Snoozed"));
}

// A save must replace the layer file as a whole: whenever the process dies, the file on disk has
// to load and still hold the records of the last finished save.
TEST_F(AlarmWindow, AKilledSaveLosesNothing)
{
    SetClock(At(2024, 3, 4, 9, 30));
    for (int i = 0; i < 300; ++i)
        AddAlarm(QStringLiteral("Record %1").arg(i), At(2024, 3, 5, 9));
    // One complete save comes before the fork, so a good file with 300 records exists however
    // early the child is killed.
    ASSERT_TRUE(CAlarmEventHolder::Instance().SaveAll());
    // The path is fetched while the store is still filled; it is needed again after Clear.
    const QString file = CAlarmEventHolder::Instance().GetLayer(0).m_strFilePath;
    // A child saves over and over with more records each time and is killed at a moment
    // the test does not choose; the file then holds one whole save or the other.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child works on its own copy of the store, so its extra records reach the parent
        // through the file alone. The loop has no end, which also keeps the child from running on
        // into the rest of the test.
        for (int round = 0;; ++round) {
            AddAlarm(QStringLiteral("Round %1").arg(round), At(2024, 3, 6, 9));
            CAlarmEventHolder::Instance().SaveAll();
        }
    }
    usleep(400000);
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so that nothing is writing any more when the file is
    // read.
    waitpid(child, &status, 0);
    // Emptied first, so that the records counted below come from the file and not from the
    // parent's memory.
    CAlarmEventHolder::Instance().Clear();
    GUID layer{};
    ASSERT_TRUE(CAlarmEventHolder::Instance().LoadLayer(file, &layer));
    // How many rounds the child finished is not known, so 300 is the lower bound and not the exact
    // number.
    EXPECT_GE(CAlarmEventHolder::Instance().GetEventCount(), 300);
    // The last record of the first save: a file cut off part of the way would be likely to lack
    // it.
    EXPECT_TRUE(PaneTest::FindByTitle(QStringLiteral("Record 299")) != nullptr);
}

// Forwarding is tied to the rebuilding of the rows. A refusal must not leave the record waiting
// for an answer, or it would be passed over at the next rebuild.
TEST_F(AlarmWindow, ARefusedForwardingIsTriedAgainAtTheNextRebuild)
{
    SetClock(At(2024, 3, 4, 9, 30));
    CAlarmEvent* record = AddAlarm(QStringLiteral("Dentist"), At(2024, 3, 4, 9));
    record->m_bForwardAlarmToEmail = TRUE;
    record->m_strForwardAddress = QStringLiteral("@@default");
    // With 0 the host turns the request down; with 1, further on, it takes it.
    m_host->forwardAnswer = 0;
    Open();
    Tick();
    ASSERT_EQ(m_host->forwarded.size(), 1u);
    const auto& texts = m_host->forwarded.front();
    EXPECT_EQ(texts[FORWARD_TO_MOBILE_INFO::SENDER_TEXT], QStringLiteral("@@default"));
    EXPECT_EQ(texts[FORWARD_TO_MOBILE_INFO::BODY], QStringLiteral("\r\nTitle: Dentist\r\nDate and time: 4 March 2024 09:00"));
    EXPECT_EQ(texts[FORWARD_TO_MOBILE_INFO::SUBJECT], QStringLiteral("CV reminder."));
    // The identifier travels with the request because the answer brings it back, and that is how
    // the waiting record is found again.
    EXPECT_EQ(texts[FORWARD_TO_MOBILE_INFO::TAG], record->GetEventIdText());
    EXPECT_EQ(texts[FORWARD_TO_MOBILE_INFO::DONE_WINDOW], QString::number(m_main->Handle()));
    EXPECT_EQ(texts[FORWARD_TO_MOBILE_INFO::OWNER_WINDOW], QString::number(Alarms().Handle()));
    EXPECT_FALSE(record->m_bForwardPending);
    Tick();
    EXPECT_EQ(m_host->forwarded.size(), 1u) << "unchanged rows are not rebuilt";

    m_host->forwardAnswer = 1;
    // The new record asks for no forwarding itself. It only changes the rows, so the rebuild sends
    // the dentist's alarm a second time and the number of requests is 2, not 3.
    AddAlarm(QStringLiteral("Call"), At(2024, 3, 4, 9, 10));
    Tick();
    EXPECT_EQ(m_host->forwarded.size(), 2u);
    EXPECT_TRUE(record->m_bForwardPending);
    // Without the main program nothing is forwarded.
    WriteRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Both fields are set back to "nothing forwarded yet", so that the missing main window is the
    // one reason left for sending nothing.
    record->m_bForwardPending = FALSE;
    record->m_nLastForwardedAlarm = -1;
    // Another record again, since without changed rows there would be no rebuild and the check
    // would prove nothing.
    AddAlarm(QStringLiteral("Third"), At(2024, 3, 4, 9, 20));
    Tick();
    EXPECT_EQ(m_host->forwarded.size(), 2u);
}

TEST_F(AlarmWindow, TheCharacterAnnouncesNewRowsWhenTheUserWantsIt)
{
    SetClock(At(2024, 3, 4, 9, 30));
    AddAlarm(QStringLiteral("First"), At(2024, 3, 4, 9));
    Open();
    Tick();
    EXPECT_EQ(Alarms().Agent(), nullptr) << "off unless the user asked for it";
    // The setting is changed while the window is open and must take effect at the next new row,
    // without a new start.
    WriteRegInt(u"_MICROSOFT_AGENT_CHARACTERS_USE_NOTIFY_ABOUT_NEW_REMINDERS", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    AddAlarm(QStringLiteral("Second"), At(2024, 3, 4, 9, 5));
    Tick();
    ASSERT_NE(Alarms().Agent(), nullptr);
    EXPECT_TRUE(Alarms().Agent()->HasCharacter());
    WriteRegInt(u"_MICROSOFT_AGENT_CHARACTERS_USE_NOTIFY_ABOUT_NEW_REMINDERS", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Covers the two ways out of the dialog: OK, which writes the fields to the record, and Cancel
// after a reset, which undoes just part of it.
TEST_F(AlarmWindow, AlarmInformationDialog)
{
    SetClock(At(2024, 3, 4, 9, 30));
    CAlarmEvent* record = AddAlarm(QStringLiteral("Dentist"), At(2024, 3, 4, 12));
    // Snoozed at 9:00 until 10:00 and looked at at 9:30: half an hour has passed and half an hour
    // is left, so the two labels checked below both read 00:30:00.
    record->m_dtAlarmSnoozed = At(2024, 3, 4, 10);
    record->m_dtSnoozeSet = At(2024, 3, 4, 9);
    record->m_bForwardAlarmToEmail = TRUE;
    record->m_nLastForwardedAlarm = 0;
    {
        CEventAlarmPropDlg dialog(*record);
        dialog.RefreshTexts();
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("3058"))->text(), QStringLiteral("00:30:00"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("3059"))->text(), QStringLiteral("00:30:00"));
        EXPECT_TRUE(dialog.ForwardBox()->isChecked());
        dialog.show();
        SavePicture(ViewTest::Render(&dialog), QStringLiteral("cal_alarm_information"));
        // OK takes the date from one picker and the time from the other.
        dialog.SnoozeDate()->SetValue(COleDateTime(At(2024, 3, 5)));
        // The day in this picker, 4 March, must be dropped: 5 March from the first and 11:45 from
        // this one make 5 March 11:45.
        dialog.SnoozeTime()->SetValue(COleDateTime(At(2024, 3, 4, 11, 45)));
        dialog.ForwardBox()->setChecked(false);
        dialog.accept();
    }
    EXPECT_EQ(record->m_dtAlarmSnoozed, At(2024, 3, 5, 11, 45));
    EXPECT_FALSE(record->m_bForwardAlarmToEmail);
    EXPECT_EQ(record->m_strForwardAddress, QStringLiteral("@@default"));

    // Cancel after Reset Last Alarms restores the count but not the forwarding state.
    record->m_dwAlarmCount = 3;
    record->m_bForwardPending = TRUE;
    {
        CEventAlarmPropDlg dialog(*record);
        // The reset works on the record at once and not on a copy in the dialog, so reject has to
        // put the count back to 3; the forwarding fields stay at -1 and not pending.
        dialog.ResetLastAlarms();
        dialog.reject();
    }
    EXPECT_EQ(record->m_dwAlarmCount, 3u);
    EXPECT_EQ(record->m_nLastForwardedAlarm, -1);
    EXPECT_FALSE(record->m_bForwardPending);
}
} // namespace

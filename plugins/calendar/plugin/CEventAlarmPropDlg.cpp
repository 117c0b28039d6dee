/*
 * Shows one alarm record live in a dialog and edits it. The constructor builds the controls and
 * starts a timer that keeps calling RefreshTexts, which reads the record and the clock afresh each
 * time. The snooze pickers and the forwarding box reach the record in accept(), whereas
 * ResetLastAlarms changes it at once, so reject() has a count to put back. The record is held by
 * reference and must outlive the dialog.
 */
#include "plugins/calendar/plugin/CEventAlarmPropDlg.h"

#include "plugins/calendar/plugin/AlarmForwarding.h"

#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/dialogs/NamedControl.h"
#include "plugins/calendar/views/CDateTimePicker.h"

#include "foundation/HostLanguageText.h"
#include "foundation/HostMessages.h"
#include "platform/COleDateTime.h"
#include "platform/Messaging.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {
// The settings window's category of the mobile device.
constexpr LPARAM kMobileDeviceSettings = 3;
} // namespace

// The alarm count is copied before any button can be pressed, because ResetLastAlarms overwrites
// it in the record and reject() needs the old value.
CEventAlarmPropDlg::CEventAlarmPropDlg(CAlarmEvent& record, QWidget* parent)
    : QDialog(parent)
    , m_record(record)
    , m_dwAlarmCountAtOpening(record.m_dwAlarmCount)
{
    m_window.SetObject(this);
    setObjectName(QStringLiteral("515"));
    setWindowTitle(QStringLiteral("$2059 Alarm Information"));
    m_alarmDate = NamedControl<QLabel>(idAlarmDate, this);
    m_timeLeft = NamedControl<QLabel>(idTimeLeft, this);
    m_timeSpent = NamedControl<QLabel>(idTimeSpent, this);
    m_date = NamedControl<CDateTimePicker>(idSnoozeDate, this);
    m_time = NamedControl<CDateTimePicker>(idSnoozeTime, this);
    m_time->SetTimeMode(true);
    auto* reset = NamedControl<QPushButton>(idResetAlarms, QStringLiteral("$2063 Reset Last Alarms"), this);
    m_forward = NamedControl<QCheckBox>(idForward, QStringLiteral("$481 Forward reminders to your mobile device."), this);
    auto* mobile = NamedControl<QPushButton>(idMobileSettings, QStringLiteral("$482 Configuration of mobile devices"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("$2060 Alarm date:"), this), 0, 0);
    layout->addWidget(m_alarmDate, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("$2061 Time left:"), this), 1, 0);
    layout->addWidget(m_timeLeft, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("$2062 Time spent:"), this), 2, 0);
    layout->addWidget(m_timeSpent, 2, 1);
    auto* snooze = new QGroupBox(QStringLiteral("$2056 Snooze"), this);
    auto* snoozeLayout = new QGridLayout(snooze);
    snoozeLayout->addWidget(new QLabel(QStringLiteral("$2057 Snooze:"), snooze), 0, 0);
    snoozeLayout->addWidget(m_date, 0, 1);
    snoozeLayout->addWidget(m_time, 0, 2);
    layout->addWidget(snooze, 3, 0, 1, 2);
    layout->addWidget(reset, 4, 0, 1, 2);
    layout->addWidget(m_forward, 5, 0, 1, 2);
    layout->addWidget(mobile, 6, 0, 1, 2);
    layout->addWidget(buttons, 7, 0, 1, 2);

    m_forward->setChecked(record.m_bForwardAlarmToEmail != 0);
    // Zero means that the record is not snoozed. The pickers are then disabled, and accept() tests
    // the same field, so whatever they hold is not written back.
    if (record.m_dtAlarmSnoozed != 0) {
        m_date->SetValue(COleDateTime(record.m_dtAlarmSnoozed));
        m_time->SetValue(COleDateTime(record.m_dtAlarmSnoozed));
    } else {
        m_date->setEnabled(false);
        m_time->setEnabled(false);
    }
    connect(reset, &QPushButton::clicked, this, [this] { ResetLastAlarms(); });
    connect(mobile, &QPushButton::clicked, this, [this] { OpenMobileSettings(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(&m_refresh, &QTimer::timeout, this, [this] { RefreshTexts(); });
    // The first timer tick comes only after REFRESH_MS, so the labels are filled once by hand.
    RefreshTexts();
    m_refresh.start(REFRESH_MS);
    // Comes last because the call is given just the window: every caption has to be in place by
    // now.
    HostLanguageText::TranslateWindow(this);
}

QString CEventAlarmPropDlg::FormatSpan(double days)
{
    const bool negative = days < 0;
    // A DATE span counts days, so it is multiplied by 86400 and rounded to whole seconds before it
    // is split; rounding the parts separately could show 60 seconds. For example, 1.25 days is
    // 108000 seconds and gives "30:00:00", and -0.5 days gives "-12:00:00".
    const int64_t seconds = int64_t(std::llround(std::fabs(days) * 86400.0));
    return QString::asprintf("%s%02lld:%02lld:%02lld", negative ? "-" : "", static_cast<long long>(seconds / 3600),
                             static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}

void CEventAlarmPropDlg::SetIfDifferent(QLabel* label, const QString& text)
{
    // The time texts change once a second while the timer ticks every 100 ms, so the comparison
    // spares the label most of the updates.
    if (label->text() != text)
        label->setText(text);
}

void CEventAlarmPropDlg::RefreshTexts()
{
    const DATE now = COleDateTime::GetCurrentTime().m_dt;
    const DATE alarm = m_record.GetNextAlarm(now, TRUE);
    // With no next alarm there is nothing to count towards, and all three labels keep the text
    // they had.
    if (alarm == 0)
        return;
    SetIfDifferent(m_alarmDate, QStringLiteral("%1 %2").arg(CalendarDateText::FormatDateLocale(alarm, "%x"),
                                                             CalendarDateText::FormatClockTime(alarm, false)));
    // The span turns negative once the alarm time has passed, and FormatSpan then puts "-" before
    // it.
    SetIfDifferent(m_timeLeft, FormatSpan(alarm - now));
    // Counted from the moment the snooze was set, not from the time it ends. Without a snooze the
    // label is left alone.
    if (m_record.m_dtAlarmSnoozed != 0)
        SetIfDifferent(m_timeSpent, FormatSpan(now - m_record.m_dtSnoozeSet));
}

// Works on the record directly, without waiting for OK. The stamp is taken last so that it is
// given the record with its count, last forwarded alarm and pending flag already reset.
void CEventAlarmPropDlg::ResetLastAlarms()
{
    m_record.m_dwAlarmCount = 0;
    m_record.m_nLastForwardedAlarm = -1;
    m_record.ResetAlarmCount(COleDateTime::GetCurrentTime().m_dt);
    m_record.m_bForwardPending = FALSE;
    ForwardedAlarmStamps::Instance().Stamp(m_record);
}

void CEventAlarmPropDlg::OpenMobileSettings()
{
    // Does nothing when there is no host window. SendMessage returns only after the host has
    // handled the message; the dialog's own handle travels in wParam and the settings category in
    // lParam.
    if (const HWND host = AlarmForwarding::HostWindow())
        SendMessage(host, WM_OPEN_SETTINGS, WPARAM(m_window.Handle()), kMobileDeviceSettings);
}

void CEventAlarmPropDlg::accept()
{
    // A record that was not snoozed stays so: OK must not turn the disabled pickers' values into a
    // snooze.
    if (m_record.m_dtAlarmSnoozed != 0) {
        // The date from the date picker and the time of day from the time picker.
        const COleDateTime& date = m_date->Value();
        const COleDateTime& time = m_time->Value();
        COleDateTime snooze;
        snooze.SetDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(), time.GetMinute(),
                           time.GetSecond());
        // Only the end of the snooze moves. m_dtSnoozeSet is not touched here, so the time spent
        // goes on counting from the same start.
        m_record.m_dtAlarmSnoozed = snooze.m_dt;
    }
    m_record.m_bForwardAlarmToEmail = m_forward->isChecked() ? TRUE : FALSE;
    // Written whether or not the box is checked.
    m_record.m_strForwardAddress = QStringLiteral("@@default");
    QDialog::accept();
}

void CEventAlarmPropDlg::reject()
{
    // Takes back the zeroing done by ResetLastAlarms; without a reset this writes the count the
    // dialog opened with.
    m_record.m_dwAlarmCount = m_dwAlarmCountAtOpening;
    QDialog::reject();
}

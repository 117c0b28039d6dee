#pragma once
// "Alarm Information": one record's next alarm, the time left until it and the time spent
// snoozing, refreshed ten times a second; the snooze's date and time can be changed, the
// alarm count reset, and forwarding to the mobile device switched.
#include "platform/WindowHandle.h"

#include <QDialog>
#include <QTimer>

class CAlarmEvent;
class CDateTimePicker;
class QCheckBox;
class QLabel;
class QPushButton;

class CEventAlarmPropDlg : public QDialog {
public:
    enum ControlId {
        idAlarmDate = 3057,
        idTimeLeft = 3058,
        idTimeSpent = 3059,
        idSnoozeDate = 3003,
        idSnoozeTime = 3004,
        idResetAlarms = 3075,
        idForward = 1121,
        idMobileSettings = 8003,
    };
    static constexpr int REFRESH_MS = 100;

    CEventAlarmPropDlg(CAlarmEvent& record, QWidget* parent = nullptr);

    // "%02d:%02d:%02d" of the span (hours may pass 24), "-" before it when negative.
    static QString FormatSpan(double days);
    void RefreshTexts();
    void ResetLastAlarms();
    void OpenMobileSettings();

    CDateTimePicker* SnoozeDate() const { return m_date; }
    CDateTimePicker* SnoozeTime() const { return m_time; }
    QCheckBox* ForwardBox() const { return m_forward; }

    void accept() override;
    void reject() override;

private:
    static void SetIfDifferent(QLabel* label, const QString& text);

    CAlarmEvent& m_record;
    DWORD m_dwAlarmCountAtOpening;
    QLabel* m_alarmDate;
    QLabel* m_timeLeft;
    QLabel* m_timeSpent;
    CDateTimePicker* m_date;
    CDateTimePicker* m_time;
    QCheckBox* m_forward;
    QTimer m_refresh;
    WindowHandle m_window{[](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }};
};

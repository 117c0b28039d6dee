#pragma once
// When a filter is not applied: between two hours of the day (the period may run past
// midnight) and on chosen weekdays. The caller fills and reads the members; the times
// carry only their time of day, on 1 January 2000.
#include "foundation/CResizableDialog.h"

#include <QDateTime>

#include <array>

class QCheckBox;
class QLabel;
class QRadioButton;
class QTimeEdit;

class CFilterTimeLimit : public CResizableDialog {
    Q_OBJECT
public:
    // Bits of the weekday mask: 1 << day, Sunday = 0.
    static constexpr int kSunday = 1;

    explicit CFilterTimeLimit(QWidget* parent = nullptr);

    int m_ignoreBetweenHours = 0;
    QDateTime m_start;
    QDateTime m_end;
    BOOL m_ignoreOnWeekdays = 0;
    int m_weekdayMask = 0;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void UpdatePickers();
    void UpdateFollowingDay();
    void UpdateWeekdays();

    QRadioButton* m_allTime;
    QRadioButton* m_between;
    QTimeEdit* m_startPicker;
    QTimeEdit* m_endPicker;
    QLabel* m_followingDay;
    QCheckBox* m_weekdays;
    // Sunday first, as the mask's bits.
    std::array<QCheckBox*, 7> m_days{};
};

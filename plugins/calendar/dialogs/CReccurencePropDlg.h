#pragma once
// The recurrence page of the item sheet: every N days, weeks, months or years, the weekdays
// of a weekly series, the monthly mode, how long the series runs and the dates left out.
// It is filled from the working record each time it is shown (the start may have moved on
// the first page) and stores into it only when it was shown.
//
// The until date and the exception dates are kept as dates; their texts are for showing
// only, so a locale's short date form never shifts or loses one.
#include "foundation/controls/CResizablePage.h"
#include "platform/COleDateTime.h"

#include <array>

class CAlarmEvent;
class CDateTimePicker;
class CSpinButtonCtrl;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class CReccurencePropDlg : public CResizablePage {
public:
    enum {
        IDD = 512,
        idRepeat = 3026,
        idRate = 3027,
        idUnit = 3028,
        idSunday = 3029,
        idSameDay = 3036,
        idWeekday = 3037,
        idLastDay = 3084,
        idForever = 3038,
        idTimes = 3039,
        idCount = 3040,
        idUntil = 3041,
        idUntilDate = 3042,
        idExceptionDate = 3043,
        idAddException = 3044,
        idDeleteException = 3045,
        idExceptions = 3046,
        idCountSpin = 1124,
        idRateSpin = 1126,
    };
    // Units of the list: the record's repeat kind minus one.
    enum Unit { unitDays = 0, unitWeeks = 1, unitMonths = 2, unitYears = 3 };
    static constexpr int kMaxSpin = 99999;

    explicit CReccurencePropDlg(CAlarmEvent* record, QWidget* parent = nullptr);

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    // The sheet's OK: stores the page when it was shown.
    void OnOK();
    bool WasShown() const { return m_bShown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillPage();
    void ApplyDisplayRules();
    void WarnAboutShortMonths();
    void AddException();
    void DeleteException();
    void StorePage();
    // The row of the list where the day belongs; its own row when it is listed.
    int ExceptionRow(double day, bool* listed) const;

    CAlarmEvent* m_pEvent;
    bool m_bShown = false;
    // 1 (n-th weekday) or 2 (last weekday), from the start shown at the last filling.
    BYTE m_bWeekdayMode = 1;
    QCheckBox* m_repeat;
    QLineEdit* m_rate;
    CSpinButtonCtrl* m_rateSpin;
    QComboBox* m_unit;
    std::array<QCheckBox*, 7> m_weekdays{};
    QButtonGroup* m_monthGroup;
    QRadioButton* m_sameDay;
    QRadioButton* m_weekday;
    QRadioButton* m_lastDay;
    QButtonGroup* m_endGroup;
    QRadioButton* m_forever;
    QRadioButton* m_times;
    QLineEdit* m_count;
    CSpinButtonCtrl* m_countSpin;
    QRadioButton* m_until;
    CDateTimePicker* m_untilDate;
    CDateTimePicker* m_exceptionDate;
    QPushButton* m_addException;
    QPushButton* m_deleteException;
    QListWidget* m_exceptions;
};

#pragma once
// The calendar's page in the settings window: the first day of the week, the days off,
// whether the views show only working days and tasks, the default length of new events,
// the hours the day and week views show and the views' basic colour. A chosen colour shows
// at once and is undone when the page goes without being applied.
#include "settings/CSetupModalPage.h"

#include "platform/WinTypes.h"

#include <QColor>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CCalendarSettingsDlg : public CSetupModalPage {
public:
    static constexpr UINT TEMPLATE_ID = 514;
    enum ControlId {
        idFirstWeekDay = 3068,
        idSundayOff = 3060,
        idWorkingDaysOnly = 3067,
        idShowTasks = 3072,
        idColour = 8003,
        idDefaultLength = 8000,
        idLengthSpin = 1124,
        idStartHour = 3070,
        idEndHour = 3071,
        idApply = 1,
    };
    static constexpr int kShortestEvent = 1;
    static constexpr int kLongestEvent = 1000;

    CCalendarSettingsDlg();
    // A colour chosen and not applied is undone.
    ~CCalendarSettingsDlg() override;

    // The handle the settings window talks to: it also hears WM_CLOSE.
    HWND Handle() const { return m_window.Handle(); }

    BOOL ApplyOnOk() override;
    QString GetExtraState() const override;
    // A confirmed choice of the colour button.
    void ChooseColour(COLORREF colour);
    COLORREF ButtonColour() const { return m_buttonColour; }
    COLORREF AppliedColour() const { return m_appliedColour; }
    // The close question when the page holds unapplied changes.
    void OnClose();

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;

private:
    void PaintColourButton();
    void RepaintMainWindow() const;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    QComboBox* m_firstWeekDay;
    QCheckBox* m_daysOff[7];
    QCheckBox* m_workingDaysOnly;
    QCheckBox* m_showTasks;
    QPushButton* m_colour;
    QLineEdit* m_defaultLength;
    QComboBox* m_startHour;
    QComboBox* m_endHour;
    COLORREF m_buttonColour = 0;
    COLORREF m_appliedColour = 0;
    WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
};

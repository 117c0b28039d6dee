#pragma once
// An editable drop-down that holds one date or one time: typed into, or picked from a pop-up
// (the small month calendar for a date, the time grid for a time). Each new text is reported
// to the owner as an edit change (WM_COMMAND, code 5). A text that does not read as a date or
// time is still reported, but the value keeps its last valid date and time, so an owner's
// record never takes an invalid date from it.
#include "platform/COleDateTime.h"
#include "platform/WindowHandle.h"

#include <QComboBox>
#include <QPointer>

#include <optional>

class CCalendarCtrl;
class CTimePickCtrl;

// The combo box's edit-change notification.
constexpr int CBN_EDITCHANGE_CODE = 5;

class CDateTimePicker : public QComboBox {
public:
    explicit CDateTimePicker(QWidget* parent = nullptr);

    HWND Handle() const { return m_window.Handle(); }
    // Where the edit changes go: the owner's window and this control's id.
    void SetNotifyTarget(HWND owner, int controlId);
    // Set before the value is given.
    void SetTimeMode(bool timeMode);
    bool IsTimeMode() const { return m_bTimeMode; }
    void SetSecondsShown(bool seconds) { m_bSeconds = seconds; }

    void SetValue(const COleDateTime& value);
    void AddSpan(double days);
    const COleDateTime& Value() const { return m_value; }
    int GetYear() const { return m_value.GetYear(); }
    int GetMonth() const { return m_value.GetMonth(); }
    int GetDay() const { return m_value.GetDay(); }
    int GetHour() const { return m_value.GetHour(); }
    int GetMinute() const { return m_value.GetMinute(); }
    QString ValueText() const;

    // Where a pop-up of the size opens under (or, without room below, over) the combo.
    static QRect PopupGeometry(QSize popup, const QRect& combo, const QRect& screen);
    // The open pop-up, while its loop runs.
    QWidget* Popup() const { return m_popup; }

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowValue();
    // Reads the text into the value where it reads, and reports it when it is new.
    void ReadText(const QString& text);
    // Tells the owner of a new text.
    void ReportText(const QString& text);
    void TakePopupValue();

    COleDateTime m_value;
    bool m_bTimeMode = false;
    bool m_bSeconds = false;
    QString m_strLastText;
    HWND m_owner = 0;
    int m_nControlId = 0;
    QPointer<CCalendarCtrl> m_calendar;
    QPointer<CTimePickCtrl> m_timeGrid;
    QPointer<QWidget> m_popup;
    std::optional<DATE> m_lastPopupValue;
    WindowHandle m_window{[](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }};
};

#pragma once
// What the event page and the task page share: the working record they edit, the texts,
// the start and end pickers (the end follows the start once the page is ready), the alarm
// with its lead time, category and layer, "More" and "Visit URL". A derived page builds its
// own controls and layout, fills and stores its own fields and applies its enable rules.
//
// The page changes only the working record; the sheet's owner decides whether it is kept.
#include "plugins/calendar/dialogs/NamedControl.h"

#include "foundation/controls/CResizablePage.h"
#include "platform/COleDateTime.h"
#include "platform/WindowHandle.h"

#include <QTimer>

#include <functional>

class CAlarmEvent;
class CDateTimePicker;
class CSpinButtonCtrl;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CItemPropPage : public CResizablePage {
public:
    // Shows the alarm information dialog on the record.
    using AlarmDialogOpener = std::function<void(QWidget* parent, CAlarmEvent& record)>;
    // Without an opener "More" stays disabled.
    static void SetAlarmDialogOpener(AlarmDialogOpener opener);

    // Control ids shared by both pages.
    enum ControlId {
        idTitle = 3001,
        idLocation = 3002,
        idStartDate = 3003,
        idStartTime = 3004,
        idEndDate = 3005,
        idEndTime = 3006,
        idNote = 3008,
        idUrl = 3009,
        idVisitUrl = 3010,
        idPrivate = 3011,
        idAlarm = 3012,
        idLeadTime = 3013,
        idLeadUnit = 3014,
        idAlarmType = 3015,
        idMore = 3016,
        idStatus = 3017,
        idCategory = 3018,
        idLayer = 3019,
        idLeadSpin = 1124,
    };
    // The highest lead time the arrows reach.
    static constexpr int kMaxLeadTime = 99999;

    // True once the page's first half second is over: changes of the pickers before that
    // (among them those of filling them) are not followed.
    bool IsReady() const { return m_bReady; }

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    // The sheet's OK on a page that was shown: stores the page into the record.
    void OnOK();
    bool WasShown() const { return m_bInitialised; }

protected:
    CItemPropPage(CAlarmEvent* record, const QString& caption, QWidget* parent);

    virtual void OnInitDialog() = 0;
    virtual void StorePage() = 0;
    virtual void ApplyEnableRules() = 0;

    QCheckBox* NewCheckBox(int id, const QString& text);
    CDateTimePicker* NewPicker(int id, bool timeMode);
    // Its changes come to this page.
    void AttachPicker(CDateTimePicker* picker);
    // The label with its buddy.
    QLabel* Label(const QString& text, QWidget* buddy);

    // The page's grid: title and location, start and end pickers (the page puts their labels
    // in column 0), note and URL, Private, the alarm row, then the page's own rows.
    static constexpr int kStartRow = 2;
    static constexpr int kNoteRow = 4;
    static constexpr int kPrivateRow = 6;
    // The first row that is the page's own.
    static constexpr int kOwnRow = 8;
    // Category and layer below the page's own rows, then the translation.
    void FinishLayout(int categoryRow);

    // Title, location, note and URL, Private and Alarm, the alarm lists and lead time; the
    // list of what the alarm counts from gets firstAlarmTypeLine and the line after it.
    void FillTextsAndAlarm(int firstAlarmTypeLine);
    // The category list and the layers, then the translation, the enable rules and the
    // ready timer.
    void FinishFilling();
    void FillPickers(CDateTimePicker* date, CDateTimePicker* time, const COleDateTime& value);

    // Texts, category, Private and Alarm.
    void StoreCommonFields();
    // Unit, counting from start or end, and the lead time in minutes.
    void StoreAlarm();
    // Start and end through the record's setters; an end before the start becomes the start.
    void StoreStartAndEnd();
    void StoreLayer();
    static COleDateTime PickedDateTime(const CDateTimePicker* date, const CDateTimePicker* time);

    // Alarm box and alarm controls: the box is disabled when cancelled, the controls follow it.
    void ApplyAlarmRules(bool cancelled);

    CAlarmEvent* m_pEvent;
    // "Visit URL" is enabled only while there is a URL to visit.
    bool m_bVisitNeedsUrl = true;
    QLineEdit* m_title;
    QLineEdit* m_location;
    QPlainTextEdit* m_note;
    QLineEdit* m_url;
    QPushButton* m_visitUrl;
    QCheckBox* m_private;
    QCheckBox* m_alarm;
    QLineEdit* m_leadTime;
    CSpinButtonCtrl* m_leadSpin;
    QComboBox* m_leadUnit;
    QComboBox* m_alarmType;
    QPushButton* m_more;
    QComboBox* m_category;
    QComboBox* m_layer;
    CDateTimePicker* m_startDate;
    CDateTimePicker* m_startTime;
    CDateTimePicker* m_endDate;
    CDateTimePicker* m_endTime;
    QGridLayout* m_grid;

private:
    void LayOutSharedRows();
    void UpdateVisitUrl();
    void OnPickerChanged(int id);
    void OnMore();
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    bool m_bInitialised = false;
    bool m_bReady = false;
    QTimer m_readyTimer;
    WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
};

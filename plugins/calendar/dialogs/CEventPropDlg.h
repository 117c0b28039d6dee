#pragma once
// The event page of the item sheet: everything of an event but its recurrence.
#include "plugins/calendar/dialogs/CItemPropPage.h"

class CEventPropDlg : public CItemPropPage {
public:
    enum { IDD = 510, idAllDay = 3007 };
    enum Status { statusTentative = 0, statusConfirmed = 1, statusCancelled = 2 };

    explicit CEventPropDlg(CAlarmEvent* record, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void StorePage() override;
    void ApplyEnableRules() override;

private:
    QCheckBox* m_allDay;
    QComboBox* m_status;
};

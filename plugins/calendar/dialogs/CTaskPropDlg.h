#pragma once
// The task page of the item sheet: a task's optional start and due date, priority,
// cancellation, completion and percentage besides what the event page has.
#include "plugins/calendar/dialogs/CItemPropPage.h"

class CTaskPropDlg : public CItemPropPage {
public:
    enum {
        IDD = 511,
        idCompletedTime = 3007,
        idHasStart = 3020,
        idHasDue = 3021,
        idPriority = 3022,
        idCompleted = 3023,
        idCompletedDate = 3024,
        idPercent = 3025,
    };

    explicit CTaskPropDlg(CAlarmEvent* record, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void StorePage() override;
    void ApplyEnableRules() override;

private:
    QCheckBox* m_hasStart;
    QCheckBox* m_hasDue;
    QComboBox* m_priority;
    QCheckBox* m_cancelled;
    QCheckBox* m_completed;
    CDateTimePicker* m_completedDate;
    CDateTimePicker* m_completedTime;
    QComboBox* m_percent;
};

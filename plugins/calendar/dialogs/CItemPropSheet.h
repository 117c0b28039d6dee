#pragma once
// The item sheet: the event page (or, for a task, the task page) and the recurrence page,
// all on one working record. OK stores every page that was shown into it; Cancel leaves
// it as it was.
#include "foundation/controls/CResizableSheet.h"

#include "plugins/calendar/IItemEditHost.h"

class CAlarmEvent;
class CItemPropPage;
class CReccurencePropDlg;

class CItemPropSheet : public CResizableSheet {
public:
    static constexpr UINT kRecurrenceIcon = 208;

    CItemPropSheet(CAlarmEvent& working, const ItemSheetTexts& texts, QWidget* parent = nullptr);

    CItemPropPage* ItemPage() const { return m_itemPage; }
    CReccurencePropDlg* RecurrencePage() const { return m_recurrencePage; }

protected:
    void OnOK() override;

private:
    CItemPropPage* m_itemPage;
    CReccurencePropDlg* m_recurrencePage;
};

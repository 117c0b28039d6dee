#pragma once
// What editing a record needs from the rest of the calendar: the item property sheet (the
// event or task page and the recurrence page) and the layers of the event store.
#include "platform/Guid.h"

#include <QString>

class CAlarmEvent;

struct ItemSheetTexts {
    QString caption;
    // The event or task page, then the recurrence page.
    QString itemPageTitle;
    QString recurrencePageTitle;
};

class IItemEditHost {
public:
    virtual ~IItemEditHost() = default;
    // Shows the sheet on the working record; true when the user pressed OK.
    virtual bool RunItemSheet(CAlarmEvent& working, const ItemSheetTexts& texts) = 0;
    virtual bool IsLayerShown(const GUID& layer) const = 0;
    virtual void ShowLayer(const GUID& layer) = 0;
    // A Yes/No question with the question icon; true for Yes.
    virtual bool AskYesNo(const QString& question) = 0;
};

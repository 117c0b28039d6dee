#pragma once
// Editing a record in the item sheet, with the layers of the calendar's store: what the
// plug-in installs with CAlarmEvent::SetItemEditHost.
#include "plugins/calendar/IItemEditHost.h"

class QWidget;

class CItemSheetHost : public IItemEditHost {
public:
    // The sheets open over parent (none: over the active window).
    explicit CItemSheetHost(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }

    bool RunItemSheet(CAlarmEvent& working, const ItemSheetTexts& texts) override;
    // A layer the store does not know counts as shown: there is nothing to show.
    bool IsLayerShown(const GUID& layer) const override;
    void ShowLayer(const GUID& layer) override;
    bool AskYesNo(const QString& question) override;

private:
    QWidget* m_parent;
};

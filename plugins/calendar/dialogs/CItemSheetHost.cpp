/*
 * Runs the item sheet modally on a caller's record and answers layer and yes/no questions through
 * the calendar's store and the message box service.
 */
#include "plugins/calendar/dialogs/CItemSheetHost.h"

#include "plugins/calendar/dialogs/CItemPropSheet.h"

#include "plugins/calendar/CAlarmEventHolder.h"

#include "platform/DialogService.h"

#include <QApplication>

bool CItemSheetHost::RunItemSheet(CAlarmEvent& working, const ItemSheetTexts& texts)
{
    CItemPropSheet sheet(working, texts, m_parent ? m_parent : QApplication::activeWindow());
    return sheet.DoModal() == IDOK;
}

bool CItemSheetHost::IsLayerShown(const GUID& layer) const
{
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    const int index = store.FindLayerIndex(&layer);
    // The negative index is tested first, so GetLayer is not asked for a layer that was not found.
    return index < 0 || store.GetLayer(index).m_bUseLayer != 0;
}

void CItemSheetHost::ShowLayer(const GUID& layer)
{
    CAlarmEventHolder::Instance().SetLayerVisible(1, layer);
}

bool CItemSheetHost::AskYesNo(const QString& question)
{
    return DialogService::MessageBox(question, QString(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

#include "filterui/CSetupEmailFiltry.h"

#include "filterui/CAddNewFilter.h"
#include "mail/filters/CSpamFilterCollection.h"

void CSetupEmailFiltry::ResetEditedFilter()
{
    CSpamFilter fresh;
    fresh.nUseCount = g_editFilter.nUseCount;
    fresh.tLastUse = g_editFilter.tLastUse;
    fresh.nRatingChange = g_editFilter.nRatingChange;
    g_editFilter = fresh;
}

BOOL CSetupEmailFiltry::AddFilterFromMessage(const QString& from, const QString& subject, const QString& header,
                                             const QString& body, QWidget* parent)
{
    g_bNewFilter = TRUE;
    ResetEditedFilter();
    g_editFilter.sText = from;
    CAddNewFilter editor(parent);
    editor.sPresetFrom = from;
    editor.sPresetSubject = subject;
    editor.sPresetHeader = header;
    editor.sPresetBody = body;
    if (editor.DoModal() != IDOK)
        return FALSE;
    editor.StoreResultsTo(g_editFilter);
    g_editFilter.nUseCount = 0;
    g_editFilter.fVersion = CSpamFilter::kVersion;
    // Add saves under the collection's lock and moves its change counter.
    CSpamFilterCollection::Global().Add(g_editFilter, TRUE);
    return TRUE;
}

BOOL CSetupEmailFiltry::EditSpamFilter(int index, QWidget* parent)
{
    CSpamFilterCollection& filters = CSpamFilterCollection::Global();
    if (!filters.GetAt(index, g_editFilter))
        return FALSE;
    g_bNewFilter = FALSE;
    CAddNewFilter editor(parent);
    if (editor.DoModal() != IDOK)
        return FALSE;
    editor.StoreResultsTo(g_editFilter);
    return filters.SetAt(index, g_editFilter, TRUE);
}

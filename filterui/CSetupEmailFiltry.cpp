/*
 * Shows the filter collection in a list and routes double-clicks and menu choices through
 * OnCommand to the add, edit and delete handlers. FillList copies a snapshot into rows, and each
 * row carries its filter's number in the collection as item data, because sorting moves rows away
 * from collection order. After a successful change the handlers call FillList again, since a
 * deletion shifts the numbers that follow. New and edited filters pass through the shared
 * g_editFilter and g_bNewFilter, which are set before the CAddNewFilter editor is created.
 */
#include "filterui/CSetupEmailFiltry.h"

#include "filterui/CAddNewFilter.h"
#include "filterui/FilterListRow.h"
#include "foundation/BCMenu.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/controls/ListCompare.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "mailui/EmailColumns.h"
#include "platform/DialogService.h"
#include "settings/SettingsPageFactories.h"
#include "settings/general/PageControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kLangAreYouSure = 26;
const QString kAutoSizeValue = QStringLiteral("_Auto_size_setup_filters");
const QString kLayoutValue = QStringLiteral("_LIST_CTRL_SPAM_FILTERS");
const char* const kPageRef = "$100 E-mail filters";
constexpr int kDeleteIcon = 8007;
constexpr int kMaxCellText = 1999;

} // namespace

CSetupEmailFiltry::CSetupEmailFiltry(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    QWidget* caption = AddPageCaption(QString::fromLatin1(kPageRef), QString::number(1029));
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("8041"));
    m_enable = NewCheckBox(group, ID_ENABLE, "$198 Use e-mail filters.");
    m_list = new CListCtrlExtra(group);
    m_list->setObjectName(QString::number(ID_LIST));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CSetupEmailFiltry::ShowContextMenu);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnCommand(ID_EDIT); });
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_enable);
    groupLayout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NewIconButton(this, ID_ADD, "$199 Add new", 8020, 20, 16), 1);
    buttons->addWidget(NewIconButton(this, ID_EDIT, "$200 Edit selected", 8025, 20, 16), 1);
    buttons->addWidget(NewIconButton(this, ID_DELETE, "$201 Delete selected", kDeleteIcon, 20, 16), 1);
    // Command targets of the column menu's two items.
    for (int id : {ID_AUTO_SIZE, ID_DEFAULT_WIDTHS}) {
        auto* hidden = new QPushButton(this);
        hidden->setObjectName(QString::number(id));
        hidden->hide();
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
}

void CSetupEmailFiltry::Register()
{
    RegisterSettingsPage(QString::fromLatin1(kPageRef), []() -> CSetupModalPage* { return new CSetupEmailFiltry; });
}

void CSetupEmailFiltry::OnInitDialog()
{
    // The fallback of 1 checks the box when no value is stored, so filtering shows as on until it
    // is switched off.
    m_enable->setChecked(MainKeyInt(u"_Setup_Email_Filters_bEnable", 1) != 0);
    m_list->InsertColumn(0, LangLine(185), CListCtrlExtra::LVCFMT_LEFT, 100, -1, CompareItemsText);
    m_list->InsertColumn(1, LangLine(186), CListCtrlExtra::LVCFMT_RIGHT, 100, -1, CompareItemsText);
    m_list->InsertColumn(2, LangLine(187), CListCtrlExtra::LVCFMT_RIGHT, 100, -1, CompareItemsText);
    m_list->InsertColumn(3, LangLine(202), CListCtrlExtra::LVCFMT_RIGHT, 100, -1, CompareItemsText);
    // Counts are compared as numbers, because as text 10 would sort before 9.
    m_list->InsertColumn(4, LangLine(179), CListCtrlExtra::LVCFMT_RIGHT, 100, -1, CompareItemsNumber);
    // The cell text begins with the month's name, so sorting it as text would put April before
    // January. CompareLastUse therefore reads the raw times through this pointer, which stays
    // valid because FillList refills the same m_lastUse member in place.
    m_list->InsertColumn(DATE_COLUMN, LangLine(180), CListCtrlExtra::LVCFMT_RIGHT, 100, -1, CompareLastUse,
                         reinterpret_cast<LPARAM>(&m_lastUse));
    m_list->InitPersistence(kLayoutValue, QString::fromUtf16(CALVORO_MAIN_KEY), TRUE, TRUE);
    m_list->SetColumnProportions({182, 83, 72, 33, 37, 88}, CListCtrlExtra::NO_FIXED_COLUMN);
    if (!m_list->RestoreColumnWidths())
        m_list->ResetColumnWidths();
    FillList();
    TakeSnapshot();
}

// The items are filter numbers used as indexes into m_lastUse, not row positions. Times 100 and
// 250 give an order of -1, returned as -1 for an ascending sort and 1 for a descending one. Equal
// times, or a number outside the vector, compare as equal.
int CSetupEmailFiltry::CompareLastUse(LPARAM item1, LPARAM item2, LPARAM sortRecord)
{
    const auto* record = reinterpret_cast<const ListSortRecord*>(sortRecord);
    const auto* lastUse = reinterpret_cast<const std::vector<int64_t>*>(record->compareParam);
    if (lastUse->size() < 2 || size_t(item1) >= lastUse->size() || size_t(item2) >= lastUse->size())
        return 0;
    const int64_t first = (*lastUse)[size_t(item1)];
    const int64_t second = (*lastUse)[size_t(item2)];
    const int order = first < second ? -1 : first > second ? 1 : 0;
    return record->ascending ? order : -order;
}

void CSetupEmailFiltry::FillList()
{
    // Holding the shared pointer keeps this snapshot alive through the loop, even if the
    // collection moves on to a new one meanwhile.
    const std::shared_ptr<const std::vector<CSpamFilter>> filters = CSpamFilterCollection::Global().GetSnapshot();
    m_list->DeleteAllItemsFast();
    m_lastUse.clear();
    m_lastUse.reserve(filters->size());
    std::vector<ListItemModel::NewRow> rows;
    rows.reserve(filters->size());
    for (size_t i = 0; i < filters->size(); ++i) {
        const CSpamFilter& filter = (*filters)[i];
        // Pushed in step with i, so that m_lastUse[i] belongs to the row whose data is i; an entry
        // skipped here would misdate the ones after it.
        m_lastUse.push_back(filter.tLastUse);
        ListItemModel::NewRow row;
        row.texts = FilterRowTexts(filter, kMaxCellText);
        row.data = LPARAM(i);
        rows.push_back(std::move(row));
    }
    m_list->Model()->AppendRows(std::move(rows));
    // Sorting waits until the rows and m_lastUse are complete, since the date comparison needs
    // both.
    m_list->RestoreSort(0, 1);
    // A zero timer runs the fit from the event loop, after this fill has finished; with the page
    // as context the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, &CSetupEmailFiltry::FitColumns);
}

void CSetupEmailFiltry::FitColumns()
{
    if (IsAutoSizeOn(kAutoSizeValue))
        m_list->FitColumnsToWidth();
}

void CSetupEmailFiltry::resizeEvent(QResizeEvent* event)
{
    CSetupModalPage::resizeEvent(event);
    QTimer::singleShot(0, this, &CSetupEmailFiltry::FitColumns);
}

void CSetupEmailFiltry::OnCommand(int id)
{
    switch (id) {
    case ID_ENABLE:
        WriteRegInt(u"_Setup_Email_Filters_bEnable", m_enable->isChecked() ? 1 : 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        break;
    case ID_ADD: OnAdd(); break;
    case ID_EDIT: OnEdit(); break;
    case ID_DELETE: OnDelete(); break;
    case ID_AUTO_SIZE: ToggleAutoSize(m_list, kAutoSizeValue, [this] { FitColumns(); }); break;
    case ID_DEFAULT_WIDTHS: ResetColumnSizes(m_list); break;
    default: break;
    }
    CSetupModalPage::OnCommand(id);
}

std::vector<int> CSetupEmailFiltry::SelectedRules() const
{
    std::vector<int> rules;
    if (m_list->selectionModel() == nullptr)
        return rules;
    // Takes the filter number from the item data rather than the row position: if rows 0 and 1
    // hold filters 5 and 2, the sorted result is 2, 5.
    for (const QModelIndex& row : m_list->selectionModel()->selectedRows())
        rules.push_back(int(m_list->GetItemData(row.row())));
    std::sort(rules.begin(), rules.end());
    return rules;
}

void CSetupEmailFiltry::OnAdd()
{
    g_bNewFilter = TRUE;
    ResetEditedFilter();
    CAddNewFilter editor(this);
    if (editor.DoModal() != IDOK)
        return;
    editor.StoreResultsTo(g_editFilter);
    g_editFilter.nUseCount = 0;
    CSpamFilterCollection::Global().Add(g_editFilter, TRUE);
    FillList();
}

void CSetupEmailFiltry::OnEdit()
{
    if (SelectedRules().empty())
        return;
    // The first selected row as the list shows it.
    int firstRow = m_list->GetItemCount();
    // The order of selectedRows is not relied on, so the lowest row is searched for: with rows 4
    // and 2 selected, 2 is edited. The start value lies past the last row and gets replaced,
    // because an empty selection has already returned.
    for (const QModelIndex& row : m_list->selectionModel()->selectedRows())
        firstRow = std::min(firstRow, row.row());
    if (EditSpamFilter(int(m_list->GetItemData(firstRow)), this))
        FillList();
}

void CSetupEmailFiltry::OnDelete()
{
    const std::vector<int> selected = SelectedRules();
    if (selected.empty())
        return;
    if (DialogService::MessageBox(LangLine(kLangAreYouSure), QString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CSpamFilterCollection& filters = CSpamFilterCollection::Global();
    // Marks everything before removing anything, so the numbers stay valid throughout the loop.
    // Taking out filter 2 at once would turn filter 5 into filter 4.
    for (int rule : selected)
        filters.MarkForRemoval(rule);
    filters.RemoveMarked(TRUE);
    FillList();
}

void CSetupEmailFiltry::ShowContextMenu(const QPoint& at)
{
    const bool selected = !SelectedRules().empty();
    BCMenu menu(this);
    menu.AppendODMenu(LangLine(199), 0, ID_ADD);
    menu.AppendODMenu(LangLine(200), selected ? 0 : MF_GRAYED, ID_EDIT);
    menu.AppendODMenu(LangLine(201), selected ? 0 : MF_GRAYED, ID_DELETE);
    menu.AppendODMenu(QString(), MF_SEPARATOR, 0);
    menu.AppendODMenu(LangLine(233), 0, ID_DEFAULT_WIDTHS);
    menu.AppendODMenu(LangLine(235), IsAutoSizeOn(kAutoSizeValue) ? MF_CHECKED : 0, ID_AUTO_SIZE);
    // The position arrives in viewport coordinates, which exclude the header, so it is mapped from
    // the viewport and not from the list.
    const QPoint screen = m_list->viewport()->mapToGlobal(at);
    // TPM_RETURNCMD returns the chosen id instead of sending it as a command; 0 means the menu was
    // closed without a choice.
    const UINT command = menu.TrackPopupMenu(TPM_RETURNCMD, screen.x(), screen.y(), GetSafeHwnd());
    if (command != 0)
        OnCommand(int(command));
}

void CSetupEmailFiltry::ResetEditedFilter()
{
    g_editFilter = CSpamFilter();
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
    // Loads the filter into the working rule first; a bad index returns before the new-filter flag
    // is changed.
    if (!filters.GetAt(index, g_editFilter))
        return FALSE;
    g_bNewFilter = FALSE;
    CAddNewFilter editor(parent);
    if (editor.DoModal() != IDOK)
        return FALSE;
    return filters.Update(index, [&editor](CSpamFilter& live) { editor.StoreResultsTo(live); }, TRUE);
}

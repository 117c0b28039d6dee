/*
 * Keeps a list control in step with the record store and turns clicks, keys, menu commands and
 * print jobs into work on its records. Each row carries a bare record pointer, and m_types gives
 * the type of each list column, so texts, colours, settings and printing go by type while the
 * derived pane supplies the content. CreateList must run before anything that touches the list.
 * m_arrSelection is the selection that other code sees; it follows the list's own selection except
 * while m_bRebuilding marks changes made by the code itself. Commands change the store and the
 * rows first and then tell the parent through Notify. In printing, BeginPrinting measures and
 * counts pages, and PrintPage relies on those measures.
 */
#include "plugins/calendar/panes/CRecordListPane.h"

#include "plugins/calendar/panes/ICalendarPaneParent.h"
#include "plugins/calendar/panes/RowPaintDelegate.h"

#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarValues.h"
#include "plugins/calendar/views/CCalendarPrintOptions.h"
#include "plugins/calendar/views/CCalendarWnd.h"

#include "foundation/BCMenu.h"
#include "foundation/HostLanguageText.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "foundation/controls/CListHeaderCtrl.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"

#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kCellInset = 5;
constexpr int kIconWidth = 21;
// Caps the stored column count that LoadListSettings accepts, so that an absurd value cannot cause
// a long loop.
constexpr int kMaxStoredColumns = CListCtrlExtra::MAX_COLUMNS;

// The value as a whole number, or defaultValue when it is missing or is no number.
int ReadSettingInt(const QString& section, const QString& name, int defaultValue)
{
    WCHAR buffer[32] = {};
    ReadCalendarValue(Wide(section), Wide(name), u"", buffer, 32);
    bool ok = false;
    // toInt needs the whole text to be a number: " 12 " gives 12 after trimming, while "12px"
    // gives defaultValue.
    const int value = QString::fromUtf16(buffer).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

void WriteSettingInt(const QString& section, const QString& name, int value)
{
    WriteCalendarInt(Wide(section), Wide(name), value);
}

QFont PrintFont(int points)
{
    // The size is in points, so it keeps its physical size at any printer resolution; the style
    // hint picks another serif face where the family is not installed.
    QFont font(QStringLiteral("Times New Roman"), points);
    font.setStyleHint(QFont::Serif);
    return font;
}

QFont TitleFont()
{
    QFont font = PrintFont(18);
    font.setItalic(true);
    font.setUnderline(true);
    return font;
}

int AlignmentOf(int format)
{
    // Only the two justification bits count here; other flags in the format are masked off, and
    // anything but right or centre is drawn left.
    switch (format & 3) {
    case CListCtrlExtra::LVCFMT_RIGHT:
        return Qt::AlignRight;
    case CListCtrlExtra::LVCFMT_CENTER:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}
} // namespace

// The list is not made here, because CreateList needs Kinds and DefaultLayout, which are pure
// virtual and cannot be reached while the base is still being constructed. m_list stays null until
// then.
CRecordListPane::CRecordListPane(int controlId, const QString& section, const QString& listValueName, QWidget* parent)
    : QWidget(parent)
    , m_nId(controlId)
    , m_section(section)
    , m_listValueName(listValueName)
{
    m_window.SetObject(this);
}

CRecordListPane::~CRecordListPane() = default;

void CRecordListPane::CreateList()
{
    m_list = new CListCtrlExtra(this);
    m_list->setObjectName(QStringLiteral("101"));
    m_list->setFrameShape(QFrame::StyledPanel);
    m_list->setItemDelegate(new RowPaintDelegate(
        [this](QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
            PaintCell(painter, option, index.row(), index.column());
        },
        m_list));
    m_list->horizontalHeader()->setSectionsMovable(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees the list's keys before the list does, which is how Delete reaches
    // DeleteSelection.
    m_list->installEventFilter(this);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](QPoint point) { ContextMenu(point); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (CAlarmEvent* record = RecordAt(index.row()))
            EditRecord(record);
    });
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        CAlarmEvent* record = RecordAt(index.row());
        // The column is checked against m_types before it is used as an index, and the repaint
        // happens only when ClickCell says that it changed something.
        if (record && index.column() < int(m_types.size()) && ClickCell(*record, m_types[size_t(index.column())]))
            m_list->viewport()->update();
    });
    connect(m_list, &CListCtrlExtra::ColumnClick, this, [this](int column) {
        if (column >= 0 && column < int(m_types.size()) && m_types[size_t(column)] == kPlusColumn) {
            // The menu opens under the left edge of the "+" heading; sectionViewportPosition takes
            // scrolling and dragged columns into account.
            const QHeaderView* header = m_list->horizontalHeader();
            ColumnMenu(header->mapToGlobal(QPoint(header->sectionViewportPosition(column), header->height())));
        }
    });
    // This is tied to the selection model the list has now. Giving the list another model later
    // would replace it and silence OnSelectionChanged.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelectionChanged(); });
    m_list->InitPersistence(m_listValueName, QString::fromUtf16(CALENDAR_KEY), FALSE, FALSE);
    // A starting layout only: LoadListSettings removes these columns and builds its own.
    for (int type : DefaultLayout())
        AddColumn(type);
    AddColumn(kPlusColumn);
}

QString CRecordListPane::LanguageLine(int line) const
{
    return HostLanguageText::Get(line);
}

void CRecordListPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutChildren(width(), height());
}

bool CRecordListPane::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the key, so the list does not handle Delete as well.
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelection();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CRecordListPane::Notify(int code)
{
    // The parent is looked up at each call; one that does not implement the interface is simply
    // not told.
    if (auto* parent = dynamic_cast<ICalendarViewParent*>(parentWidget()))
        parent->OnCalendarNotify(m_nId, code, Handle());
}

void CRecordListPane::SaveCalendarSettings()
{
    if (auto* parent = dynamic_cast<ICalendarPaneParent*>(parentWidget()))
        parent->SaveSettings(TRUE);
}

// Columns.

const CRecordListPane::ColumnKind* CRecordListPane::KindOf(int type) const
{
    // The result points into the vector that Kinds returns, so it is valid only as long as that
    // vector is unchanged.
    for (const ColumnKind& kind : Kinds())
        if (kind.type == type)
            return &kind;
    return nullptr;
}

int CRecordListPane::DefaultWidth(int type) const
{
    const ColumnKind* kind = KindOf(type);
    if (!kind)
        return 0;
    // With 96 dots per inch as 100 % scaling, 120 is 125 %, and the wider default applies from
    // there on.
    return logicalDpiX() >= 120 ? kind->hiDpiWidth : kind->width;
}

int CRecordListPane::ColumnOfType(int type) const
{
    // The result is an index into m_types and the list's columns, not the position on screen,
    // which differs once the user has dragged a heading.
    const auto found = std::find(m_types.begin(), m_types.end(), type);
    return found == m_types.end() ? -1 : int(found - m_types.begin());
}

std::vector<int> CRecordListPane::ColumnTypes() const
{
    // With m_types {1, 2, 100} and the second column dragged to the front, the order array is {1,
    // 0, 2} and the result {2, 1, 100}.
    std::vector<int> types;
    for (int column : m_list->GetColumnOrderArray())
        types.push_back(m_types[size_t(column)]);
    return types;
}

void CRecordListPane::AddColumn(int type, int width)
{
    const ColumnKind* kind = KindOf(type);
    // Unknown types and those already shown are dropped without a word, so wrong or repeated
    // entries in the stored settings do no more than vanish.
    if (!kind || ColumnOfType(type) >= 0)
        return;
    const int plus = ColumnOfType(kPlusColumn);
    // With m_types {1, 2, 100}, type 4 takes index 2 and gives {1, 2, 4, 100}. "+" itself, or a
    // type added while there is no "+", goes to the end.
    const int column = type != kPlusColumn && plus >= 0 ? plus : int(m_types.size());
    m_list->InsertColumn(column, kind->heading, kind->format, width >= 0 ? width : DefaultWidth(type), -1, kind->compare,
                         kind->compareParam);
    // m_types has to change together with the list's columns, at the same index; otherwise texts,
    // clicks and settings would go to the wrong type.
    m_types.insert(m_types.begin() + column, type);
    if (type == kPlusColumn)
        return;
    // Rows already in the list have no text for the new column, so it is filled in here. On an
    // empty list the loop does nothing.
    TakeNow();
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        m_list->SetItemText(row, column, ColumnText(*RecordAt(row), type));
}

void CRecordListPane::TakeNow()
{
    m_clockForm = CalendarDateText::CurrentClockForm();
    m_dtNow = COleDateTime::GetCurrentTime().m_dt;
}

void CRecordListPane::RemoveAllColumns()
{
    // Goes from the last column backwards, so that the indexes of those still left do not shift.
    while (!m_types.empty()) {
        m_list->DeleteColumn(int(m_types.size()) - 1);
        m_types.pop_back();
    }
}

void CRecordListPane::ToggleColumn(int type)
{
    const int column = ColumnOfType(type);
    if (column >= 0) {
        m_list->DeleteColumn(column);
        m_types.erase(m_types.begin() + column);
    } else {
        // A column switched back on gets its default width and the place before "+", not the width
        // and place it had before.
        AddColumn(type);
    }
}

void CRecordListPane::BuildColumnMenu(BCMenu& menu) const
{
    // "+" is left out, so the user cannot remove the column that opens this menu.
    for (const ColumnKind& kind : Kinds())
        if (kind.type != kPlusColumn)
            menu.AppendODMenu(kind.heading, ColumnOfType(kind.type) >= 0 ? MF_CHECKED : MF_UNCHECKED,
                              ID_COLUMN_BASE + UINT(kind.type));
}

void CRecordListPane::ColumnMenu(QPoint screen)
{
    BCMenu menu(this);
    BuildColumnMenu(menu);
    const UINT command = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x(), screen.y(), Handle());
    // A dismissed menu returns 0, which the first test catches before the unsigned subtraction
    // could wrap around; KindOf then rejects numbers that are no type of this pane.
    if (command <= ID_COLUMN_BASE || !KindOf(int(command - ID_COLUMN_BASE)))
        return;
    ToggleColumn(int(command - ID_COLUMN_BASE));
    SaveCalendarSettings();
}

// Settings.

void CRecordListPane::LoadListSettings()
{
    // The pane's own values come first, because RebuildList at the end calls IsListed and
    // ColumnText, which may depend on them.
    LoadOwnSettings();
    RemoveAllColumns();
    // The default of -1 tells a missing count from a stored 0: the first brings the default
    // layout, the second a list with nothing but "+".
    const int count = ReadSettingInt(m_section, QStringLiteral("ColumnCount"), -1);
    if (count < 0) {
        for (int type : DefaultLayout())
            AddColumn(type);
        AddColumn(kPlusColumn);
    } else {
        for (int position = 0; position < std::min(count, kMaxStoredColumns); ++position) {
            // A missing entry reads as "+", which AddColumn takes once and then ignores. Types
            // read after "+" still go in before it, so "+" ends up last wherever it was stored: 1,
            // 100, 2 loads as 1, 2, 100.
            const int type = ReadSettingInt(m_section, QString::number(position), kPlusColumn);
            // A missing width stays -1, which AddColumn turns into the type's default.
            const int width = ReadSettingInt(m_section, QStringLiteral("Width_%1").arg(position), -1);
            AddColumn(type, width);
        }
        if (ColumnOfType(kPlusColumn) < 0)
            AddColumn(kPlusColumn);
    }
    RebuildList();
}

void CRecordListPane::SaveListSettings()
{
    SaveOwnSettings();
    // Columns are written in display order, so an order made by dragging becomes the plain column
    // order at the next load.
    const std::vector<int> order = m_list->GetColumnOrderArray();
    // Entries of an earlier, longer layout are not removed here; the count keeps them from being
    // read.
    WriteSettingInt(m_section, QStringLiteral("ColumnCount"), int(order.size()));
    for (size_t position = 0; position < order.size(); ++position) {
        WriteSettingInt(m_section, QString::number(position), m_types[size_t(order[position])]);
        WriteSettingInt(m_section, QStringLiteral("Width_%1").arg(position), m_list->GetColumnWidth(order[position]));
    }
    m_list->SaveState();
}

// Rows and selection.

CAlarmEvent* CRecordListPane::RecordAt(int row) const
{
    // Callers may pass the row -1 of an invalid index, as ContextMenu does for a click below the
    // rows, and get null.
    if (row < 0 || row >= m_list->GetItemCount())
        return nullptr;
    return reinterpret_cast<CAlarmEvent*>(m_list->GetItemData(row));
}

int CRecordListPane::RowOf(const CAlarmEvent* record) const
{
    // Compares the pointers without following them. The search is linear, so it costs more as the
    // list grows.
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (RecordAt(row) == record)
            return row;
    return -1;
}

void CRecordListPane::UpdateRow(const CAlarmEvent* record)
{
    // A record without a row is ignored. IsListed is not asked again, so a record that no longer
    // passes the filter keeps its row until RebuildList.
    const int row = RowOf(record);
    if (row < 0)
        return;
    TakeNow();
    for (size_t column = 0; column < m_types.size(); ++column)
        if (m_types[column] != kPlusColumn)
            m_list->SetItemText(row, int(column), ColumnText(*record, m_types[column]));
}

void CRecordListPane::RebuildList()
{
    // Emptying and refilling the list changes its selection. Without this flag OnSelectionChanged
    // would take that for the user's doing, clear m_arrSelection and notify the parent.
    m_bRebuilding = true;
    // A copy, since m_arrSelection is rebuilt below. These pointers are only compared with listed
    // records, never followed, so one whose record has left the store does no harm.
    const std::vector<CAlarmEvent*> previous = m_arrSelection;
    TakeNow();
    m_list->clearSelection();
    m_list->DeleteAllItemsFast();
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    std::vector<ListItemModel::NewRow> rows;
    for (int i = 0; i < store.GetEventCount(); ++i) {
        CAlarmEvent* record = store.GetEvent(i);
        if (!record->m_bUseEvent || !IsListed(*record))
            continue;
        ListItemModel::NewRow row;
        row.texts.reserve(m_types.size());
        for (int type : m_types)
            row.texts.push_back(type == kPlusColumn ? QString() : ColumnText(*record, type));
        row.data = reinterpret_cast<LPARAM>(record);
        rows.push_back(std::move(row));
    }
    // Each row goes in at the top: the list shows the store's order reversed until sorted.
    std::reverse(rows.begin(), rows.end());
    m_list->Model()->AppendRows(std::move(rows));
    // Sorting comes before the selection is restored, so the row numbers below are final and
    // m_arrSelection follows the order shown.
    m_list->RestoreSort(DefaultSortColumn(), 1);
    m_arrSelection.clear();
    if (!previous.empty()) {
        QItemSelection selection;
        for (int row = 0; row < m_list->GetItemCount(); ++row) {
            CAlarmEvent* record = RecordAt(row);
            if (std::find(previous.begin(), previous.end(), record) == previous.end())
                continue;
            // The range spans all columns because OnSelectionChanged uses selectedRows, which
            // reports a row only when every cell in it is selected.
            selection.select(m_list->Model()->index(row, 0), m_list->Model()->index(row, m_list->GetColumnCount() - 1));
            m_arrSelection.push_back(record);
            // NoUpdate moves the current row without touching the selection. The last record found
            // again ends up as the current one.
            m_list->selectionModel()->setCurrentIndex(m_list->Model()->index(row, 0), QItemSelectionModel::NoUpdate);
        }
        m_list->selectionModel()->select(selection, QItemSelectionModel::Select);
    }
    m_bRebuilding = false;
}

void CRecordListPane::OnSelectionChanged()
{
    if (m_bRebuilding)
        return;
    m_arrSelection.clear();
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // selectedRows promises no order; sorting makes index 0 of GetSelectedItem the topmost
    // selected row.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows)
        m_arrSelection.push_back(RecordAt(index.row()));
    Notify(CALN_SELECTION_CHANGED);
}

void CRecordListPane::SelectRow(int row, bool focus)
{
    const QModelIndex first = m_list->Model()->index(row, 0);
    // Rows widens the single cell to its whole row, and Select adds to what is already selected.
    m_list->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (focus)
        m_list->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
}

CAlarmEvent* CRecordListPane::GetSelectedItem(int index) const
{
    if (index < 0 || index >= int(m_arrSelection.size()))
        return nullptr;
    CAlarmEvent* record = m_arrSelection[size_t(index)];
    // The store can lose a record while m_arrSelection still holds its pointer, so callers must
    // expect null even for an index below GetSelectedCount.
    return CAlarmEventHolder::Instance().ContainsEvent(record) ? record : nullptr;
}

bool CRecordListPane::EnsureItemVisible(const CAlarmEvent* record)
{
    const int row = RowOf(record);
    if (row < 0)
        return false;
    m_list->scrollTo(m_list->Model()->index(row, 0));
    return true;
}

void CRecordListPane::SelectOnlyItem(CAlarmEvent* record)
{
    // Keeps the change quiet: whoever sets the selection from outside gets no
    // CALN_SELECTION_CHANGED back.
    m_bRebuilding = true;
    m_list->clearSelection();
    m_arrSelection.clear();
    if (record && CAlarmEventHolder::Instance().ContainsEvent(record)) {
        if (const int row = RowOf(record); row >= 0)
            SelectRow(row, true);
        // The record counts as selected even when the filter hides it and it has no row. A null or
        // unknown record just clears the selection.
        m_arrSelection.push_back(record);
    }
    m_bRebuilding = false;
}

void CRecordListPane::AddItemToSelection(CAlarmEvent* record)
{
    if (!record || !CAlarmEventHolder::Instance().ContainsEvent(record) || IsItemSelected(record))
        return;
    m_bRebuilding = true;
    // Appended in the order of the calls, so m_arrSelection need not be in row order after this.
    m_arrSelection.push_back(record);
    if (const int row = RowOf(record); row >= 0)
        SelectRow(row, false);
    m_bRebuilding = false;
}

bool CRecordListPane::IsItemSelected(const CAlarmEvent* record) const
{
    return std::find(m_arrSelection.begin(), m_arrSelection.end(), record) != m_arrSelection.end();
}

// Commands.

void CRecordListPane::BuildContextMenu(BCMenu& menu, CAlarmEvent* hit) const
{
    const bool task = IsTaskList();
    const int selected = m_list->GetSelectedCount();
    // Edit needs exactly one selected row and a click on a row.
    const bool single = hit && selected == 1;
    menu.AppendODMenu(LanguageLine(task ? 1938 : 1937) + QStringLiteral("..."), MF_STRING, ID_CAL_NEW_EVENT);
    // The text depends on how many rows are selected, but the entry is enabled only over a row.
    // The command deletes the whole selection, not just the record under the pointer.
    menu.AppendODMenu(LanguageLine(selected >= 2 ? 201 : (task ? 1960 : 1958)), hit ? MF_ENABLED : MF_GRAYED, ID_CAL_DELETE);
    menu.AppendODMenu(LanguageLine(task ? 1959 : 1957) + QStringLiteral("..."), single ? MF_ENABLED : MF_GRAYED, ID_CAL_EDIT);
    AddRecordCommands(menu, hit, single);
    menu.AppendODMenu({}, MF_SEPARATOR, 0);
    auto* print = new BCMenu(&menu);
    print->AppendODMenu(HostLanguageText::TranslateText(QStringLiteral("#57609 Print preview")), MF_STRING,
                        ID_CAL_PRINT_PREVIEW);
    print->AppendODMenu(HostLanguageText::TranslateText(QStringLiteral("#57607 Print")), MF_STRING, ID_CAL_PRINT);
    menu.AppendODMenu(LanguageLine(2002), MF_POPUP, 0, {}, print);
}

void CRecordListPane::AddRecordCommands(BCMenu&, const CAlarmEvent*, bool) const
{
}

bool CRecordListPane::RunRecordCommand(UINT, CAlarmEvent*)
{
    return false;
}

bool CRecordListPane::ClickCell(CAlarmEvent&, int)
{
    return false;
}

const QPixmap* CRecordListPane::CellIcon(const CAlarmEvent&, int) const
{
    return nullptr;
}

void CRecordListPane::ContextMenu(QPoint point)
{
    CAlarmEvent* hit = RecordAt(m_list->indexAt(point).row());
    BCMenu menu(this);
    BuildContextMenu(menu, hit);
    const QPoint screen = m_list->viewport()->mapToGlobal(point);
    const UINT command = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x(), screen.y(), Handle());
    // 0 means that the menu was closed without a choice.
    if (command != 0)
        RunCommand(command, hit);
    m_list->viewport()->update();
}

void CRecordListPane::RunCommand(UINT command, CAlarmEvent* hit)
{
    switch (command) {
    case ID_CAL_NEW_EVENT:
        NewRecord();
        break;
    case ID_CAL_DELETE:
        DeleteSelection();
        break;
    case ID_CAL_EDIT:
        if (hit)
            EditRecord(hit);
        break;
    case ID_CAL_PRINT_PREVIEW:
        PrintPreview();
        break;
    case ID_CAL_PRINT:
        Print(TRUE);
        break;
    default:
        // Commands not known here are left to the derived pane, which added them in
        // AddRecordCommands.
        RunRecordCommand(command, hit);
        break;
    }
}

void CRecordListPane::NewRecord()
{
    const DATE start = CCalendarWnd::SnapTime(COleDateTime::GetCurrentTime().m_dt);
    CAlarmEvent* record = CAlarmEventHolder::Instance().AddNewItem(IsTaskList() ? TRUE : FALSE, start);
    // Without a new record there is neither a row nor a notification.
    if (!record)
        return;
    TakeNow();
    // A new record that the filter excludes gets no row, yet the parent is still told below,
    // because the store has changed.
    if (record->m_bUseEvent && IsListed(*record)) {
        ListItemModel::NewRow row;
        for (int type : m_types)
            row.texts.push_back(type == kPlusColumn ? QString() : ColumnText(*record, type));
        row.data = reinterpret_cast<LPARAM>(record);
        std::vector<ListItemModel::NewRow> rows;
        rows.push_back(std::move(row));
        // Puts the one row in at its sorted place, which spares a full RebuildList.
        m_list->InsertRowsSorted(std::move(rows));
    }
    Notify(CALN_ITEMS_CHANGED);
}

bool CRecordListPane::ConfirmDelete() const
{
    return DialogService::MessageBox(LanguageLine(m_arrSelection.size() >= 2 ? 2039 : (IsTaskList() ? 1967 : 1966)), LanguageLine(248),
                                     MB_YESNO | MB_ICONQUESTION)
        == IDYES;
}

void CRecordListPane::DeleteSelection()
{
    if (m_arrSelection.empty())
        return;
    if (ConfirmDelete()) {
        // Deleting rows changes the list's selection. The flag stops OnSelectionChanged from
        // clearing m_arrSelection while the loop below is walking through it.
        m_bRebuilding = true;
        CAlarmEventHolder& store = CAlarmEventHolder::Instance();
        for (CAlarmEvent* record : m_arrSelection) {
            // The row goes before its record, so that no row is left pointing at a deleted one.
            // The number is looked up anew each time, because every deletion shifts the rows below
            // it.
            if (const int row = RowOf(record); row >= 0)
                m_list->DeleteItem(row);
            // A record may have left the store since it was selected; then only its row is
            // removed.
            if (store.ContainsEvent(record))
                store.DeleteEvent(record);
        }
        m_arrSelection.clear();
        m_list->clearSelection();
        m_bRebuilding = false;
        // One notification covers the whole batch.
        Notify(CALN_ITEMS_CHANGED);
    }
    // The message box took the focus; the list gets it back after either answer.
    m_list->setFocus(Qt::OtherFocusReason);
}

void CRecordListPane::EditRecord(CAlarmEvent* record)
{
    // When EditItem returns false, the row's texts stay as they are and the parent hears nothing.
    if (record->EditItem(FALSE)) {
        UpdateRow(record);
        Notify(CALN_ITEMS_MODIFIED);
    }
    m_list->viewport()->update();
}

// Drawing.

void CRecordListPane::PaintCell(QPainter& painter, const QStyleOptionViewItem& option, int row, int column) const
{
    const CAlarmEvent* record = RecordAt(row);
    if (!record || column >= int(m_types.size()))
        return;
    const RowStyle style = RowStyleOf(*record, (option.state & QStyle::State_Selected) != 0);
    painter.fillRect(option.rect, style.background);
    QRect text = option.rect.adjusted(kCellInset, 0, -kCellInset, 0);
    // The background is filled before clipping, so it covers the whole cell, while icon and text
    // stop 5 pixels short of either side.
    painter.setClipRect(text);
    if (const QPixmap* icon = CellIcon(*record, m_types[size_t(column)])) {
        painter.drawPixmap(text.topLeft(), *icon);
        // In a cell starting at x = 100 the icon is drawn at 105 and the text begins at 126.
        text.setLeft(text.left() + kIconWidth);
    }
    QFont font = m_list->font();
    font.setStrikeOut(style.struckOut);
    painter.setFont(font);
    painter.setPen(style.text);
    // KindOf cannot give null here, since AddColumn admits only types that it knows.
    const int alignment = AlignmentOf(KindOf(m_types[size_t(column)])->format);
    painter.drawText(text, alignment | Qt::AlignVCenter | Qt::TextSingleLine, m_list->GetItemText(row, column));
    // Clipping ends here because the dotted focus line runs over the full width of the cell.
    painter.setClipping(false);
    if ((option.state & QStyle::State_HasFocus) && m_list->hasFocus()) {
        painter.setPen(QPen(style.text, 1, Qt::DotLine));
        painter.drawLine(option.rect.bottomLeft() + QPoint(0, -1), option.rect.bottomRight() + QPoint(0, -1));
    }
}

// Printing.

bool CRecordListPane::AskPrintOptions()
{
    CCalendarPrintOptions options(this);
    options.m_strTitle = m_strPrintTitle;
    options.m_bPrintPrivate = m_bPrintPrivate != 0;
    // Cancelling leaves the title and the choice about private records as they were, and both
    // callers then print nothing.
    if (options.exec() != QDialog::Accepted)
        return false;
    m_strPrintTitle = options.m_strTitle;
    m_bPrintPrivate = options.m_bPrintPrivate ? 1 : 0;
    return true;
}

void CRecordListPane::PrintPreview()
{
    if (AskPrintOptions())
        DoPrintPreview();
}

void CRecordListPane::Print(BOOL askOptions)
{
    // Without asking, the title and private setting of the last accepted dialog apply, or their
    // initial values.
    if (!askOptions || AskPrintOptions())
        DoPrint();
}

std::vector<const CAlarmEvent*> CRecordListPane::PrintedRecords() const
{
    std::vector<const CAlarmEvent*> records;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        const CAlarmEvent* record = RecordAt(row);
        if (m_bPrintPrivate || !record->m_bPrivate)
            records.push_back(record);
    }
    return records;
}

void CRecordListPane::BeginPrinting(QPainter& painter, QPrinter& printer)
{
    CPrintableView::BeginPrinting(painter, printer);
    const int dpi = printer.logicalDpiY();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    // At 600 dots per inch this is 60000 / 252 = 238 dots, about 10 mm. It is measured from the
    // edge of the paper, not of the printable area.
    m_nMargin = dpi * 100 / 252;
    m_nUsableWidth = paper.width() - 2 * m_nMargin;
    int usable = paper.height() - 2 * m_nMargin;
    m_nTitleHeight = 0;
    if (!m_strPrintTitle.isEmpty()) {
        m_nTitleHeight = QFontMetrics(TitleFont(), &printer).height();
        // The title takes its own height and one more margin as a gap; PrintPage moves down by the
        // same sum, so the two must stay equal.
        usable -= m_nTitleHeight + m_nMargin;
    }
    m_nRowHeight = QFontMetrics(PrintFont(12), &printer).boundingRect(QStringLiteral("ABC123")).height() + dpi * 40 / 252;
    // One row is set aside for the headings: 3000 usable dots with rows of 190 hold 15, which
    // leaves 14 for records. The inner max prevents a division by zero, the outer one a page
    // without records.
    m_nRowsPerPage = std::max(1, usable / std::max(1, m_nRowHeight) - 1);
    const int rows = int(PrintedRecords().size());
    // Rounds up: 30 records at 14 a page give 43 / 14 = 3 pages. An empty list still prints one
    // page with its headings. PrintPage collects the records again, so the list must not change in
    // between.
    m_nPageCount = std::max(1, (rows + m_nRowsPerPage - 1) / m_nRowsPerPage);
    m_nCurPage = 1;
}

void CRecordListPane::PrintPage(QPainter& painter, QPrinter&)
{
    int top = m_nMargin;
    if (!m_strPrintTitle.isEmpty()) {
        painter.setFont(TitleFont());
        painter.setPen(Qt::black);
        painter.drawText(QRect(m_nMargin, top, m_nUsableWidth, m_nTitleHeight), Qt::AlignHCenter | Qt::TextSingleLine,
                         m_strPrintTitle);
        top += m_nTitleHeight + m_nMargin;
    }
    std::vector<int> columns;
    int screenWidth = 0;
    for (int column : m_list->GetColumnOrderArray()) {
        // "+" is neither printed nor counted in the width, so the other columns share the whole
        // page.
        if (m_types[size_t(column)] == kPlusColumn)
            continue;
        columns.push_back(column);
        screenWidth += m_list->GetColumnWidth(column);
    }
    std::vector<int> widths;
    // Columns keep their screen proportions: 100 and 300 pixels on a usable width of 4000 dots
    // become 1000 and 3000. Rounding down keeps the sum within that width, and the test avoids
    // dividing by zero.
    for (int column : columns)
        widths.push_back(screenWidth > 0 ? int(double(m_list->GetColumnWidth(column)) * m_nUsableWidth / screenWidth) : 0);
    // A null record makes PrintRow draw the headings, which thus appear on every page.
    PrintRow(painter, top, columns, widths, nullptr);
    const std::vector<const CAlarmEvent*> records = PrintedRecords();
    // With 14 rows a page, page 2 starts at index 14 and ends at 27, or earlier if the records run
    // out.
    const size_t first = size_t(m_nCurPage - 1) * size_t(m_nRowsPerPage);
    for (size_t i = first; i < records.size() && i < first + size_t(m_nRowsPerPage); ++i) {
        top += m_nRowHeight;
        PrintRow(painter, top, columns, widths, records[i]);
    }
}

void CRecordListPane::PrintRow(QPainter& painter, int top, const std::vector<int>& columns,
                               const std::vector<int>& widths, const CAlarmEvent* record) const
{
    // The number of dots in 1/96 inch, so the distances below can be given as screen pixels: at
    // 600 dots per inch it is 6.25, and 7 units are 43 dots.
    const double unit = painter.device()->logicalDpiX() / 96.0;
    RowStyle style{QColor(128, 128, 128), Qt::white, false};
    if (record) {
        style = RowStyleOf(*record, false);
        // Records are printed on the list's base colour instead of their own background; text
        // colour and strike-out are kept.
        style.background = m_list->palette().color(QPalette::Base);
    }
    QFont font = PrintFont(12);
    font.setStrikeOut(style.struckOut);
    painter.setFont(font);
    int x = m_nMargin;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int column = columns[i];
        const int type = m_types[size_t(column)];
        const int textStart = x;
        // The frame starts 7 units left of the text and so covers the end of the previous cell. At
        // 96 dots per inch, a column of width 100 with its text at 40 spans 33 to 140, and the
        // next starts at 133.
        const QRect cell(textStart - int(7 * unit), top - int(2 * unit), widths[i] + int(7 * unit), m_nRowHeight);
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(style.background);
        painter.drawRect(cell);
        QRect text(textStart, top, widths[i] - int(5 * unit), m_nRowHeight - int(2 * unit));
        if (record) {
            if (const QPixmap* icon = CellIcon(*record, type)) {
                const int side = int(16 * unit);
                // Icons are scaled to 16 units a side and centred in the row, so they keep their
                // size relative to the text on any printer.
                painter.drawPixmap(QRect(text.left(), text.center().y() - side / 2, side, side), *icon);
                text.setLeft(text.left() + side + int(5 * unit));
            }
        }
        // Texts are made afresh rather than copied from the list, but with the clock values of the
        // last TakeNow.
        const QString value = record ? ColumnText(*record, type) : m_list->Model()->Heading(column);
        painter.setPen(style.text);
        painter.drawText(text, AlignmentOf(KindOf(type)->format) | Qt::AlignVCenter | Qt::TextSingleLine, value);
        x += widths[i];
    }
}

/*
 * Offers a table view, its model and its header through row and column calls in the style of a
 * list control, with sorting and a layout kept in the registry. Comparers, their parameters and
 * the directions lie in arrays by logical column and move along when a column is inserted or
 * deleted. A header click leads to SortByColumn, which inverts the stored direction before it
 * sorts. InitPersistence works on the columns present at that moment, so insert them first.
 */
#include "foundation/controls/CListCtrlExtra.h"

#include "foundation/CBusyCursor.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/SystemColors.h"
#include "foundation/controls/CListHeaderCtrl.h"
#include "foundation/controls/ListItemModel.h"
#include "foundation/controls/ListLayoutValues.h"
#include "platform/WideText.h"

#include <QKeyEvent>
#include <QPainter>

#include <cstring>

namespace {
// Without the key or the value the grid is shown; a stored value shows it only when it begins with
// "1".
bool ReadGridLinesSetting()
{
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_READ))
        return true;
    WCHAR buffer[3];
    std::memset(buffer, 0, sizeof buffer);
    if (!key.ReadData(u"VH_ShowGridLinesInListControls", buffer, sizeof buffer))
        return true;
    return buffer[0] == u'1';
}

Qt::Alignment AlignmentOf(int format)
{
    // Only the two lowest bits hold the alignment, so other flags in the format do not disturb it.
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

CListCtrlExtra::CListCtrlExtra(QWidget* parent)
    : QTableView(parent)
    , m_model(new ListItemModel(this))
    , m_header(new CListHeaderCtrl(this))
{
    setHorizontalHeader(m_header);
    setModel(m_model);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
    setShowGrid(ReadGridLinesSetting());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each release of the header restarts the single shot, so several quick changes end in one
    // write to the registry.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(SAVE_DELAY_MS);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        RememberWidths();
        SaveState();
    });
    connect(m_header, &CListHeaderCtrl::ReleasedCapture, this, [this] { m_saveTimer.start(); });
    connect(m_header, &QHeaderView::sectionClicked, this, &CListCtrlExtra::OnColumnClick);
}

bool CListCtrlExtra::HasGridLines() const
{
    return showGrid();
}

int CListCtrlExtra::InsertColumn(int column, const QString& heading, int format, int width, int, PFNLVCOMPARE compare,
                                 LPARAM compareParam)
{
    const int inserted = m_model->InsertColumn(column, heading, AlignmentOf(format));
    if (inserted >= 0 && inserted < MAX_COLUMNS) {
        // The columns behind it move one place on, with their comparers and directions.
        for (int later = MAX_COLUMNS - 1; later > inserted; --later) {
            // Copying from the last column down reads each entry before it is overwritten: for an
            // insertion at 1, entry 2 goes to 3 before 1 goes to 2.
            m_ascending[size_t(later)] = m_ascending[size_t(later) - 1];
            m_compareParams[size_t(later)] = m_compareParams[size_t(later) - 1];
            m_compareFunctions[size_t(later)] = m_compareFunctions[size_t(later) - 1];
        }
        m_ascending[size_t(inserted)] = FALSE;
        // The sorted column keeps its sort under its new number.
        if (m_sortColumn >= inserted)
            ++m_sortColumn;
        m_compareFunctions[size_t(inserted)] = compare;
        m_compareParams[size_t(inserted)] = compareParam;
    }
    // A negative width means as wide as the heading needs.
    m_header->resizeSection(inserted, width >= 0 ? width : m_header->sectionSizeHint(inserted));
    return inserted;
}

BOOL CListCtrlExtra::DeleteColumn(int column)
{
    if (column >= 0 && column < MAX_COLUMNS) {
        // Here the copying runs upwards, since each entry takes the value of the one behind it;
        // the freed last entry is cleared afterwards.
        for (int later = column; later < MAX_COLUMNS - 1; ++later) {
            m_ascending[size_t(later)] = m_ascending[size_t(later) + 1];
            m_compareParams[size_t(later)] = m_compareParams[size_t(later) + 1];
            m_compareFunctions[size_t(later)] = m_compareFunctions[size_t(later) + 1];
        }
        m_ascending[MAX_COLUMNS - 1] = FALSE;
        m_compareParams[MAX_COLUMNS - 1] = 0;
        m_compareFunctions[MAX_COLUMNS - 1] = nullptr;
        // Deleting the sorted column leaves no sorted column, and one further to the right moves
        // down by one.
        if (m_sortColumn == column)
            m_sortColumn = -1;
        else if (m_sortColumn > column)
            --m_sortColumn;
    }
    return m_model->DeleteColumn(column) ? TRUE : FALSE;
}

int CListCtrlExtra::GetColumnCount() const
{
    return m_model->columnCount();
}

int CListCtrlExtra::GetColumnWidth(int column) const
{
    return m_header->sectionSize(column);
}

void CListCtrlExtra::SetColumnWidth(int column, int width)
{
    m_header->resizeSection(column, width);
}

std::vector<int> CListCtrlExtra::GetColumnOrderArray() const
{
    std::vector<int> order;
    for (int position = 0; position < m_header->count(); ++position)
        order.push_back(m_header->logicalIndex(position));
    return order;
}

BOOL CListCtrlExtra::SetColumnOrderArray(const std::vector<int>& order)
{
    // Only the number of entries is checked; the caller must name each column once.
    if (int(order.size()) != m_header->count())
        return FALSE;
    // Positions are filled from the left, and a move only shifts sections to its right, so those
    // already placed stay. For {2, 0, 1}, moving column 2 to the front already gives the whole
    // order.
    for (int position = 0; position < int(order.size()); ++position)
        m_header->moveSection(m_header->visualIndex(order[size_t(position)]), position);
    return TRUE;
}

int CListCtrlExtra::InsertItem(int row, const QString& text, int image)
{
    return m_model->InsertItem(row, text, image);
}

BOOL CListCtrlExtra::SetItemText(int row, int column, const QString& text)
{
    return m_model->SetItemText(row, column, text) ? TRUE : FALSE;
}

QString CListCtrlExtra::GetItemText(int row, int column) const
{
    return m_model->GetItemText(row, column);
}

BOOL CListCtrlExtra::SetItemData(int row, LPARAM data)
{
    return m_model->SetItemData(row, data) ? TRUE : FALSE;
}

LPARAM CListCtrlExtra::GetItemData(int row) const
{
    return m_model->GetItemData(row);
}

int CListCtrlExtra::GetItemCount() const
{
    return m_model->rowCount();
}

BOOL CListCtrlExtra::DeleteItem(int row)
{
    return m_model->DeleteItem(row) ? TRUE : FALSE;
}

void CListCtrlExtra::DeleteAllItemsFast()
{
    m_model->DeleteAllItems();
}

int CListCtrlExtra::GetSelectedCount() const
{
    return int(selectionModel()->selectedRows().size());
}

void CListCtrlExtra::SetSingleSelection(bool single)
{
    setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

std::vector<QPixmap> CListCtrlExtra::SetImageList(const std::vector<QPixmap>& images)
{
    std::vector<QPixmap> previous = m_model->Images();
    m_model->SetImages(images);
    // The first image sets the icon size for the whole view.
    if (!images.empty())
        setIconSize(images.front().size());
    return previous;
}

void CListCtrlExtra::SetEmptyText(const QString& text)
{
    m_emptyText = text;
    viewport()->update();
}

void CListCtrlExtra::SetHeaderTooltips(bool enabled)
{
    m_header->SetTooltipsEnabled(enabled);
}

BOOL CListCtrlExtra::GetSortDirection(int column) const
{
    return column >= 0 && column < MAX_COLUMNS ? m_ascending[size_t(column)] : FALSE;
}

void CListCtrlExtra::OnColumnClick(int column)
{
    if (column >= 0 && column < MAX_COLUMNS && m_compareFunctions[size_t(column)] != nullptr) {
        CBusyCursor busy(this);
        SortByColumn(column);
    }
    // Sent for columns without a comparer too, and after the sort, so a receiver finds the rows in
    // their new order.
    emit ColumnClick(column);
}

void CListCtrlExtra::UpdateHeaderArrows(int column, bool ascending)
{
    m_header->SetSortArrow(column, ascending);
}

void CListCtrlExtra::SortByColumn(int column)
{
    if (column < 0 || column >= MAX_COLUMNS)
        return;
    // The column is noted even when there are too few rows to sort, so that RestoreSort can use it
    // once the list is filled.
    m_sortColumn = column;
    if (m_model->rowCount() < 2)
        return;
    const PFNLVCOMPARE compare = m_compareFunctions[size_t(column)];
    if (compare == nullptr)
        return;
    BOOL& ascending = m_ascending[size_t(column)];
    // Directions start as FALSE, so the first sort of a column runs with TRUE and the next with
    // FALSE.
    ascending = ascending ? FALSE : TRUE;
    UpdateHeaderArrows(column, ascending != FALSE);
    // A comparer receives the address of this record as its last argument, not the parameter given
    // to InsertColumn, which travels inside the record. The record lives only for the duration of
    // the sort.
    ListSortRecord record{m_compareParams[size_t(column)], ascending, nullptr};
    const SnapshotCompare builtIn = BuiltInSnapshotCompare(compare);
    if (builtIn == nullptr) {
        m_model->SortItems(compare, reinterpret_cast<LPARAM>(&record));
        return;
    }
    ListSortSnapshot snapshot;
    // Texts and item data are fetched once for each row here, instead of again at every
    // comparison.
    for (int row = 0; row < m_model->rowCount(); ++row)
        snapshot.Add(m_model->GetItemText(row, column), m_model->GetItemData(row));
    record.snapshot = &snapshot;
    // The snapshot holds the rows in their present order, so a built-in comparer needs
    // no look-up by item data here.
    m_model->SortRows([&](int a, int b) { return builtIn(snapshot.At(size_t(a)), snapshot.At(size_t(b)), record) <= 0; });
}

// Puts each new row at its sorted place by binary search. This relies on the present rows being in
// the order of the sorted column and its direction; the direction is used as it stands and not
// inverted.
void CListCtrlExtra::InsertRowsSorted(std::vector<ListItemModel::NewRow>&& rows)
{
    const int column = m_sortColumn;
    const PFNLVCOMPARE compare = column >= 0 && column < MAX_COLUMNS ? m_compareFunctions[size_t(column)] : nullptr;
    // With no sorted column, no comparer or an empty list, the rows are appended in the order
    // given.
    if (compare == nullptr || m_model->rowCount() == 0) {
        m_model->AppendRows(std::move(rows));
        return;
    }
    const ListSortRecord record{m_compareParams[size_t(column)], m_ascending[size_t(column)], nullptr};
    const SnapshotCompare builtIn = BuiltInSnapshotCompare(compare);
    for (ListItemModel::NewRow& row : rows) {
        ListSortSnapshot::Row added;
        // A row with too few texts is compared as if the missing one were empty.
        added.text = size_t(column) < row.texts.size() ? row.texts[size_t(column)] : QString();
        added.data = row.data;
        // Whether the existing row stays before the new one.
        const auto staysBefore = [&](int existing) {
            if (builtIn == nullptr)
                return compare(m_model->GetItemData(existing), added.data, reinterpret_cast<LPARAM>(&record)) <= 0;
            // The rows change with each insertion, so the existing row is read afresh here and no
            // snapshot is kept.
            ListSortSnapshot::Row other;
            other.text = m_model->GetItemText(existing, column);
            other.data = m_model->GetItemData(existing);
            return builtIn(other, added, record) <= 0;
        };
        int first = 0;
        // The count is read again for each new row, so the rows inserted before it take part in
        // the search.
        int last = m_model->rowCount();
        while (first < last) {
            const int middle = first + (last - first) / 2;
            // Equal rows count as staying before, so a new row goes behind them: adding 3 to 1, 3,
            // 3, 5 tests index 2, then index 3, and inserts at 3.
            if (staysBefore(middle))
                first = middle + 1;
            else
                last = middle;
        }
        m_model->InsertRow(first, std::move(row));
    }
}

void CListCtrlExtra::InitPersistence(const QString& valueName, const QString& subKey, BOOL keepOrder, BOOL keepWidths,
                                     HKEY root)
{
    // The names and the root must be stored before the restore calls below, which read them from
    // the members.
    m_valueName = valueName;
    m_subKey = subKey;
    m_root = root;
    m_widthsValueName = valueName + QStringLiteral("_WIDTH");
    m_keepOrder = keepOrder;
    m_keepWidths = keepWidths;
    if (keepOrder)
        RestoreColumnOrder();
    if (keepWidths)
        RestoreColumnWidths();
    m_persistenceSet = true;
}

void CListCtrlExtra::RestoreColumnOrder()
{
    m_keepOrder = TRUE;
    if (m_valueName.isEmpty())
        return;
    CRegistryKey key;
    // Write access is needed because the natural order is stored below when no valid one is found.
    if (!key.Open(m_root, Wide(m_subKey), KEY_ALL_ACCESS))
        return;
    const int columns = m_header->count();
    QString stored;
    key.ReadString(Wide(m_valueName), stored);
    // Only an order that names every column once is applied.
    if (const auto order = ListLayoutValues::ParseOrder(stored, columns)) {
        SetColumnOrderArray(*order);
        return;
    }
    std::vector<int> natural;
    for (int column = 0; column < columns; ++column)
        natural.push_back(column);
    key.WriteString(Wide(m_valueName), Wide(ListLayoutValues::FormatOrder(natural)));
}

BOOL CListCtrlExtra::RestoreColumnWidths()
{
    m_keepWidths = TRUE;
    bool applied = false;
    CRegistryKey key;
    QString stored;
    // The value name is tested first, so without one the registry is left alone and the columns
    // are sized automatically.
    if (!m_valueName.isEmpty() && key.Open(m_root, Wide(m_subKey), KEY_ALL_ACCESS)
        && key.ReadString(Wide(m_widthsValueName), stored) && !stored.isEmpty()) {
        const std::vector<int> widths = ListLayoutValues::ParseWidths(stored);
        for (int column = 0; column < m_header->count() && size_t(column) < widths.size(); ++column) {
            // A negative entry leaves its column as it is, and so does a list with fewer widths
            // than columns for the rest.
            if (widths[size_t(column)] < 0)
                continue;
            m_header->resizeSection(column, widths[size_t(column)]);
            applied = true;
        }
    }
    if (!applied)
        AutoSizeColumns();
    // These widths become the proportions that FitColumnsToWidth works from.
    RememberWidths();
    return applied ? TRUE : FALSE;
}

void CListCtrlExtra::AutoSizeColumns()
{
    for (int column = 0; column < m_header->count(); ++column) {
        // Without rows there is no content to measure, so the headings decide.
        if (m_model->rowCount() > 0)
            resizeColumnToContents(column);
        else
            m_header->resizeSection(column, m_header->sectionSizeHint(column));
    }
}

std::vector<int> CListCtrlExtra::CurrentWidths() const
{
    std::vector<int> widths;
    for (int column = 0; column < m_header->count(); ++column)
        widths.push_back(m_header->sectionSize(column));
    return widths;
}

void CListCtrlExtra::ApplyWidths(const std::vector<int>& widths)
{
    for (int column = 0; column < int(widths.size()) && column < m_header->count(); ++column)
        if (m_header->sectionSize(column) != widths[size_t(column)])
            m_header->resizeSection(column, std::max(0, widths[size_t(column)]));
}

void CListCtrlExtra::RememberWidths()
{
    m_rememberedWidths = CurrentWidths();
}

BOOL CListCtrlExtra::SetColumnProportions(const std::vector<int>& weights, DWORD fixedColumn)
{
    // The weights are kept for ResetColumnWidths even when their number does not match the
    // columns; FALSE then means that the current widths were not remembered.
    m_defaultWeights = weights;
    m_fixedColumn = fixedColumn;
    if (m_header->count() != int(weights.size()))
        return FALSE;
    RememberWidths();
    return TRUE;
}

BOOL CListCtrlExtra::ResetColumnWidths()
{
    if (m_defaultWeights.empty())
        return FALSE;
    ScaleColumns(&m_defaultWeights, m_fixedColumn);
    RememberWidths();
    SaveState();
    return TRUE;
}

BOOL CListCtrlExtra::FitColumnsToWidth()
{
    if (m_rememberedWidths.empty())
        RememberWidths();
    // The remembered widths serve as weights, not the current ones, so rounding does not add up
    // and shift the proportions when the view is resized many times.
    const std::vector<int> weights = m_rememberedWidths;
    ScaleColumns(&weights, m_fixedColumn);
    return TRUE;
}

void CListCtrlExtra::ScaleColumns(const std::vector<int>* weights, DWORD fixedColumn)
{
    // The low word is the column and the high word its width in pixels: 0x00500002 keeps column 2
    // at 80.
    const int fixed = fixedColumn == NO_FIXED_COLUMN ? -1 : int(fixedColumn & 0xFFFF);
    const int fixedWidth = fixedColumn == NO_FIXED_COLUMN ? 0 : int(fixedColumn >> 16);
    ApplyWidths(ListLayoutValues::ScaleColumnWidths(CurrentWidths(), weights ? *weights : std::vector<int>(), fixed,
                                                    fixedWidth, viewport()->width()));
}

void CListCtrlExtra::RestoreSort(int defaultColumn, int defaultDirection)
{
    // Nothing is restored for fewer than two rows, so call this after the list has been filled.
    if (m_model->rowCount() < 2)
        return;
    if (m_sortColumn >= 0) {
        // Sorting inverts the direction, so invert it first to keep it.
        m_ascending[size_t(m_sortColumn)] = m_ascending[size_t(m_sortColumn)] ? FALSE : TRUE;
        SortByColumn(m_sortColumn);
        return;
    }
    int column = defaultColumn;
    int direction = defaultDirection;
    CRegistryKey key;
    if (!m_valueName.isEmpty() && key.Open(m_root, Wide(m_subKey), KEY_ALL_ACCESS)) {
        WCHAR buffer[5];
        std::memset(buffer, 0, sizeof buffer);
        const QString name = m_valueName + QStringLiteral("_SORT");
        // Four characters at most; a longer value reads as nothing stored.
        if (key.ReadData(Wide(name), buffer, sizeof buffer) && buffer[4] == 0) {
            const ListLayoutValues::SortValue stored = ListLayoutValues::ParseSort(QString::fromUtf16(buffer));
            // A stored value replaces both defaults as soon as one of its parts is valid; if its
            // direction is -1, no sort takes place.
            if (stored.direction != -1 || stored.column != -1) {
                direction = stored.direction;
                column = stored.column;
            }
        }
    }
    if (column < 0 || column >= MAX_COLUMNS || direction == -1)
        return;
    // The opposite is stored because SortByColumn inverts it: direction 1 is set to FALSE here and
    // sorted as TRUE.
    m_ascending[size_t(column)] = direction ? FALSE : TRUE;
    CBusyCursor busy(this);
    SortByColumn(column);
}

void CListCtrlExtra::SaveState()
{
    // A header without columns is not saved, so it cannot replace a stored layout with an empty
    // one.
    if (m_valueName.isEmpty() || m_header->count() == 0)
        return;
    CRegistryKey key;
    if (!key.Open(m_root, Wide(m_subKey), KEY_ALL_ACCESS))
        return;
    if (m_keepOrder)
        key.WriteString(Wide(m_valueName), Wide(ListLayoutValues::FormatOrder(GetColumnOrderArray())));
    if (m_keepWidths)
        key.WriteString(Wide(m_widthsValueName), Wide(ListLayoutValues::FormatWidths(CurrentWidths())));
    if (m_sortColumn >= 0) {
        const QString name = m_valueName + QStringLiteral("_SORT");
        key.WriteString(Wide(name), Wide(ListLayoutValues::FormatSort(m_ascending[size_t(m_sortColumn)] != FALSE, m_sortColumn)));
        // From here on no column counts as sorted: RestoreSort reads the stored value again, and
        // InsertRowsSorted appends until the next sort.
        m_sortColumn = -1;
    }
}

void CListCtrlExtra::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // The empty text is painted over the finished view, and only while there are no rows.
    if (m_model->rowCount() != 0 || m_emptyText.isEmpty())
        return;
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, ColorRefToQColor(GetSysColor(COLOR_WINDOW)));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_emptyText);
}

void CListCtrlExtra::keyPressEvent(QKeyEvent* event)
{
    // With single selection Ctrl+A is left to the base class.
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)
        && selectionMode() != QAbstractItemView::SingleSelection) {
        selectAll();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

/*
 * Holds the rows and columns of a flat list and offers them to Qt views, with item-style calls for
 * the owner. Each structural change sits between the begin and end calls that Qt requires, so
 * attached views stay in step. A row may hold fewer texts than there are columns; readers treat
 * the missing ones as blank. Sorting first works out an order of row numbers, then moves the rows
 * and tells Qt where each went, so selections follow their rows.
 */
#include "foundation/controls/ListItemModel.h"

int ListItemModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows in a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ListItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size() || size_t(index.column()) >= m_columns.size())
        return QVariant();
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() < row.texts.size() ? row.texts[index.column()] : QString();
    case Qt::DecorationRole:
        // Only the first column shows an image; an index outside the image list, such as -1, shows
        // none.
        if (index.column() == 0 && row.image >= 0 && size_t(row.image) < m_images.size())
            return m_images[size_t(row.image)];
        return QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[size_t(index.column())].alignment | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant ListItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].heading;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[size_t(section)].alignment | Qt::AlignVCenter);
    return QVariant();
}

// Answers the position really used: with 3 columns a request for 9 gives 3. Texts from that
// position on shift right along with their columns, and rows too short to reach it need no change.
int ListItemModel::InsertColumn(int column, const QString& heading, Qt::Alignment alignment)
{
    column = std::clamp(column, 0, int(m_columns.size()));
    beginInsertColumns(QModelIndex(), column, column);
    m_columns.insert(m_columns.begin() + column, Column{heading, alignment});
    for (Row& row : m_rows)
        if (column <= row.texts.size())
            row.texts.insert(row.texts.begin() + column, QString());
    endInsertColumns();
    return column;
}

bool ListItemModel::DeleteColumn(int column)
{
    if (column < 0 || size_t(column) >= m_columns.size())
        return false;
    beginRemoveColumns(QModelIndex(), column, column);
    m_columns.erase(m_columns.begin() + column);
    // The texts must go along with the column, or those to its right would appear under the wrong
    // heading.
    for (Row& row : m_rows)
        if (column < row.texts.size())
            row.texts.erase(row.texts.begin() + column);
    endRemoveColumns();
    return true;
}

QString ListItemModel::Heading(int column) const
{
    return column >= 0 && size_t(column) < m_columns.size() ? m_columns[size_t(column)].heading : QString();
}

// A negative row is refused, but one past the end appends: with 5 items, row 9 becomes 5.
int ListItemModel::InsertItem(int row, const QString& text, int image)
{
    if (row < 0)
        return -1;
    row = std::min(row, int(m_rows.size()));
    beginInsertRows(QModelIndex(), row, row);
    Row item;
    // At least one text is kept even without columns, so that the next line has an element to
    // write to.
    item.texts.resize(qsizetype(std::max<size_t>(1, m_columns.size())));
    item.texts[0] = text;
    item.image = image;
    m_rows.insert(m_rows.begin() + row, std::move(item));
    endInsertRows();
    return row;
}

// Announces the whole batch once instead of row by row: 3 rows added to 10 are reported as 10 to
// 12. An empty batch returns early, as its last row would lie before its first.
void ListItemModel::AppendRows(std::vector<NewRow>&& rows)
{
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (NewRow& row : rows)
        m_rows.push_back(MakeRow(std::move(row)));
    endInsertRows();
}

ListItemModel::Row ListItemModel::MakeRow(NewRow&& newRow) const
{
    const qsizetype columns = qsizetype(std::max<size_t>(1, m_columns.size()));
    Row item;
    item.texts.resize(columns);
    // Texts beyond the last column are dropped and missing ones stay blank. The used texts are
    // moved out of the caller's row.
    for (qsizetype column = 0; column < columns && size_t(column) < newRow.texts.size(); ++column)
        item.texts[column] = std::move(newRow.texts[size_t(column)]);
    item.image = newRow.image;
    item.data = newRow.data;
    return item;
}

void ListItemModel::InsertRow(int row, NewRow&& newRow)
{
    // Unlike InsertItem, a negative row is taken as 0 and not refused.
    row = std::clamp(row, 0, int(m_rows.size()));
    Row item = MakeRow(std::move(newRow));
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, std::move(item));
    endInsertRows();
}

bool ListItemModel::SetItemText(int row, int column, const QString& text)
{
    if (row < 0 || size_t(row) >= m_rows.size() || column < 0 || size_t(column) >= std::max<size_t>(1, m_columns.size()))
        return false;
    RowTexts& texts = m_rows[size_t(row)].texts;
    // Grows a short row just far enough to hold this column.
    if (column >= texts.size())
        texts.resize(qsizetype(column) + 1);
    texts[column] = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
    return true;
}

QString ListItemModel::GetItemText(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_rows.size() || column < 0)
        return QString();
    const RowTexts& texts = m_rows[size_t(row)].texts;
    return column < texts.size() ? texts[column] : QString();
}

bool ListItemModel::SetItemData(int row, LPARAM data)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return false;
    // No dataChanged is needed, because data() does not give this value to views.
    m_rows[size_t(row)].data = data;
    return true;
}

LPARAM ListItemModel::GetItemData(int row) const
{
    // A row that does not exist also gives 0, so the answer alone cannot tell it from a row whose
    // data is 0.
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].data : 0;
}

bool ListItemModel::SetItemImage(int row, int image)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return false;
    m_rows[size_t(row)].image = image;
    const QModelIndex changed = index(row, 0);
    emit dataChanged(changed, changed, {Qt::DecorationRole});
    return true;
}

int ListItemModel::GetItemImage(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].image : -1;
}

bool ListItemModel::DeleteItem(int row)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

void ListItemModel::DeleteAllItems()
{
    beginResetModel();
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<Row>().swap(m_rows);
    endResetModel();
}

void ListItemModel::SetImages(const std::vector<QPixmap>& images)
{
    m_images = images;
    // With no rows there is no valid first or last index to report.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {Qt::DecorationRole});
}

namespace {

// Bottom-up merge of order[first, last): every step reads each run once and only within
// its bounds, so an inconsistent comparer can give a strange order but never leave the array.
void MergeSortRange(std::vector<int>& order, size_t first, size_t last, const std::function<bool(int, int)>& keepOrder)
{
    // Works on a copy of the range and writes back at the end. Runs double in width on each pass:
    // 5 entries are merged with widths 1, 2 and 4.
    std::vector<int> buffer(order.begin() + ptrdiff_t(first), order.begin() + ptrdiff_t(last));
    std::vector<int> runs(buffer.size());
    for (size_t width = 1; width < buffer.size(); width *= 2) {
        for (size_t left = 0; left < buffer.size(); left += 2 * width) {
            // Both bounds are cut to the end, since the last run may be short or absent: for 5
            // entries at width 4 the runs are 0 to 3 and 4 alone.
            const size_t middle = std::min(left + width, buffer.size());
            const size_t right = std::min(left + 2 * width, buffer.size());
            size_t a = left;
            size_t b = middle;
            size_t out = left;
            // On true the left entry goes first, so a keepOrder that is true for ties keeps equal
            // entries in their old order.
            while (a < middle && b < right)
                runs[out++] = keepOrder(buffer[a], buffer[b]) ? buffer[a++] : buffer[b++];
            while (a < middle)
                runs[out++] = buffer[a++];
            while (b < right)
                runs[out++] = buffer[b++];
        }
        // The pass just written becomes the input of the next, and after the last pass buffer
        // holds the result.
        buffer.swap(runs);
    }
    std::copy(buffer.begin(), buffer.end(), order.begin() + ptrdiff_t(first));
}

} // namespace

// Answers the old row number for each new position. keepOrder(a, b) says whether a may stand
// before b and should be true for ties, so that equal rows keep their order. A count of 0 or less
// gives an empty order.
std::vector<int> ListItemModel::MergeSortOrder(int count, const std::function<bool(int, int)>& keepOrder)
{
    std::vector<int> order(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    // Rows already in order with a few appended (new mail in a sorted list): only the tail
    // is sorted and then merged in, so the common case costs one pass.
    size_t sorted = order.empty() ? 0 : 1;
    while (sorted < order.size() && keepOrder(order[sorted - 1], order[sorted]))
        ++sorted;
    if (sorted >= order.size())
        return order;
    // A short ordered start is not worth keeping: of 10 rows with 4 in order all are sorted, while
    // with 5 in order only the other 5 are sorted and merged in.
    if (sorted < order.size() / 2) {
        MergeSortRange(order, 0, order.size(), keepOrder);
        return order;
    }
    MergeSortRange(order, sorted, order.size(), keepOrder);
    std::vector<int> merged;
    merged.reserve(order.size());
    size_t a = 0;
    size_t b = sorted;
    // Every row of the ordered start comes from before the tail, so letting it win ties keeps the
    // sort stable.
    while (a < sorted && b < order.size())
        merged.push_back(keepOrder(order[a], order[b]) ? order[a++] : order[b++]);
    // One of the two parts is already used up here, so only one of these inserts adds anything.
    merged.insert(merged.end(), order.begin() + ptrdiff_t(a), order.begin() + ptrdiff_t(sorted));
    merged.insert(merged.end(), order.begin() + ptrdiff_t(b), order.end());
    return merged;
}

void ListItemModel::SortItems(int (*compare)(LPARAM, LPARAM, LPARAM), LPARAM sortParam)
{
    if (compare == nullptr)
        return;
    // Using <= 0 lets equal rows count as being in order, which keeps them where they were
    // relative to each other.
    SortRows([&](int a, int b) { return compare(m_rows[size_t(a)].data, m_rows[size_t(b)].data, sortParam) <= 0; });
}

void ListItemModel::SortRows(const std::function<bool(int, int)>& keepOrder)
{
    if (m_rows.size() < 2)
        return;
    // The order must be complete before any row moves, because keepOrder is given the old row
    // numbers.
    const std::vector<int> order = MergeSortOrder(int(m_rows.size()), keepOrder);
    // Qt requires this signal before the rows move, and the persistent indexes are read after it,
    // since a view may create some in answer to it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(order.size());
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (size_t position = 0; position < order.size(); ++position) {
        // This is the reverse of order: for an order of 2, 0, 1 old row 2 goes to 0, old row 0 to
        // 1 and old row 1 to 2.
        newRowOf[size_t(order[position])] = int(position);
        sorted.push_back(std::move(m_rows[size_t(order[position])]));
    }
    m_rows.swap(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // The persistent indexes still carry old row numbers here. Mapping them keeps selection and
    // current item on the same rows, not the same positions.
    for (const QModelIndex& old : before)
        after.append(index(newRowOf[size_t(old.row())], old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

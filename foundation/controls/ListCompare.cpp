/*
 * Compares list rows by text, number or date, using a snapshot of the sorted column. The public
 * comparers receive item data, look both rows up through the sort record and pass them to a row
 * comparer; a sort that already holds the rows can fetch that row comparer and skip the lookup.
 * Converted numbers and dates are cached in the snapshot's rows, so a long sort parses each text
 * at most once.
 */
#include "foundation/controls/ListCompare.h"

#include "foundation/Utilities.h"
#include "foundation/controls/LocaleDateParser.h"


void ListSortSnapshot::Add(const QString& text, LPARAM data)
{
    // Positions are stored, not pointers, because the vector may move its rows as it grows; for
    // the same reason a pointer from Find does not outlast the next Add. If two rows carry the
    // same data, emplace keeps the first.
    m_byData.emplace(data, m_rows.size());
    m_rows.push_back(Row{text, data});
}

const ListSortSnapshot::Row* ListSortSnapshot::Find(LPARAM data) const
{
    const auto found = m_byData.find(data);
    return found == m_byData.end() ? nullptr : &m_rows[found->second];
}

namespace {
struct RowPair {
    const ListSortSnapshot::Row* first = nullptr;
    const ListSortSnapshot::Row* second = nullptr;
    const ListSortRecord* record = nullptr;
};

RowPair FindRows(LPARAM item1, LPARAM item2, LPARAM sortRecord)
{
    RowPair pair;
    pair.record = reinterpret_cast<const ListSortRecord*>(sortRecord);
    // Without a snapshot both rows stay null, which CompareFound answers with 0.
    if (pair.record == nullptr || pair.record->snapshot == nullptr)
        return pair;
    pair.first = pair.record->snapshot->Find(item1);
    pair.second = pair.record->snapshot->Find(item2);
    return pair;
}

// -1 when the first comes first in the wanted direction.
int Directed(bool firstSmaller, bool ascending)
{
    // A smaller first row gives -1 ascending and 1 descending. Equal values must be dealt with
    // before the call, since they would count as not smaller.
    return firstSmaller == ascending ? -1 : 1;
}

int CompareTexts(const QString& first, const QString& second, bool ascending)
{
    const int order = QString::compare(first, second, Qt::CaseSensitive);
    return order == 0 ? 0 : Directed(order < 0, ascending);
}

double NumberOf(const ListSortSnapshot::Row& row)
{
    if (!row.numberKnown) {
        row.number = WideStringToDouble(reinterpret_cast<LPCWSTR>(row.text.utf16()));
        row.numberKnown = true;
    }
    return row.number;
}

// A failed parse is remembered as well. The cached result depends on the removed text, so one
// snapshot must be used with one parameter only.
bool DateOf(const ListSortSnapshot::Row& row, LPCWSTR removed, double& date)
{
    if (row.dateState == 0) {
        QString text = row.text;
        if (removed != nullptr && removed[0] != 0)
            text.remove(QString::fromUtf16(removed), Qt::CaseSensitive);
        row.dateState = ParseLocaleDateTime(text, row.date) ? 1 : 2;
    }
    date = row.date;
    return row.dateState == 1;
}

int CompareRowsText(const ListSortSnapshot::Row& first, const ListSortSnapshot::Row& second, const ListSortRecord& record)
{
    return CompareTexts(first.text, second.text, record.ascending);
}

int CompareRowsNumber(const ListSortSnapshot::Row& first, const ListSortSnapshot::Row& second, const ListSortRecord& record)
{
    // Identical texts need no conversion.
    if (first.text == second.text)
        return 0;
    const double a = NumberOf(first);
    const double b = NumberOf(second);
    // Equal numbers ("1" and "1.0") must still order one way, or the order is no order.
    if (a == b)
        return CompareTexts(first.text, second.text, record.ascending);
    return Directed(a < b, record.ascending);
}

int CompareRowsDate(const ListSortSnapshot::Row& first, const ListSortSnapshot::Row& second, const ListSortRecord& record)
{
    const auto removed = reinterpret_cast<LPCWSTR>(record.compareParam);
    double a = 0;
    double b = 0;
    const bool firstParsed = DateOf(first, removed, a);
    const bool secondParsed = DateOf(second, removed, b);
    // Two different texts for the same moment also fall back to text, so that they still get a
    // fixed order.
    if (!firstParsed || !secondParsed || a == b)
        return CompareTexts(first.text, second.text, record.ascending);
    return Directed(a < b, record.ascending);
}

int CompareFound(LPARAM item1, LPARAM item2, LPARAM sortRecord, SnapshotCompare compare)
{
    const RowPair pair = FindRows(item1, item2, sortRecord);
    // A row that is not in the snapshot compares as equal to any other.
    if (pair.first == nullptr || pair.second == nullptr)
        return 0;
    return compare(*pair.first, *pair.second, *pair.record);
}
} // namespace

int CompareItemsText(LPARAM item1, LPARAM item2, LPARAM sortRecord)
{
    return CompareFound(item1, item2, sortRecord, CompareRowsText);
}

int CompareItemsNumber(LPARAM item1, LPARAM item2, LPARAM sortRecord)
{
    return CompareFound(item1, item2, sortRecord, CompareRowsNumber);
}

int CompareItemsDate(LPARAM item1, LPARAM item2, LPARAM sortRecord)
{
    return CompareFound(item1, item2, sortRecord, CompareRowsDate);
}

// Recognises a comparer by its address. The caller must then supply the rows and the record
// itself.
SnapshotCompare BuiltInSnapshotCompare(PFNLVCOMPARE compare)
{
    if (compare == &CompareItemsText)
        return CompareRowsText;
    if (compare == &CompareItemsNumber)
        return CompareRowsNumber;
    if (compare == &CompareItemsDate)
        return CompareRowsDate;
    return nullptr;
}

// The first format that accepts the text wins, so the order of UserFormats matters. On failure the
// key is left untouched.
bool ParseLocaleDateTime(const QString& text, double& key)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    QDate date;
    QTime time;
    for (const LocaleDateParser& parser : LocaleDateParser::UserFormats()) {
        if (parser.Parse(trimmed, date, time)) {
            // 18:00 on 1 January 2000 is day 2451545 plus 64800000 / 86400000, which gives
            // 2451545.75. A time left unset counts as midnight.
            key = double(date.toJulianDay()) + time.msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
    }
    return false;
}

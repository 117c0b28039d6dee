#include "foundation/controls/ListCompare.h"

#include "foundation/Utilities.h"
#include "platform/COleDateTime.h"

#include <QLocale>

void ListSortSnapshot::Add(const QString& text, LPARAM data)
{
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
    if (pair.record == nullptr || pair.record->snapshot == nullptr)
        return pair;
    pair.first = pair.record->snapshot->Find(item1);
    pair.second = pair.record->snapshot->Find(item2);
    return pair;
}

// -1 when the first comes first in the wanted direction.
int Directed(bool firstSmaller, bool ascending)
{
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
} // namespace

int CompareItemsText(LPARAM item1, LPARAM item2, LPARAM sortRecord)
{
    const RowPair pair = FindRows(item1, item2, sortRecord);
    if (pair.first == nullptr || pair.second == nullptr)
        return 0;
    return CompareTexts(pair.first->text, pair.second->text, pair.record->ascending);
}

int CompareItemsNumber(LPARAM item1, LPARAM item2, LPARAM sortRecord)
{
    const RowPair pair = FindRows(item1, item2, sortRecord);
    if (pair.first == nullptr || pair.second == nullptr)
        return 0;
    if (pair.first->text == pair.second->text)
        return 0;
    const double first = NumberOf(*pair.first);
    const double second = NumberOf(*pair.second);
    // Equal numbers ("1" and "1.0") must still order one way, or the order is no order.
    if (first == second)
        return CompareTexts(pair.first->text, pair.second->text, pair.record->ascending);
    return Directed(first < second, pair.record->ascending);
}

int CompareItemsDate(LPARAM item1, LPARAM item2, LPARAM sortRecord)
{
    const RowPair pair = FindRows(item1, item2, sortRecord);
    if (pair.first == nullptr || pair.second == nullptr)
        return 0;
    const auto removed = reinterpret_cast<LPCWSTR>(pair.record->compareParam);
    double first = 0;
    double second = 0;
    const bool firstParsed = DateOf(*pair.first, removed, first);
    const bool secondParsed = DateOf(*pair.second, removed, second);
    if (!firstParsed || !secondParsed || first == second)
        return CompareTexts(pair.first->text, pair.second->text, pair.record->ascending);
    return Directed(first < second, pair.record->ascending);
}

bool ParseLocaleDateTime(const QString& text, double& oleDate)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QLocale locale = QLocale::system();
    QDateTime when;
    for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        when = locale.toDateTime(trimmed, format);
        if (when.isValid())
            break;
        const QDate day = locale.toDate(trimmed, format);
        if (day.isValid()) {
            when = QDateTime(day, QTime(0, 0));
            break;
        }
    }
    if (!when.isValid())
        when = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!when.isValid())
        return false;
    const COleDateTime value = COleDateTime::FromQDateTime(when);
    if (value.GetStatus() != COleDateTime::valid)
        return false;
    oleDate = value;
    return true;
}

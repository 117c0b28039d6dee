#pragma once
// Sorting a list by one column: the snapshot of that column's texts, found by each row's
// item data, and the three built-in comparers. A comparer gets the two rows' item data and
// the sort record and answers -1, 0 or 1 in the wanted direction.
#include "platform/WinTypes.h"

#include <QString>

#include <unordered_map>
#include <vector>

class ListSortSnapshot {
public:
    struct Row {
        QString text;
        LPARAM data = 0;
        // Conversions made once per sort, on first need.
        mutable bool numberKnown = false;
        mutable double number = 0;
        mutable int dateState = 0; // 0 not yet parsed, 1 parsed, 2 does not parse
        mutable double date = 0;
    };

    void Add(const QString& text, LPARAM data);
    // Null when no row carries the data.
    const Row* Find(LPARAM data) const;
    size_t Size() const { return m_rows.size(); }
    // The row added at that position.
    const Row& At(size_t position) const { return m_rows[position]; }

private:
    std::vector<Row> m_rows;
    std::unordered_map<LPARAM, size_t> m_byData;
};

struct ListSortRecord {
    LPARAM compareParam = 0;
    BOOL ascending = TRUE;
    // Null for a comparer of the owner's, which finds its rows itself.
    const ListSortSnapshot* snapshot = nullptr;
};

using PFNLVCOMPARE = int (*)(LPARAM item1, LPARAM item2, LPARAM sortRecord);

// Case-sensitive comparison by character code.
int CompareItemsText(LPARAM item1, LPARAM item2, LPARAM sortRecord);
// By the texts' numbers; equal numbers written differently compare as text.
int CompareItemsNumber(LPARAM item1, LPARAM item2, LPARAM sortRecord);
// By the dates and times the texts give in the user's locale, after removing the
// comparer's parameter text (an LPCWSTR, or 0) from both; texts that do not parse
// compare as text.
int CompareItemsDate(LPARAM item1, LPARAM item2, LPARAM sortRecord);

// What a built-in comparer answers for two rows of its snapshot, for a sort that already
// knows the rows; null for a comparer that is not built in.
using SnapshotCompare = int (*)(const ListSortSnapshot::Row&, const ListSortSnapshot::Row&, const ListSortRecord&);
SnapshotCompare BuiltInSnapshotCompare(PFNLVCOMPARE compare);

// Parses a date and time as the user's locale writes them into a key that orders them
// (days and the fraction of the day); false when it does not parse.
bool ParseLocaleDateTime(const QString& text, double& key);

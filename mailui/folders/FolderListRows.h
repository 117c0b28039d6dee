#pragma once
// What the folders window shows and sorts of one index row: its state picture, the texts
// of the read-tracking columns, and the comparers of the columns that sort by the row
// rather than by the shown text.
#include "mail/store/CCachedEmail.h"

#include <QString>

#include <array>
#include <cstdint>

// Pictures of the message list: 0 read, 1 read forwarded, 2 read replied, 3 unread, 4 unread
// forwarded, 5 unread replied, 6 bounced, 7 bounce failed.
int FolderRowImage(const CCachedEmail& row);
// 100 read, + 50 spam, + 20 bounced, + 10 bounce failed, + 5 forwarded, + 1 replied.
int FolderRowStateScore(const CCachedEmail& row);

// Read-tracking cells: "-- not tracked --" for an untracked row, empty before the first
// read, else the time in the chosen date display type.
QString TrackingTimeText(const CCachedEmail& row, bool lastRead, int dateType);
// The read count, empty for an untracked row.
QString TrackingCountText(const CCachedEmail& row);
// The time a tracking column sorts by: an untracked row counts as 1 January 1990 01:01:01,
// a tracked row not yet read as 1 January 1991 01:01:01.
double TrackingSortTime(const CCachedEmail& row, bool lastRead);

// The columns that compare index rows (each answers <0, 0 or >0 for ascending order).
enum class FolderSortField { State, From, To, Subject, Size, Attachments, Date, FirstRead, LastRead, ReadCount };
int CompareFolderRows(const CCachedEmail& a, const CCachedEmail& b, FolderSortField field);

// A key that orders rows by one field as CompareFolderRows does, compared word by word: a
// number whole, a text by its first 32 characters. Keys that compare equal leave the
// order to CompareFolderRows, so a sort touches the rows' texts only for long common
// beginnings.
struct FolderSortKey {
    std::array<uint64_t, 8> words{};
    // Whether equal keys still need CompareFolderRows (texts longer than the key holds).
    bool partial = false;
};
FolderSortKey MakeFolderSortKey(const CCachedEmail& row, FolderSortField field);
inline int CompareFolderSortKeys(const FolderSortKey& a, const FolderSortKey& b)
{
    for (size_t i = 0; i < a.words.size(); ++i) {
        if (a.words[i] != b.words[i])
            return a.words[i] < b.words[i] ? -1 : 1;
    }
    return 0;
}

/*
 * Turns one cached message row into what a list shows and sorts by: a picture index, texts for the
 * read-tracking cells, and an order for each sort field. Sorting has two halves that must agree.
 * MakeFolderSortKey packs a field into words that compare as unsigned integers, while
 * CompareFolderRows compares the rows themselves and settles the text ties a key leaves open. Both
 * take their numbers from FolderRowStateScore and TrackingSortTime, but each has its own switch,
 * so a change to a field's order belongs in both.
 */
#include "mailui/folders/FolderListRows.h"

#include "foundation/LangLine.h"
#include "mail/store/FormatMessageDate.h"

#include <bit>

namespace {
template <typename T>
int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int DateOrder(const COleDateTime& a, const COleDateTime& b)
{
    const bool validA = a.GetStatus() == COleDateTime::valid;
    const bool validB = b.GetStatus() == COleDateTime::valid;
    // Validity is settled first, so the number inside an invalid date never affects the order:
    // invalid sorts before valid, and two invalid dates tie.
    if (validA != validB)
        return validA ? 1 : -1;
    return validA ? Order(double(a), double(b)) : 0;
}
} // namespace

int FolderRowImage(const CCachedEmail& row)
{
    // The order of the tests is the priority: a bounced row returns 6 even when it is also
    // forwarded, and its read state no longer shows.
    if (row.m_bBounced)
        return 6;
    if (row.m_bBounceFailed)
        return 7;
    // Unread pictures lie 3 above their read twins, so unread and replied gives 3 + 2 = 5.
    const int unread = row.m_bRead ? 0 : 3;
    if (row.m_bForwarded)
        return unread + 1;
    if (row.m_bReplied)
        return unread + 2;
    return unread;
}

int FolderRowStateScore(const CCachedEmail& row)
{
    // Each weight exceeds the sum of the smaller ones (100 against 50 + 20 + 10 + 5 + 1 = 86), so
    // different flag sets never share a score and the heaviest differing flag decides the order.
    return (row.m_bRead ? 100 : 0) + (row.m_bSpam ? 50 : 0) + (row.m_bBounced ? 20 : 0) +
           (row.m_bBounceFailed ? 10 : 0) + (row.m_bForwarded ? 5 : 0) + (row.m_bReplied ? 1 : 0);
}

QString TrackingTimeText(const CCachedEmail& row, bool lastRead, int dateType)
{
    const READ_TRACKING_INFO& tracking = row.m_ReadTracking;
    if (!tracking.IsTracked())
        return LangLine(1668);
    if (tracking.m_nReadCount <= 0)
        return {};
    return FormatMessageDate(QString(), lastRead ? tracking.m_dtLastRead : tracking.m_dtFirstRead, dateType);
}

QString TrackingCountText(const CCachedEmail& row)
{
    return row.m_ReadTracking.IsTracked() ? QString::number(row.m_ReadTracking.m_nReadCount) : QString();
}

double TrackingSortTime(const CCachedEmail& row, bool lastRead)
{
    const READ_TRACKING_INFO& tracking = row.m_ReadTracking;
    if (!tracking.IsTracked())
        return double(COleDateTime(1990, 1, 1, 1, 1, 1));
    if (tracking.m_nReadCount <= 0)
        return double(COleDateTime(1991, 1, 1, 1, 1, 1));
    return double(lastRead ? tracking.m_dtLastRead : tracking.m_dtFirstRead);
}

int CompareFolderRows(const CCachedEmail& a, const CCachedEmail& b, FolderSortField field)
{
    switch (field) {
    case FolderSortField::State:
        return Order(FolderRowStateScore(a), FolderRowStateScore(b));
    case FolderSortField::From:
        return a.m_sFrom.compare(b.m_sFrom);
    case FolderSortField::To:
        return a.m_sTo.compare(b.m_sTo);
    case FolderSortField::Subject:
        return a.m_sSubject.compare(b.m_sSubject);
    case FolderSortField::Size:
        return Order(a.m_nTextLength, b.m_nTextLength);
    case FolderSortField::Attachments:
        return Order(a.m_nAttachments, b.m_nAttachments);
    case FolderSortField::Date:
        return DateOrder(a.m_dtDate, b.m_dtDate);
    case FolderSortField::FirstRead:
        return Order(TrackingSortTime(a, false), TrackingSortTime(b, false));
    case FolderSortField::LastRead:
        return Order(TrackingSortTime(a, true), TrackingSortTime(b, true));
    case FolderSortField::ReadCount: {
        // -1 puts untracked rows below tracked rows whose count is 0.
        const auto count = [](const CCachedEmail& row) {
            return row.m_ReadTracking.IsTracked() ? row.m_ReadTracking.m_nReadCount : -1;
        };
        return Order(count(a), count(b));
    }
    }
    return 0;
}

namespace {
// The double's bits turned so that unsigned order is numeric order.
uint64_t OrderedBits(double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    // The bits of negative doubles grow as the value falls, so inverting them restores the order
    // and clears the top bit, which the other values get set. -1.0 becomes 0x400FFFFFFFFFFFFF,
    // below 0.0 at 0x8000000000000000.
    return (bits & 0x8000000000000000ULL) ? ~bits : bits | 0x8000000000000000ULL;
}

FolderSortKey TextKey(const QString& text)
{
    FolderSortKey key;
    const qsizetype units = std::min<qsizetype>(text.size(), qsizetype(key.words.size() * 4));
    // The first unit takes the highest 16 bits, so comparing words compares UTF-16 units from left
    // to right, as QString::compare does. "ab" gives 0x0061006200000000 in words[0], and unit 5
    // lands in words[1] shifted by 32.
    for (qsizetype i = 0; i < units; ++i)
        key.words[size_t(i / 4)] |= uint64_t(text[i].unicode()) << (48 - 16 * (i % 4));
    // A shorter text ends in zero units, which a longer one may also hold: the full
    // comparison decides then too.
    key.partial = true;
    return key;
}

FolderSortKey NumberKey(double value)
{
    FolderSortKey key;
    key.words[0] = OrderedBits(value);
    return key;
}
} // namespace

FolderSortKey MakeFolderSortKey(const CCachedEmail& row, FolderSortField field)
{
    switch (field) {
    case FolderSortField::State:
        return NumberKey(FolderRowStateScore(row));
    case FolderSortField::From:
        return TextKey(row.m_sFrom);
    case FolderSortField::To:
        return TextKey(row.m_sTo);
    case FolderSortField::Subject:
        return TextKey(row.m_sSubject);
    case FolderSortField::Size:
        return NumberKey(row.m_nTextLength);
    case FolderSortField::Attachments:
        return NumberKey(row.m_nAttachments);
    case FolderSortField::Date: {
        // Rows without a valid date come first, as CompareFolderRows orders them.
        FolderSortKey key;
        const bool valid = row.m_dtDate.GetStatus() == COleDateTime::valid;
        // Validity is the more significant word. An invalid date leaves 0 in the second word too,
        // so two of them tie as in DateOrder.
        key.words[0] = valid ? 1 : 0;
        key.words[1] = valid ? OrderedBits(double(row.m_dtDate)) : 0;
        return key;
    }
    case FolderSortField::FirstRead:
        return NumberKey(TrackingSortTime(row, false));
    case FolderSortField::LastRead:
        return NumberKey(TrackingSortTime(row, true));
    case FolderSortField::ReadCount:
        return NumberKey(row.m_ReadTracking.IsTracked() ? row.m_ReadTracking.m_nReadCount : -1);
    }
    return {};
}

#include "mailui/folders/FolderListRows.h"

#include "foundation/LangLine.h"
#include "mail/store/FormatMessageDate.h"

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
    if (validA != validB)
        return validA ? 1 : -1;
    return validA ? Order(double(a), double(b)) : 0;
}
} // namespace

int FolderRowImage(const CCachedEmail& row)
{
    if (row.m_bBounced)
        return 6;
    if (row.m_bBounceFailed)
        return 7;
    const int unread = row.m_bRead ? 0 : 3;
    if (row.m_bForwarded)
        return unread + 1;
    if (row.m_bReplied)
        return unread + 2;
    return unread;
}

int FolderRowStateScore(const CCachedEmail& row)
{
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
        const auto count = [](const CCachedEmail& row) {
            return row.m_ReadTracking.IsTracked() ? row.m_ReadTracking.m_nReadCount : -1;
        };
        return Order(count(a), count(b));
    }
    }
    return 0;
}

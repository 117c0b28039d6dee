#include "mail/filters/CSpamFilter.h"

#include "platform/CArchive.h"
#include "platform/CodePage.h"

#include <QDateTime>

namespace {
int64_t LocalSeconds(int year, int month, int day, int hour)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0)).toSecsSinceEpoch();
}

int SecondOfDay(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).time().msecsSinceStartOfDay() / 1000;
}

// Times are stored as 4 bytes of seconds since 1970.
void WriteTime(CArchive& ar, int64_t seconds)
{
    ar << uint32_t(seconds);
}

int64_t ReadTime(CArchive& ar)
{
    uint32_t seconds = 0;
    ar >> seconds;
    return seconds;
}
} // namespace

CSpamFilter::CSpamFilter()
    : bForwardAllOccurrences(1), bForwardExcerpt(0), nExcerptBefore(100), nExcerptAfter(100),
      bExcerptCaseSensitive(0), bForwardWholeSplit(0), nMaxParts(5), bKeepFormatting(0), bCaseSensitive(0),
      fVersion(kVersion), nMatch(MatchFrom), nAction(ActionIgnore), bUseAllHours(1),
      tQuietFrom(LocalSeconds(2000, 1, 1, 23)), tQuietTo(LocalSeconds(2000, 1, 1, 8)), bAskBeforeReply(1),
      bReportReply(1), bUseAllDays(1), nQuietDays(0), nUseCount(0),
      // "Never used": 01:00 local on the first day, which east of UTC+1 would lie before
      // 1970 and not fit the stored unsigned seconds.
      tLastUse(std::max<int64_t>(0, LocalSeconds(1970, 1, 1, 1))), nRatingChange(0), bMarkedForRemoval(0)
{
}

CSpamFilter::CSpamFilter(const CSpamFilter& other)
{
    *this = other;
    bMarkedForRemoval = 0;
}

CSpamFilter& CSpamFilter::operator=(const CSpamFilter& other)
{
    if (this == &other)
        return *this;
    bForwardAllOccurrences = other.bForwardAllOccurrences;
    bForwardExcerpt = other.bForwardExcerpt;
    nExcerptBefore = other.nExcerptBefore;
    nExcerptAfter = other.nExcerptAfter;
    sExcerptText = other.sExcerptText;
    bExcerptCaseSensitive = other.bExcerptCaseSensitive;
    bForwardWholeSplit = other.bForwardWholeSplit;
    nMaxParts = other.nMaxParts;
    bKeepFormatting = other.bKeepFormatting;
    bCaseSensitive = other.bCaseSensitive;
    fVersion = other.fVersion;
    nMatch = other.nMatch;
    nAction = other.nAction;
    sText = other.sText;
    bUseAllHours = other.bUseAllHours;
    tQuietFrom = other.tQuietFrom;
    tQuietTo = other.tQuietTo;
    bAskBeforeReply = other.bAskBeforeReply;
    bReportReply = other.bReportReply;
    sReplyText = other.sReplyText;
    sMobileDevice = other.sMobileDevice;
    bUseAllDays = other.bUseAllDays;
    nQuietDays = other.nQuietDays;
    nUseCount = other.nUseCount;
    tLastUse = other.tLastUse;
    nRatingChange = other.nRatingChange;
    sRunTimeText = other.sRunTimeText;
    return *this;
}

void CSpamFilter::Write(CArchive& ar) const
{
    ar << kVersion << sText << nAction << nMatch << bCaseSensitive << bForwardWholeSplit << nMaxParts
       << bKeepFormatting << bForwardExcerpt << nExcerptBefore << nExcerptAfter << sExcerptText
       << bExcerptCaseSensitive << bForwardAllOccurrences << bUseAllHours;
    WriteTime(ar, tQuietFrom);
    WriteTime(ar, tQuietTo);
    ar << bAskBeforeReply << bReportReply << sReplyText << sMobileDevice << bUseAllDays << nQuietDays << nUseCount;
    WriteTime(ar, tLastUse);
    ar << nRatingChange;
}

BOOL CSpamFilter::Read(CArchive& ar)
{
    // Groups the stored version lacks keep the defaults; the reply text is left as it was.
    const QString replyText = sReplyText;
    *this = CSpamFilter();
    sReplyText = replyText;
    fVersion = 0;
    try {
        // The version is a float compared as stored: 1.1 must not read the 1.2 group.
        ar >> fVersion >> sText >> nAction >> nMatch >> bCaseSensitive;
        if (fVersion > 1.0f)
            ar >> bForwardWholeSplit >> nMaxParts;
        if (fVersion > 1.1f)
            ar >> bKeepFormatting >> bForwardExcerpt >> nExcerptBefore >> nExcerptAfter >> sExcerptText >>
                bExcerptCaseSensitive >> bForwardAllOccurrences;
        if (fVersion > 1.2f) {
            ar >> bUseAllHours;
            tQuietFrom = ReadTime(ar);
            tQuietTo = ReadTime(ar);
            ar >> bAskBeforeReply >> bReportReply >> sReplyText >> sMobileDevice;
        }
        if (fVersion > 1.3f)
            ar >> bUseAllDays >> nQuietDays;
        if (fVersion > 1.4f) {
            ar >> nUseCount;
            tLastUse = ReadTime(ar);
        }
        if (fVersion > 1.5f)
            ar >> nRatingChange;
    } catch (const CArchiveException&) {
        if (!(fVersion > 0.0f && fVersion <= 50.0f))
            fVersion = 1.0f;
        UpdateRunTimeText();
        return FALSE;
    }
    UpdateRunTimeText();
    return TRUE;
}

bool CSpamFilter::IsSameRule(const CSpamFilter& other) const
{
    return nMatch == other.nMatch && nAction == other.nAction && (bCaseSensitive != 0) == (other.bCaseSensitive != 0) &&
           sText == other.sText;
}

bool CSpamFilter::WorksAt(int64_t now) const
{
    if (bUseAllHours && bUseAllDays)
        return true;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(now);
    if (!bUseAllDays) {
        const int weekday = local.date().dayOfWeek() % 7; // 0 Sunday ... 6 Saturday
        if (nQuietDays & (1 << weekday))
            return false;
    }
    if (!bUseAllHours) {
        const int second = local.time().msecsSinceStartOfDay() / 1000;
        const int from = SecondOfDay(tQuietFrom);
        const int to = SecondOfDay(tQuietTo);
        // Quiet hours that end earlier than they start run past midnight.
        const bool quiet = from <= to ? (second >= from && second < to) : (second >= from || second < to);
        if (quiet)
            return false;
    }
    return true;
}

void CSpamFilter::UpdateRunTimeText()
{
    sRunTimeText = ToSystemCodePage(sText);
}

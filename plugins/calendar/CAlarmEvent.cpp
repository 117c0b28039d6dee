/*
 * Computes on which days a calendar event or task occurs, when its alarm is due, and how it is
 * stored, described and edited. Occurrences are numbered from 0 at the start: RawDay turns a
 * number into a day, SeriesDay applies the repeat count or expiry date, and RawOccurrence adds the
 * time. LastOnOrBefore goes the other way, from a day to a number, and the date queries build on
 * it and skip exception days themselves. The alarm methods use m_dwAlarmCount as the number of the
 * next occurrence to announce, so changes of start or end may have to reset it.
 */
#include "plugins/calendar/CAlarmEvent.h"

#include "plugins/calendar/CXMLArchive.h"
#include "plugins/calendar/CXMLArchiveNode.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/IItemEditHost.h"
#include "plugins/calendar/XmlArchiveError.h"

#include "foundation/HostLanguageText.h"
#include "platform/CivilDays.h"
#include "platform/CoCreateGuid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {
// Days of 0100-01-01 and 9999-12-31 as OLE dates: occurrences outside do not exist.
constexpr int64_t kFirstDay = -657434;
constexpr int64_t kLastDay = 2958465;
// Range of host text lines that can hold category names; the first empty line ends the list
// sooner.
constexpr int kFirstCategoryLine = 1000;
constexpr int kLastCategoryLine = 1199;

// Set from outside and not deleted here; while it is null, EditItem does nothing and returns
// FALSE.
IItemEditHost* g_itemEditHost = nullptr;

// Truncates toward zero and does not round down, since the fraction of a negative OLE date still
// counts forward: -1.25 is day -1 at 06:00, not day -2.
int64_t DayOf(DATE date)
{
    return static_cast<int64_t>(std::trunc(date));
}

// The sign belongs to the day only, so -1.25 gives 0.25.
double TimeOf(DATE date)
{
    return std::fabs(date - std::trunc(date));
}

// An OLE date from a day and a time of day (before 1899-12-30 the fraction counts forward
// from midnight while the value is negative).
DATE MakeDate(int64_t day, double time)
{
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

// 0 = Sunday; OLE day 0 (1899-12-30) was a Saturday.
int WeekdayOf(int64_t day)
{
    // The second + 7 is for days far enough before 1899-12-30, where the remainder is negative:
    // day -7 gives -1, then 6, a Saturday.
    return static_cast<int>(((day + 6) % 7 + 7) % 7);
}

bool IsLeapYear(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int MonthLength(int64_t year, int month)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : lengths[month - 1];
}

int64_t DayFromCivil(int64_t year, int month, int day)
{
    return CivilDays::DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
           CivilDays::kOleToUnixDays;
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    // Division in C++ rounds toward zero; a remainder with differing signs needs one less. Month
    // index -1 thus belongs to year -1, not to year 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// a * b when it stays within limit in size.
std::optional<int64_t> BoundedProduct(int64_t a, int64_t b, int64_t limit)
{
    int64_t product = 0;
    // The overflow check comes first, because the two comparisons mean nothing for a product that
    // has wrapped.
    if (__builtin_mul_overflow(a, b, &product) || product > limit || product < -limit)
        return std::nullopt;
    return product;
}

std::optional<int64_t> DayInRange(int64_t day)
{
    if (day < kFirstDay || day > kLastDay)
        return std::nullopt;
    return day;
}

using Civil = CivilDays::Date;

Civil CivilOf(DATE date)
{
    return CivilDays::CivilFromDays(DayOf(date) - CivilDays::kOleToUnixDays);
}

// Index of the nth (0-based) set bit of mask in ascending or descending weekday order.
int NthWeekday(unsigned mask, int64_t n, bool descending)
{
    // The count drops only on set bits, as the shift test comes first. For Monday, Wednesday and
    // Friday, n = 0 gives 1 ascending and 5 descending.
    for (int i = 0; i < 7; ++i) {
        const int day = descending ? 6 - i : i;
        if ((mask >> day & 1u) && n-- == 0)
            return day;
    }
    return 0;
}
} // namespace

CAlarmEvent::CAlarmEvent()
{
    CoCreateGuid(&m_EventID);
    const COleDateTime current = COleDateTime::GetCurrentTime();
    COleDateTime now = current;
    // Start and end lose their seconds, while the completion and expiry dates keep the full
    // current time.
    now.SetDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(), 0);
    m_tmStart = now;
    m_tmEnd = now;
    m_tmCompleted = current;
    m_tmExpireDate = current;
}

// Copies the content but keeps the identity of the target. EditItem relies on this when it copies
// to a working item and back: a field that is left out here would lose its edited value without
// notice.
CAlarmEvent& CAlarmEvent::operator=(const CAlarmEvent& other)
{
    if (this == &other)
        return *this;
    const GUID identity = m_EventID;
    m_strTitle = other.m_strTitle;
    m_strLocation = other.m_strLocation;
    m_strNote = other.m_strNote;
    m_strURL = other.m_strURL;
    m_tmStart = other.m_tmStart;
    m_tmEnd = other.m_tmEnd;
    m_bEventLastsAllDay = other.m_bEventLastsAllDay;
    m_bPrivate = other.m_bPrivate;
    m_bAlarm = other.m_bAlarm;
    m_dwAlarmMinutes = other.m_dwAlarmMinutes;
    m_bAlarmTimeType = other.m_bAlarmTimeType;
    m_bAlarmType = other.m_bAlarmType;
    m_dwAlarmCount = other.m_dwAlarmCount;
    m_dtAlarmSnoozed = other.m_dtAlarmSnoozed;
    m_dtSnoozeSet = other.m_dtSnoozeSet;
    m_bForwardAlarmToEmail = other.m_bForwardAlarmToEmail;
    m_strForwardAddress = other.m_strForwardAddress;
    m_bForwardPending = other.m_bForwardPending;
    m_nLastForwardedAlarm = other.m_nLastForwardedAlarm;
    m_bStatus = other.m_bStatus;
    m_bTask = other.m_bTask;
    m_bStart = other.m_bStart;
    m_bEnd = other.m_bEnd;
    m_iPriority = other.m_iPriority;
    m_bCompleted = other.m_bCompleted;
    m_iCompletePercents = other.m_iCompletePercents;
    m_tmCompleted = other.m_tmCompleted;
    m_bRepeatRateType = other.m_bRepeatRateType;
    m_dwRepeatRate = other.m_dwRepeatRate;
    std::copy(std::begin(other.m_tblRepeatWeekDays), std::end(other.m_tblRepeatWeekDays), m_tblRepeatWeekDays);
    m_bRepeatEveryMonthType = other.m_bRepeatEveryMonthType;
    m_bRepeatType = other.m_bRepeatType;
    m_dwRepeatCount = other.m_dwRepeatCount;
    m_tmExpireDate = other.m_tmExpireDate;
    m_tmExceptions = other.m_tmExceptions;
    m_guidLayer = other.m_guidLayer;
    m_bUseEvent = other.m_bUseEvent;
    m_bCategoryId = other.m_bCategoryId;
    m_strCategory = other.m_strCategory;
    m_EventID = identity;
    return *this;
}

// Each flag is exchanged before the fields that depend on it, because the branches test the member
// as it stands after that call. Fields of a branch not taken are left alone and keep the value
// they had.
void CAlarmEvent::Serialize(CXMLArchive& archive)
{
    CXMLArchiveNode* node = archive.OpenNode(QStringLiteral("CAlarmEvent"));
    if (!node)
        throw XmlArchiveError("the archive has no document");
    int32_t version = 2;
    node->Exchange("iVer", version);
    node->Exchange("m_EventID", m_EventID);
    node->Exchange("m_strTitle", m_strTitle);
    node->Exchange("m_strLocation", m_strLocation);
    node->Exchange("m_strNote", m_strNote, true);
    node->Exchange("m_strURL", m_strURL);
    node->Exchange("m_bCategoryId", m_bCategoryId);
    if (m_bCategoryId == kCustomCategory)
        node->Exchange("m_strCategory", m_strCategory);
    node->Exchange("m_tmStart.m_dt", m_tmStart);
    node->Exchange("m_tmEnd.m_dt", m_tmEnd);
    node->Exchange("m_bEventLastsAllDay", m_bEventLastsAllDay);
    node->Exchange("m_bUseEvent", m_bUseEvent);
    node->Exchange("m_bPrivate", m_bPrivate);
    node->Exchange("m_bAlarm", m_bAlarm);
    if (m_bAlarm) {
        node->Exchange("m_dwAlarmMinutes", m_dwAlarmMinutes);
        node->Exchange("m_bAlarmTimeType", m_bAlarmTimeType);
        node->Exchange("m_bAlarmType", m_bAlarmType);
        node->Exchange("m_dwAlarmCount", m_dwAlarmCount);
        node->Exchange("m_bForwardAlarmToEmail", m_bForwardAlarmToEmail);
        if (m_bForwardAlarmToEmail)
            node->Exchange("m_strForwardAddress", m_strForwardAddress);
        node->Exchange("m_dtAlarmSnoozed", m_dtAlarmSnoozed);
        if (m_dtAlarmSnoozed != 0)
            node->Exchange("m_dtSnoozeSet", m_dtSnoozeSet);
    }
    node->Exchange("m_bStatus", m_bStatus);
    node->Exchange("m_bTask", m_bTask);
    if (m_bTask) {
        node->Exchange("m_bStart", m_bStart);
        node->Exchange("m_bEnd", m_bEnd);
        node->Exchange("m_iPriority", m_iPriority);
        node->Exchange("m_bCompleted", m_bCompleted);
        node->Exchange("m_iCompletePercents", m_iCompletePercents);
        if (m_bCompleted)
            node->Exchange("m_tmCompleted.m_dt", m_tmCompleted);
    }
    node->Exchange("m_bRepeatRateType", m_bRepeatRateType);
    if (m_bRepeatRateType != repeatNone) {
        node->Exchange("m_dwRepeatRate", m_dwRepeatRate);
        node->Exchange("m_bRepeatType", m_bRepeatType);
        node->Exchange("m_tmExceptions", m_tmExceptions, CXMLArchive::kMaxExceptions);
        if (m_bRepeatRateType == repeatWeekly)
            node->ExchangeFlags("m_tblRepeatWeekDays", m_tblRepeatWeekDays, 7);
        if (m_bRepeatRateType == repeatMonthly)
            node->Exchange("m_bRepeatEveryMonthType", m_bRepeatEveryMonthType);
        // The repeat type decides which limit is exchanged: 0 goes with a count, 1 with an expiry
        // date, and other values with neither.
        if (m_bRepeatType == 0)
            node->Exchange("m_dwRepeatCount", m_dwRepeatCount);
        if (m_bRepeatType == 1)
            node->Exchange("m_tmExpireDate.m_dt", m_tmExpireDate);
    }
    node->Close();
}

// A rate of 0 counts as not recurring. Callers must ask this before LastOnOrBefore divides by the
// rate.
bool CAlarmEvent::IsRecurring() const
{
    return m_bRepeatRateType >= repeatDaily && m_bRepeatRateType <= repeatYearly && m_dwRepeatRate != 0;
}

// Only the day is compared; the time stored with an exception has no effect.
bool CAlarmEvent::IsExceptionDay(int64_t day) const
{
    return std::any_of(m_tmExceptions.begin(), m_tmExceptions.end(),
                       [day](const COleDateTime& exception) { return DayOf(exception.m_dt) == day; });
}

// Whole days from start to end: 0 when both fall on one day, negative when the end lies before the
// start.
int64_t CAlarmEvent::Span() const
{
    return DayOf(m_tmEnd.m_dt) - DayOf(m_tmStart.m_dt);
}

// Day of occurrence j from the repeat rule alone, without count, expiry or exceptions. A negative
// j continues the series backwards from the start, where the rule allows it. No value means the
// day lies outside the calendar or cannot be formed.
std::optional<int64_t> CAlarmEvent::RawDay(int64_t j) const
{
    const int64_t startDay = DayOf(m_tmStart.m_dt);
    const int64_t rate = m_dwRepeatRate;
    // No step of a series may move further than the whole calendar.
    constexpr int64_t span = kLastDay - kFirstDay;
    switch (m_bRepeatRateType) {
    case repeatDaily: {
        const std::optional<int64_t> offset = BoundedProduct(j, rate, span);
        return offset ? DayInRange(startDay + *offset) : std::nullopt;
    }
    case repeatWeekly: {
        // Weeks run Sunday to Saturday; week 0 holds the start, later weeks count only when
        // their number is a multiple of the rate.
        const int startWeekday = WeekdayOf(startDay);
        // Holds at least the weekday of the start, so the divisions by perWeek below cannot meet a
        // zero.
        const unsigned mask = WeekdayMask();
        const int perWeek = std::popcount(mask);
        const int fromStart = std::popcount(mask >> startWeekday);
        const int beforeStart = perWeek - fromStart;
        const int64_t sunday = startDay - startWeekday;
        const bool forward = j >= 0;
        // Steps away from the start in either direction: j = 0 is the start and j = -1 the first
        // day before it. For a start on Wednesday with Monday, Wednesday and Friday set, j = 0 and
        // 1 are Wednesday and Friday of week 0, and j = -1 is its Monday.
        const int64_t n = forward ? j : -j - 1;
        const int inFirstWeek = forward ? fromStart : beforeStart;
        if (n < inFirstWeek) {
            // Ascending, the days before the start come first; descending, the days from it.
            const int weekday = forward ? NthWeekday(mask, n + beforeStart, false) : NthWeekday(mask, n + fromStart, true);
            return DayInRange(sunday + weekday);
        }
        // Steps beyond week 0. In the same example with a rate of 2, j = 2 leaves later = 0, so
        // weeks = 2 and the day is the Monday two weeks after week 0.
        const int64_t later = n - inFirstWeek;
        const std::optional<int64_t> weeks = BoundedProduct(later / perWeek + 1, rate, span / 7 + 1);
        if (!weeks)
            return std::nullopt;
        const int weekday = NthWeekday(mask, later % perWeek, !forward);
        return DayInRange(sunday + (forward ? 7 : -7) * *weeks + weekday);
    }
    case repeatMonthly: {
        const Civil start = CivilOf(m_tmStart.m_dt);
        const BYTE mode = m_bRepeatEveryMonthType;
        // Going backwards is refused for the weekday modes and for a start after the 28th, which
        // not every month has. Last-day mode is exempt because each month has a last day.
        if (j < 0 && (mode == sameWeekday || mode == lastWeekday || (mode != lastDay && start.day > 28)))
            return std::nullopt;
        const std::optional<int64_t> months = BoundedProduct(j, rate, 12 * 10000);
        if (!months)
            return std::nullopt;
        // Counts months from year 0, so that a step over the year end needs no special case:
        // November 2023 plus 3 is 2023 * 12 + 10 + 3 = 24289, which splits into year 2024 and
        // month 2.
        const int64_t monthIndex = int64_t(start.year) * 12 + (start.month - 1) + *months;
        const int64_t year = FloorDiv(monthIndex, 12);
        const int month = static_cast<int>(monthIndex - year * 12) + 1;
        if (year < 100 || year > 9999)
            return std::nullopt;
        const int length = MonthLength(year, month);
        const int startWeekday = WeekdayOf(startDay);
        if (mode == lastDay)
            return DayFromCivil(year, month, length);
        // Holds only when the start lies in the last seven days of its month; otherwise this mode
        // falls through to the numbered weekday below. From Wednesday 31 January 2024, February
        // ends on Thursday the 29th, one day back is Wednesday the 28th.
        if (mode == lastWeekday && CivilOf(MakeDate(startDay + 7, 0)).month != start.month) {
            const int64_t last = DayFromCivil(year, month, length);
            return last - (WeekdayOf(last) - startWeekday + 7) % 7;
        }
        if (mode == sameWeekday || mode == lastWeekday) {
            // A fifth weekday that the month lacks falls into the next month.
            const int64_t first = DayFromCivil(year, month, 1);
            // 31 January 2024 is a fifth Wednesday, (31 - 1) / 7 = 4. In February the first is the
            // 7th, and 28 days more give 6 March. The range check is needed because such a step
            // from December 9999 would leave the calendar.
            return DayInRange(first + (startWeekday - WeekdayOf(first) + 7) % 7 + 7 * ((start.day - 1) / 7));
        }
        // A day the month lacks moves back to its last day: the 31st becomes 30 April.
        return DayFromCivil(year, month, std::min(start.day, length));
    }
    case repeatYearly: {
        const Civil start = CivilOf(m_tmStart.m_dt);
        const std::optional<int64_t> years = BoundedProduct(j, rate, 10000);
        if (!years)
            return std::nullopt;
        const int64_t year = start.year + *years;
        if (year < 100 || year > 9999)
            return std::nullopt;
        // 29 February falls on 28 February in the other years.
        return DayFromCivil(year, start.month, std::min(start.day, MonthLength(year, start.month)));
    }
    default:
        return std::nullopt;
    }
}

// RawDay with the limits of the series applied. The count admits numbers 0 to count - 1, and the
// expiry day itself still belongs to the series.
std::optional<int64_t> CAlarmEvent::SeriesDay(int64_t j) const
{
    if (m_bRepeatType == 0 && m_dwRepeatCount != kUnlimitedCount && j >= int64_t(m_dwRepeatCount))
        return std::nullopt;
    const std::optional<int64_t> day = RawDay(j);
    if (!day || (m_bRepeatType == 1 && DayOf(m_tmExpireDate.m_dt) < *day))
        return std::nullopt;
    return day;
}

// Date and time of occurrence j, with exception days not yet taken out. A record that does not
// recur has number 0 only, and all-day events start at midnight.
std::optional<DATE> CAlarmEvent::RawOccurrence(int64_t j) const
{
    if (!IsRecurring()) {
        if (j != 0)
            return std::nullopt;
        return m_bEventLastsAllDay ? MakeDate(DayOf(m_tmStart.m_dt), 0) : m_tmStart.m_dt;
    }
    const std::optional<int64_t> day = SeriesDay(j);
    if (!day)
        return std::nullopt;
    return MakeDate(*day, m_bEventLastsAllDay ? 0.0 : TimeOf(m_tmStart.m_dt));
}

// Gives the first occurrence from number k on that is not an exception, or 0 when there is none.
// Skipping does not renumber: with occurrence 2 excepted, k = 2 and k = 3 both give occurrence 3.
DATE CAlarmEvent::GetOccurrence(int k) const
{
    if (!IsRecurring())
        return RawOccurrence(k).value_or(0);
    // An exception day hands the index on to the next occurrence. Occurrence days are
    // distinct, so each step passes one exception.
    for (int64_t j = k, steps = 0; steps <= int64_t(m_tmExceptions.size()); ++j, ++steps) {
        const std::optional<DATE> date = RawOccurrence(j);
        if (!date)
            return 0;
        if (!IsExceptionDay(DayOf(*date)))
            return *date;
    }
    return 0;
}

unsigned CAlarmEvent::WeekdayMask() const
{
    // The weekday of the start counts even when its flag is not set, so the start is part of its
    // own series.
    unsigned mask = 1u << WeekdayOf(DayOf(m_tmStart.m_dt));
    for (int i = 0; i < 7; ++i)
        if (m_tblRepeatWeekDays[i])
            mask |= 1u << i;
    return mask;
}

// Finds the latest occurrence up to a day without walking the series from its start. It limits the
// day, estimates a number that is not too small, and steps down until the day fits. Exception days
// are not skipped here.
std::optional<CAlarmEvent::IndexedDay> CAlarmEvent::LastOnOrBefore(int64_t day) const
{
    const int64_t startDay = DayOf(m_tmStart.m_dt);
    if (day < startDay)
        return std::nullopt;
    if (!IsRecurring())
        return IndexedDay{0, startDay};
    // After the expiry date nothing occurs, so a later day is pulled back to it; if that lies
    // before the start, the test below ends the search.
    if (m_bRepeatType == 1)
        day = std::min(day, DayOf(m_tmExpireDate.m_dt));
    day = std::min(day, kLastDay);
    if (day < startDay)
        return std::nullopt;
    // An index no smaller than the answer, found arithmetically: occurrence k never falls
    // before its own period (day, week, month or year k times the rate), and one that spills
    // out of its month lands in the next one only.
    const int64_t rate = m_dwRepeatRate;
    int64_t index = 0;
    switch (m_bRepeatRateType) {
    case repeatDaily:
        index = (day - startDay) / rate;
        break;
    case repeatWeekly: {
        const int startWeekday = WeekdayOf(startDay);
        const int weekday = WeekdayOf(day);
        const unsigned mask = WeekdayMask();
        // Keeps the bits from Sunday up to and including the weekday of the given day: for
        // Tuesday, (2 << 2) - 1 = 7.
        const unsigned upToDay = mask & ((2u << weekday) - 1);
        // Full weeks between the Sunday of the start week and the Sunday of the week that holds
        // the day.
        const int64_t week = (day - weekday - (startDay - startWeekday)) / 7;
        const int64_t fromStart = std::popcount(mask >> startWeekday);
        const int64_t perWeek = std::popcount(mask);
        // Three cases: the start week, a later week that counts, and a week between. With a
        // Wednesday start, Monday, Wednesday and Friday set and a rate of 2, Tuesday in week 2
        // gives 2 + 0 + 1 - 1 = 2, its Monday. A day in week 1 gives 2 + 0 - 1 = 1, the Friday of
        // week 0.
        if (week == 0)
            index = std::popcount(upToDay >> startWeekday) - 1;
        else if (week % rate == 0)
            index = fromStart + (week / rate - 1) * perWeek + std::popcount(upToDay) - 1;
        else
            index = fromStart + (week / rate) * perWeek - 1;
        break;
    }
    case repeatMonthly: {
        const Civil start = CivilOf(m_tmStart.m_dt);
        const Civil target = CivilOf(MakeDate(day, 0));
        // Whole months only, so it may be one too high: from 31 January, 15 March gives 2 at a
        // rate of 1, which is 31 March, and the loop below steps down to 1.
        index = ((int64_t(target.year) * 12 + target.month) - (int64_t(start.year) * 12 + start.month)) / rate;
        break;
    }
    case repeatYearly:
        index = (CivilOf(MakeDate(day, 0)).year - CivilOf(m_tmStart.m_dt).year) / rate;
        break;
    }
    // A repeat count of 0 makes the index -1, the loop is not entered, and there is no result.
    if (m_bRepeatType == 0 && m_dwRepeatCount != kUnlimitedCount)
        index = std::min(index, int64_t(m_dwRepeatCount) - 1);
    for (; index >= 0; --index) {
        const std::optional<int64_t> found = SeriesDay(index);
        if (found && *found <= day)
            return IndexedDay{index, *found};
    }
    return std::nullopt;
}

// Gives -1 when there is nothing, so that callers can add 1 and begin at occurrence 0.
int64_t CAlarmEvent::IndexOnOrBefore(int64_t day) const
{
    const std::optional<IndexedDay> latest = LastOnOrBefore(day);
    return latest ? latest->index : -1;
}

// Latest start within the two days, both included, that is not an exception. For a record that
// does not recur the exception list is not consulted.
std::optional<int64_t> CAlarmEvent::LatestStartBetween(int64_t first, int64_t last) const
{
    if (!IsRecurring()) {
        const int64_t startDay = DayOf(m_tmStart.m_dt);
        return startDay >= first && startDay <= last ? std::optional<int64_t>(startDay) : std::nullopt;
    }
    const std::optional<IndexedDay> latest = LastOnOrBefore(last);
    if (!latest)
        return std::nullopt;
    std::optional<int64_t> day = latest->day;
    // Walks back over exception days until one is left or the days fall before first. The index
    // may pass below 0 here, where RawDay continues the series backwards.
    for (int64_t j = latest->index; day && *day >= first; day = SeriesDay(--j))
        if (!IsExceptionDay(*day))
            return day;
    return std::nullopt;
}

BOOL CAlarmEvent::OccursOnDay(DATE when) const
{
    const int64_t day = DayOf(when);
    if (!IsRecurring())
        return DayOf(m_tmStart.m_dt) == day;
    if (IsExceptionDay(day))
        return FALSE;
    return LatestStartBetween(day, day).has_value();
}

// A start on or after the day answers at once, without a look at exceptions. Otherwise the first
// occurrence that is not before the day is located and exceptions are passed over.
BOOL CAlarmEvent::OccursOnOrAfter(DATE when) const
{
    const int64_t day = DayOf(when);
    if (DayOf(m_tmStart.m_dt) >= day)
        return TRUE;
    if (!IsRecurring() || (m_bRepeatType == 1 && DayOf(m_tmExpireDate.m_dt) < day))
        return FALSE;
    const int64_t first = IndexOnOrBefore(day - 1) + 1;
    // Occurrence days differ from each other, so one try more than there are exceptions is enough
    // to find a day that is free.
    for (int64_t j = first, steps = 0; steps <= int64_t(m_tmExceptions.size()); ++j, ++steps) {
        const std::optional<DATE> date = RawOccurrence(j);
        if (!date)
            return FALSE;
        if (!IsExceptionDay(DayOf(*date)))
            return TRUE;
    }
    return FALSE;
}

// Looks for a start as many days back as the event spans: one from the 10th to the 12th has span
// 2, so the 12th leads to the 10th. An exception on the end day itself also gives FALSE.
BOOL CAlarmEvent::EndsOnDay(DATE when) const
{
    const int64_t day = DayOf(when);
    return OccursOnDay(MakeDate(day - Span(), 0)) && !IsExceptionDay(day);
}

// An occurrence covers the day when it starts at most span days before it. An exception on the day
// hides it even in the middle of a longer occurrence.
BOOL CAlarmEvent::CoversDay(DATE when) const
{
    const int64_t span = Span();
    const int64_t day = DayOf(when);
    if (span < 0 || IsExceptionDay(day))
        return FALSE;
    return LatestStartBetween(day - span, day).has_value();
}

// First occurrence that has not ended before the given time, so one still running counts. When
// there is none the result is 0, or the last occurrence if the caller asks for it.
DATE CAlarmEvent::FindOccurrence(DATE when, BOOL lastIfNone) const
{
    const double length = m_tmEnd - m_tmStart;
    if (!IsRecurring()) {
        const DATE start = RawOccurrence(0).value_or(0);
        if (start + length >= when)
            return start;
        return lastIfNone ? start : 0;
    }
    // Start a little before the first candidate day; rounding of the length cannot reach
    // further than that.
    int64_t j = IndexOnOrBefore(DayOf(when - length) - 2) + 1;
    // Ends because the series runs out at its count, its expiry date or the last day of the
    // calendar.
    for (;;) {
        const std::optional<DATE> date = RawOccurrence(j);
        if (!date)
            break;
        if (*date + length >= when && !IsExceptionDay(DayOf(*date)))
            return *date;
        ++j;
    }
    if (!lastIfNone)
        return 0;
    // Goes backwards from the last occurrence to one that is not an exception; if all are
    // exceptions, the plain start is returned.
    for (int64_t last = IndexOnOrBefore(kLastDay); last >= 0; --last) {
        const DATE date = *RawOccurrence(last);
        if (!IsExceptionDay(DayOf(date)))
            return date;
    }
    return m_tmStart.m_dt;
}

DATE CAlarmEvent::GetOccurrenceStartOn(DATE when) const
{
    const int64_t day = DayOf(when);
    const int64_t span = Span();
    if (span < 0)
        return 0;
    // When occurrences overlap on the day, the one that started latest is taken. Unlike
    // RawOccurrence, the result keeps the time of the start for all-day events too.
    const std::optional<int64_t> start = LatestStartBetween(day - span, day);
    if (!start)
        return 0;
    // The days tested carry no exception of their own when the record does not recur.
    return MakeDate(*start, TimeOf(m_tmStart.m_dt));
}

// Time at which the event begins on the given day, where 0 means it is already running at
// midnight. For an event from the 10th 14:00 to the 12th 09:00, the 11th and 12th give 0. An event
// within one day gives its time without a check that it occurs.
DATE CAlarmEvent::GetStartTimeOnDay(DATE day) const
{
    if (m_bEventLastsAllDay || (Span() != 0 && !OccursOnDay(day)))
        return 0;
    return TimeOf(m_tmStart.m_dt);
}

DATE CAlarmEvent::GetEndTimeOnDay(DATE day) const
{
    if (m_bEventLastsAllDay || (Span() != 0 && !EndsOnDay(day)))
        return 1.0;
    return TimeOf(m_tmEnd.m_dt);
}

// Tasks and events use different status codes for this, 1 and 2; such a record gives no alarm.
bool CAlarmEvent::IsCancelled() const
{
    return m_bTask ? m_bStatus == 1 : m_bStatus == 2;
}

// Alarm type 1 counts back from the end, other types from the start. The end of an all-day event
// is the midnight after its last day: for one on day 45000 with 720 minutes the alarm is 45001 -
// 0.5 = 45000.5, noon of that day.
DATE CAlarmEvent::AlarmTimeOf(DATE occurrence) const
{
    if (m_bAlarmType == 1)
        occurrence = m_bEventLastsAllDay ? occurrence + double(Span() + 1) : occurrence + (m_tmEnd - m_tmStart);
    return occurrence - m_dwAlarmMinutes / 1440.0;
}

// Moves the alarm count forward in one jump over alarms long past, so that the loops of the
// callers have few steps left. It stops short on purpose and leaves the final alarms to
// GetNextAlarm. A pending snooze blocks the jump, as it has to be delivered first.
void CAlarmEvent::SkipAlarmsBefore(DATE limit, bool negativeAlarmsEnd)
{
    if (!m_bAlarm || IsCancelled() || m_dtAlarmSnoozed != 0 || !IsRecurring() || m_dwAlarmCount >= uint32_t(INT32_MAX))
        return;
    // The steps end at an alarm of 0 (none) and, when resetting, at a negative one. Alarms
    // only grow with the count: a jump from a negative alarm stops short of 0.
    const DATE first = GetOccurrence(int(m_dwAlarmCount));
    if (first == 0)
        return;
    if (AlarmTimeOf(first) <= 0) {
        if (negativeAlarmsEnd || AlarmTimeOf(first) == 0)
            return;
        limit = std::min(limit, 0.0);
    }
    // Occurrence k lies at or before raw occurrence k + (number of exception days), so every
    // count up to last - exceptions has its alarm before the latest raw occurrence two days
    // short of the limit (a margin for rounding and for dates before 1899-12-30).
    const DATE latestOccurrence = limit + (first - AlarmTimeOf(first));
    const int64_t last = IndexOnOrBefore(DayOf(latestOccurrence) - 2);
    // With last = 100 and 3 exceptions this is 98: counts 0 to 97 are past even if each exception
    // shifted them by one. The count is only raised, not lowered.
    const int64_t passed = last - int64_t(m_tmExceptions.size()) + 1;
    if (passed > int64_t(m_dwAlarmCount))
        m_dwAlarmCount = uint32_t(std::min<int64_t>(passed, INT32_MAX));
}

// Returns the time of the next alarm, 0 for none. Without peek, an alarm that is due also moves
// the count on, one occurrence for each call, so callers repeat the call to catch up.
DATE CAlarmEvent::GetNextAlarm(DATE now, BOOL peek, DATE* occurrence)
{
    if (!m_bAlarm || IsCancelled())
        return 0;
    const int index = m_dwAlarmCount > uint32_t(INT32_MAX) ? INT32_MAX : int(m_dwAlarmCount);
    DATE o = GetOccurrence(index);
    // Filled in before the snooze is looked at, so the caller learns the occurrence for a snoozed
    // alarm too. It stays untouched when the record gives no alarms.
    if (occurrence)
        *occurrence = o;
    // A snooze comes before the regular alarm and leaves the count as it is. Once due it is
    // returned and cleared, with peek as well.
    if (m_dtAlarmSnoozed != 0) {
        const DATE snoozed = m_dtAlarmSnoozed;
        if (snoozed <= now)
            m_dtAlarmSnoozed = 0;
        return snoozed;
    }
    if (o == 0)
        return 0;
    const DATE alarm = AlarmTimeOf(o);
    if (!peek && alarm <= now && m_dwAlarmCount < uint32_t(INT32_MAX))
        ++m_dwAlarmCount;
    return alarm;
}

// Consumes every alarm up to now, a due snooze included. After each round the jump is tried again,
// since it does nothing while a snooze is pending.
void CAlarmEvent::AcknowledgeAlarms()
{
    const DATE now = COleDateTime::GetCurrentTime().m_dt;
    for (;;) {
        SkipAlarmsBefore(now, false);
        const uint32_t countBefore = m_dwAlarmCount;
        const bool snoozed = m_dtAlarmSnoozed != 0;
        const DATE alarm = GetNextAlarm(now, FALSE);
        // The last condition ends the loop when a round changed nothing, as when the count has
        // reached its maximum; otherwise it would run forever.
        if (alarm == 0 || alarm > now || (!snoozed && m_dwAlarmCount == countBefore))
            return;
    }
}

// Sets the count to the last alarm not after the given time, which is therefore given again. With
// alarms at 1, 2 and 3 and from = 2.5, two are consumed, and the step back at the end leaves count
// 1, the alarm at 2. A value of 0 stands for the current time.
void CAlarmEvent::ResetAlarmCount(DATE from)
{
    if (from == 0)
        from = COleDateTime::GetCurrentTime().m_dt;
    m_dwAlarmCount = 0;
    for (;;) {
        SkipAlarmsBefore(from, true);
        const uint32_t countBefore = m_dwAlarmCount;
        const bool snoozed = m_dtAlarmSnoozed != 0;
        const DATE alarm = GetNextAlarm(from, FALSE);
        if (alarm == 0 || alarm < 0 || alarm >= from || (!snoozed && m_dwAlarmCount == countBefore))
            break;
    }
    if (m_dwAlarmCount > 0)
        --m_dwAlarmCount;
}

void CAlarmEvent::ClearSnooze()
{
    m_dtAlarmSnoozed = 0;
    m_dtSnoozeSet = 0;
}

void CAlarmEvent::SetStart(DATE start)
{
    const COleDateTime old = m_tmStart;
    // The new start must be in place before the reset below, which computes the alarms from it.
    m_tmStart.m_dt = start;
    const COleDateTime now(start);
    // Compares to the minute, so a change of seconds alone keeps the alarm count.
    const bool moved = DayOf(old.m_dt) != DayOf(start) || old.GetHour() != now.GetHour() || old.GetMinute() != now.GetMinute();
    // Only alarms counted from the start are reset here; those counted from the end are handled in
    // SetEnd and SetEndTime.
    if (m_bAlarmType == 0 && moved)
        ResetAlarmCount(0);
}

void CAlarmEvent::SetStartTime(DATE time)
{
    const COleDateTime old = m_tmStart;
    const COleDateTime when(time);
    COleDateTime changed = old;
    // Keeps the date and takes only the time from the argument. Unlike in SetStart, a change of
    // seconds counts as a move below.
    changed.SetDateTime(old.GetYear(), old.GetMonth(), old.GetDay(), when.GetHour(), when.GetMinute(), when.GetSecond());
    m_tmStart.m_dt = changed.m_dt;
    const bool moved = old.GetHour() != when.GetHour() || old.GetMinute() != when.GetMinute() || old.GetSecond() != when.GetSecond();
    if (m_bAlarmType == 0 && moved)
        ResetAlarmCount(0);
}

void CAlarmEvent::SetEnd(DATE end)
{
    const COleDateTime old = m_tmEnd;
    m_tmEnd.m_dt = end;
    const COleDateTime now(end);
    const bool moved = DayOf(old.m_dt) != DayOf(end) || old.GetHour() != now.GetHour() || old.GetMinute() != now.GetMinute();
    if (m_bAlarmType == 1 && moved)
        ResetAlarmCount(0);
}

void CAlarmEvent::SetEndTime(DATE time)
{
    const COleDateTime old = m_tmEnd;
    const COleDateTime when(time);
    COleDateTime changed = old;
    changed.SetDateTime(old.GetYear(), old.GetMonth(), old.GetDay(), when.GetHour(), when.GetMinute(), when.GetSecond());
    m_tmEnd.m_dt = changed.m_dt;
    const bool moved = old.GetHour() != when.GetHour() || old.GetMinute() != when.GetMinute() || old.GetSecond() != when.GetSecond();
    if (m_bAlarmType == 1 && moved)
        ResetAlarmCount(0);
}

// Last-day mode makes sense only if the start is the last day of its month. A start on 30 January
// falls back to the same day of each month, while 29 February 2024 keeps the mode.
void CAlarmEvent::FixLastDayOfMonthMode()
{
    if (m_bRepeatRateType != repeatMonthly || m_bRepeatEveryMonthType != lastDay)
        return;
    const Civil start = CivilOf(m_tmStart.m_dt);
    if (start.day != MonthLength(start.year, start.month))
        m_bRepeatEveryMonthType = sameDay;
}

QString CAlarmEvent::GetEventIdText() const
{
    const GUID& id = m_EventID;
    // The numbers are printed without leading zeros, so byte 0x0A gives "a", the length varies,
    // and the text is not the usual GUID notation.
    return QString::asprintf("%x-%x-%x-%x%x%x%x%x%x%x%x", id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                             id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
}

const QStringList& CAlarmEvent::GetCategoryList()
{
    // Read once the host answers: a list read before the host was there stays empty only
    // until then.
    static QStringList categories;
    if (categories.isEmpty()) {
        for (int line = kFirstCategoryLine; line <= kLastCategoryLine; ++line) {
            const QString name = HostLanguageText::Get(line);
            if (name.isEmpty())
                break;
            categories.append(name);
        }
    }
    return categories;
}

QString CAlarmEvent::GetCategoryText() const
{
    if (m_bCategoryId == kCustomCategory)
        return m_strCategory;
    const QStringList& categories = GetCategoryList();
    // A number beyond the list gives empty text, for instance while the host has not supplied the
    // names.
    return m_bCategoryId < categories.size() ? categories[m_bCategoryId] : QString();
}

void CAlarmEvent::SetCategoryText(const QString& name)
{
    const qsizetype index = GetCategoryList().indexOf(name);
    // The number must stay below kCustomCategory, because that value marks free text; a name found
    // at or beyond it is stored as text instead.
    if (index >= 0 && index < kCustomCategory) {
        m_bCategoryId = static_cast<BYTE>(index);
        m_strCategory.clear();
    } else {
        m_bCategoryId = kCustomCategory;
        m_strCategory = name;
    }
}

QString CAlarmEvent::GetStatusText() const
{
    return HostLanguageText::Get(1984 + m_bStatus);
}

void CAlarmEvent::FormatDateText(QString& out, DATE when) const
{
    if (when == 0)
        when = COleDateTime::GetCurrentTime().m_dt;
    // Describes the occurrence running at or following the given time; its end is the start plus
    // the length of the first one.
    const DATE start = FindOccurrence(when, FALSE);
    const DATE end = start + (m_tmEnd - m_tmStart);
    const QString startTime = m_bEventLastsAllDay ? QString() : CalendarDateText::FormatClockTime(start, false);
    const QString endTime = m_bEventLastsAllDay ? QString() : CalendarDateText::FormatClockTime(end, false);
    // The calls fill the markers in ascending order, and the two-argument ones take a pair, month
    // and time. All-day events leave both times empty.
    out = QStringLiteral("%1: %2 %3 %4 -- %5 %6 %7")
              .arg(HostLanguageText::Get(1037))
              .arg(COleDateTime(start).GetDay())
              .arg(CalendarDateText::FormatDateLocale(start, "%B %Y"), startTime)
              .arg(COleDateTime(end).GetDay())
              .arg(CalendarDateText::FormatDateLocale(end, "%B %Y"), endTime);
    if (!m_strLocation.isEmpty())
        out += QStringLiteral("\r\n%1: %2").arg(HostLanguageText::Get(2007), m_strLocation);
    if (!m_bTask)
        out += QStringLiteral("\r\n%1: %2").arg(HostLanguageText::Get(713), GetStatusText());
}

// True when the start is not on a full or half hour; all-day events have no time that could be
// off.
BOOL CAlarmEvent::StartsOffGrid() const
{
    const int minute = m_tmStart.GetMinute();
    return !m_bEventLastsAllDay && minute != 0 && minute != 30;
}

BOOL CAlarmEvent::EndsOffGrid() const
{
    const int minute = m_tmEnd.GetMinute();
    return !m_bEventLastsAllDay && minute != 0 && minute != 30;
}

// The pointer is only stored, so the host must outlive its use here or be replaced by null first.
void CAlarmEvent::SetItemEditHost(IItemEditHost* host)
{
    g_itemEditHost = host;
}

// Edits a copy, so a cancelled sheet leaves this item unchanged. Returns TRUE only when the
// changes were taken over.
BOOL CAlarmEvent::EditItem(BOOL isNew)
{
    if (!g_itemEditHost)
        return FALSE;
    // Construction gives the copy an ID of its own, and the assignments in both directions keep
    // the IDs apart, so this item ends with the ID it had.
    CAlarmEvent working;
    working = *this;
    ItemSheetTexts texts;
    texts.itemPageTitle = HostLanguageText::Get(m_bTask ? 711 : 2087);
    texts.recurrencePageTitle = HostLanguageText::Get(2070);
    texts.caption = HostLanguageText::Get(isNew ? (m_bTask ? 1938 : 1937) : (m_bTask ? 1959 : 1957));
    if (!g_itemEditHost->RunItemSheet(working, texts))
        return FALSE;
    // The sheet may have moved the start away from the end of its month, so the mode is corrected
    // before the copy is taken over.
    working.FixLastDayOfMonthMode();
    *this = working;
    // A new item on a hidden layer would not be seen, so the user is asked whether to show it. The
    // layer is read after the copy back, as the sheet may have changed it.
    if (isNew && !g_itemEditHost->IsLayerShown(m_guidLayer)
        && g_itemEditHost->AskYesNo(HostLanguageText::Get(2106)))
        g_itemEditHost->ShowLayer(m_guidLayer);
    return TRUE;
}

#pragma once
// One record of the calendar: an event, or a task when m_bTask is set. It carries its texts,
// start and end, an optional alarm with snooze and forwarding, an optional recurrence with
// exception days, and the task fields; it computes its occurrences, answers the day questions
// of the views and lists, and computes its next alarm. Times are OLE dates; a "day" is the
// integer part of a date.
//
// Occurrences are computed, never stored: every question jumps to the occurrences near the
// day asked about, so the answer takes the same time for a series started yesterday and one
// started decades ago. Series end after the year 9999.
#include "platform/COleDateTime.h"
#include "platform/Guid.h"
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class CXMLArchive;
class IItemEditHost;

class CAlarmEvent {
public:
    static constexpr BYTE kCustomCategory = 255;
    static constexpr DWORD kUnlimitedCount = 0xFFFFFFFF;
    enum RepeatRate : BYTE { repeatNone = 0, repeatDaily = 1, repeatWeekly = 2, repeatMonthly = 3, repeatYearly = 4 };
    enum MonthMode : BYTE { sameDay = 0, sameWeekday = 1, lastWeekday = 2, lastDay = 3 };

    CAlarmEvent();
    // A copy would share the identity; a working copy is a new record assigned from another.
    CAlarmEvent(const CAlarmEvent&) = delete;
    // Copies everything but m_EventID.
    CAlarmEvent& operator=(const CAlarmEvent& other);

    // Stores or loads the record as one "CAlarmEvent" element of the archive's current
    // element. Throws XmlArchiveError for a record beyond the file limits.
    void Serialize(CXMLArchive& archive);

    // Occurrence k (0 = the first, negative = before the start); 0 when there is none.
    DATE GetOccurrence(int k) const;
    bool IsRecurring() const;

    BOOL OccursOnDay(DATE day) const;
    BOOL OccursOnOrAfter(DATE day) const;
    BOOL EndsOnDay(DATE day) const;
    BOOL CoversDay(DATE day) const;
    // The first occurrence that has not ended at when; when the series ran out, 0 or (with
    // lastIfNone) its last occurrence.
    DATE FindOccurrence(DATE when, BOOL lastIfNone) const;
    DATE GetOccurrenceStartOn(DATE day) const;
    // Times of day; 0 and 1.0 stand for the day's start and end.
    DATE GetStartTimeOnDay(DATE day) const;
    DATE GetEndTimeOnDay(DATE day) const;

    // The next alarm time, or 0. Without peek a due alarm is used up.
    DATE GetNextAlarm(DATE now, BOOL peek, DATE* occurrence = nullptr);
    void AcknowledgeAlarms();
    // Makes the latest alarm before from (0 = now) due again; later alarms stay as they are.
    void ResetAlarmCount(DATE from);
    void ClearSnooze();

    void SetStart(DATE start);
    void SetStartTime(DATE time);
    void SetEnd(DATE end);
    void SetEndTime(DATE time);
    // A monthly series on the last day of the month whose start is not a month's last day
    // falls back to the same day of the month.
    void FixLastDayOfMonthMode();

    QString GetEventIdText() const;
    QString GetCategoryText() const;
    void SetCategoryText(const QString& name);
    QString GetStatusText() const;
    void FormatDateText(QString& out, DATE when) const;
    BOOL StartsOffGrid() const;
    BOOL EndsOffGrid() const;

    // Edits a working copy in the item sheet; TRUE when the user confirmed.
    BOOL EditItem(BOOL isNew);
    static void SetItemEditHost(IItemEditHost* host);

    // Language lines 1000 up to the first empty one, read once from the host.
    static const QStringList& GetCategoryList();

    GUID m_EventID{};
    QString m_strTitle;
    QString m_strLocation;
    QString m_strNote;
    QString m_strURL;
    COleDateTime m_tmStart;
    COleDateTime m_tmEnd;
    BOOL m_bEventLastsAllDay = FALSE;
    BOOL m_bPrivate = FALSE;
    BOOL m_bAlarm = FALSE;
    DWORD m_dwAlarmMinutes = 1;
    BYTE m_bAlarmTimeType = 0;
    BYTE m_bAlarmType = 0;
    DWORD m_dwAlarmCount = 0;
    DATE m_dtAlarmSnoozed = 0;
    DATE m_dtSnoozeSet = 0;
    BOOL m_bForwardAlarmToEmail = FALSE;
    QString m_strForwardAddress;
    BOOL m_bForwardPending = FALSE;
    int32_t m_nLastForwardedAlarm = -1;
    BYTE m_bStatus = 0;
    BOOL m_bTask = FALSE;
    BOOL m_bStart = TRUE;
    BOOL m_bEnd = TRUE;
    BYTE m_iPriority = 0;
    BOOL m_bCompleted = FALSE;
    BYTE m_iCompletePercents = 0;
    COleDateTime m_tmCompleted;
    BYTE m_bRepeatRateType = repeatNone;
    DWORD m_dwRepeatRate = 1;
    BYTE m_tblRepeatWeekDays[7] = {};
    BYTE m_bRepeatEveryMonthType = sameDay;
    BYTE m_bRepeatType = 0;
    DWORD m_dwRepeatCount = kUnlimitedCount;
    COleDateTime m_tmExpireDate;
    std::vector<COleDateTime> m_tmExceptions;
    GUID m_guidLayer{};
    BYTE m_bUseEvent = 0;
    BYTE m_bCategoryId = kCustomCategory;
    QString m_strCategory;

private:
    // Occurrence j of the series before exception days are taken out (count, until date and
    // the year 9999 applied); none past the end.
    std::optional<DATE> RawOccurrence(int64_t j) const;
    // The day of raw occurrence j of a series, count and until date applied.
    std::optional<int64_t> SeriesDay(int64_t j) const;
    std::optional<int64_t> RawDay(int64_t j) const;
    // The weekdays of a weekly series (bit 0 = Sunday), the start's own day included.
    unsigned WeekdayMask() const;
    struct IndexedDay {
        int64_t index;
        int64_t day;
    };
    // The last raw occurrence (index j >= 0) on or before day; none before the start.
    std::optional<IndexedDay> LastOnOrBefore(int64_t day) const;
    // Its index, or -1.
    int64_t IndexOnOrBefore(int64_t day) const;
    // The latest day in [first, last] on which an occurrence starts.
    std::optional<int64_t> LatestStartBetween(int64_t first, int64_t last) const;
    bool IsExceptionDay(int64_t day) const;
    int64_t Span() const;
    bool IsCancelled() const;
    // The alarm time that belongs to an occurrence.
    DATE AlarmTimeOf(DATE occurrence) const;
    // Moves the alarm count over the alarms well before limit in one jump, where using them
    // up one at a time would loop once per alarm missed; the jump passes no alarm that would
    // have ended the steps.
    void SkipAlarmsBefore(DATE limit, bool negativeAlarmsEnd);
};

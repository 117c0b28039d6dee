#pragma once
// A date and time as an OLE date: a double counting days since 1899-12-30 00:00, the
// fraction being the time of day. For dates before that day the fraction still counts
// forward from midnight (-1.25 is 1899-12-29 06:00). The value carries no time zone: it is
// local time unless the caller says otherwise. Dates from year 100 to 9999 are valid.
#include "platform/WinTypes.h"

#include <QDateTime>
#include <QString>

using DATE = double;

class COleDateTime {
public:
    enum DateTimeStatus : int32_t { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(DATE value);
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    // The current local time from the process clock, to the second.
    static COleDateTime GetCurrentTime();
    static COleDateTime GetCurrentTimeUtc();
    // Seconds since 1970-01-01 UTC as local time (CTime's meaning) and back.
    static COleDateTime FromUnixTime(int64_t secondsUtc);
    // The wall-clock fields of a QDateTime (its own time zone kind is kept, not converted).
    static COleDateTime FromQDateTime(const QDateTime& when);

    // Results are 0 on success and 1 for fields out of range (the value becomes invalid).
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day);
    int SetTime(int hour, int minute, int second);
    void SetStatus(DateTimeStatus status) { m_status = status; }
    DateTimeStatus GetStatus() const { return m_status; }

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday ... 7 = Saturday.
    int GetDayOfWeek() const;
    // 1 = 1 January.
    int GetDayOfYear() const;

    // Time-zone conversions by the rules of the process's local zone at that date. An
    // invalid or null value stays as it is.
    COleDateTime LocalToUtc() const;
    COleDateTime UtcToLocal() const;
    // The value read as local time, as seconds since 1970-01-01 UTC.
    int64_t ToUnixTime() const;
    // The fields as a QDateTime of the given kind (Qt::LocalTime or Qt::UTC).
    QDateTime ToQDateTime(Qt::TimeSpec timeSpec = Qt::LocalTime) const;
    // strftime-style format of the fields ("%B", "%A", "%Y-%m-%d %H:%M:%S"...), in the
    // C library's current locale; empty for an invalid or null value.
    QString Format(const char* format) const;

    operator DATE() const { return m_dt; }
    COleDateTime operator+(double days) const;
    COleDateTime operator-(double days) const;
    // The difference in days.
    double operator-(const COleDateTime& other) const;
    bool operator==(const COleDateTime& other) const;
    bool operator!=(const COleDateTime& other) const { return !(*this == other); }
    bool operator<(const COleDateTime& other) const;
    bool operator>(const COleDateTime& other) const { return other < *this; }
    bool operator<=(const COleDateTime& other) const { return !(other < *this); }
    bool operator>=(const COleDateTime& other) const { return !(*this < other); }

    // Public as on the original platform: stored records read and write them directly.
    DATE m_dt = 0.0;
    DateTimeStatus m_status = valid;

private:
    struct Fields {
        int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
    };
    bool Split(Fields& out) const;
};

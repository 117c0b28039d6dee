/*
 * Converts between OLE day numbers and calendar fields, and compares, shifts and formats the
 * values. Fields come in through SetDateTime, which checks them and sets m_dt and m_status
 * together. They go out through Split, on which the field getters, Format and ToQDateTime rely and
 * which refuses a value that is not valid. Arithmetic and ordering first pass the number through
 * Linear, because the raw double runs backwards within a day before day 0. Time-zone changes are
 * left to QDateTime.
 */
#include "platform/COleDateTime.h"

#include "platform/CivilDays.h"
#include "platform/Clock.h"

#include <cmath>
#include <ctime>

namespace {
constexpr double kMinDate = -657434.0;          // 0100-01-01
constexpr double kMaxDate = 2958465.99999999;   // 9999-12-31 23:59:59
constexpr double kHalfSecond = 0.5 / 86400.0;

using CivilDays::DaysFromCivil;
using CivilDays::kOleToUnixDays;

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be within 1 to 12, as it indexes the table.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The OLE value as a number that grows with time (the raw double does not for dates
// before 1899-12-30, whose fraction counts forward).
double Linear(double dt)
{
    if (dt >= 0)
        return dt;
    // For -1.25 (1899-12-29 06:00) whole is -1 and the result -1 + 0.25 = -0.75, a quarter of a
    // day after -1.
    const double whole = std::trunc(dt);
    return whole + (whole - dt);
}

// The inverse of Linear: -0.75 has the floor -1 and the fraction 0.25, which gives -1.25 again.
double FromLinear(double linear)
{
    if (linear >= 0)
        return linear;
    const double whole = std::floor(linear);
    const double fraction = linear - whole;
    return fraction == 0 ? whole : whole - fraction;
}

COleDateTime InvalidDate()
{
    COleDateTime result;
    result.SetStatus(COleDateTime::invalid);
    return result;
}
} // namespace

COleDateTime::COleDateTime(DATE value) : m_dt(value)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is invalid too.
    // m_dt keeps the rejected number.
    if (!(value >= kMinDate && value <= kMaxDate))
        m_status = invalid;
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // The month test has to come before DaysInMonth, which uses the month as an index.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        m_dt = 0.0;
        m_status = invalid;
        return 1;
    }
    // Moves the count from 1970-01-01 to OLE day 0, so 1970-01-01 itself becomes 25569.
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                         kOleToUnixDays;
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before day 0 the time is subtracted, as its size alone carries the time of day: day -1 at
    // 06:00 is -1 - 0.25 = -1.25.
    m_dt = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
    m_status = valid;
    return 0;
}

int COleDateTime::SetDate(int year, int month, int day)
{
    return SetDateTime(year, month, day, 0, 0, 0);
}

int COleDateTime::SetTime(int hour, int minute, int second)
{
    // A time alone lies on day 0, as on the original platform.
    return SetDateTime(1899, 12, 30, hour, minute, second);
}

// When this gives false, the fields in out are left untouched.
bool COleDateTime::Split(Fields& out) const
{
    if (m_status != valid || !(m_dt >= kMinDate && m_dt <= kMaxDate))
        return false;
    // Round to the nearest second before taking the value apart.
    const double adjusted = m_dt + (m_dt > 0 ? kHalfSecond : -kHalfSecond);
    const double whole = std::trunc(adjusted);
    // The size of the fraction is the time of day on both sides of day 0. With the half second
    // added, a noon stored as 0.499999999 comes to about 43200.4999 seconds and is cut to 43200,
    // which is 12:00:00 and not 11:59:59.
    int64_t seconds = static_cast<int64_t>(std::floor(std::fabs(adjusted - whole) * 86400.0));
    // Keeps the hour at 23 or less should the multiplication round up to a full day.
    if (seconds >= 86400)
        seconds = 86399;
    const int64_t unixDay = static_cast<int64_t>(whole) - kOleToUnixDays;
    const CivilDays::Date date = CivilDays::CivilFromDays(unixDay);
    out.year = date.year;
    out.month = date.month;
    out.day = date.day;
    out.hour = static_cast<int>(seconds / 3600);
    out.minute = static_cast<int>(seconds / 60 % 60);
    out.second = static_cast<int>(seconds % 60);
    // 1970-01-01 was a Thursday (5 when Sunday is 1).
    out.dayOfWeek = static_cast<int>(((unixDay + 4) % 7 + 7) % 7) + 1;
    // 1 February lies 31 days after 1 January and so gives 32.
    out.dayOfYear = static_cast<int>(unixDay - DaysFromCivil(out.year, 1, 1)) + 1;
    return true;
}

// Like the getters below, takes the whole value apart on each call and gives -1 when Split refuses
// it.
int COleDateTime::GetYear() const
{
    Fields f{};
    return Split(f) ? f.year : -1;
}

int COleDateTime::GetMonth() const
{
    Fields f{};
    return Split(f) ? f.month : -1;
}

int COleDateTime::GetDay() const
{
    Fields f{};
    return Split(f) ? f.day : -1;
}

int COleDateTime::GetHour() const
{
    Fields f{};
    return Split(f) ? f.hour : -1;
}

int COleDateTime::GetMinute() const
{
    Fields f{};
    return Split(f) ? f.minute : -1;
}

int COleDateTime::GetSecond() const
{
    Fields f{};
    return Split(f) ? f.second : -1;
}

int COleDateTime::GetDayOfWeek() const
{
    Fields f{};
    return Split(f) ? f.dayOfWeek : -1;
}

int COleDateTime::GetDayOfYear() const
{
    Fields f{};
    return Split(f) ? f.dayOfYear : -1;
}

COleDateTime COleDateTime::GetCurrentTime()
{
    return FromUnixTime(Clock::NowSeconds());
}

COleDateTime COleDateTime::GetCurrentTimeUtc()
{
    return FromQDateTime(QDateTime::fromSecsSinceEpoch(Clock::NowSeconds(), Qt::UTC));
}

COleDateTime COleDateTime::FromUnixTime(int64_t secondsUtc)
{
    return FromQDateTime(QDateTime::fromSecsSinceEpoch(secondsUtc, Qt::LocalTime));
}

COleDateTime COleDateTime::FromQDateTime(const QDateTime& when)
{
    if (!when.isValid())
        return InvalidDate();
    const QDate d = when.date();
    const QTime t = when.time();
    // Milliseconds are dropped, and a year outside 100 to 9999 makes the result invalid.
    return COleDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QDateTime COleDateTime::ToQDateTime(Qt::TimeSpec timeSpec) const
{
    Fields f{};
    if (!Split(f))
        return QDateTime();
    return QDateTime(QDate(f.year, f.month, f.day), QTime(f.hour, f.minute, f.second), timeSpec);
}

COleDateTime COleDateTime::LocalToUtc() const
{
    // The fields are read as local time and converted by QDateTime; FromQDateTime then copies the
    // converted fields as they stand.
    const QDateTime local = ToQDateTime(Qt::LocalTime);
    return local.isValid() ? FromQDateTime(local.toUTC()) : *this;
}

COleDateTime COleDateTime::UtcToLocal() const
{
    const QDateTime utc = ToQDateTime(Qt::UTC);
    return utc.isValid() ? FromQDateTime(utc.toLocalTime()) : *this;
}

// A value that cannot be read gives 0, the same number as 1970-01-01 00:00 UTC.
int64_t COleDateTime::ToUnixTime() const
{
    const QDateTime local = ToQDateTime(Qt::LocalTime);
    return local.isValid() ? local.toSecsSinceEpoch() : 0;
}

QString COleDateTime::Format(const char* format) const
{
    Fields f{};
    if (!Split(f) || !format)
        return QString();
    std::tm tm{};
    // The C structure counts years from 1900, and months, weekdays and days of the year from 0.
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_wday = f.dayOfWeek - 1;
    tm.tm_yday = f.dayOfYear - 1;
    // A negative value means it is not known whether daylight saving time applies.
    tm.tm_isdst = -1;
    char buffer[512];
    // strftime returns 0 when the text does not fit the buffer, so the result is then empty.
    const size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return QString::fromLocal8Bit(buffer, static_cast<qsizetype>(n));
}

COleDateTime COleDateTime::operator+(double days) const
{
    if (m_status != valid)
        return *this;
    // Adding 1 to -1.25 gives -0.75 + 1 = 0.25, 06:00 on the next day. A sum outside the date
    // range comes back invalid from the constructor.
    return COleDateTime(FromLinear(Linear(m_dt) + days));
}

COleDateTime COleDateTime::operator-(double days) const
{
    return *this + -days;
}

double COleDateTime::operator-(const COleDateTime& other) const
{
    return Linear(m_dt) - Linear(other.m_dt);
}

bool COleDateTime::operator==(const COleDateTime& other) const
{
    // Two values with the same status other than valid are equal, whatever their numbers.
    return m_status == other.m_status && (m_status != valid || m_dt == other.m_dt);
}

bool COleDateTime::operator<(const COleDateTime& other) const
{
    // On 1899-12-29, 18:00 is stored as -1.75 and 06:00 as -1.25; Linear turns them into -0.25 and
    // -0.75, so the later time compares greater.
    return Linear(m_dt) < Linear(other.m_dt);
}

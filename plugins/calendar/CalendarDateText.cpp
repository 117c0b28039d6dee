/*
 * Turns OLE dates into text in the user's time locale and reads entered dates and clock times back
 * into DATE values. Month names, weekday names and clock times all pass through FormatDateLocale,
 * which fills a tm structure for strftime. Whether the clock has twelve hours comes from a
 * registry value, and the morning and afternoon marks come from the host's language texts, for
 * writing as well as for reading. Input that cannot be read gives no value, and an invalid date
 * gives empty text.
 */
#include "plugins/calendar/CalendarDateText.h"

#include "foundation/HostLanguageText.h"
#include "foundation/RegistryAccess.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <clocale>
#include <cmath>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace {
// The user's time locale, made once; the C locale when the environment names none that exists.
locale_t UserTimeLocale()
{
    // The locale object is passed to each call, so the process-wide locale is not changed. It is
    // kept until the program ends and does not follow later changes of the environment.
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", nullptr);
        return made ? made : newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", nullptr);
    }();
    return locale;
}

// strftime delivers bytes in the locale's own character set, which need not be UTF-8. Latin-1 is
// the fallback when Qt has no decoder for it.
QString FromLocaleText(const char* bytes, size_t length)
{
    const char* codeset = nl_langinfo_l(CODESET, UserTimeLocale());
    QStringDecoder decoder(codeset && *codeset ? codeset : "UTF-8");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes, static_cast<qsizetype>(length));
    return decoder(QByteArrayView(bytes, static_cast<qsizetype>(length)));
}
} // namespace

QString CalendarDateText::FormatDateLocale(DATE date, const char* format)
{
    const COleDateTime when(date);
    if (when.GetStatus() != COleDateTime::valid || !format)
        return {};
    std::tm tm{};
    // tm counts years from 1900 and months, weekdays and days of the year from 0, hence the
    // subtractions.
    tm.tm_year = when.GetYear() - 1900;
    tm.tm_mon = when.GetMonth() - 1;
    tm.tm_mday = when.GetDay();
    tm.tm_hour = when.GetHour();
    tm.tm_min = when.GetMinute();
    tm.tm_sec = when.GetSecond();
    tm.tm_wday = when.GetDayOfWeek() - 1;
    tm.tm_yday = when.GetDayOfYear() - 1;
    tm.tm_isdst = -1;
    char buffer[512];
    // A result that does not fit gives length 0 and leaves the buffer undefined, so only length
    // bytes are read, which then means empty text.
    const size_t length = strftime_l(buffer, sizeof buffer, format, &tm, UserTimeLocale());
    return FromLocaleText(buffer, length);
}

QString CalendarDateText::LocalMonthName(int month, bool abbreviated)
{
    return FormatDateLocale(COleDateTime(1980, month, 1, 0, 0, 0), abbreviated ? "%b" : "%B");
}

// Weekdays count from 0 for Sunday to 6 for Saturday, which falls on 12 January.
QString CalendarDateText::LocalWeekdayName(int weekday, bool abbreviated)
{
    // 6 January 1980 was a Sunday.
    return FormatDateLocale(COleDateTime(1980, 1, 6 + weekday, 0, 0, 0), abbreviated ? "%a" : "%A");
}

bool CalendarDateText::IsMonthFirst()
{
    const QString order = QString::fromLatin1(nl_langinfo_l(D_FMT, UserTimeLocale()));
    const qsizetype day = order.indexOf(QRegularExpression(QStringLiteral("%[de]")));
    const qsizetype month = order.indexOf(QRegularExpression(QStringLiteral("%[mbBh]")));
    // "%d.%m.%Y" gives false and "%m/%d/%Y" true. A format in which either part is not found, such
    // as "%D", also counts as month first.
    return !(day >= 0 && month >= 0 && day < month);
}

bool CalendarDateText::IsTwelveHourClock()
{
    return GetRegInt(u"_12HOURS_TIME_FORMAT", CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
}

// Reads the setting and texts once, so that a caller formatting many times can pass the same form
// to each call.
CalendarDateText::ClockForm CalendarDateText::CurrentClockForm()
{
    ClockForm form;
    form.twelveHour = IsTwelveHourClock();
    if (form.twelveHour) {
        form.am = HostLanguageText::Get(1183);
        form.pm = HostLanguageText::Get(1182);
    }
    return form;
}

QString CalendarDateText::FormatClockTime(DATE time, bool seconds)
{
    return FormatClockTime(time, seconds, CurrentClockForm());
}

QString CalendarDateText::FormatClockTime(DATE time, bool seconds, const ClockForm& form)
{
    if (form.twelveHour) {
        const int hour = COleDateTime(time).GetHour();
        return FormatDateLocale(time, seconds ? "%I:%M:%S" : "%I:%M") + QLatin1Char(' ') + (hour < 12 ? form.am : form.pm);
    }
    return FormatDateLocale(time, seconds ? "%H:%M:%S" : "%H:%M");
}

std::optional<DATE> CalendarDateText::ParseDateLocale(const QString& text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    std::tm tm{};
    const char* end = strptime_l(bytes.constData(), "%x", &tm, UserTimeLocale());
    // strptime stops after the part it understood, so anything left over makes the input invalid.
    if (!end || *end != '\0')
        return std::nullopt;
    const COleDateTime date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0, 0, 0);
    // strptime does not check the day against the month, so 31 February can get this far. The date
    // must be valid and still show the day that was entered.
    if (date.GetStatus() != COleDateTime::valid || date.GetDay() != tm.tm_mday)
        return std::nullopt;
    return date.m_dt;
}

// Without a suffix the time is read on the 24-hour clock, whatever the clock setting. With one,
// the hour must be 1 to 12 and the suffix must match a host text, ignoring case.
std::optional<DATE> CalendarDateText::ParseClockTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*(\\S+)?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    const QString suffix = match.captured(4);
    if (!suffix.isEmpty()) {
        const bool am = suffix.compare(HostLanguageText::Get(1183), Qt::CaseInsensitive) == 0;
        const bool pm = suffix.compare(HostLanguageText::Get(1182), Qt::CaseInsensitive) == 0;
        if ((!am && !pm) || hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0, so 12 am becomes hour 0 and 12 pm hour 12.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // The fraction of a day: 13:30 is 48600 seconds, or 0.5625.
    return (hour * 3600 + minute * 60 + second) / 86400.0;
}

QString CalendarDateText::FormatWeekLabel(int number)
{
    // The host's German text for this entry decides the order, putting the number before the word.
    // The choice is made on the first call and kept.
    static const bool numberFirst = HostLanguageText::Get(51) == QLatin1String("&Abbrechen");
    const QString week = HostLanguageText::Get(2021);
    return numberFirst ? QStringLiteral("%1 %2").arg(number).arg(week) : QStringLiteral("%1 %2").arg(week).arg(number);
}

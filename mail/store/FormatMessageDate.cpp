/*
 * Picks a strftime pattern by type and fills a tm from the message date, or hands back the
 * received text when the type or the date rules formatting out. Locale objects are cached per
 * thread, so formatting needs no lock and leaves the global locale alone.
 */
#include "mail/store/FormatMessageDate.h"

#include "foundation/RegistryAccess.h"
#include "platform/Clock.h"


#include <clocale>
#include <ctime>
#include <locale.h>
#include <map>
#include <string>

namespace {

constexpr int kFirstYear = 1990;

// One locale object per name and thread; freed when the thread ends.
class ThreadLocales {
public:
    ~ThreadLocales()
    {
        for (auto& entry : m_locales)
            freelocale(entry.second);
    }
    locale_t Get(const char* name)
    {
        auto found = m_locales.find(name);
        if (found != m_locales.end())
            return found->second;
        locale_t made = newlocale(LC_TIME_MASK, name, locale_t(0));
        // The fallback is stored under the requested name, so an unknown locale is tried only once
        // per thread.
        if (made == locale_t(0))
            made = newlocale(LC_TIME_MASK, "C", locale_t(0));
        m_locales.emplace(name, made);
        return made;
    }

private:
    std::map<std::string, locale_t> m_locales;
};

thread_local ThreadLocales t_locales;

const char* FormatOfType(int type)
{
    switch (type) {
    case 0: return "%a, %d %b %Y %H:%M:%S";
    case 1: return "%a, %c";
    case 2: return "%A, %c";
    case 3: return "%c, %a";
    case 4: return "%c, %A";
    case 5: return "%d-%m-%Y, %A";
    default: return nullptr;
    }
}

int LastSensibleYear()
{
    const time_t now = time_t(Clock::NowSeconds());
    std::tm parts{};
    gmtime_r(&now, &parts);
    // tm_year counts from 1900, and the extra 1 allows next year: during 2024 this gives 2025. The
    // comparison is by calendar year, in UTC.
    return parts.tm_year + 1900 + 1;
}

} // namespace

QString FormatMessageDateInLocale(const QString& text, const COleDateTime& date, int type, const char* localeName)
{
    if (type == -1)
        type = ReadRegInt(u"Tweak_EMAIL_SHOW_DATE_TYPE", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // An unknown type returns the received text here, before the date check below could turn it
    // into type 0.
    const char* format = FormatOfType(type);
    if (format == nullptr)
        return text;
    const bool valid = date.GetStatus() == COleDateTime::valid;
    const int year = valid ? date.GetYear() : 0;
    if (!valid || year < kFirstYear || year > LastSensibleYear())
        type = 0;
    if (type == 0 && !text.isEmpty())
        return text;
    // Only an invalid date without received text gets this far, so the result is empty.
    if (!valid)
        return text;
    format = FormatOfType(type);
    std::tm when{};
    // strftime_l prints the weekday as given and does not work it out from the date, so it must be
    // filled in too. COleDateTime counts months, weekdays (Sunday is 1) and days of the year from
    // 1, tm from 0: Tuesday 5 March 2024 gives tm_mon 2, tm_wday 2 and tm_yday 64.
    when.tm_year = year - 1900;
    when.tm_mon = date.GetMonth() - 1;
    when.tm_mday = date.GetDay();
    when.tm_hour = date.GetHour();
    when.tm_min = date.GetMinute();
    when.tm_sec = date.GetSecond();
    when.tm_wday = date.GetDayOfWeek() - 1;
    when.tm_yday = date.GetDayOfYear() - 1;
    when.tm_isdst = -1;
    char buffer[256];
    // A result that does not fit the buffer has length 0 and gives an empty string.
    const size_t length = strftime_l(buffer, sizeof buffer, format, &when, t_locales.Get(localeName));
    return QString::fromLocal8Bit(buffer, qsizetype(length));
}

QString FormatMessageDate(const QString& text, const COleDateTime& date, int type)
{
    return FormatMessageDateInLocale(text, date, type, "");
}

#include "modules/mailhelper/MimeDateParser.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Numbers are held within this bound so that no arithmetic on them can overflow.
constexpr int64_t kNumberLimit = 1000000000;
constexpr size_t kMaxTokenLength = 999;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads a text with a scanf-style pattern of %d, %s, blanks and literal characters;
// reading stops at the first item that does not match, leaving later targets alone.
class PatternReader {
public:
    explicit PatternReader(std::string_view text)
        : m_text(text)
    {
    }

    void Blank()
    {
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
            ++m_pos;
    }

    bool Number(int64_t& value)
    {
        Blank();
        size_t pos = m_pos;
        bool negative = false;
        if (pos < m_text.size() && (m_text[pos] == '+' || m_text[pos] == '-'))
            negative = m_text[pos++] == '-';
        const size_t digitsStart = pos;
        int64_t number = 0;
        while (pos < m_text.size() && m_text[pos] >= '0' && m_text[pos] <= '9') {
            number = std::min<int64_t>(number * 10 + (m_text[pos] - '0'), kNumberLimit);
            ++pos;
        }
        if (pos == digitsStart)
            return false;
        m_pos = pos;
        value = negative ? -number : number;
        return true;
    }

    bool Token(std::string& token)
    {
        Blank();
        const size_t start = m_pos;
        while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]) && m_pos - start < kMaxTokenLength)
            ++m_pos;
        if (m_pos == start)
            return false;
        token.assign(m_text.substr(start, m_pos - start));
        return true;
    }

    bool Literal(char c)
    {
        if (m_pos >= m_text.size() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

int MonthNumber(const std::string& name)
{
    static constexpr std::array<const char*, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    for (size_t i = 0; i < kMonths.size(); ++i)
        if (name == kMonths[i])
            return static_cast<int>(i) + 1;
    return 1;
}

// The zone as minutes east of UTC: "+hhmm" / "-hhmm" (the sign and digits that start the
// token), or one of the names RFC 822 defines; anything else is UTC.
int64_t ZoneMinutes(const std::string& zone)
{
    struct NamedZone {
        const char* name;
        int hours;
    };
    static constexpr std::array<NamedZone, 8> kNamed = {{{"est", -5}, {"edt", -4}, {"cst", -6}, {"cdt", -5},
                                                         {"mst", -7}, {"mdt", -6}, {"pst", -8}, {"pdt", -7}}};
    for (const NamedZone& named : kNamed)
        if (zone == named.name)
            return named.hours * 60;
    PatternReader reader(zone);
    int64_t value = 0;
    if (!reader.Number(value))
        return 0;
    return value / 100 * 60 + value % 100;
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

std::optional<int64_t> MimeDateParser::ParseUtc(std::string_view input)
{
    if (input.empty())
        return std::nullopt;
    std::string text(input);
    for (char& c : text)
        c = Lower(c);

    int64_t day = 1, year = 1, hour = 1, minute = 1, second = 1;
    std::string weekday, monthName, zone;
    PatternReader reader(text);
    // "%s %d %s %d %d:%d:%d %s" when there is a weekday (a comma), else the same without
    // it. Reading stops at the first item that does not match; the rest keep their defaults.
    const bool withWeekday = text.find(',') != std::string::npos;
    (void)((!withWeekday || reader.Token(weekday)) && reader.Number(day) && reader.Token(monthName)
           && reader.Number(year) && reader.Number(hour) && reader.Literal(':') && reader.Number(minute)
           && reader.Literal(':') && reader.Number(second) && reader.Token(zone));

    if (year >= 0 && year <= 49)
        year += 2000;
    else if (year >= 50 && year <= 999)
        year += 1900;

    const int64_t days = DaysFromCivil(year, MonthNumber(monthName), 1) + (day - 1);
    return days * 86400 + hour * 3600 + minute * 60 + second - ZoneMinutes(zone) * 60;
}

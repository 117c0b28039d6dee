#include "foundation/controls/LocaleDateParser.h"

namespace {
int TokenLength(const QString& format, int at)
{
    int length = 1;
    while (at + length < format.size() && format[at + length] == format[at])
        ++length;
    return length;
}

// Up to maxDigits digits at position; -1 when there is none.
int ReadNumber(const QString& text, int& position, int maxDigits)
{
    int value = 0;
    int digits = 0;
    while (position < text.size() && digits < maxDigits && text[position].isDigit()) {
        value = value * 10 + text[position].digitValue();
        ++position;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

// The longest name that the text continues with, as an index into names; -1 for none.
int ReadName(const QString& text, int& position, const QStringList& names)
{
    int best = -1;
    qsizetype bestLength = 0;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (name.size() > bestLength && QStringView(text).mid(position).startsWith(name, Qt::CaseInsensitive)) {
            best = i;
            bestLength = name.size();
        }
    }
    position += int(bestLength);
    return best;
}
} // namespace

LocaleDateParser::LocaleDateParser(const QLocale& locale, const QString& format)
    : m_am(locale.amText())
    , m_pm(locale.pmText())
{
    for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
        for (int month = 1; month <= 12; ++month)
            m_monthNames << locale.monthName(month, type);
        for (int day = 1; day <= 7; ++day)
            m_dayNames << locale.dayName(day, type);
    }
    bool hasAmPm = false;
    for (int at = 0; at < format.size();) {
        const QChar c = format[at];
        if (c == QLatin1Char('\'')) {
            // Quoted literal text; '' is one quote.
            const int end = format.indexOf(QLatin1Char('\''), at + 1);
            const QString quoted = end < 0 ? format.mid(at + 1) : format.mid(at + 1, end - at - 1);
            m_tokens.push_back({Kind::Literal, quoted.isEmpty() ? QStringLiteral("'") : quoted});
            at = end < 0 ? int(format.size()) : end + 1;
            continue;
        }
        const int length = TokenLength(format, at);
        Kind kind = Kind::Literal;
        switch (c.unicode()) {
        case 'd':
            kind = length >= 3 ? Kind::DayName : Kind::Day;
            break;
        case 'M':
            kind = length >= 3 ? Kind::MonthName : Kind::Month;
            break;
        case 'y':
            kind = length >= 4 ? Kind::Year4 : Kind::Year2;
            break;
        case 'H':
            kind = Kind::Hour24;
            break;
        case 'h':
            kind = Kind::Hour12;
            break;
        case 'm':
            kind = Kind::Minute;
            break;
        case 's':
            kind = Kind::Second;
            break;
        case 'z':
            kind = Kind::Millisecond;
            break;
        case 'a':
        case 'A':
            kind = Kind::AmPm;
            hasAmPm = true;
            // "AP" and "ap" are one marker.
            if (at + 1 < format.size() && format[at + 1].toLower() == QLatin1Char('p'))
                ++at;
            break;
        case 't':
            kind = Kind::Zone;
            break;
        default:
            m_tokens.push_back({Kind::Literal, format.mid(at, length)});
            at += length;
            continue;
        }
        m_tokens.push_back({kind, QString()});
        at += length;
    }
    // Without an AM/PM marker, h counts 0-23 as H does.
    if (!hasAmPm)
        for (Token& token : m_tokens)
            if (token.kind == Kind::Hour12)
                token.kind = Kind::Hour24;
}

bool LocaleDateParser::Parse(const QString& text, QDate& date, QTime& time) const
{
    int day = -1;
    int month = -1;
    int year = -1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int pm = -1;
    int position = 0;
    for (const Token& token : m_tokens) {
        switch (token.kind) {
        case Kind::Literal: {
            // Blanks match any run of blanks, the rest must match as written.
            for (QChar c : token.literal) {
                if (c.isSpace()) {
                    while (position < text.size() && text[position].isSpace())
                        ++position;
                } else if (position < text.size() && text[position] == c) {
                    ++position;
                } else {
                    return false;
                }
            }
            break;
        }
        case Kind::Day:
            day = ReadNumber(text, position, 2);
            break;
        case Kind::DayName:
            if (ReadName(text, position, m_dayNames) < 0)
                return false;
            break;
        case Kind::Month:
            month = ReadNumber(text, position, 2);
            break;
        case Kind::MonthName: {
            const int found = ReadName(text, position, m_monthNames);
            if (found < 0)
                return false;
            month = found % 12 + 1;
            break;
        }
        case Kind::Year2:
            year = ReadNumber(text, position, 2);
            if (year >= 0)
                year += year < 30 ? 2000 : 1900;
            break;
        case Kind::Year4:
            year = ReadNumber(text, position, 4);
            break;
        case Kind::Hour24:
        case Kind::Hour12:
            hour = ReadNumber(text, position, 2);
            break;
        case Kind::Minute:
            minute = ReadNumber(text, position, 2);
            break;
        case Kind::Second:
            second = ReadNumber(text, position, 2);
            break;
        case Kind::Millisecond:
            if (ReadNumber(text, position, 3) < 0)
                return false;
            break;
        case Kind::AmPm:
            if (QStringView(text).mid(position).startsWith(m_am, Qt::CaseInsensitive) && !m_am.isEmpty()) {
                pm = 0;
                position += int(m_am.size());
            } else if (QStringView(text).mid(position).startsWith(m_pm, Qt::CaseInsensitive) && !m_pm.isEmpty()) {
                pm = 1;
                position += int(m_pm.size());
            } else {
                return false;
            }
            break;
        case Kind::Zone:
            while (position < text.size() && !text[position].isSpace())
                ++position;
            break;
        }
        if (hour < 0 || minute < 0 || second < 0)
            return false;
    }
    while (position < text.size() && text[position].isSpace())
        ++position;
    if (position != text.size() || day < 0 || month < 0 || year < 0)
        return false;
    if (pm >= 0) {
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm == 1 ? 12 : 0);
    }
    date = QDate(year, month, day);
    time = QTime(hour, minute, second);
    return date.isValid() && time.isValid();
}

const std::vector<LocaleDateParser>& LocaleDateParser::UserFormats()
{
    static const std::vector<LocaleDateParser> formats = [] {
        const QLocale locale = QLocale::system();
        std::vector<LocaleDateParser> parsers;
        for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat})
            parsers.emplace_back(locale, locale.dateTimeFormat(type));
        for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat})
            parsers.emplace_back(locale, locale.dateFormat(type));
        parsers.emplace_back(locale, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        parsers.emplace_back(locale, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        parsers.emplace_back(locale, QStringLiteral("yyyy-MM-dd"));
        return parsers;
    }();
    return formats;
}

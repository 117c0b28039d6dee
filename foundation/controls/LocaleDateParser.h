#pragma once
// Reads dates and times written in one of the user's locale formats ("d MMM yyyy
// HH:mm:ss", "dd.MM.yy HH:mm"...), fast enough to sort a hundred thousand rows by date.
// Two-digit years 00-29 are 2000-2029, 30-99 are 1930-1999.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

class LocaleDateParser {
public:
    LocaleDateParser(const QLocale& locale, const QString& format);

    // False when the text does not follow the format or names no valid date and time.
    bool Parse(const QString& text, QDate& date, QTime& time) const;

    // The formats of the user's locale: date and time short and long, date short and long.
    static const std::vector<LocaleDateParser>& UserFormats();

private:
    enum class Kind { Literal, Day, DayName, Month, MonthName, Year2, Year4, Hour24, Hour12, Minute, Second, Millisecond, AmPm, Zone };
    struct Token {
        Kind kind;
        QString literal;
    };

    QString m_am;
    QString m_pm;
    QStringList m_monthNames;   // 12 long, then 12 short
    QStringList m_dayNames;     // 7 long, then 7 short
    std::vector<Token> m_tokens;
};

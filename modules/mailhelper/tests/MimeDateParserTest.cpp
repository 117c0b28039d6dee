/*
 * Feeds date texts in the style of mail headers to MimeDateParser::ParseUtc and compares the
 * results with seconds since 1970 in UTC. The expected values are built by Utc from calendar
 * fields that already have the zone taken off. One table covers well-formed, shortened and broken
 * texts. Separate tests cover empty text, the one input here that must give no value, and numbers
 * too large for their fields, where just the presence of a result is checked.
 */
#include "modules/mailhelper/MimeDateParser.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

int64_t Utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc()).toSecsSinceEpoch();
}

TEST(MimeDateParser, ReadsRealWorldForms)
{
    struct Case {
        const char* text;
        int64_t utc;
    };
    // The zone is taken off to reach UTC: 19:25:07 -0500 is five hours later in UTC, 00:25:07 on
    // the next day. Fields out of range carry over instead of failing: 25:61:61 on 21 Feb gives
    // 02:02:01 on 22 Feb, and 31 Feb 2006 gives 3 March, because that February has 28 days.
    const Case cases[] = {
        {"Tue, 21 Feb 2006 19:25:07 +0100", Utc(2006, 2, 21, 18, 25, 7)},
        {"Tue, 21 Feb 2006 19:25:07 -0500", Utc(2006, 2, 22, 0, 25, 7)},
        {"21 Feb 2006 19:25:07 GMT", Utc(2006, 2, 21, 19, 25, 7)},
        {"Tue, 21 Feb 2006 19:25:07 +0100 (CET)", Utc(2006, 2, 21, 18, 25, 7)},
        {"TUE, 21 FEB 2006 19:25:07 +0100", Utc(2006, 2, 21, 18, 25, 7)},
        {"Tue,  21   Feb 2006   19:25:07   +0100", Utc(2006, 2, 21, 18, 25, 7)},
        {"Tue, 21 Feb 2006 19:25:07 +0100\r\n", Utc(2006, 2, 21, 18, 25, 7)},
        {"Tue, 21 Feb 2006 9:5:7 +0000", Utc(2006, 2, 21, 9, 5, 7)},
        // The zone's minutes count.
        {"Mon, 1 Jan 2007 12:00:00 +0530", Utc(2007, 1, 1, 6, 30, 0)},
        {"Mon, 1 Jan 2007 12:00:00 +0545", Utc(2007, 1, 1, 6, 15, 0)},
        {"Mon, 1 Jan 2007 12:00:00 -0930", Utc(2007, 1, 1, 21, 30, 0)},
        // The zone names of RFC 822.
        {"Mon, 1 Jan 2007 12:00:00 EST", Utc(2007, 1, 1, 17, 0, 0)},
        {"Mon, 1 Jul 2007 12:00:00 PDT", Utc(2007, 7, 1, 19, 0, 0)},
        {"Mon, 1 Jan 2007 12:00:00 UT", Utc(2007, 1, 1, 12, 0, 0)},
        {"Mon, 1 Jan 2007 12:00:00 Z", Utc(2007, 1, 1, 12, 0, 0)},
        // Two-digit years per RFC 5322; four-digit years as written.
        {"Tue, 21 Feb 06 19:25:07 +0000", Utc(2006, 2, 21, 19, 25, 7)},
        {"21 Feb 49 10:00:00 +0000", Utc(2049, 2, 21, 10, 0, 0)},
        {"21 Feb 99 10:00:00 +0000", Utc(1999, 2, 21, 10, 0, 0)},
        {"21 Feb 1999 10:00:00 +0000", Utc(1999, 2, 21, 10, 0, 0)},
        {"21 Feb 103 10:00:00 +0000", Utc(2003, 2, 21, 10, 0, 0)},
        // Missing fields keep 1: no time gives 01:01:01, no zone is UTC.
        {"21 Feb 2006", Utc(2006, 2, 21, 1, 1, 1)},
        {"Tue, 21 Feb 2006 19:25", Utc(2006, 2, 21, 19, 25, 1)},
        {"Tue, 21 Feb 2006 19:25:07", Utc(2006, 2, 21, 19, 25, 7)},
        // Broken forms give a defined date.
        {"garbage", Utc(2001, 1, 1, 1, 1, 1)},
        {",", Utc(2001, 1, 1, 1, 1, 1)},
        {"Tue,21 Feb 2006 19:25:07 +0100", Utc(2001, 1, 1, 1, 1, 1)},
        {"Tue, 21 Foo 2006 19:25:07 +0000", Utc(2006, 1, 21, 19, 25, 7)},
        {"31 Feb 2006 00:00:00 +0000", Utc(2006, 3, 3, 0, 0, 0)},
        {"21 Feb 2006 25:61:61 +0000", Utc(2006, 2, 22, 2, 2, 1)},
        {"0 Jan 2006 00:00:00 +0000", Utc(2005, 12, 31, 0, 0, 0)},
        {"21 Feb 2006 19:25:07 +abcd", Utc(2006, 2, 21, 19, 25, 7)},
        {"2006-02-21T19:25:07Z", Utc(2001, 1, 1, 1, 1, 1) + 2005 * 86400},
    };
    for (const Case& c : cases) {
        const std::optional<int64_t> utc = MimeDateParser::ParseUtc(c.text);
        // Ends the test before the dereference below, because reading an empty optional is
        // undefined.
        ASSERT_TRUE(utc.has_value()) << c.text;
        EXPECT_EQ(*utc, c.utc) << c.text << " gives " << QDateTime::fromSecsSinceEpoch(*utc, QTimeZone::utc()).toString(Qt::ISODate).toStdString();
    }
}

TEST(MimeDateParser, EmptyTextGivesNoDate) { EXPECT_FALSE(MimeDateParser::ParseUtc("").has_value()); }

TEST(MimeDateParser, HugeNumbersStayDefined)
{
    // The day and year exceed even 64 bits, while the time fields exceed only 32, so both kinds of
    // overflow are met in one text.
    const std::string huge = "99999999999999999999999 Feb 99999999999999999999 99999999999:99999999999:-9999999999 "
                             "+99999999999999999";
    EXPECT_TRUE(MimeDateParser::ParseUtc(huge).has_value());
    EXPECT_TRUE(MimeDateParser::ParseUtc(std::string(5000, 'x') + " 1 Jan 2006").has_value());
    // Negative values in the day, year, time and zone must not take away the result either.
    EXPECT_TRUE(MimeDateParser::ParseUtc("-99999999999 Jan -9999999999 -1:-1:-1 -99999999999").has_value());
}

} // namespace

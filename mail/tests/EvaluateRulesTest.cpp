// The rules applied to messages: every match kind, the general rules, the reduction, the
// time limits and the use stamps.
#include "mail/filters/CSpamFilterCollection.h"
#include "mail/filters/EvaluateRules.h"
#include "mail/filters/GENERAL_RULE.h"
#include "platform/Clock.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <utility>

namespace {

// One filter as a table row. The last two fields have defaults, so that a row names case or rating
// only where it matters; a rating row has to give the case flag, 0, to reach its last field.
struct FilterRow {
    const char16_t* text;
    int match;
    int action;
    BOOL caseSensitive = 0;
    int rating = 0;
};

// Sets only the fields of the row; the others keep what a new CSpamFilter has, and tests that need
// more set them on the result.
CSpamFilter MakeFilter(const FilterRow& row)
{
    CSpamFilter filter;
    filter.sText = QString::fromUtf16(row.text);
    filter.nMatch = row.match;
    filter.nAction = row.action;
    filter.bCaseSensitive = row.caseSensitive;
    filter.nRatingChange = row.rating;
    return filter;
}

// Each part holds words of its own, so a hit shows which part was searched: "relay" stands only in
// the header, "SHOP" only in the body, and "q?Ann_Smith" only in the raw sender. "Watches" is in
// the subject and the header, but not in the sender.
MAILDETAILS MakeMessage()
{
    MAILDETAILS message;
    message.sFrom = u"Ann Smith <ann@example.com>"_qs;
    message.sFromRaw = u"=?utf-8?q?Ann_Smith?= <ann@example.com>"_qs;
    message.sSubject = u"Cheap Watches"_qs;
    message.sMessageId = u"<m1@example.com>"_qs;
    message.sRawHeader = "Received: from relay\r\nX-Spam-Flag: YES\r\nSubject: Cheap Watches";
    // "äpfel" in the Western code page.
    message.SetBody("Visit our SHOP for \xE4pfel today");
    return message;
}

using Kinds = std::vector<std::pair<int, int>>; // (kind, filter number)

// Reduces matches to number pairs that can be compared, in the order they were reported. The kinds
// in the tables are 1 ignore, 2 delete, 3 forward, 4 reply and 5 rating; a general rule reports
// filter number 0, so {2, 0} can come from the first filter or from a rule.
Kinds KindsOf(const std::vector<FILTER_MATCH>& matches)
{
    Kinds kinds;
    for (const FILTER_MATCH& match : matches)
        kinds.emplace_back(match.nKind, match.nFilter);
    return kinds;
}

class Rules : public testing::Test {
protected:
    // The filters, both general rules and the clock are global, so each test starts by resetting
    // them. A fixed time keeps the quiet hours and use stamps independent of when the tests run.
    void SetUp() override
    {
        CSpamFilterCollection::Global().Clear();
        SetGeneralRule(1, {});
        SetGeneralRule(2, {});
        // A Wednesday, 12:00 local.
        Clock::SetNow(QDateTime(QDate(2024, 5, 15), QTime(12, 0)).toMSecsSinceEpoch());
    }
    void TearDown() override { Clock::UseSystemTime(); }

    // Replaces the global filters. A row's position, counted from 0, is the filter number that the
    // expected pairs name.
    static void UseFilters(const std::vector<FilterRow>& rows)
    {
        CSpamFilterCollection::Global().Clear();
        for (const FilterRow& row : rows)
            CSpamFilterCollection::Global().Add(MakeFilter(row), FALSE);
    }

    // Runs the global rules on the message and returns the pairs. The message is taken by
    // reference because the evaluation also stores the rating total in it, which several tests
    // read afterwards.
    static Kinds Evaluate(MAILDETAILS& message, int forActions = 0, int ratingOnly = 0)
    {
        std::vector<FILTER_MATCH> matches;
        EvaluateRules(message, matches, forActions, ratingOnly, -1);
        return KindsOf(matches);
    }
};

// Builds an enabled rule; the tables pass {} where a rule should be off.
GENERAL_RULE Rule(int condition, int score, int action)
{
    GENERAL_RULE rule;
    rule.bEnabled = 1;
    rule.nCondition = condition;
    rule.nScore = score;
    rule.nAction = action;
    return rule;
}

} // namespace

TEST_F(Rules, EveryMatchKindSearchesItsPart)
{
    using F = CSpamFilter;
    struct Case {
        const char* name;
        std::vector<FilterRow> filters;
        Kinds expected;
    };
    // The later rows show the reduction of matches. A delete removes ignores, forwards and
    // replies: four filters match in "ignore and delete", and only the delete, filter 2, remains.
    // Of several deletes or several ignores the last one stays. Rating matches are kept but move
    // ahead of the ignore: filters 0, 1 and 2 give {5, 1}, {1, 2}.
    const Case cases[] = {
        {"from, any case", {{u"EXAMPLE.COM", F::MatchFrom, F::ActionIgnore}}, {{1, 0}}},
        {"from, raw form", {{u"q?Ann_Smith", F::MatchFrom, F::ActionForward}}, {{3, 0}}},
        {"from is not the subject", {{u"Watches", F::MatchFrom, F::ActionIgnore}}, {}},
        {"subject with case", {{u"cheap", F::MatchSubject, F::ActionIgnore, 1}}, {}},
        {"subject without case", {{u"cheap", F::MatchSubject, F::ActionIgnore}}, {{1, 0}}},
        {"from or subject: subject", {{u"watches", F::MatchFromOrSubject, F::ActionDelete}}, {{2, 0}}},
        {"from or subject: from", {{u"ann@", F::MatchFromOrSubject, F::ActionReply}}, {{4, 0}}},
        {"from or subject: neither", {{u"relay", F::MatchFromOrSubject, F::ActionDelete}}, {}},
        {"raw body folds 8-bit case", {{u"\u00C4PFEL", F::MatchRawBody, F::ActionIgnore}}, {{1, 0}}},
        {"raw body with case", {{u"\u00C4PFEL", F::MatchRawBody, F::ActionIgnore, 1}}, {}},
        {"raw body is not the header", {{u"relay", F::MatchRawBody, F::ActionIgnore}}, {}},
        {"header", {{u"x-spam-flag: yes", F::MatchHeader, F::ActionDelete}}, {{2, 0}}},
        {"header is not the body", {{u"shop", F::MatchHeader, F::ActionDelete}}, {}},
        {"plain body", {{u"shop for", F::MatchPlainBody, F::ActionReply}}, {{4, 0}}},
        {"plain body with case", {{u"shop for", F::MatchPlainBody, F::ActionReply, 1}}, {}},
        {"empty text matches nothing",
         {{u"", F::MatchFrom, F::ActionDelete},
          {u"", F::MatchSubject, F::ActionDelete},
          {u"", F::MatchFromOrSubject, F::ActionDelete},
          {u"", F::MatchRawBody, F::ActionDelete},
          {u"", F::MatchHeader, F::ActionDelete},
          {u"", F::MatchPlainBody, F::ActionDelete}},
         {}},
        {"unknown part or action", {{u"Cheap", 9, F::ActionDelete}, {u"Cheap", F::MatchSubject, 8}}, {}},
        {"ignore and delete keep the delete, forward goes",
         {{u"cheap", F::MatchSubject, F::ActionIgnore},
          {u"ann", F::MatchFrom, F::ActionForward},
          {u"spam-flag", F::MatchHeader, F::ActionDelete},
          {u"shop", F::MatchRawBody, F::ActionReply}},
         {{2, 2}}},
        {"of two ignores the last stays, ratings stay",
         {{u"cheap", F::MatchSubject, F::ActionIgnore},
          {u"shop", F::MatchRawBody, F::ActionRating, 0, 10},
          {u"ann", F::MatchFrom, F::ActionIgnore}},
         {{5, 1}, {1, 2}}},
        {"of two deletes the last stays",
         {{u"cheap", F::MatchSubject, F::ActionDelete}, {u"ann", F::MatchFrom, F::ActionDelete}},
         {{2, 1}}},
        {"forward and reply stay without ignore or delete",
         {{u"cheap", F::MatchSubject, F::ActionForward}, {u"ann", F::MatchFrom, F::ActionReply}},
         {{3, 0}, {4, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears the filters of the case before, so the numbers start at 0 again.
        UseFilters(c.filters);
        MAILDETAILS message = MakeMessage();
        EXPECT_EQ(Evaluate(message), c.expected);
    }
}

TEST_F(Rules, RatingsAddUpAndTheGeneralRulesActOnTheTotal)
{
    using F = CSpamFilter;
    struct Case {
        const char* name;
        std::vector<FilterRow> filters;
        GENERAL_RULE rule1, rule2;
        Kinds expected;
        int rating;
    };
    // The filters' ratings are summed first, then both general rules compare the total. In the
    // first row 100 + 80 = 180 is above 150, so {2, 0} follows the two rating matches. With -60
    // both limits, 0 and -50, are undercut and each rule adds its own forward. A rule's delete
    // takes part in the reduction like a filter's, which removes the forward. In the last row the
    // sum would overflow 32 bits and stays at the largest value.
    const Case cases[] = {
        {"+100 +80 above 150 deletes",
         {{u"cheap", F::MatchSubject, F::ActionRating, 0, 100}, {u"shop", F::MatchRawBody, F::ActionRating, 0, 80}},
         Rule(GENERAL_RULE::GreaterThan, 150, GENERAL_RULE::DeleteAsSpam), {},
         {{5, 0}, {5, 1}, {2, 0}}, 180},
        {"not above the score",
         {{u"cheap", F::MatchSubject, F::ActionRating, 0, 100}},
         Rule(GENERAL_RULE::GreaterThan, 150, GENERAL_RULE::DeleteAsSpam), {}, {{5, 0}}, 100},
        {"equal ignores",
         {{u"cheap", F::MatchSubject, F::ActionRating, 0, 40}},
         {}, Rule(GENERAL_RULE::EqualTo, 40, GENERAL_RULE::IgnoreAsSpam), {{5, 0}, {1, 0}}, 40},
        {"below forwards; both rules hold",
         {{u"cheap", F::MatchSubject, F::ActionRating, 0, -60}},
         Rule(GENERAL_RULE::LessThan, 0, GENERAL_RULE::ForwardToDefault),
         Rule(GENERAL_RULE::LessThan, -50, GENERAL_RULE::ForwardToNamed), {{5, 0}, {3, 0}, {3, 0}}, -60},
        {"a delete rule removes a filter's forward",
         {{u"cheap", F::MatchSubject, F::ActionForward}},
         Rule(GENERAL_RULE::EqualTo, 0, GENERAL_RULE::DeleteAsSpam), {}, {{2, 0}}, 0},
        {"a disabled rule does nothing",
         {{u"cheap", F::MatchSubject, F::ActionRating, 0, 500}}, {}, {}, {{5, 0}}, 500},
        {"huge ratings saturate",
         {{u"cheap", F::MatchSubject, F::ActionRating, 0, 2147483647},
          {u"shop", F::MatchRawBody, F::ActionRating, 0, 2147483647}},
         {}, {}, {{5, 0}, {5, 1}}, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseFilters(c.filters);
        // Both rules are set in each case, also to {}, so that none is left over from the case
        // before.
        SetGeneralRule(1, c.rule1);
        SetGeneralRule(2, c.rule2);
        MAILDETAILS message = MakeMessage();
        // A value that must vanish: the total starts from 0 for each evaluation and replaces what
        // the message held.
        message.nRating = 12345;
        EXPECT_EQ(Evaluate(message), c.expected);
        EXPECT_EQ(message.nRating, c.rating);
    }
}

TEST_F(Rules, MatchesCarryTheDetailsOfTheirRule)
{
    CSpamFilter forward = MakeFilter({u"cheap", CSpamFilter::MatchSubject, CSpamFilter::ActionForward});
    forward.bForwardWholeSplit = 1;
    forward.nMaxParts = 9;
    forward.bKeepFormatting = 1;
    forward.sMobileDevice = u"Pager"_qs;
    forward.bForwardExcerpt = 1;
    forward.nExcerptBefore = 20;
    forward.nExcerptAfter = 30;
    forward.sExcerptText = u"price"_qs;
    forward.sReplyText = u"Thanks"_qs;
    forward.bAskBeforeReply = 0;
    // Added first, so the rating filter has number 0 and the forward number 1. Its 70 points are
    // also what lifts the total above the rule's limit of 50.
    CSpamFilterCollection::Global().Add(
        MakeFilter({u"shop", CSpamFilter::MatchRawBody, CSpamFilter::ActionRating, 0, 70}), FALSE);
    CSpamFilterCollection::Global().Add(forward, FALSE);
    GENERAL_RULE rule = Rule(GENERAL_RULE::GreaterThan, 50, GENERAL_RULE::ForwardToNamed);
    rule.bSplit = 1;
    rule.nSplitNo = 3;
    rule.bForwardOriginal = 1;
    rule.sMobileName = u"Phone"_qs;
    SetGeneralRule(1, rule);

    MAILDETAILS message = MakeMessage();
    std::vector<FILTER_MATCH> matches;
    EvaluateRules(message, matches, 0, 0, 2);
    // The filters' matches come first and the general rule's forward last.
    ASSERT_EQ(KindsOf(matches), (Kinds{{5, 0}, {3, 1}, {3, 0}}));
    // Even the match of the rating filter itself carries the total.
    EXPECT_EQ(matches[0].Message.nRating, 70);
    MAILDETAILS& byFilter = matches[1].Message;
    EXPECT_EQ(byFilter.nRating, 70);
    EXPECT_TRUE(byFilter.bForwardWholeSplit);
    EXPECT_EQ(byFilter.nMaxParts, 9);
    EXPECT_TRUE(byFilter.bKeepFormatting);
    EXPECT_EQ(byFilter.sMobileDevice, u"Pager"_qs);
    // The excerpt and reply settings travel in the reserved fields: the excerpt flag in
    // nReserved2, the lengths before and after in nReserved3 and nReserved4, its text in
    // sReserved1, the question before a reply in nReserved7 and the reply text in sReserved2.
    EXPECT_EQ(byFilter.nReserved2, 1);
    EXPECT_EQ(byFilter.nReserved3, 20);
    EXPECT_EQ(byFilter.nReserved4, 30);
    EXPECT_EQ(byFilter.sReserved1, u"price"_qs);
    EXPECT_EQ(byFilter.nReserved7, 0);
    EXPECT_EQ(byFilter.sReserved2, u"Thanks"_qs);
    EXPECT_EQ(byFilter.Body.GetText(), message.Body.GetText());
    // The rule has its own names for the same details: bSplit arrives as bForwardWholeSplit,
    // nSplitNo as nMaxParts and bForwardOriginal as bKeepFormatting. It sets no excerpt, so
    // nReserved2 is 0 and the filter's values have not leaked into this match.
    const MAILDETAILS& byRule = matches[2].Message;
    EXPECT_TRUE(byRule.bForwardWholeSplit);
    EXPECT_EQ(byRule.nMaxParts, 3);
    EXPECT_TRUE(byRule.bKeepFormatting);
    EXPECT_EQ(byRule.sMobileDevice, u"Phone"_qs);
    EXPECT_EQ(byRule.nReserved2, 0);
    // The message itself keeps only its rating.
    EXPECT_EQ(message.nRating, 70);
    EXPECT_EQ(message.sMobileDevice, QString());
}

TEST_F(Rules, QuietHoursAndDaysKeepAFilterOut)
{
    CSpamFilter filter = MakeFilter({u"cheap", CSpamFilter::MatchSubject, CSpamFilter::ActionIgnore});
    filter.bUseAllHours = 0;
    // Only the time of day counts; the date is arbitrary. The end lies before the start, so the
    // quiet time runs over midnight.
    filter.tQuietFrom = QDateTime(QDate(2000, 1, 1), QTime(22, 0)).toSecsSinceEpoch();
    filter.tQuietTo = QDateTime(QDate(2000, 1, 1), QTime(6, 30)).toSecsSinceEpoch();
    CSpamFilterCollection::Global().Add(filter, FALSE);
    // The same object becomes the second filter. It still carries the quiet hours, but
    // bUseAllHours switches them off, and the days decide instead.
    filter.bUseAllHours = 1;
    filter.bUseAllDays = 0;
    filter.nQuietDays = 1 << 0 | 1 << 6; // Sunday and Saturday
    filter.nAction = CSpamFilter::ActionRating;
    filter.nRatingChange = 5;
    CSpamFilterCollection::Global().Add(filter, FALSE);

    struct Case {
        QDate day;
        QTime time;
        Kinds expected;
    };
    // The start of the quiet time belongs to it and the end does not: at 22:00 filter 0 is out, at
    // 6:30 it is back. Filter 1 is missing on Saturday and Sunday only, so on Sunday at 23:00 both
    // are out and nothing matches.
    const Case cases[] = {
        {QDate(2024, 5, 15), QTime(21, 59), {{1, 0}, {5, 1}}},
        {QDate(2024, 5, 15), QTime(22, 0), {{5, 1}}},
        {QDate(2024, 5, 15), QTime(23, 59), {{5, 1}}},
        {QDate(2024, 5, 16), QTime(3, 0), {{5, 1}}},
        {QDate(2024, 5, 16), QTime(6, 30), {{1, 0}, {5, 1}}},
        {QDate(2024, 5, 18), QTime(12, 0), {{1, 0}}},       // Saturday
        {QDate(2024, 5, 19), QTime(23, 0), {}},             // Sunday night
        {QDate(2024, 5, 20), QTime(12, 0), {{1, 0}, {5, 1}}}, // Monday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QDateTime(c.day, c.time).toString().toStdString());
        Clock::SetNow(QDateTime(c.day, c.time).toMSecsSinceEpoch());
        MAILDETAILS message = MakeMessage();
        EXPECT_EQ(Evaluate(message), c.expected);
    }
}

TEST_F(Rules, TheRatingAloneTriesOnlyRatingFilters)
{
    UseFilters({{u"cheap", CSpamFilter::MatchSubject, CSpamFilter::ActionDelete},
                {u"cheap", CSpamFilter::MatchSubject, CSpamFilter::ActionRating, 0, 30}});
    // The total of 30 would meet this rule, so its absence from the result shows that the general
    // rules do not act when only the rating is asked for.
    SetGeneralRule(1, Rule(GENERAL_RULE::GreaterThan, 10, GENERAL_RULE::DeleteAsSpam));
    MAILDETAILS message = MakeMessage();
    EXPECT_EQ(Evaluate(message, 1, 1), (Kinds{{5, 1}}));
    EXPECT_EQ(message.nRating, 30);
}

TEST_F(Rules, ACarriedOutForwardOrReplyIsNotRepeatedAfterARestart)
{
    UseFilters({{u"cheap", CSpamFilter::MatchSubject, CSpamFilter::ActionForward},
                {u"ann", CSpamFilter::MatchFrom, CSpamFilter::ActionReply},
                {u"shop", CSpamFilter::MatchRawBody, CSpamFilter::ActionRating, 0, 1}});
    // Gives the collection a file, which is read again further down.
    CSpamFilterCollection::Global().Save(TRUE);
    MAILDETAILS message = MakeMessage();
    std::vector<FILTER_MATCH> matches;
    EvaluateRules(message, matches, 1, 0, 0);
    ASSERT_EQ(KindsOf(matches), (Kinds{{3, 0}, {4, 1}, {5, 2}}));
    // Stands for carrying out the actions: the evaluation alone does not mark a filter as used for
    // a message.
    for (const FILTER_MATCH& match : matches)
        CSpamFilterCollection::Global().RecordFilterUse(match);

    // A new run: the collection read again from its file, the message seen again.
    CSpamFilterCollection reread(CSpamFilterCollection::Global().sFile, FALSE);
    CSpamFilter filter;
    ASSERT_TRUE(reread.GetAt(0, filter));
    EXPECT_EQ(filter.nUseCount, 1);
    // The clock stands still during the test, so the stamp can be compared exactly.
    EXPECT_EQ(filter.tLastUse, Clock::NowSeconds());
    MAILDETAILS again = MakeMessage();
    // With forActions set, the forward and the reply recorded for this message id are left out;
    // the rating filter still counts, or the total would change on a second look.
    EXPECT_EQ(Evaluate(again, 1, 0), (Kinds{{5, 2}}));
    // The "why spam" dialog still sees every rule.
    EXPECT_EQ(Evaluate(again, 0, 0), (Kinds{{3, 0}, {4, 1}, {5, 2}}));
    // Another message is forwarded as before.
    MAILDETAILS other = MakeMessage();
    other.sMessageId = u"<m2@example.com>"_qs;
    EXPECT_EQ(Evaluate(other, 1, 0), (Kinds{{3, 0}, {4, 1}, {5, 2}}));
}

TEST_F(Rules, GeneralRulesLoadAndKeepOnlyKnownDevices)
{
    GENERAL_RULE first = Rule(GENERAL_RULE::LessThan, -20, GENERAL_RULE::ForwardToNamed);
    first.sMobileName = u"Old phone"_qs;
    first.nSplitNo = 4;
    ASSERT_TRUE(SetGeneralRule(1, first));
    // The two rules differ only in the device name, so a different outcome can only come from that
    // name.
    GENERAL_RULE second = first;
    second.sMobileName = u"Pager"_qs;
    ASSERT_TRUE(SetGeneralRule(2, second));

    // The list names the devices that exist. "Old phone" is not among them and is cleared from
    // rule 1, while the score, condition and split number of that rule stay.
    LoadGeneralRules({u"Pager"_qs});
    EXPECT_EQ(GetGeneralRule(1).sMobileName, QString());
    EXPECT_EQ(GetGeneralRule(1).nScore, -20);
    EXPECT_EQ(GetGeneralRule(1).nCondition, GENERAL_RULE::LessThan);
    EXPECT_EQ(GetGeneralRule(1).nSplitNo, 4);
    EXPECT_EQ(GetGeneralRule(2).sMobileName, u"Pager"_qs);
    EXPECT_TRUE(GetGeneralRule(2).bEnabled);
    // Rule 3 was never set, and asking for it gives a disabled rule.
    EXPECT_FALSE(GetGeneralRule(3).bEnabled);
}

TEST(FilterNames, KindsAndActionsHaveTheirLanguageTexts)
{
    EXPECT_EQ(GetFilterMatchName(1), u"From"_qs);
    EXPECT_EQ(GetFilterMatchName(6), u"Body converted to plain text"_qs);
    // Numbers outside the known ones give a text instead of failing: 0 for the parts and, below, 6
    // for the actions, although 6 is a valid part.
    EXPECT_EQ(GetFilterMatchName(0), u"unknown !"_qs);
    EXPECT_EQ(GetFilterActionName(3), u"Forward"_qs);
    EXPECT_EQ(GetFilterActionName(5), u"change rating"_qs);
    EXPECT_EQ(GetFilterActionName(6), u"unknown !"_qs);
}

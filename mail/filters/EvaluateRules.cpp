/*
 * Runs a snapshot of the filters and then the two general rules over one message and leaves a
 * reduced list of matches. Rating filters change the message's rating inside the loop, and the
 * general rules test the total, so they have to come after it. Each match carries its own copy of
 * the message, so the forwarding or reply details of one filter do not reach the match of another.
 * Conflicting kinds are removed next, and actions already carried out are left out last. The two
 * name functions turn the numbers used here into language texts.
 */
#include "mail/filters/EvaluateRules.h"

#include "foundation/CLang.h"
#include "mail/filters/CFilterMessageText.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "mail/filters/GENERAL_RULE.h"
#include "platform/Clock.h"

#include <algorithm>
#include <limits>

namespace {
// Adds in 64 bits and clamps, since signed 32-bit overflow is undefined: 2147483000 plus 1000
// gives 2147483647.
int32_t AddRating(int32_t rating, int32_t change)
{
    const int64_t sum = int64_t(rating) + change;
    return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The forwarding details in the fields of the same names; the excerpt and reply details
// in the reserved forwarding and reply fields.
void CopyFilterDetails(const CSpamFilter& filter, MAILDETAILS& message)
{
    message.bForwardWholeSplit = filter.bForwardWholeSplit;
    message.nMaxParts = filter.nMaxParts;
    message.bKeepFormatting = filter.bKeepFormatting;
    message.sMobileDevice = filter.sMobileDevice;
    // ForwardFilteredMessage reads nReserved2 to nReserved6 and sReserved1 by these positions, and
    // ReplyToFilteredMessage sends sReserved2 as its text, so a slot can only be moved on both
    // sides at once.
    message.nReserved2 = filter.bForwardExcerpt;
    message.nReserved3 = filter.nExcerptBefore;
    message.nReserved4 = filter.nExcerptAfter;
    message.sReserved1 = filter.sExcerptText;
    message.nReserved5 = filter.bExcerptCaseSensitive;
    message.nReserved6 = filter.bForwardAllOccurrences;
    message.nReserved7 = filter.bAskBeforeReply;
    message.nReserved8 = filter.bReportReply;
    message.sReserved2 = filter.sReplyText;
}

void AddGeneralRuleMatch(const GENERAL_RULE& rule, const MAILDETAILS& message, std::vector<FILTER_MATCH>& matches)
{
    FILTER_MATCH match;
    match.nFilter = 0;
    match.Message = message;
    if (rule.nAction == GENERAL_RULE::DeleteAsSpam) {
        match.nKind = FILTER_MATCH::KindDelete;
    } else if (rule.nAction == GENERAL_RULE::IgnoreAsSpam) {
        match.nKind = FILTER_MATCH::KindIgnore;
    } else {
        match.nKind = FILTER_MATCH::KindForward;
        match.Message.bForwardWholeSplit = rule.bSplit;
        match.Message.nMaxParts = rule.nSplitNo;
        match.Message.bKeepFormatting = rule.bForwardOriginal;
        // The other forward actions leave the name empty, which makes FindForwardTarget take the
        // default address.
        match.Message.sMobileDevice = rule.nAction >= GENERAL_RULE::ForwardToNamed ? rule.sMobileName : QString();
        // Zero turns the excerpt off, so the whole body is forwarded whatever the other excerpt
        // fields hold.
        match.Message.nReserved2 = 0;
    }
    matches.push_back(std::move(match));
}

bool HasKind(const std::vector<FILTER_MATCH>& matches, int kind)
{
    return std::any_of(matches.begin(), matches.end(), [kind](const FILTER_MATCH& m) { return m.nKind == kind; });
}

// Keeps only the last match of a kind.
void KeepLastOf(std::vector<FILTER_MATCH>& matches, int kind)
{
    // The count is captured by reference and falls by one at each match of the kind. With three of
    // them it goes 2, 1, 0, so the first two are erased and the third stays; other kinds do not
    // touch it.
    auto remaining = std::count_if(matches.begin(), matches.end(), [kind](const FILTER_MATCH& m) {
        return m.nKind == kind;
    });
    std::erase_if(matches, [kind, &remaining](const FILTER_MATCH& m) { return m.nKind == kind && --remaining > 0; });
}

void RemoveKind(std::vector<FILTER_MATCH>& matches, int kind)
{
    std::erase_if(matches, [kind](const FILTER_MATCH& m) { return m.nKind == kind; });
}

// Delete beats ignore, and either of them beats forward and reply; rating matches stay. Kinds 5,
// 1, 3, 2 become 5, 2. Without a delete or ignore, several forwards and replies may remain side by
// side.
void Reduce(std::vector<FILTER_MATCH>& matches)
{
    if (HasKind(matches, FILTER_MATCH::KindDelete))
        RemoveKind(matches, FILTER_MATCH::KindIgnore);
    KeepLastOf(matches, FILTER_MATCH::KindIgnore);
    KeepLastOf(matches, FILTER_MATCH::KindDelete);
    if (HasKind(matches, FILTER_MATCH::KindIgnore) || HasKind(matches, FILTER_MATCH::KindDelete)) {
        RemoveKind(matches, FILTER_MATCH::KindForward);
        RemoveKind(matches, FILTER_MATCH::KindReply);
    }
}
} // namespace

void EvaluateRules(MAILDETAILS& message, std::vector<FILTER_MATCH>& matches, int bForActions, int bRatingOnly,
                   int /*account*/)
{
    matches.clear();
    message.nRating = 0;
    // The shared pointer keeps this list alive and unchanged for the whole loop, even if the
    // collection is edited meanwhile.
    const auto filters = CSpamFilterCollection::Global().GetSnapshot();
    const int64_t now = Clock::NowSeconds();
    CFilterMessageText text(message);
    for (size_t number = 0; number < filters->size(); ++number) {
        const CSpamFilter& filter = (*filters)[number];
        // The action number becomes the match kind as it is, so a value outside the range must not
        // get past this point.
        if (filter.nAction < CSpamFilter::ActionIgnore || filter.nAction > CSpamFilter::ActionRating)
            continue;
        if (bRatingOnly && filter.nAction != CSpamFilter::ActionRating)
            continue;
        if (!filter.WorksAt(now) || !text.Matches(filter))
            continue;
        FILTER_MATCH match;
        match.nKind = filter.nAction;
        match.nFilter = int32_t(number);
        if (filter.nAction == CSpamFilter::ActionRating) {
            // The rating is changed before the copy is taken, so each rating match shows the
            // running total. Changes of 10 and -3 give copies with 10 and 7, and the message ends
            // at 7.
            message.nRating = AddRating(message.nRating, filter.nRatingChange);
            match.Message = message;
        } else {
            match.Message = message;
            CopyFilterDetails(filter, match.Message);
        }
        matches.push_back(std::move(match));
    }
    if (!bRatingOnly) {
        for (int number = 1; number <= 2; ++number) {
            const GENERAL_RULE rule = GetGeneralRule(number);
            if (rule.Holds(message.nRating))
                AddGeneralRuleMatch(rule, message, matches);
        }
    }
    Reduce(matches);
    if (bForActions)
        std::erase_if(matches, [](const FILTER_MATCH& m) { return CSpamFilterCollection::WasActionTaken(m); });
}

QString GetFilterMatchName(int match)
{
    // Kind 1 takes the first entry, so the range check has to follow the length of the table.
    static constexpr int kLines[] = {191, 190, 192, 189, 184, 188};
    if (match < 1 || match > 6)
        return u"unknown !"_qs;
    return QString::fromUtf16(GetLangText(kLines[match - 1]));
}

QString GetFilterActionName(int action)
{
    // Texts 571 and 1189 also begin the activity log lines of a failed forward and a failed reply.
    static constexpr int kLines[] = {193, 194, 571, 1189, 217};
    if (action < 1 || action > 5)
        return u"unknown !"_qs;
    return QString::fromUtf16(GetLangText(kLines[action - 1]));
}

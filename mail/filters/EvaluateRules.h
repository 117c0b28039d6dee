#pragma once
// The rules applied to one message: the filters of the collection in order, then the two
// general rules on the message's total rating, reduced to what can be carried out.
#include "mail/filters/FILTER_MATCH.h"
#include "mail/accounts/MAILDETAILS.h"

#include <vector>

// Empties matches, sets the message's rating from the rating filters and lists the
// matches. bForActions: the caller carries the matches out (the mail check), so a forward
// or reply already carried out for this message is left out. bRatingOnly: only the rating
// is wanted (the folder index); only rating filters are tried and no general rule. The
// account does not change the rules: every filter applies to every account.
void EvaluateRules(MAILDETAILS& message, std::vector<FILTER_MATCH>& matches, int bForActions, int bRatingOnly,
                   int account);

// The message's real matches, under the name the reader's "why spam" dialog uses.
inline void EvaluateSizeRules(MAILDETAILS& message, std::vector<FILTER_MATCH>& matches, int bForActions,
                              int bRatingOnly, int account)
{
    EvaluateRules(message, matches, bForActions, bRatingOnly, account);
}

// The language texts of a match kind and of an action; "unknown !" for other values.
QString GetFilterMatchName(int match);
QString GetFilterActionName(int action);

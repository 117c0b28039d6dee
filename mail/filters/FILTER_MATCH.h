#pragma once
// One result of EvaluateRules: what to do with a message, which filter asked for it, and
// the message as that rule left it (rating, forwarding and reply details).
#include "mail/accounts/MAILDETAILS.h"

#include <cstdint>

struct FILTER_MATCH {
    enum Kind : int32_t {
        KindIgnore = 1,
        KindDelete = 2,
        KindForward = 3,
        KindReply = 4,
        KindRating = 5,
    };

    int32_t nReserved = 0;
    int32_t nKind = 0;
    // The filter's position in the collection; 0 for a general rule.
    int32_t nFilter = 0;
    MAILDETAILS Message;
};

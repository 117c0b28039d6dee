#pragma once
// The two general rules that act on a message's total rating, kept in the EmailAccounts
// key as "GEN_RULE_1_..." and "GEN_RULE_2_..." values.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>

struct GENERAL_RULE {
    enum Condition : int32_t { GreaterThan = 0, EqualTo = 1, LessThan = 2 };
    // Actions 3 and above forward to the device named in sMobileName.
    enum Action : int32_t { DeleteAsSpam = 0, IgnoreAsSpam = 1, ForwardToDefault = 2, ForwardToNamed = 3 };

    BOOL bEnabled = 0;
    int32_t nCondition = 0;
    int32_t nScore = 0;
    int32_t nAction = 0;
    QString sMobileName;
    BOOL bSplit = 0;
    int32_t nSplitNo = 0;
    BOOL bForwardOriginal = 0;

    // Whether the rule is on and a message of this rating meets its condition.
    bool Holds(int32_t rating) const;
};

// Reads both rules into memory. A device name that none of the given mobile devices (the
// settings' extra devices, by friendly name) carries becomes empty.
void LoadGeneralRules(const QStringList& mobileDeviceNames);
// number 1 or 2; an empty rule for other numbers.
GENERAL_RULE GetGeneralRule(int number);
// Changes the rule in memory and in the registry together; FALSE when the registry values
// could not be written (the rule in memory is changed all the same).
BOOL SetGeneralRule(int number, const GENERAL_RULE& rule);

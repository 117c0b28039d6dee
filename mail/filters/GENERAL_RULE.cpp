/*
 * Keeps the two rating rules as a pair in memory, guarded by one lock, with the registry as their
 * lasting copy. Loading builds a new pair from the registry and then puts it in place as a whole;
 * readers get copies taken under the lock; a change goes to memory first and then, value by value,
 * to the registry. Before the first load both rules are the disabled defaults and match no
 * message.
 */
#include "mail/filters/GENERAL_RULE.h"

#include "foundation/CSafeCriticalSection.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountSettings.h"

#include <array>

namespace {
struct RuleStore {
    CCriticalSection section;
    std::array<GENERAL_RULE, 2> rules;
};

RuleStore& Rules()
{
    static RuleStore store;
    return store;
}

std::u16string ValueName(int number, const char* field)
{
    return QStringLiteral("GEN_RULE_%1_%2").arg(number).arg(QLatin1String(field)).toStdU16String();
}

LONG ReadValue(int number, const char* field)
{
    return ReadRegInt(ValueName(number, field).c_str(), 0, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
}

BOOL WriteValue(int number, const char* field, int value)
{
    return WriteRegInt(ValueName(number, field).c_str(), value, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
}

bool ValidNumber(int number)
{
    return number == 1 || number == 2;
}
} // namespace

bool GENERAL_RULE::Holds(int32_t rating) const
{
    if (!bEnabled)
        return false;
    // The condition is used as it was stored: a number outside 0..2 makes the rule match nothing.
    // With a score of 50, GreaterThan holds at 51 but not at 50.
    switch (nCondition) {
    case GreaterThan:
        return rating > nScore;
    case EqualTo:
        return rating == nScore;
    case LessThan:
        return rating < nScore;
    default:
        return false;
    }
}

void LoadGeneralRules(const QStringList& mobileDeviceNames)
{
    std::array<GENERAL_RULE, 2> loaded;
    for (int number = 1; number <= 2; ++number) {
        GENERAL_RULE& rule = loaded[size_t(number - 1)];
        rule.bEnabled = ReadValue(number, "ENABLED");
        rule.nCondition = ReadValue(number, "CONDITION");
        rule.nScore = ReadValue(number, "SCORE");
        rule.nAction = ReadValue(number, "ACTION");
        ReadRegString(ValueName(number, "MOBILE_NAME").c_str(), rule.sMobileName, EMAIL_ACCOUNTS_KEY,
                      HKEY_CURRENT_USER);
        // The action stays as stored, so a rule with action 3 can be left with an empty device
        // name.
        if (!mobileDeviceNames.contains(rule.sMobileName))
            rule.sMobileName.clear();
        rule.bSplit = ReadValue(number, "SPLIT");
        rule.nSplitNo = ReadValue(number, "SPLIT_NO");
        rule.bForwardOriginal = ReadValue(number, "FORWARD_ORGINAL");
    }
    // The registry has been read by now, so other threads wait only for this assignment.
    CSafeCriticalSection lock(Rules().section);
    Rules().rules = loaded;
}

GENERAL_RULE GetGeneralRule(int number)
{
    if (!ValidNumber(number))
        return {};
    CSafeCriticalSection lock(Rules().section);
    return Rules().rules[size_t(number - 1)];
}

BOOL SetGeneralRule(int number, const GENERAL_RULE& rule)
{
    if (!ValidNumber(number))
        return FALSE;
    {
        CSafeCriticalSection lock(Rules().section);
        Rules().rules[size_t(number - 1)] = rule;
    }
    // The order in which the rules dialog has always written them.
    BOOL written = WriteValue(number, "SPLIT", rule.bSplit);
    // Unlike &&, &= still runs the write on its right after an earlier one has failed.
    written &= WriteValue(number, "SPLIT_NO", rule.nSplitNo);
    written &= WriteValue(number, "FORWARD_ORGINAL", rule.bForwardOriginal);
    written &= WriteRegString(ValueName(number, "MOBILE_NAME").c_str(), rule.sMobileName, EMAIL_ACCOUNTS_KEY,
                              HKEY_CURRENT_USER);
    written &= WriteValue(number, "ENABLED", rule.bEnabled);
    written &= WriteValue(number, "ACTION", rule.nAction);
    written &= WriteValue(number, "CONDITION", rule.nCondition);
    written &= WriteValue(number, "SCORE", rule.nScore);
    return written ? TRUE : FALSE;
}

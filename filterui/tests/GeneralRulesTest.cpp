// The general rules dialog: the score list, the action list with the extra devices found
// by name, and what OK stores in memory and in the registry.
#include "filterui/CEmailEditRulesDlg.h"
#include "filterui/tests/FilterDialogsFixture.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mail/filters/GENERAL_RULE.h"
#include "mail/filters/MobileDevice.h"
#include "platform/WideText.h"
#include "testsupport/DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

using FilterDialogs::Control;
using FilterDialogs::PressOk;

namespace {
// Reads the value straight from the registry, so a check made through it proves what OK stored
// there and not just what the rule in memory holds.
QString Rule(const char* name)
{
    const QString value = QString::fromLatin1(name);
    return GetRegString(Wide(value), EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
}

class GeneralRulesTest : public FilterDialogsTest {
protected:
    void SetUp() override
    {
        FilterDialogsTest::SetUp();
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
        // The action list starts with three fixed entries at 0 to 2, and the devices follow in the
        // order given here: Pager is 3 and Watch is 4. The expected numbers in the cases below
        // rest on that order.
        FilterDialogs::SetMobileDevices({QStringLiteral("Pager"), QStringLiteral("Watch")});
    }
};
} // namespace

// Scores 10 and 20 must be shown as exactly those texts, so a near match such as 100 for 10 would
// fail. The first dialog lives in its own block and is gone before the second is built, which
// therefore starts from the stored rules.
TEST_F(GeneralRulesTest, ScoresAreFoundExactlyAndTypedScoresAreKept)
{
    GENERAL_RULE first;
    first.nScore = 10;
    GENERAL_RULE second;
    second.nScore = 20;
    SetGeneralRule(1, first);
    SetGeneralRule(2, second);
    {
        CEmailEditRulesDlg rules;
        rules.show();
        EXPECT_EQ(Control<QComboBox>(&rules, QStringLiteral("1422"))->currentText(), QStringLiteral("10"));
        EXPECT_EQ(Control<QComboBox>(&rules, QStringLiteral("1425"))->currentText(), QStringLiteral("20"));
        Control<QComboBox>(&rules, QStringLiteral("1422"))->setEditText(QStringLiteral("25"));
        // Text that is no number is accepted by the dialog and stored as score 0.
        Control<QComboBox>(&rules, QStringLiteral("1425"))->setEditText(QStringLiteral("high"));
        PressOk(&rules);
    }
    EXPECT_EQ(GetGeneralRule(1).nScore, 25);
    EXPECT_EQ(GetGeneralRule(2).nScore, 0);
    EXPECT_EQ(Rule("GEN_RULE_1_SCORE"), QStringLiteral("25"));
    CEmailEditRulesDlg again;
    again.show();
    QComboBox* score = Control<QComboBox>(&again, QStringLiteral("1422"));
    EXPECT_EQ(score->currentText(), QStringLiteral("25"));
    // A typed score is expected as the last entry of the list, behind the entries the list already
    // had.
    EXPECT_EQ(score->findText(QStringLiteral("25")), score->count() - 1);
}

TEST_F(GeneralRulesTest, ForwardActionsStoreTheirDeviceAndDisabledRulesAreStoredToo)
{
    SetGeneralRule(1, GENERAL_RULE());
    // Both rules go back to defaults first, because the rules are global and an earlier case
    // leaves its own values in them.
    SetGeneralRule(2, GENERAL_RULE());
    CEmailEditRulesDlg rules;
    rules.show();
    DialogTest::SaveScreenshot(&rules, QStringLiteral("filter_general_rules"));
    QComboBox* action1 = Control<QComboBox>(&rules, QStringLiteral("1019"));
    ASSERT_EQ(action1->count(), 5);
    EXPECT_EQ(action1->itemText(4), QStringLiteral("Forward at this mobile device: Watch"));
    QPushButton* more1 = Control<QPushButton>(&rules, QStringLiteral("1323"));
    Control<QCheckBox>(&rules, QStringLiteral("1423"))->setChecked(true);
    // Switching the rule on is not enough for this button. It becomes usable once a device entry,
    // here number 4, is chosen as the action.
    EXPECT_FALSE(more1->isEnabled());
    action1->setCurrentIndex(4);
    EXPECT_TRUE(more1->isEnabled());
    Control<QComboBox>(&rules, QStringLiteral("1421"))->setCurrentIndex(2);
    // The second rule stays off but its choices are stored all the same.
    Control<QComboBox>(&rules, QStringLiteral("1020"))->setCurrentIndex(2);
    Control<QComboBox>(&rules, QStringLiteral("1425"))->setCurrentText(QStringLiteral("-30"));
    PressOk(&rules);

    const GENERAL_RULE first = GetGeneralRule(1);
    EXPECT_TRUE(first.bEnabled);
    EXPECT_EQ(first.nAction, 4);
    EXPECT_EQ(first.sMobileName, QStringLiteral("Watch"));
    EXPECT_EQ(first.nCondition, 2);
    EXPECT_EQ(Rule("GEN_RULE_1_ACTION"), QStringLiteral("4"));
    EXPECT_EQ(Rule("GEN_RULE_1_MOBILE_NAME"), QStringLiteral("Watch"));
    EXPECT_EQ(Rule("GEN_RULE_2_ENABLED"), QStringLiteral("0"));
    EXPECT_EQ(Rule("GEN_RULE_2_ACTION"), QStringLiteral("2"));
    // Action 2 is a fixed entry and has no device, so no name is stored. An empty QString equals a
    // null one, so either result passes.
    EXPECT_EQ(Rule("GEN_RULE_2_MOBILE_NAME"), QString());
    EXPECT_EQ(Rule("GEN_RULE_2_SCORE"), QStringLiteral("-30"));
}

// The stored number 4 means Watch only as long as the list is Pager, Watch. After the change 4 is
// Pager, so the rule has to be found again by its stored name.
TEST_F(GeneralRulesTest, AForwardRuleFollowsItsDeviceByNameWhenTheListChanges)
{
    GENERAL_RULE rule;
    rule.bEnabled = TRUE;
    rule.nAction = 4;
    rule.sMobileName = QStringLiteral("Watch");
    SetGeneralRule(1, rule);
    // A device added in front moves Watch to the third place.
    FilterDialogs::SetMobileDevices({QStringLiteral("Tablet"), QStringLiteral("Pager"), QStringLiteral("Watch")});
    // Loading with the new names is the step that renumbers the rule, so it must come after the
    // list was changed and before the dialog is built.
    LoadGeneralRules(MobileDeviceNames());
    CEmailEditRulesDlg rules;
    rules.show();
    QComboBox* action = Control<QComboBox>(&rules, QStringLiteral("1019"));
    EXPECT_EQ(action->currentText(), QStringLiteral("Forward at this mobile device: Watch"));
    PressOk(&rules);
    // Three fixed entries plus Tablet and Pager come before Watch, which makes its new number 5.
    EXPECT_EQ(GetGeneralRule(1).nAction, 5);
    EXPECT_EQ(GetGeneralRule(1).sMobileName, QStringLiteral("Watch"));
}

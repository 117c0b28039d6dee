/*
 * Edits the two general rules through two identical groups of controls, held in m_rules and built
 * in one loop. OnInitDialog reads the stored rules into the controls, and OnOK builds new rules
 * from them and writes both back. The forwarding details take a side path: they sit in the members
 * of a child dialog per rule, which the More button opens, and reach the rule only with OK here.
 * Action indexes below kFirstNamedDevice are fixed choices; from there on they follow the device
 * list, so its order links display and storage.
 */
#include "filterui/CEmailEditRulesDlg.h"

#include "filterui/DialogButtons.h"
#include "foundation/LangLine.h"
#include "mail/filters/GENERAL_RULE.h"
#include "mail/filters/MobileDevice.h"
#include "modules/clients/ComModuleClients.h"
#include "platform/WideText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kLangForwardTo = 1209;
constexpr int kLangDefaultDevice = 1210;
constexpr int kLangMoreInfoAddress = 1521;

struct RuleIds {
    const char* enabled;
    const char* condition;
    const char* score;
    const char* action;
    const char* more;
};
// Row 0 belongs to the first rule and row 1 to the second. The constructor indexes this table by
// the position in m_rules, so a further rule needs its own row here as well.
constexpr RuleIds kIds[] = {{"1423", "1421", "1422", "1019", "1323"}, {"1426", "1424", "1425", "1020", "1359"}};
const char* const kScores[] = {"200", "150", "100", "80",  "60",  "40",  "30",   "20",   "10",
                               "-10", "-20", "-30", "-40", "-60", "-80", "-100", "-150", "-200"};

QComboBox* NamedCombo(const char* id, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(id));
    return combo;
}
} // namespace

CEmailEditRulesDlg::CEmailEditRulesDlg(QWidget* parent) : CResizableDialog(parent)
{
    setWindowTitle(QStringLiteral("$215 Set general rating rules"));
    auto* layout = new QVBoxLayout(this);
    for (size_t number = 0; number < m_rules.size(); ++number) {
        // The connections below keep this reference. That works because m_rules is a fixed array
        // inside the dialog, so its elements never move while the dialog lives.
        RuleControls& rule = m_rules[number];
        const RuleIds& ids = kIds[number];
        auto* box = new QGroupBox(this);
        auto* grid = new QGridLayout(box);
        rule.enabled = new QCheckBox(QStringLiteral("$218 Enable this rule"), box);
        rule.enabled->setObjectName(QString::fromLatin1(ids.enabled));
        rule.labels[0] = new QLabel(QStringLiteral("$219 If total ratio (score) of e-mail message is"), box);
        rule.condition = NamedCombo(ids.condition, box);
        rule.condition->addItems({QStringLiteral(">"), QStringLiteral("="), QStringLiteral("<")});
        rule.labels[1] = new QLabel(QStringLiteral("$220 than"), box);
        rule.score = NamedCombo(ids.score, box);
        rule.score->setEditable(true);
        // A typed score is not added to the list when Enter is pressed. It still counts, because
        // OnOK reads the current text and not the index.
        rule.score->setInsertPolicy(QComboBox::NoInsert);
        for (const char* score : kScores)
            rule.score->addItem(QString::fromLatin1(score));
        rule.labels[2] = new QLabel(QStringLiteral("$221 then"), box);
        rule.action = NamedCombo(ids.action, box);
        rule.more = new QPushButton(QStringLiteral("$505 More"), box);
        rule.more->setObjectName(QString::fromLatin1(ids.more));
        // Keeps Enter from pressing this button instead of the dialog's default one.
        rule.more->setAutoDefault(false);
        // One details dialog per rule, so the two rules do not share settings. It is a child of
        // this dialog, which deletes it.
        rule.details = new CAddNewFilterMore(this);
        rule.details->SetGeneralRuleMode(true);
        grid->addWidget(rule.enabled, 0, 0, 1, 4);
        grid->addWidget(rule.labels[0], 1, 0);
        grid->addWidget(rule.condition, 1, 1);
        grid->addWidget(rule.labels[1], 1, 2);
        grid->addWidget(rule.score, 1, 3);
        grid->addWidget(rule.labels[2], 2, 0);
        grid->addWidget(rule.action, 2, 1, 1, 2);
        grid->addWidget(rule.more, 2, 3);
        layout->addWidget(box);
        connect(rule.enabled, &QCheckBox::toggled, this, [this, &rule] { UpdateEnabling(rule); });
        // Choosing another action can turn forwarding on or off, and the More button depends on
        // that.
        connect(rule.action, &QComboBox::currentIndexChanged, this, [this, &rule] { UpdateEnabling(rule); });
        // OK in the details dialog changes only its own members. They are copied into the rule in
        // OnOK, so cancelling this dialog leaves the stored rule as it was.
        connect(rule.more, &QPushButton::clicked, this, [&rule] { rule.details->DoModal(); });
    }
    auto* moreInfo = new QPushButton(QStringLiteral("$1241 More info"), this);
    moreInfo->setObjectName(QStringLiteral("1317"));
    moreInfo->setAutoDefault(false);
    connect(moreInfo, &QPushButton::clicked, this, [] { OpenUrlViaCommonFun(LangLine(kLangMoreInfoAddress)); });
    layout->addWidget(moreInfo, 0, Qt::AlignLeft);
    layout->addStretch(1);
    layout->addWidget(MakeOkCancelButtons(this));
}

void CEmailEditRulesDlg::OnInitDialog()
{
    const QStringList devices = MobileDeviceNames();
    const QString forwardTo = LangLine(kLangForwardTo) + u' ';
    for (size_t number = 0; number < m_rules.size(); ++number) {
        RuleControls& rule = m_rules[number];
        // The rule functions count from 1, the array from 0.
        const GENERAL_RULE stored = GetGeneralRule(int(number) + 1);
        rule.details->bForwardWholeSplit = stored.bSplit;
        rule.details->nMaxParts = stored.nSplitNo;
        rule.details->bKeepFormatting = stored.bForwardOriginal;

        // Emptied first so that filling the list again does not double the entries. The order of
        // the additions fixes the indexes: delete 0, ignore 1, default device 2, then the named
        // devices from 3.
        rule.action->clear();
        rule.action->addItem(LangLine(222));
        rule.action->addItem(LangLine(223));
        rule.action->addItem(forwardTo + LangLine(kLangDefaultDevice));
        for (const QString& device : devices)
            rule.action->addItem(forwardTo + device);
        // A named device is found by its name, so a changed device list never moves the
        // rule to another device; a device that is gone leaves the default one.
        int action = std::clamp(stored.nAction, 0, int(GENERAL_RULE::ForwardToDefault));
        // With a stored action of 5 and its device now first in the list, the result is 3 + 0 = 3.
        // If the name is missing, the clamped value 2 stays and selects the default device.
        if (stored.nAction >= GENERAL_RULE::ForwardToNamed && devices.contains(stored.sMobileName))
            action = kFirstNamedDevice + int(devices.indexOf(stored.sMobileName));
        rule.action->setCurrentIndex(action);
        rule.condition->setCurrentIndex(std::clamp(stored.nCondition, 0, 2));
        const QString score = QString::number(stored.nScore);
        int scoreIndex = rule.score->findText(score, Qt::MatchExactly);
        // A score outside the offered list is appended so that it can be selected. The list starts
        // with 18 entries, so a stored 75 becomes entry 18; the exact match keeps 10 from finding
        // 100.
        if (scoreIndex < 0) {
            rule.score->addItem(score);
            scoreIndex = rule.score->count() - 1;
        }
        rule.score->setCurrentIndex(scoreIndex);
        rule.enabled->setChecked(stored.bEnabled);
        // The signals fire only on a change, so the state is also set here for a rule whose box
        // did not change.
        UpdateEnabling(rule);
    }
}

void CEmailEditRulesDlg::UpdateEnabling(const RuleControls& rule)
{
    const bool on = rule.enabled->isChecked();
    rule.condition->setEnabled(on);
    rule.score->setEnabled(on);
    rule.action->setEnabled(on);
    for (QLabel* label : rule.labels)
        label->setEnabled(on);
    // Only the forwarding actions, index 2 and above, have details to edit, so More stays off for
    // delete and ignore.
    rule.more->setEnabled(on && rule.action->currentIndex() > GENERAL_RULE::IgnoreAsSpam);
}

void CEmailEditRulesDlg::OnOK()
{
    // The chosen list position is used directly as an index here, so this list must have the same
    // order as the names shown by OnInitDialog.
    const std::vector<MobileDevice>& devices = MobileDevices();
    for (size_t number = 0; number < m_rules.size(); ++number) {
        const RuleControls& rule = m_rules[number];
        GENERAL_RULE changed;
        changed.bSplit = rule.details->bForwardWholeSplit;
        changed.nSplitNo = rule.details->nMaxParts;
        changed.bForwardOriginal = rule.details->bKeepFormatting;
        changed.bEnabled = rule.enabled->isChecked();
        changed.nAction = rule.action->currentIndex();
        changed.nCondition = rule.condition->currentIndex();
        changed.nScore = WideToInt(Wide(rule.score->currentText()));
        // Action 4 gives device 1, the second named one. Actions 0 to 2 give a negative number and
        // leave the name as a new rule has it; the size check keeps an index beyond the list from
        // being read.
        const int device = changed.nAction - kFirstNamedDevice;
        if (device >= 0 && size_t(device) < devices.size())
            changed.sMobileName = devices[size_t(device)].friendlyName;
        SetGeneralRule(int(number) + 1, changed);
    }
    CResizableDialog::OnOK();
}

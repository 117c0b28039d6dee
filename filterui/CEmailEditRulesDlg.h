#pragma once
// The two general rules on a message's total rating (score): for each, whether it is on,
// the comparison with a score, and the action: mark as spam and delete or ignore, or
// forward to the default or a named mobile device with forwarding details. OK changes the
// rules in memory and in the registry together, so the next evaluation uses them.
#include "filterui/CAddNewFilterMore.h"
#include "foundation/CResizableDialog.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class CEmailEditRulesDlg : public CResizableDialog {
    Q_OBJECT
public:
    // Action indexes: 0 delete, 1 ignore, 2 forward to the default device, 3 and above
    // forward to extra device (index - 3).
    static constexpr int kFirstNamedDevice = 3;

    explicit CEmailEditRulesDlg(QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    struct RuleControls {
        QCheckBox* enabled = nullptr;
        QComboBox* condition = nullptr;
        QComboBox* score = nullptr;
        QComboBox* action = nullptr;
        QPushButton* more = nullptr;
        std::array<QLabel*, 3> labels{};
        CAddNewFilterMore* details = nullptr;
    };

    void UpdateEnabling(const RuleControls& rule);

    std::array<RuleControls, 2> m_rules;
};

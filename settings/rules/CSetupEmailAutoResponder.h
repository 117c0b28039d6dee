#pragma once
// The automatic replies: the switch, the accounts that are answered (those checked in the
// background that have an SMTP server) and the one message every reply carries. Applying
// forgets which senders were already answered, and switching the replies off empties the
// server-message lists of the answered accounts, so the next check lists them anew.
#include "settings/CSetupModalPage.h"

class QCheckBox;
class QListWidget;
class QPlainTextEdit;

class CSetupEmailAutoResponder : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 229;
    static constexpr int ID_APPLY = 1194;
    static constexpr int ID_ENABLE = 1069;
    static constexpr int ID_ACCOUNTS = 1044;
    static constexpr int ID_MESSAGE = 1009;
    static constexpr int ID_MORE_INFO = 1317;

    explicit CSetupEmailAutoResponder(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override { return PostApplyCommand(); }
    // One character per listed account, in list order: "1" selected, "0" not.
    QString GetExtraState() const override;

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    void UpdateEnabling();

    QCheckBox* m_enable = nullptr;
    QListWidget* m_accounts = nullptr;
    QPlainTextEdit* m_message = nullptr;
};

#pragma once
// The automatic replies' additional settings: senders never answered, one answer per
// sender, slower checking and body download while replies are on, and the three boxes of
// background sending. The ignore list is shown and kept whole, however long.
#include "settings/CSetupModalPage.h"

class QPlainTextEdit;

class CSetupEmailAutoResponderMore : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 230;
    static constexpr int ID_APPLY = 1046;
    static constexpr int ID_IGNORE_LIST = 1009;
    static constexpr int ID_ONE_PER_SENDER = 1127;
    static constexpr int ID_SLOWER_CHECKS = 1125;
    static constexpr int ID_DOWNLOAD_BODIES = 1126;
    static constexpr int ID_ASK_FIRST = 1196;
    static constexpr int ID_REPORT_SUCCESS = 1047;
    static constexpr int ID_SHOW_ERRORS = 1124;

    explicit CSetupEmailAutoResponderMore(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override { return PostApplyCommand(); }

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;

private:
    struct Switch {
        int id;
        bool confirmations; // in the Confirmations key, else in EmailAccounts
        const char16_t* value;
        bool inverted;
    };
    static const Switch kSwitches[];

    QPlainTextEdit* m_ignoreList = nullptr;
};

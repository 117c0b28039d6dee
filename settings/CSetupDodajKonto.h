#pragma once
// The add-account page, first tab of the accounts category: the user types a new POP3
// account, may open its "More settings" before it exists, and adds it as the last account.
// The settings window then rebuilds the account tabs and shows this page empty again.
#include "settings/CSetupEmailAccountBase.h"
#include "settings/CSetupModalPage.h"

class CSetupDodajKonto : public CSetupModalPage, public CSetupEmailAccountBase {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 194;
    static constexpr int ID_ADD = 1184;
    static constexpr int ID_ENABLE = 1069;
    static constexpr int ID_SHORT_NAME = 1194;
    static constexpr int ID_INTERVAL = 1185;
    static constexpr int ID_USER_NAME = 1392;
    static constexpr int ID_EMAIL = 1217;
    static constexpr int ID_LOGIN = 1016;
    static constexpr int ID_PASSWORD = 1187;
    static constexpr int ID_PROMPT = 1417;
    static constexpr int ID_POP3 = 1188;
    static constexpr int ID_SMTP = 1195;
    static constexpr COLORREF kNewTextColour = 0xC8C8C8;

    // request: the settings window's account-tab request word (may be null); the window
    // passes -1 as the account.
    CSetupDodajKonto(DWORD* request, int account, QWidget* parent = nullptr);

    BOOL ApplyOnOk() override;
    QString GetExtraState() const override;

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    BOOL OnAddAccount();

    DWORD* m_pAccountTabRequest;
};

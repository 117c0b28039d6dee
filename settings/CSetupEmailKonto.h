#pragma once
// The page of one existing account (tab n of the accounts category shows account n - 1):
// its fields and "More settings" applied, the account deleted, or moved one place left or
// right in the order of accounts, which is the order of the tabs and of the numbers the
// accounts are stored under.
#include "settings/CSetupEmailAccountBase.h"
#include "settings/CSetupModalPage.h"

class CSetupEmailKonto : public CSetupModalPage, public CSetupEmailAccountBase {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 151;
    static constexpr int ID_APPLY = 1194;
    static constexpr int ID_ENABLE = 1069;
    static constexpr int ID_SHORT_NAME = 1014;
    static constexpr int ID_INTERVAL = 1009;
    static constexpr int ID_USER_NAME = 1392;
    static constexpr int ID_EMAIL = 1217;
    static constexpr int ID_LOGIN = 1016;
    static constexpr int ID_PASSWORD = 1011;
    static constexpr int ID_PROMPT = 1417;
    static constexpr int ID_POP3 = 1012;
    static constexpr int ID_SMTP = 1015;
    static constexpr int ID_DELETE = 1195;
    static constexpr int ID_MOVE_LEFT = 1269;
    static constexpr int ID_MOVE_RIGHT = 1477;
    // The request word after a move: rebuild the tabs and show the one to the right/left.
    static constexpr DWORD REQUEST_MOVED_RIGHT = 0x10001;
    static constexpr DWORD REQUEST_MOVED_LEFT = 0x20001;

    CSetupEmailKonto(DWORD* request, int account, QWidget* parent = nullptr);

    int AccountIndex() const { return m_nAccount; }
    BOOL ApplyOnOk() override;
    QString GetExtraState() const override;

    BOOL OnApplyAccount();
    void OnDeleteAccount();
    void MoveAccount(BOOL right);

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    DWORD* m_pAccountTabRequest;
    int m_nAccount;
    EmailAccountSettings m_account;
    QString m_sOpenedShortName;
};

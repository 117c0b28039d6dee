#pragma once
// The default mobile device: the address that reminders and forwarded messages go to,
// the longest text it takes, and the SMTP server, sender address and login through which
// every such message is sent. The login lives in the SMTP-authentication page of the
// account sheet shown on its own; its password is stored only in the protected form.
#include "settings/CSetupEmailMoreSettings.h"
#include "settings/CSetupModalPage.h"

class QCheckBox;
class QLineEdit;

class CSetupReminderMobileDevice : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 204;
    static constexpr int ID_APPLY = 1046;
    static constexpr int ID_TO = 1217;
    static constexpr int ID_MAX_LENGTH = 1219;
    static constexpr int ID_FROM = 1218;
    static constexpr int ID_SERVER = 1216;
    static constexpr int ID_PORT = 1014;
    static constexpr int ID_TLS = 1470;
    static constexpr int ID_AUTHENTICATION = 1416;

    explicit CSetupReminderMobileDevice(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override { return PostApplyCommand(); }
    // The sheet's login counts as page state: the switch, the user and the password.
    QString GetExtraState() const override;

    CSetupEmailMoreSettings m_sheet;

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    QLineEdit* m_to = nullptr;
    QLineEdit* m_maxLength = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_tls = nullptr;
};

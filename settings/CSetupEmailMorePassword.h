#pragma once
// The SMTP authentication page of an account's "More settings": whether the SMTP server
// needs a login, and whether that is the POP3 login or one of its own. A caller that
// only has an SMTP login (forced) keeps the own login on and its radios disabled.
#include "platform/WinTypes.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CSetupEmailMorePassword : public QWidget {
    Q_OBJECT
public:
    static constexpr int ID_AUTHENTICATION = 1393;
    static constexpr int ID_SAME_LOGIN = 1391;
    static constexpr int ID_OWN_LOGIN = 1349;
    static constexpr int ID_USER = 1392;
    static constexpr int ID_PASSWORD = 1173;
    static constexpr int ID_CRAM_MD5 = 1457;

    explicit CSetupEmailMorePassword(QWidget* parent = nullptr);

    void ShowValues();
    void StoreValues();

    BOOL bAuthentication = 1;
    BOOL bOwnLogin = 0;
    QString sUser;
    QString sPassword;
    BOOL bCramMd5 = 0;
    BOOL bOwnLoginForced = 0;

private:
    void UpdateEnabling();

    QCheckBox* m_authentication = nullptr;
    QRadioButton* m_sameLogin = nullptr;
    QRadioButton* m_ownLogin = nullptr;
    QLabel* m_userLabel = nullptr;
    QLineEdit* m_user = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_cramMd5 = nullptr;
};

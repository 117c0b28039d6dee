#pragma once
// The rules that the add-account page and an account's page share for their fields, each
// page with its own control ids: the interval is at least 5 once it loses the focus; an
// empty login is proposed from the address when it gets the focus; the interval follows
// the background switch and the password the prompt switch; leaving the address starts
// the SMTP server detection.
#include <QObject>

class QCheckBox;
class QLineEdit;
class QWidget;

struct AccountFieldIds {
    int enable;
    int shortName;
    int interval;
    int userName;
    int email;
    int login;
    int password;
    int prompt;
    int pop3;
    int smtp;
};

class AccountFieldRules : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinimumInterval = 5;

    AccountFieldRules(QWidget* page, const AccountFieldIds& ids);

    // The login an address proposes: the part before its first '@', or all of it.
    static QString LoginFromAddress(const QString& address);
    // Applies the two switches' enabling without the prompt's hint.
    void UpdateEnabling();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnPromptClicked();

    QWidget* m_page;
    AccountFieldIds m_ids;
    QCheckBox* m_enable;
    QCheckBox* m_prompt;
    QLineEdit* m_interval;
    QLineEdit* m_email;
    QLineEdit* m_login;
    QLineEdit* m_password;
};

#pragma once
// The access-password page of the general settings: when the program asks for the
// password, the password itself, the reminder question with its answer, and the idle
// minutes after which the program locks itself. The password is stored only as its salted
// hash and the answer only protected; neither is ever put back into a field, so both open
// empty and an empty field keeps what is stored.
#include "settings/CSetupModalPage.h"

class QComboBox;
class QLineEdit;

class CSetupSecurity : public CSetupModalPage {
public:
    static constexpr UINT TEMPLATE_ID = 182;
    static constexpr int ID_APPLY = 1043;
    static constexpr int ID_MODE = 1172;
    static constexpr int ID_PASSWORD = 1173;
    static constexpr int ID_QUESTION = 1178;
    static constexpr int ID_ANSWER = 1180;
    static constexpr int ID_MINUTES = 1009;
    static constexpr int MAX_PASSWORD = 300;
    static constexpr int MAX_QUESTION = 259;

    explicit CSetupSecurity(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override;

    // Makes the settings window build this page for its security tab.
    static void Register();

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableFields(bool focusMinutes);
    void RestoreEmptyMinutes();
    bool Refuse(const QString& text);

    QComboBox* m_mode = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_question = nullptr;
    QLineEdit* m_answer = nullptr;
    QLineEdit* m_minutes = nullptr;
};

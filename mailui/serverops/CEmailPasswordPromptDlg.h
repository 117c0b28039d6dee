#pragma once
// The password prompt of an account that is set to ask for its password each time: a
// caption naming the account and a password edit. It is brought to the front, because it
// usually comes from the background mail check.
#include "foundation/CResizableDialog.h"

class CGradientStatic;
class QLineEdit;

class CEmailPasswordPromptDlg : public CResizableDialog {
    Q_OBJECT
public:
    // password: where OK puts the typed text; null ends the dialog at once with OK.
    CEmailPasswordPromptDlg(QString* password, const QString& prompt, QWidget* parent = nullptr);

    QLineEdit* PasswordEdit() const { return m_edit; }
    CGradientStatic* Caption() const { return m_caption; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    QString* m_password;
    QString m_prompt;
    CGradientStatic* m_caption = nullptr;
    QLineEdit* m_edit = nullptr;
};

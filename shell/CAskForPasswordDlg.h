#pragma once
// Asks for the access password. Each wrong entry is told in a box; from the third on, the
// dialog grows and offers "I forgot my password!", which asks the reminder question.
// There is no limit on attempts. Ends with IDOK when the password (or the answer) was
// right, IDCANCEL when the user gave up.
#include "foundation/CResizableDialog.h"

class QLineEdit;
class QPushButton;

class CAskForPasswordDlg : public CResizableDialog {
public:
    explicit CAskForPasswordDlg(QWidget* parent = nullptr);

    int Failures() const { return m_failures; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void OnForgotPassword();

    QLineEdit* m_password = nullptr;
    QPushButton* m_forgot = nullptr;
    int m_failures = 0;
};

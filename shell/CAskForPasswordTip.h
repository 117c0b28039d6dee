#pragma once
// Asks the user's own reminder question ("_Setup_Security_Pytanie"). The right answer
// (compared without regard to case; never shown) unlocks the program and offers to change
// the password in the settings; the dialog then ends with IDOK.
#include "foundation/CResizableDialog.h"

class QLabel;
class QLineEdit;

class CAskForPasswordTip : public CResizableDialog {
public:
    explicit CAskForPasswordTip(QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    QLineEdit* m_answer = nullptr;
    QLabel* m_question = nullptr;
};

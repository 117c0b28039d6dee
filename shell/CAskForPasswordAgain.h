#pragma once
// Confirms a newly typed access password: the second entry must equal the first
// (case-sensitive). A different entry is told in a box and ends the dialog with IDCANCEL.
#include "foundation/CResizableDialog.h"

class QLineEdit;

class CAskForPasswordAgain : public CResizableDialog {
public:
    CAskForPasswordAgain(const QString& firstEntry, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    QString m_firstEntry;
    QLineEdit* m_password = nullptr;
};

#pragma once
// The Yes/No warning with an option check box whose state is remembered under the
// Confirmations key: read when the box shows, written when the user answers Yes. A fixed
// option disables the check box and its storage.
#include "foundation/CResizableDialog.h"

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

class CMessageBoxExtra : public CResizableDialog {
    Q_OBJECT
public:
    explicit CMessageBoxExtra(QWidget* parent = nullptr);

    void SetText(const QString& text);
    void SetCheckText(const QString& checkText);
    // The value under Confirmations that keeps the check state; empty keeps nothing.
    void SetValueName(const QString& valueName);
    void SetCheck(BOOL checked);
    void SetFixedOption(BOOL fixed);
    // The check state after DoModal (IDOK for Yes, IDCANCEL for No).
    BOOL GetCheck() const;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    bool KeepsState() const;

    QString m_text;
    QString m_checkText;
    QString m_valueName;
    bool m_checked = false;
    bool m_fixed = false;

    QLabel* m_textLabel = nullptr;
    QCheckBox* m_check = nullptr;
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
};

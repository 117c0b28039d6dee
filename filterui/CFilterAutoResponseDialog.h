#pragma once
// The automatic answer of a reply filter: its text, whether to ask before each answer goes
// out and whether to report the result. The caller fills and reads the members.
#include "foundation/CResizableDialog.h"

#include <QString>

class QCheckBox;
class QPlainTextEdit;

class CFilterAutoResponseDialog : public CResizableDialog {
    Q_OBJECT
public:
    explicit CFilterAutoResponseDialog(QWidget* parent = nullptr);

    QString m_responseText;
    BOOL m_askFirst = 0;
    BOOL m_reportResult = 0;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    QPlainTextEdit* m_text;
    QCheckBox* m_ask;
    QCheckBox* m_report;
};

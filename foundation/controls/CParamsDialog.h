#pragma once
// A one-line text prompt: the caller sets the text, runs DoModal and reads the text after
// IDOK; the caller gives the title. Its button texts come from the language table.
#include "foundation/CResizableDialog.h"

#include <QString>

class QLineEdit;
class QPushButton;

class CParamsDialog : public CResizableDialog {
    Q_OBJECT
public:
    explicit CParamsDialog(QWidget* parent = nullptr);

    void SetText(const QString& text);
    // The edited text; after Cancel the text that was set.
    QString GetText() const { return m_text; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    QString m_text;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

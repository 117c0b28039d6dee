#pragma once
// The print options: a page title and whether private items are printed.
#include <QDialog>

class QCheckBox;
class QLineEdit;

class CCalendarPrintOptions : public QDialog {
public:
    explicit CCalendarPrintOptions(QWidget* parent = nullptr);

    // Exchanged with the controls when the dialog opens and on OK.
    QString m_strTitle;
    bool m_bPrintPrivate = false;

    int exec() override;
    void accept() override;

private:
    QLineEdit* m_title;
    QCheckBox* m_private;
};

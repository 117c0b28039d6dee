#pragma once
// The About box of the backup program (dialog 100): its icon, two lines and OK.
#include <QDialog>

class CBackUpAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBackUpAboutDlg(QWidget* parent = nullptr);
};

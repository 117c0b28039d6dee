#pragma once
// The backup dialog (dialog 129): the parts to back up, ticked in a list, and the folder in
// which CV_CONFIG is made ("LastBackupPath", the home folder at first).
#include "backup/BackupLayout.h"

#include <QDialog>

class QLineEdit;
class QTreeWidget;

class CBackupDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int ID_TREE = 1001;
    static constexpr int ID_FOLDER = 1002;
    static constexpr int ID_BROWSE = 1003;

    explicit CBackupDlg(QWidget* parent = nullptr);

    // OK: backs the ticked parts up into <folder>CV_CONFIG, tells how it went and closes;
    // stays open when CV_CONFIG cannot be made.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnBrowse();

    QTreeWidget* m_tree;
    QLineEdit* m_folder;
};

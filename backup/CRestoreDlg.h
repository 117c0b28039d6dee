#pragma once
// The restore dialog (dialog 130) for one CV_CONFIG folder: the parts the folder holds,
// ticked in a list. OK waits until the main program is closed, checks every file the
// ticked parts read, and restores them only when the backup is whole.
#include "backup/BackupLayout.h"

#include <QDialog>

class QTreeWidget;

class CRestoreDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int ID_TREE = 1001;

    CRestoreDlg(const QString& folder, QWidget* parent = nullptr);

    void accept() override;

private:
    QString m_folder;
    QTreeWidget* m_tree;
};

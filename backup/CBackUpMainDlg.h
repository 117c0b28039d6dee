#pragma once
// The backup program's main window (dialog 102): starts a backup or a restore and sets the
// automatic backup (on or off, its interval in days and its folder).
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class CBackUpMainDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int ID_BACKUP = 1000;
    static constexpr int ID_RESTORE = 1001;
    static constexpr int ID_FOLDER = 1002;
    static constexpr int ID_BROWSE = 1003;
    static constexpr int ID_HELP = 1005;
    static constexpr int ID_DAYS = 1013;
    static constexpr int ID_AUTO = 1186;
    static constexpr int ID_ABOUT = 16;

    explicit CBackUpMainDlg(QWidget* parent = nullptr);

    // Restore from the picked folder (command 1001 after its picker): refused with line 658
    // unless its name holds CV_CONFIG, else the restore dialog for it, modally.
    void RestoreFrom(const QString& picked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnBackup();
    void OnRestore();
    void OnHelp();
    void OnAutoToggled(bool on);
    void OnBrowse();
    void OnDaysChanged(const QString& text);
    void OnFolderLeft();

    QCheckBox* m_auto;
    QLineEdit* m_days;
    QLineEdit* m_folder;
    QPushButton* m_browse;
};

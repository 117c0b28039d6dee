#pragma once
// The modeless "Please wait..." window of a download: a status line, a bar from 0 to 100
// and Cancel. Cancel, closing or Escape hide it, which the download takes as the user's
// cancel at its next status line. Its texts are translated by the main program.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class CDownloadProgressDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 201;
    static constexpr int IDC_STATUS = 202;
    static constexpr int IDC_PROGRESS = 201;

    explicit CDownloadProgressDlg(QWidget* parent);

    void SetStatusText(const QString& text);
    void SetProgress(int percent);
    QString StatusText() const;
    int Progress() const;

protected:
    void reject() override;

private:
    QLabel* m_status;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
};

#pragma once
// The small window shown while a request to a server runs: "Please stand by...", a busy
// bar and a Cancel button that becomes usable after a minute, counting the seconds down
// in its text. Cancel stops the socket's waits (the request then fails) and hides the
// window; the socket stays the request's to close.
#include <QDialog>
#include <QTimer>

#include <memory>

class CKCBusyProgressCtrl;
class CTimeOutSocket;
class QLabel;
class QPushButton;

class CBusyDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 6004;
    static constexpr int IDC_BUSY = 6013;
    static constexpr int kCountdownSeconds = 60;

    CBusyDialog(std::shared_ptr<CTimeOutSocket> socket, const QString& caption, QWidget* parent = nullptr);
    ~CBusyDialog() override;

    int Countdown() const { return m_countdown; }
    QPushButton* CancelButton() const { return m_cancel; }
    CKCBusyProgressCtrl* BusyBar() const { return m_busy; }

public slots:
    // The second's tick of the countdown.
    void OnTimer();

protected:
    void reject() override;

private:
    std::shared_ptr<CTimeOutSocket> m_socket;
    QLabel* m_text;
    CKCBusyProgressCtrl* m_busy;
    QPushButton* m_cancel;
    QString m_cancelText;
    QTimer m_timer;
    int m_countdown = kCountdownSeconds;
};

#pragma once
// The small progress window shown while the program talks to a mail server on the window
// thread (sending, bouncing, receipts, logging in) or rebuilds a folder: a moving picture,
// an upper and a lower line, a bar and, when asked for, a Cancel button. Its handle takes
// WM_WAIT_PROGRESS (a WAIT_PROGRESS_INFO in wParam) and answers non-zero once the user has
// cancelled, which is how the running dialogue learns of it.
//
// Used modeless: the caller shows it, runs the dialogue and deletes it. Cancel before
// SetSendingState closes it at once; after it the window stays, marks itself cancelled,
// shows "ABORTING..." on the upper line and tells CancelRequested, so a caller that waits
// on a socket can end the wait.
#include "foundation/CResizableDialog.h"
#include "platform/WindowHandle.h"

class QLabel;
class QProgressBar;
class QPushButton;
class SendAnimation;

class CWaitForEmail : public CResizableDialog {
    Q_OBJECT
public:
    CWaitForEmail(BOOL showCancel, QWidget* parent);
    ~CWaitForEmail() override;

    // The caption when not empty; each line only when it differs from what is shown.
    void SetTexts(const QString& detail, const QString& main, const QString& caption);
    // Range 0..100, position max(0, percent).
    void SetProgress(int percent);
    // From now on Cancel only marks the window cancelled; the upper line becomes "Sending
    // message..." and the caption the given text when there is one.
    void SetSendingState(const QString& caption);
    BOOL IsCancelled() const { return m_bCancelled; }
    BOOL IsSending() const { return m_bSending; }
    HWND Handle() const { return m_window.Handle(); }

    QLabel* UpperLine() const { return m_upper; }
    QLabel* LowerLine() const { return m_lower; }
    QProgressBar* Bar() const { return m_bar; }
    QPushButton* CancelButton() const { return m_cancel; }
    SendAnimation* Animation() const { return m_animation; }

signals:
    void CancelRequested();

protected:
    void OnInitDialog() override;
    void OnCancel() override;

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL m_bShowCancel;
    BOOL m_bSending = FALSE;
    BOOL m_bCancelled = FALSE;
    SendAnimation* m_animation = nullptr;
    QLabel* m_upper = nullptr;
    QLabel* m_lower = nullptr;
    QLabel* m_small = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
};

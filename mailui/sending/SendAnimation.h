#pragma once
// The moving picture of the progress window: a letter that flies from a desk to a globe,
// over and over, while the window talks to a mail server.
#include <QTimer>
#include <QWidget>

class SendAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int FRAME_COUNT = 24;
    static constexpr int FRAME_MS = 60;

    explicit SendAnimation(QWidget* parent = nullptr);
    // Plays from the first frame to the last, repeating until Stop.
    void Play();
    void Stop();
    bool IsPlaying() const { return m_timer.isActive(); }
    int Frame() const { return m_frame; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
};

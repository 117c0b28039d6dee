#pragma once
// The animated character: a transparent, frameless window that stays on top, with the
// character drawn frame by frame and a speech or thought balloon above it. Requests (show,
// hide, play an animation, speak, think, move) queue up and run one after another; each
// gets a request id, and the client's sink hears when it starts and how it completed.
// GUI thread only.
#include "foundation/IAgentNotifySink.h"
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>

class CAgentCharacter : public QWidget {
    Q_OBJECT
public:
    // Kinds of request that StopAll takes, as bits; -1 stops every kind.
    static constexpr long STOP_TYPE_PLAY = 0x1;
    static constexpr long STOP_TYPE_MOVE = 0x2;
    static constexpr long STOP_TYPE_SPEAK = 0x4;
    static constexpr long STOP_TYPE_VISIBLE = 0x10;
    // The status a request completes with when it was stopped before it ran to its end.
    static constexpr HRESULT kStoppedStatus = E_ABORT;

    static constexpr int kFrameMs = 70;

    // The animations that Play knows.
    static QStringList AnimationNames();
    // Characters alive in the process (the clients of the one character).
    static int LiveCount();

    explicit CAgentCharacter(WORD langId);
    ~CAgentCharacter() override;

    void SetLanguage(WORD langId) { m_language = langId; }
    WORD Language() const { return m_language; }
    // Whether a speak request is also heard (on by default).
    void SetSpeechOutput(bool on) { m_speechOutput = on; }

    // Each gives the request id (above 0), or -1 when nothing was queued. Show and Hide
    // act on the visibility that the queued requests will leave.
    long Show(bool fast, IAgentNotifySink* sink);
    long Hide(bool fast, IAgentNotifySink* sink);
    long Play(const QString& animation, IAgentNotifySink* sink);
    // The text may start with the whisper tag \chr="whisper"\; "|" separates alternatives
    // of which one is said.
    long Speak(const QString& text, IAgentNotifySink* sink);
    long Think(const QString& text, IAgentNotifySink* sink);
    // Moves the character's top-left corner to (x, y) on the screen in speed milliseconds.
    long MoveTo(int x, int y, int speed, IAgentNotifySink* sink);
    void StopAll(long types);
    // Turns the idle animation between requests on or off.
    void SetIdleOn(bool on) { m_idleOn = on; }

    bool IsCharacterVisible() const { return m_visibleAfterQueue; }
    int PendingRequests() const { return int(m_queue.size()) + (m_current.id ? 1 : 0); }
    QString BalloonText() const { return m_balloonText; }
    QString CurrentAnimation() const { return m_current.id ? m_current.animation : QString(); }
    // Renders the character in a pose of the animation with the balloon as shown (for
    // pictures of the character without waiting for the frames).
    void SetFrame(const QString& animation, int frame, const QString& balloon, bool thought);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Kind { Show, Hide, Play, Speak, Think, Move };
    struct Request {
        long id = 0;
        Kind kind = Kind::Play;
        QString animation;
        QString text;
        bool whisper = false;
        int x = 0;
        int y = 0;
        int durationMs = 0;
        IAgentNotifySink* sink = nullptr;
    };

    long Queue(Request request);
    void StartNext();
    void OnFrame();
    void Complete(Request& request, long status);
    static long StopTypeOf(Kind kind);
    int FrameCountOf(const QString& animation) const;
    QRect BalloonRect() const;

    WORD m_language;
    bool m_speechOutput = true;
    bool m_idleOn = true;
    bool m_visibleAfterQueue = false;
    std::deque<Request> m_queue;
    Request m_current;
    int m_frame = 0;
    qint64 m_startedMs = 0;
    QPoint m_moveFrom;
    QString m_pose = QStringLiteral("Idle");
    int m_poseFrame = 0;
    float m_scale = 1.0f;
    QString m_balloonText;
    bool m_balloonThought = false;
    int m_balloonHideInFrames = 0;
    QTimer m_timer;
};

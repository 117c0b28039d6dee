/*
 * Turns requests into a queue that one timer plays out on a small painted window. The request
 * methods fill a Request and hand it to Queue; StartNext makes the front one current, OnFrame
 * advances it on timer ticks, and Complete reports its end to the sink before StartNext runs
 * again. An id of 0 in m_current means that nothing is running, and the queue and stop code both
 * rely on that. Painting is separate: paintEvent reads only the pose name, pose frame, scale and
 * balloon fields that those steps leave behind, so a change shows after update().
 */
#include "foundation/CAgentCharacter.h"

#include "foundation/CAgentSpeech.h"
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtMath>

#include <atomic>
#include <cmath>

namespace {

std::atomic<int> g_live{0};
// Shared by all characters, so ids are unique in the process. It starts at 1 because id 0 marks an
// empty m_current.
std::atomic<long> g_nextRequestId{1};

// The window: balloon above, character below.
constexpr int kWidth = 300;
constexpr int kHeight = 300;
// Centres the character, (300 - 120) / 2 = 90, and puts its feet on the window's lower edge, 150 +
// 150 = 300. MoveTo positions and the balloon are computed from this point too.
constexpr QPoint kCharacterOrigin(90, 150);
constexpr int kCharacterWidth = 120;
constexpr int kCharacterHeight = 150;

const QString kWhisperTag = QStringLiteral("\\chr=\"whisper\"\\");

// The length decides when Play, Show and Hide end: 18 frames of 70 ms are about 1.3 seconds.
// Speak, Think and Move end by elapsed time instead, but their entries let Play accept these names
// as well.
struct AnimationInfo {
    const char* name;
    int frames;
};

// The animations the character plays, with their length in frames.
constexpr AnimationInfo kAnimations[] = {
    {"Show", 10},         {"Hide", 10},     {"Greet", 18},        {"Wave", 18},       {"GestureDown", 14},
    {"GestureUp", 14},    {"GestureLeft", 14}, {"GestureRight", 14}, {"Congratulate", 20}, {"Announce", 16},
    {"Sad", 18},          {"Suggest", 14},  {"GetAttention", 18}, {"Pleased", 14},    {"Surprised", 12},
    {"Idle", 40},         {"Speak", 8},     {"Think", 16},        {"Move", 8},
};

// One pose of the drawn character.
struct Pose {
    double leftArm = 200;  // degrees from pointing right, counter-clockwise
    double rightArm = -20;
    double mouthOpen = 0;  // 0 closed .. 1 wide
    double smile = 0.6;    // -1 frown .. 1 smile
    double bounce = 0;     // pixels up
    bool eyesClosed = false;
    double lookX = 0;      // -1 .. 1
    double lookY = 0;
};

// A sine with its period counted in frames: Wave(1, 4) is 1 and Wave(2, 4) is practically 0.
// Callers that take fabs of it get a movement that repeats twice per period.
double Wave(int frame, double period)
{
    return std::sin(frame * 2 * M_PI / period);
}

// Depends on nothing but its arguments, so a given name and frame give the same picture each time.
// Branches set only what differs from the defaults in Pose.
Pose PoseFor(const QString& animation, int frame)
{
    Pose p;
    if (animation == u"Greet" || animation == u"Wave") {
        p.rightArm = 60 + 30 * Wave(frame, 6);
        p.smile = 1;
    } else if (animation == u"GestureDown") {
        p.leftArm = p.rightArm = -90 + 0;
        p.leftArm = 250;
        p.rightArm = -70;
        p.lookY = 1;
    } else if (animation == u"GestureUp") {
        p.rightArm = 80;
        p.lookY = -1;
    } else if (animation == u"GestureLeft") {
        p.leftArm = 180;
        p.lookX = -1;
    } else if (animation == u"GestureRight") {
        p.rightArm = 0;
        p.lookX = 1;
    } else if (animation == u"Congratulate") {
        // The two arm angles add up to 180 degrees in every frame, which keeps the arms mirrored.
        // GetAttention does the same with 130 and 50.
        p.leftArm = 120 + 15 * Wave(frame, 5);
        p.rightArm = 60 - 15 * Wave(frame, 5);
        p.bounce = 10 * std::fabs(Wave(frame, 10));
        p.smile = 1;
        p.mouthOpen = 0.5;
    } else if (animation == u"Announce") {
        p.rightArm = 70;
        p.mouthOpen = 0.3 + 0.3 * std::fabs(Wave(frame, 4));
        p.smile = 0.8;
    } else if (animation == u"Sad") {
        p.leftArm = 250;
        p.rightArm = -70;
        p.smile = -0.8;
        p.lookY = 0.8;
    } else if (animation == u"Suggest") {
        p.rightArm = 75;
        p.lookX = 0.5;
        p.lookY = -0.5;
    } else if (animation == u"GetAttention") {
        p.leftArm = 130 + 20 * Wave(frame, 4);
        p.rightArm = 50 - 20 * Wave(frame, 4);
        p.bounce = 6 * std::fabs(Wave(frame, 6));
        p.mouthOpen = 0.4;
    } else if (animation == u"Pleased") {
        p.smile = 1;
        // Eyes open for frames 0 to 6 and closed for 7 to 13, then over again.
        p.eyesClosed = frame % 14 > 6;
    } else if (animation == u"Surprised") {
        p.mouthOpen = 0.8;
        p.smile = 0;
        p.leftArm = 150;
        p.rightArm = 30;
    } else if (animation == u"Speak") {
        // Runs from 0.15 to at most 0.75, above the 0.05 at which DrawCharacter switches to the
        // closed mouth, so the mouth never snaps shut between syllables.
        p.mouthOpen = 0.15 + 0.6 * std::fabs(Wave(frame, 5));
        p.rightArm = -10 + 10 * Wave(frame, 8);
    } else if (animation == u"Think") {
        p.rightArm = 100;
        p.lookX = -0.6;
        p.lookY = -0.8;
        p.smile = 0.1;
    } else if (animation == u"Move") {
        p.bounce = 5 * std::fabs(Wave(frame, 4));
        p.leftArm = 200 + 20 * Wave(frame, 4);
        p.rightArm = -20 - 20 * Wave(frame, 4);
    } else { // Idle, Show, Hide
        p.bounce = 2 * Wave(frame, 20);
        // A blink of three frames (37 to 39) in every 40, about 0.2 seconds in every 2.8.
        p.eyesClosed = frame % 40 >= 37;
    }
    return p;
}

// The sine is negated because y grows downwards on the screen: 90 degrees with length 34 gives a
// hand 34 pixels above the shoulder.
QPointF ArmEnd(QPointF shoulder, double degrees, double length)
{
    const double r = qDegreesToRadians(degrees);
    return shoulder + QPointF(std::cos(r) * length, -std::sin(r) * length);
}

void DrawCharacter(QPainter& painter, const Pose& pose, double scale)
{
    painter.save();
    const QPointF base(kCharacterOrigin.x() + kCharacterWidth / 2.0, kCharacterOrigin.y() + kCharacterHeight);
    // From here on the coordinates are relative to the point between the feet, with negative y
    // upwards. Scaling comes after this move, so the character grows out of the ground during Show
    // instead of out of the window's corner.
    painter.translate(base);
    painter.scale(scale, scale);
    painter.translate(0, -pose.bounce);

    // Shadow, feet, body.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    // Adding the bounce back cancels the shift above, so the shadow stays on the ground while the
    // body jumps.
    painter.drawEllipse(QPointF(0, -4 + pose.bounce), 40, 6);
    painter.setBrush(QColor(60, 40, 120));
    painter.drawEllipse(QPointF(-18, -8), 14, 7);
    painter.drawEllipse(QPointF(18, -8), 14, 7);

    QLinearGradient body(QPointF(-45, -130), QPointF(45, -10));
    body.setColorAt(0, QColor(150, 120, 240));
    body.setColorAt(1, QColor(90, 60, 190));
    painter.setBrush(body);
    painter.setPen(QPen(QColor(50, 30, 110), 2));
    painter.drawEllipse(QRectF(-45, -130, 90, 120));

    // Arms.
    painter.setPen(QPen(QColor(50, 30, 110), 7, Qt::SolidLine, Qt::RoundCap));
    const QPointF leftShoulder(-38, -70);
    const QPointF rightShoulder(38, -70);
    const QPointF leftHand = ArmEnd(leftShoulder, pose.leftArm, 34);
    const QPointF rightHand = ArmEnd(rightShoulder, pose.rightArm, 34);
    painter.drawLine(leftShoulder, leftHand);
    painter.drawLine(rightShoulder, rightHand);
    painter.setPen(QPen(QColor(50, 30, 110), 2));
    painter.setBrush(QColor(250, 220, 120));
    painter.drawEllipse(leftHand, 7, 7);
    painter.drawEllipse(rightHand, 7, 7);

    // Eyes.
    for (int side : {-1, 1}) {
        const QPointF eye(side * 17, -92);
        painter.setPen(QPen(QColor(30, 20, 60), 2));
        if (pose.eyesClosed) {
            painter.drawLine(eye + QPointF(-9, 0), eye + QPointF(9, 0));
            continue;
        }
        painter.setBrush(Qt::white);
        painter.drawEllipse(eye, 11, 13);
        painter.setBrush(QColor(30, 20, 60));
        painter.setPen(Qt::NoPen);
        // The pupil moves at most 4 pixels sideways and 5 up or down. With its radii of 5 and 6
        // that reaches 9 and 11, still inside the white of 11 by 13.
        painter.drawEllipse(eye + QPointF(pose.lookX * 4, pose.lookY * 5), 5, 6);
    }

    // Mouth: a curve for the smile, an opening while speaking.
    painter.setPen(QPen(QColor(30, 20, 60), 3, Qt::SolidLine, Qt::RoundCap));
    const QPointF mouth(0, -58);
    if (pose.mouthOpen > 0.05) {
        painter.setBrush(QColor(120, 20, 40));
        painter.drawEllipse(mouth, 12, 2 + 10 * pose.mouthOpen);
    } else {
        QPainterPath curve;
        curve.moveTo(mouth + QPointF(-14, 0));
        // A positive smile pulls the control point below the corners. The curve goes half as far
        // as that point: a smile of 1 sinks the middle by 6 pixels, and a negative value arches it
        // into a frown.
        curve.quadTo(mouth + QPointF(0, 12 * pose.smile), mouth + QPointF(14, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(curve);
    }
    painter.restore();
}

void DrawBalloon(QPainter& painter, const QRect& rect, const QString& text, bool thought)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    painter.setBrush(QColor(255, 255, 225));
    const QPointF head(kCharacterOrigin.x() + kCharacterWidth / 2.0, kCharacterOrigin.y() + 20);
    if (thought) {
        painter.drawEllipse(rect);
        painter.drawEllipse(QPointF(head.x() - 6, rect.bottom() + 12), 7, 5);
        painter.drawEllipse(QPointF(head.x() - 2, rect.bottom() + 24), 4, 3);
    } else {
        QPainterPath path;
        path.addRoundedRect(rect, 10, 10);
        QPainterPath tail;
        // The tail starts one pixel inside the balloon so that the two shapes overlap and united()
        // gives a single outline with no line between them.
        tail.moveTo(head.x() - 14, rect.bottom() - 1);
        tail.lineTo(head.x() - 4, head.y() - 4);
        tail.lineTo(head.x() + 8, rect.bottom() - 1);
        tail.closeSubpath();
        painter.drawPath(path.united(tail));
    }
    painter.setPen(Qt::black);
    // These margins must stay below what BalloonRect adds to the measured text, or the text wraps
    // differently from how it was measured.
    const QRect inner = thought ? rect.adjusted(18, 10, -18, -10) : rect.adjusted(10, 8, -10, -8);
    painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.restore();
}

} // namespace

QStringList CAgentCharacter::AnimationNames()
{
    QStringList names;
    for (const AnimationInfo& info : kAnimations)
        names << QString::fromLatin1(info.name);
    return names;
}

int CAgentCharacter::LiveCount()
{
    return g_live.load();
}

CAgentCharacter::CAgentCharacter(WORD langId)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      m_language(langId)
{
    ++g_live;
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Calvoro character"));
    setFixedSize(kWidth, kHeight);
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, &CAgentCharacter::OnFrame);
}

// Stopping every kind tells the waiting sinks that their requests were aborted and releases the
// references taken in Queue. The live count drops only afterwards, so a sink called here still
// finds this character counted.
CAgentCharacter::~CAgentCharacter()
{
    StopAll(-1);
    --g_live;
}

// Show and Hide share one bit, so a stop takes out both kinds or neither. StopAll depends on this
// when it resets m_visibleAfterQueue.
long CAgentCharacter::StopTypeOf(Kind kind)
{
    switch (kind) {
    case Kind::Show:
    case Kind::Hide: return STOP_TYPE_VISIBLE;
    case Kind::Move: return STOP_TYPE_MOVE;
    case Kind::Speak:
    case Kind::Think: return STOP_TYPE_SPEAK;
    case Kind::Play: break;
    }
    return STOP_TYPE_PLAY;
}

// Ignores case, and gives 0 for an unknown name, which Play uses as its test for a valid
// animation.
int CAgentCharacter::FrameCountOf(const QString& animation) const
{
    for (const AnimationInfo& info : kAnimations)
        if (animation.compare(QLatin1String(info.name), Qt::CaseInsensitive) == 0)
            return info.frames;
    return 0;
}

long CAgentCharacter::Show(bool fast, IAgentNotifySink* sink)
{
    // The flag changes when a request is queued, not when it runs. Show, Show queues one request
    // and the second call gives -1, while Show, Hide, Show queues all three.
    if (m_visibleAfterQueue)
        return -1;
    m_visibleAfterQueue = true;
    Request request;
    request.kind = Kind::Show;
    // An empty animation name marks the fast form; StartNext and OnFrame test for it and skip the
    // growing or shrinking.
    request.animation = fast ? QString() : QStringLiteral("Show");
    request.sink = sink;
    return Queue(request);
}

long CAgentCharacter::Hide(bool fast, IAgentNotifySink* sink)
{
    if (!m_visibleAfterQueue)
        return -1;
    m_visibleAfterQueue = false;
    Request request;
    request.kind = Kind::Hide;
    request.animation = fast ? QString() : QStringLiteral("Hide");
    request.sink = sink;
    return Queue(request);
}

long CAgentCharacter::Play(const QString& animation, IAgentNotifySink* sink)
{
    if (FrameCountOf(animation) == 0)
        return -1;
    Request request;
    request.kind = Kind::Play;
    request.animation = animation;
    request.sink = sink;
    return Queue(request);
}

long CAgentCharacter::Speak(const QString& text, IAgentNotifySink* sink)
{
    Request request;
    request.kind = Kind::Speak;
    request.animation = QStringLiteral("Speak");
    QString said = text;
    // The tag is recognised only at the very start and is removed before the split, so it applies
    // to whichever alternative is chosen.
    if (said.startsWith(kWhisperTag)) {
        request.whisper = true;
        said = said.mid(kWhisperTag.size());
    }
    const QStringList alternatives = said.split(u'|');
    // Splitting an empty text still gives one empty entry, so there is always an entry to pick.
    // With "a|b|c" the index is 0, 1 or 2.
    request.text = alternatives.at(int(QRandomGenerator::global()->bounded(alternatives.size()))).trimmed();
    request.sink = sink;
    return Queue(request);
}

long CAgentCharacter::Think(const QString& text, IAgentNotifySink* sink)
{
    Request request;
    request.kind = Kind::Think;
    request.animation = QStringLiteral("Think");
    // Unlike in Speak, the text is taken as it is: a "|" or a whisper tag appears in the balloon.
    request.text = text;
    request.sink = sink;
    return Queue(request);
}

long CAgentCharacter::MoveTo(int x, int y, int speed, IAgentNotifySink* sink)
{
    Request request;
    request.kind = Kind::Move;
    request.animation = QStringLiteral("Move");
    request.x = x;
    request.y = y;
    // Negative speeds become 0, which OnFrame treats as a jump to the target on the first tick.
    request.durationMs = std::max(0, speed);
    request.sink = sink;
    return Queue(request);
}

long CAgentCharacter::Queue(Request request)
{
    request.id = g_nextRequestId++;
    // The queue holds its own reference until Complete releases it, so each queued request must
    // reach Complete exactly once.
    if (request.sink)
        request.sink->AddRef();
    m_queue.push_back(request);
    if (!m_current.id)
        QTimer::singleShot(0, this, [this] {
            if (!m_current.id)
                StartNext();
        });
    return request.id;
}

void CAgentCharacter::StopAll(long types)
{
    // Minus one has every bit set and so matches every kind; 0x5 stops Play, Speak and Think but
    // leaves moves, shows and hides queued.
    const unsigned long mask = static_cast<unsigned long>(types);
    std::deque<Request> kept;
    std::deque<Request> stopped;
    for (Request& request : m_queue)
        ((mask & static_cast<unsigned long>(StopTypeOf(request.kind))) ? stopped : kept).push_back(request);
    m_queue.swap(kept);
    if (m_current.id && (mask & static_cast<unsigned long>(StopTypeOf(m_current.kind)))) {
        Request current = m_current;
        // Cleared before any sink is called, so that a callback sees this request as no longer
        // running.
        m_current = Request();
        // A stopped show or hide still leaves the window as asked.
        if (current.kind == Kind::Show)
            show();
        else if (current.kind == Kind::Hide)
            hide();
        // The running request goes in front, so the sinks are told in the order in which the
        // requests would have run.
        stopped.push_front(current);
    }
    for (Request& request : stopped) {
        // No earlier show or hide is left in the queue at this point, so the window's real state
        // is again what Show and Hide must compare against.
        if (request.kind == Kind::Show || request.kind == Kind::Hide)
            m_visibleAfterQueue = isVisible();
        Complete(request, kStoppedStatus);
    }
    if (!m_current.id && !m_queue.empty())
        QTimer::singleShot(0, this, [this] {
            if (!m_current.id)
                StartNext();
        });
}

void CAgentCharacter::Complete(Request& request, long status)
{
    if (IAgentNotifySink* sink = request.sink) {
        // Clearing the pointer first makes a second call for the same request harmless. The sink
        // is released after the notification because this may be its last reference.
        request.sink = nullptr;
        sink->RequestComplete(request.id, status);
        sink->Release();
    }
}

void CAgentCharacter::StartNext()
{
    if (m_queue.empty()) {
        m_current = Request();
        m_pose = QStringLiteral("Idle");
        // With idling on and the window visible the timer keeps running, and OnFrame plays the
        // idle loop.
        if (!m_idleOn || !isVisible())
            m_timer.stop();
        return;
    }
    m_current = m_queue.front();
    m_queue.pop_front();
    m_frame = 0;
    m_startedMs = Clock::TickMs();
    if (m_current.sink)
        m_current.sink->RequestStart(m_current.id);
    switch (m_current.kind) {
    case Kind::Show:
        // A normal show starts at scale 0, so nothing of the character is painted until the first
        // tick.
        m_scale = m_current.animation.isEmpty() ? 1.0f : 0.0f;
        show();
        if (m_current.sink)
            m_current.sink->Shown(1, 0);
        break;
    case Kind::Hide:
        m_balloonText.clear();
        break;
    case Kind::Speak:
    case Kind::Think: {
        m_balloonText = m_current.text;
        m_balloonThought = m_current.kind == Kind::Think;
        // Cancels the countdown left by an earlier speech, which would otherwise wipe the new
        // text.
        m_balloonHideInFrames = 0;
        int audioMs = 0;
        if (m_current.kind == Kind::Speak && m_speechOutput)
            audioMs = CAgentSpeech::Say(m_current.text, m_language, m_current.whisper);
        // The balloon stays long enough to read even without sound: 20 characters give 600 + 55 *
        // 20 = 1700 ms, and longer audio extends it.
        m_current.durationMs = std::max(audioMs, 600 + 55 * int(m_current.text.size()));
        break;
    }
    case Kind::Move:
        // Kept as the character's corner, not the window's, to match the target given to MoveTo.
        // OnFrame subtracts the origin again: a target of (500, 400) puts the window at (410,
        // 250).
        m_moveFrom = pos() + kCharacterOrigin;
        break;
    case Kind::Play:
        break;
    }
    m_pose = m_current.animation.isEmpty() ? QStringLiteral("Idle") : m_current.animation;
    m_poseFrame = 0;
    if (!m_timer.isActive())
        m_timer.start();
    update();
}

void CAgentCharacter::OnFrame()
{
    ++m_poseFrame;
    // Counted before the check for a current request, so an old balloon also disappears while a
    // later animation or move is playing.
    if (m_balloonHideInFrames > 0 && --m_balloonHideInFrames == 0)
        m_balloonText.clear();
    if (!m_current.id) {
        // Between requests: the idle loop.
        m_pose = QStringLiteral("Idle");
        update();
        return;
    }
    ++m_frame;
    const qint64 elapsed = Clock::TickMs() - m_startedMs;
    bool done = false;
    switch (m_current.kind) {
    case Kind::Show:
        // Ten frames raise the scale by 0.1 per tick, and the request is done when it reaches 1.
        // Hide counts down in the same way.
        m_scale = m_current.animation.isEmpty() ? 1.0f : std::min(1.0f, float(m_frame) / FrameCountOf(QStringLiteral("Show")));
        done = m_scale >= 1.0f;
        break;
    case Kind::Hide:
        m_scale = m_current.animation.isEmpty() ? 0.0f : std::max(0.0f, 1.0f - float(m_frame) / FrameCountOf(QStringLiteral("Hide")));
        done = m_scale <= 0.0f;
        if (done)
            hide();
        break;
    case Kind::Play:
        done = m_frame >= FrameCountOf(m_current.animation);
        break;
    case Kind::Speak:
    case Kind::Think:
        // The clock started before the speech was synthesized, so slow synthesis can use up the
        // time; two ticks are still required.
        done = elapsed >= m_current.durationMs && m_frame >= 2;
        if (done)
            m_balloonHideInFrames = 2000 / kFrameMs;
        break;
    case Kind::Move: {
        // The position follows the clock, not the tick count, so late ticks do not slow the move:
        // 350 ms into a move of 1000 ms gives t = 0.35. A duration of 0 avoids the division.
        const double t = m_current.durationMs > 0 ? std::min(1.0, double(elapsed) / m_current.durationMs) : 1.0;
        const QPoint target(m_current.x, m_current.y);
        const QPoint at = m_moveFrom + (target - m_moveFrom) * t;
        move(at - kCharacterOrigin);
        done = t >= 1.0;
        break;
    }
    }
    update();
    if (!done)
        return;
    // Work goes on with a copy and m_current is emptied first, because the sink may queue new
    // requests from its callbacks. StartNext below then picks those up at once, and the start that
    // Queue posted finds a request running.
    Request finished = m_current;
    m_current = Request();
    if (finished.kind == Kind::Hide && finished.sink)
        finished.sink->Hidden(1, 0);
    Complete(finished, 0);
    StartNext();
}

// Bypasses the queue and does not start the timer. If the timer is already running, its next tick
// advances the frame and, with no request current, returns the pose to Idle.
void CAgentCharacter::SetFrame(const QString& animation, int frame, const QString& balloon, bool thought)
{
    m_pose = animation;
    m_poseFrame = frame;
    m_scale = 1.0f;
    m_balloonText = balloon;
    m_balloonThought = thought;
    update();
}

QRect CAgentCharacter::BalloonRect() const
{
    QFontMetrics metrics(font());
    const QRect measured = metrics.boundingRect(QRect(0, 0, kWidth - 40, 400), Qt::AlignCenter | Qt::TextWordWrap,
                                                m_balloonText);
    // The additions cover the margins that DrawBalloon takes off. Text 260 wide in a thought
    // balloon asks for 304 and is capped at 296, which still leaves 260 after the margins of 18 on
    // each side.
    const int width = std::min(kWidth - 4, measured.width() + (m_balloonThought ? 44 : 24));
    const int height = std::min(kCharacterOrigin.y() - 12, measured.height() + (m_balloonThought ? 26 : 18));
    // The lower edge stays 12 pixels above the character and the balloon grows upwards; the height
    // limit of 138 keeps its top inside the window.
    return QRect((kWidth - width) / 2, kCharacterOrigin.y() - 12 - height, width, height);
}

void CAgentCharacter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_scale > 0.0f)
        DrawCharacter(painter, PoseFor(m_pose, m_poseFrame), m_scale);
    if (!m_balloonText.isEmpty())
        DrawBalloon(painter, BalloonRect(), m_balloonText, m_balloonThought);
}

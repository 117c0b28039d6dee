/*
 * Lets the animated character announce new mail and takes it away again afterwards. Announce makes
 * the character when there is none, queues a gesture and phrases chosen by the clock, and keeps
 * the number of the last spoken request. The completions come back through the window to
 * OnRequestDone, which starts the hide after that request and releases the character once the hide
 * is done.
 */
#include "shell/AgentMailAnnouncer.h"

#include "foundation/CMsAgent.h"
#include "foundation/CMsAgentSink.h"
#include "foundation/HostMessages.h"
#include "foundation/Utilities.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>

namespace {
constexpr int64_t kQuietMs = 59000;
constexpr int kLangNewMail = 1216;
constexpr int kLangMoreMail = 1217;
constexpr int kLangSadMail = 1218;
constexpr int kLangOpeningFirst = 1221;
constexpr int kLangOpeningSecond = 1222;

QString Phrase(int line)
{
    return QString::fromUtf16(GetAgentPhrase(line));
}
} // namespace

AgentMailAnnouncer::AgentMailAnnouncer(HWND window)
    : m_window(window)
{
}

AgentMailAnnouncer::~AgentMailAnnouncer() = default;

void AgentMailAnnouncer::Announce(bool emailPageVisible)
{
    const int64_t now = Clock::NowMs();
    // The first announcement is never held back. Afterwards a gap of exactly 59000 ms is still
    // quiet; 59001 ms speaks again.
    if (emailPageVisible || (m_announcedOnce && now - m_lastAnnounceMs <= kQuietMs))
        return;
    m_announcedOnce = true;
    m_lastAnnounceMs = now;
    if (!m_agent) {
        m_agent = std::make_unique<CMsAgent>(TRUE);
        m_agent->Show(FALSE);
        m_agent->SetNotifyWindow(m_window, WM_AGENT_REQUEST_DONE);
    }
    const QTime time = QDateTime::fromMSecsSinceEpoch(now).time();
    auto opening = [&] {
        switch (time.minute() % 3) {
        case 0: m_agent->Speak(Phrase(kLangOpeningFirst)); break;
        case 1: m_agent->Speak(Phrase(kLangOpeningSecond)); break;
        default: break;
        }
    };
    // Seconds choose the gesture and the main line, minutes the opening. At 10:07:22, 22 % 4 is 2
    // and 7 % 3 is 1: the "Announce" gesture, the second opening, then the new-mail line.
    int line = kLangNewMail;
    switch (time.second() % 4) {
    case 0: {
        m_agent->Play(QStringLiteral("Greet"));
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->geometry().size() : QSize(800, 600);
        m_agent->MoveTo(size.width() - 150, size.height() - 200);
        m_agent->Play(QStringLiteral("GestureDown"));
        break;
    }
    case 1:
        m_agent->Play(QStringLiteral("Congratulate"));
        opening();
        line = kLangMoreMail;
        break;
    case 2:
        m_agent->Play(QStringLiteral("Announce"));
        opening();
        break;
    default:
        m_agent->Play(QStringLiteral("Sad"));
        opening();
        line = kLangSadMail;
        break;
    }
    // Only the last phrase is remembered: gestures and openings finish too, and must not start the
    // hide while the main line is still to come.
    m_announceRequest = m_agent->Speak(Phrase(line));
}

void AgentMailAnnouncer::OnRequestDone(long requestId, MSAGENT_REQUEST_DONE* record, bool emailPageVisible)
{
    // Deleted before the early returns, so that the record is freed on each path.
    delete record;
    if (!m_agent)
        return;
    if (requestId == m_hideRequest) {
        Release();
        return;
    }
    // Already on its way out: a second hide would find it hidden and never finish.
    if (m_hideRequest != -1 || (!emailPageVisible && requestId != m_announceRequest))
        return;
    // The user went to the e-mail page: the character has nothing more to say.
    if (emailPageVisible)
        m_agent->StopAll(-1);
    m_hideRequest = m_agent->Hide(FALSE);
    // No hide request was made, so no completion will follow; the character is released at once.
    if (m_hideRequest == -1)
        Release();
}

void AgentMailAnnouncer::Release()
{
    m_agent.reset();
    m_announceRequest = -1;
    m_hideRequest = -1;
}

/*
 * Drives one client of the animated character. The constructor checks that it runs on the GUI
 * thread of a GUI application, then creates the character and a sink if asked to. Speech, moves
 * and animations go to the character together with that sink, through which completions reach the
 * window set with SetNotifyWindow. Without a character the request methods do nothing and return
 * their failure value. The destructor stops pending work, lets the last visible character hide,
 * then drops the character before the sink.
 */
#include "foundation/CMsAgent.h"

#include "foundation/CAgentCharacter.h"
#include "foundation/CMsAgentSink.h"
#include "foundation/MsAgentSettings.h"
#include "foundation/StringHelpers.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"

#include <QApplication>
#include <QThread>

namespace {

// The character runs in this process's GUI: without one there is no character server.
HRESULT ServerAvailable()
{
    // The cast gives null for a missing application object and for a non-GUI one alike. This test
    // has to come first, as the next one dereferences the instance.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return REGDB_E_CLASSNOTREG;
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return MakeHResult(0x8001010Eu); // called from the wrong thread
    return S_OK;
}

} // namespace

CMsAgent::CMsAgent(BOOL withCharacter)
{
    // The character's language and the speech mode are read from these settings, so they are
    // loaded first.
    LoadMsAgentSettings();
    m_lastResult = ServerAvailable();
    if (FAILED(m_lastResult)) {
        WCHAR text[255];
        vh_snprintfW(text, 254, u"There was an error initializing Microsoft Agent, code = 0x%x", unsigned(m_lastResult));
        DialogService::MessageBox(QString::fromUtf16(text), QString(), MB_OK | MB_ICONERROR);
        return;
    }
    m_server = true;
    if (!withCharacter)
        return;
    m_sink = new CMsAgentSink;
    m_sinkId = 1;
    // A chosen character file is kept in the settings, but its format is not one this
    // server reads: the built-in character stands in for it.
    m_character = new CAgentCharacter(GetMsAgentSettings().nLanguage);
    m_characterId = 1;
    ApplyLanguage();
}

CMsAgent::~CMsAgent()
{
    StopAll(-1);
    QCoreApplication::processEvents();
    if (m_character) {
        if (HasOtherClients() == 0 && IsVisible()) {
            // Let the hide animation play out.
            const long hide = Hide(FALSE);
            CAgentCharacter* character = m_character;
            WaitAnsweringSends([&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                // A negative id means no hide was queued, so there is nothing to wait for.
                return hide < 0 || character->PendingRequests() == 0;
            }, 3000);
        }
        m_character->StopAll(-1);
        delete m_character;
        m_character = nullptr;
    }
    if (m_sink) {
        // A reference held elsewhere can keep the sink alive past this Release; with no window set
        // it posts nothing more.
        m_sink->SetNotifyWindow(0, 0);
        m_sink->Release();
        m_sink = nullptr;
    }
}

BOOL CMsAgent::ApplyLanguage()
{
    if (!m_character)
        return FALSE;
    // The OR turns a bare 0x09 into 0x409 and leaves 0x409 as it is.
    m_character->SetLanguage(WORD(GetMsAgentSettings().nLanguage | 0x400));
    return TRUE;
}

long CMsAgent::Speak(const QString& text)
{
    if (!m_character)
        return -1;
    switch (GetMsAgentSettings().nSpeechMode) {
    case MSAGENT_THINK: m_lastRequestId = m_character->Think(text, m_sink); break;
    case MSAGENT_WHISPER:
        // The tag goes in front of the text: Hi becomes \chr="whisper"\Hi.
        m_lastRequestId = m_character->Speak(QStringLiteral("\\chr=\"whisper\"\\%1").arg(text), m_sink);
        break;
    default: m_lastRequestId = m_character->Speak(text, m_sink); break;
    }
    return m_lastRequestId;
}

long CMsAgent::MoveTo(int x, int y)
{
    if (!m_character)
        return -1;
    return m_lastRequestId = m_character->MoveTo(x, y, 1000, m_sink);
}

long CMsAgent::Play(const QString& animation)
{
    if (!m_character)
        return 0;
    return m_lastRequestId = m_character->Play(animation, m_sink);
}

long CMsAgent::Show(BOOL fast)
{
    if (!m_character)
        return -1;
    return m_lastRequestId = m_character->Show(fast != 0, m_sink);
}

long CMsAgent::Hide(BOOL fast)
{
    if (!m_character)
        return -1;
    return m_lastRequestId = m_character->Hide(fast != 0, m_sink);
}

BOOL CMsAgent::IsVisible()
{
    return m_character && m_character->IsCharacterVisible() ? TRUE : FALSE;
}

long CMsAgent::HasOtherClients()
{
    // This client's own character is in the count, so a single live one gives 0 and the destructor
    // plays the hide.
    return m_character ? long(CAgentCharacter::LiveCount() - 1) : 0;
}

void CMsAgent::StopAll(long types)
{
    if (m_character)
        m_character->StopAll(types);
}

void CMsAgent::ShowDefaultCharacterProperties()
{
    if (!m_character)
        return;
    // The built-in character has one look; its page shows it greeting at its place.
    Show(FALSE);
    Play(QStringLiteral("Greet"));
}

void CMsAgent::SetNotifyWindow(HWND window, UINT message)
{
    if (m_sink)
        m_sink->SetNotifyWindow(window, message);
}

BOOL TestMsAgentAvailable()
{
    if (FAILED(ServerAvailable()))
        return FALSE;
    CAgentCharacter character(GetMsAgentSettings().nLanguage);
    character.SetSpeechOutput(false);
    character.SetIdleOn(true);
    // The character is a local, gone on return; a positive request id counts as success.
    return character.Show(true, nullptr) > 0 ? TRUE : FALSE;
}

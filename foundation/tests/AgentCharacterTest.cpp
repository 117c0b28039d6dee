/*
 * Exercises the agent character's speech modes, request queue, language, character file, speech
 * synthesis and drawing. Tests write stored settings, load them, then look at the loaded copy or
 * at how an agent behaves. The stored values and the clock outlive a single test, so the fixture
 * resets the clock, the two mode flags and the language afterwards. Requests finish
 * asynchronously: the tests run the event loop until a condition holds, while a small receiving
 * window gathers the completion records in the order they arrive.
 */
#include "testsupport/EventLoopWait.h"
#include "testsupport/DialogTestSupport.h"

#include "foundation/CAgentCharacter.h"
#include "foundation/CAgentSpeech.h"
#include "foundation/CMsAgent.h"
#include "foundation/CMsAgentSink.h"
#include "foundation/HostMessages.h"
#include "foundation/MsAgentSettings.h"
#include "foundation/RegistryAccess.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/RuntimeFolder.h"
#include "platform/WindowHandle.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct Completion {
    long id;
    MSAGENT_REQUEST_DONE record;
};

// A window of the program that takes the completions as the main window does.
class CompletionWindow {
public:
    std::vector<Completion> done;
    HWND Handle() const { return m_window.Handle(); }

private:
    // The receiver owns the posted record: it is copied into the list and then deleted, so no
    // pointer into it may be kept. The request id comes twice, in wParam and inside the record.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message != WM_AGENT_REQUEST_DONE)
            return 0;
        auto* record = reinterpret_cast<MSAGENT_REQUEST_DONE*>(lParam);
        done.push_back({long(wParam), *record});
        delete record;
        return 0;
    }
    // Declared after the list, so it is destroyed first and its handler cannot run on a list that
    // is already gone.
    WindowHandle m_window{[this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }};
};

// The number is stored as decimal text, unlike the DWORD values that one test below writes
// directly.
void SetMain(const char16_t* name, int value)
{
    WriteRegString(name, QString::number(value), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// The date is fixed and the time is local, so the cases mean the same time of day in whatever time
// zone the machine uses.
int64_t LocalMs(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second)).toMSecsSinceEpoch();
}

class AgentCharacterTest : public testing::Test {
protected:
    static void SetUpTestSuite() { DialogTest::Prepare(); }
    // The values are written first and loaded afterwards; without the two loads the next test
    // would start with the settings this one left in memory.
    void TearDown() override
    {
        Clock::UseSystemTime();
        for (const char16_t* name : {u"_MICROSOFT_AGENT_CHARACTERS_THINK_ONLY", u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED",
                                     u"MSAgent_LANG"})
            SetMain(name, name == std::u16string_view(u"MSAgent_LANG") ? 1033 : 0);
        LoadMsAgentLanguage();
        LoadMsAgentSettings();
    }
};

TEST_F(AgentCharacterTest, WhisperWindowAndThinkOnly)
{
    SetMain(u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED", 1);
    SetMain(u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_HOUR_1", 22);
    SetMain(u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_MINUTE_1", 0);
    SetMain(u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_HOUR_2", 7);
    SetMain(u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_MINUTE_2", 0);
    // The window runs from 22:00 to 7:00 over midnight, and both ends lie outside it: 22:00:00
    // still speaks and 22:00:01 whispers, while 6:59:59 whispers and 7:00:00 speaks.
    const struct {
        int hour, minute, second, mode;
    } cases[] = {
        {23, 30, 0, MSAGENT_WHISPER}, {6, 59, 0, MSAGENT_WHISPER}, {7, 0, 0, MSAGENT_SPEAK},
        {12, 0, 0, MSAGENT_SPEAK},    {22, 0, 0, MSAGENT_SPEAK},   {22, 0, 1, MSAGENT_WHISPER},
        {6, 59, 59, MSAGENT_WHISPER}, {21, 59, 59, MSAGENT_SPEAK},
    };
    for (const auto& c : cases) {
        Clock::SetNow(LocalMs(c.hour, c.minute, c.second));
        // The clock is set before the load, because the loaded mode is expected to match the time
        // at that moment.
        LoadMsAgentSettings();
        EXPECT_EQ(GetMsAgentSettings().nSpeechMode, c.mode) << c.hour << ":" << c.minute << ":" << c.second;
    }
    // A daytime window does not run over midnight.
    SetMain(u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_HOUR_1", 9);
    // Both minute values are still 0, so the window is now 9:00 to 17:00. Treating it as one over
    // midnight would wrongly make 23:30 whisper.
    SetMain(u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_HOUR_2", 17);
    Clock::SetNow(LocalMs(23, 30));
    LoadMsAgentSettings();
    EXPECT_EQ(GetMsAgentSettings().nSpeechMode, MSAGENT_SPEAK);
    Clock::SetNow(LocalMs(12, 0));
    LoadMsAgentSettings();
    EXPECT_EQ(GetMsAgentSettings().nSpeechMode, MSAGENT_WHISPER);
    // Think-only wins over the whisper window.
    SetMain(u"_MICROSOFT_AGENT_CHARACTERS_THINK_ONLY", 1);
    // The clock still stands at 12:00, inside the whisper window, so both modes apply and the
    // result shows which one wins.
    LoadMsAgentSettings();
    EXPECT_EQ(GetMsAgentSettings().nSpeechMode, MSAGENT_THINK);
}

TEST_F(AgentCharacterTest, RequestsCompleteAsPostedRecordsInOrder)
{
    CompletionWindow window;
    CMsAgent agent(TRUE);
    ASSERT_TRUE(agent.HasCharacter());
    agent.Character()->SetSpeechOutput(false);
    agent.SetNotifyWindow(window.Handle(), WM_AGENT_REQUEST_DONE);
    EXPECT_FALSE(agent.IsVisible());
    // A request that is turned down returns -1 and must not post a completion. The wait below
    // counts four accepted requests, and an extra record would also shift the positions checked
    // later.
    EXPECT_EQ(agent.Hide(TRUE), -1); // hidden already

    const long show = agent.Show(FALSE);
    EXPECT_GT(show, 0);
    // The agent counts as visible once Show is accepted, before the test has run the event loop;
    // the character's own widget is checked after the completions.
    EXPECT_TRUE(agent.IsVisible());
    EXPECT_EQ(agent.Show(FALSE), -1); // visible already
    const long greet = agent.Play(QStringLiteral("Greet"));
    EXPECT_EQ(agent.Play(QStringLiteral("NoSuchAnimation")), -1);
    const long move = agent.MoveTo(200, 150);
    const long say = agent.Speak(QStringLiteral("You have new mail!"));
    const std::vector<long> ids{show, greet, move, say};
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_GT(ids[i], ids[i - 1]);

    ASSERT_TRUE(RunEventsUntil([&] { return window.done.size() == ids.size(); }, 20000));
    // The records must arrive in the order of the requests, with the same id in the message and in
    // the record.
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(window.done[i].id, ids[i]);
        EXPECT_EQ(window.done[i].record.requestId, ids[i]);
        EXPECT_EQ(window.done[i].record.status, 0);
        EXPECT_EQ(window.done[i].record.reserved, 0);
    }
    EXPECT_TRUE(agent.Character()->isVisible());
    // The target of MoveTo is a point 90 to the right of and 150 below the window's top left
    // corner, so moving to (200, 150) puts the window at (110, 0).
    EXPECT_EQ(agent.Character()->pos() + QPoint(90, 150), QPoint(200, 150));

    // Stopped requests complete too, with the stopped status, and leave the queue empty.
    const long a = agent.Play(QStringLiteral("Congratulate"));
    const long b = agent.Speak(QStringLiteral("One|Two"));
    agent.StopAll(-1);
    ASSERT_TRUE(RunEventsUntil([&] { return window.done.size() == ids.size() + 2; }, 20000));
    // The first four records stay in the list, so the two stopped requests are found at positions
    // 4 and 5.
    EXPECT_EQ(window.done[4].id, a);
    EXPECT_EQ(window.done[5].id, b);
    EXPECT_EQ(window.done[5].record.status, CAgentCharacter::kStoppedStatus);
    EXPECT_EQ(agent.Character()->PendingRequests(), 0);

    // Without a target window nothing is posted.
    agent.SetNotifyWindow(0, 0);
    const size_t before = window.done.size();
    const long hide = agent.Hide(TRUE);
    EXPECT_GT(hide, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return agent.Character()->PendingRequests() == 0; }, 20000));
    // An empty queue does not prove that nothing was posted, so a few more rounds of events give a
    // stray message time to arrive before the count is compared.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(window.done.size(), before);
    EXPECT_FALSE(agent.Character()->isVisible());
}

TEST_F(AgentCharacterTest, LanguageAndSpeechModes)
{
    SaveMsAgentLanguage(21);
    LoadMsAgentLanguage();
    EXPECT_EQ(GetMsAgentSettings().nLanguage, 21);
    CMsAgent agent(TRUE);
    ASSERT_TRUE(agent.HasCharacter());
    // The stored value 21 is a primary language number; the character uses the full language id,
    // 1024 + 21 = 1045.
    EXPECT_EQ(agent.Character()->Language(), 1045);
    EXPECT_EQ(CAgentSpeech::VoiceForLanguage(1045), QStringLiteral("pl"));
    agent.Character()->SetSpeechOutput(false);
    agent.Show(TRUE);

    SetMain(u"_MICROSOFT_AGENT_CHARACTERS_THINK_ONLY", 1);
    // The mode changes while the agent already exists, and the next Speak must follow it by using
    // the Think animation.
    LoadMsAgentSettings();
    agent.Speak(QStringLiteral("Hmm"));
    ASSERT_TRUE(RunEventsUntil([&] { return agent.Character()->BalloonText() == QStringLiteral("Hmm"); }, 20000));
    EXPECT_EQ(agent.Character()->CurrentAnimation(), QStringLiteral("Think"));
    agent.StopAll(-1);
    EXPECT_EQ(agent.HasOtherClients(), 0);
    {
        // The count leaves out the asking agent: it is 0 alone, 1 while the second one lives, and
        // 0 again once this block has destroyed it.
        CMsAgent second(TRUE);
        EXPECT_EQ(agent.HasOtherClients(), 1);
    }
    EXPECT_EQ(agent.HasOtherClients(), 0);
    EXPECT_TRUE(TestMsAgentAvailable());
}

TEST_F(AgentCharacterTest, ChosenCharacterFileGivesTheBuiltInCharacter)
{
    // A file in the other server's format, and one that is gone since it was chosen.
    const QString existing = QDir::tempPath() + "/robby.acs";
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ACSF not a format this server reads");
    file.close();
    WriteRegDword(u"_MICROSOFT_AGENT_CHARACTERS_USE_DEFAULT", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    for (const QString& path : {existing, QDir::tempPath() + "/missing.acs"}) {
        WriteRegString(u"_MICROSOFT_AGENT_CHARACTERS_PATH", path, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        CMsAgent agent(TRUE);
        ASSERT_TRUE(agent.HasCharacter()) << path.toStdString();
        // No load is called in this loop, so creating the agent must itself bring the new path
        // into the settings. Falling back to the built-in character must not overwrite that path.
        EXPECT_EQ(GetMsAgentSettings().sCharacterPath, path) << "the choice stays stored";
        agent.Character()->SetSpeechOutput(false);
        EXPECT_GT(agent.Show(TRUE), 0);
        EXPECT_TRUE(agent.IsVisible());
        agent.StopAll(-1);
    }
    // TearDown does not reset this value, so the test turns the default character back on itself.
    WriteRegDword(u"_MICROSOFT_AGENT_CHARACTERS_USE_DEFAULT", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

TEST_F(AgentCharacterTest, ServerMissingOffAnyOtherThread)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    // 0 means that the worker has not finished; both a request id and the refusal -1 differ from
    // it.
    long speak = 0;
    std::thread worker([&] {
        CMsAgent agent(TRUE);
        speak = agent.Speak(QStringLiteral("x"));
    });
    // Events run before the join, so that a dialog call on the worker that waits for this thread
    // can finish; joining first could block both threads.
    ASSERT_TRUE(RunEventsUntil([&] { return speak != 0; }, 20000));
    worker.join();
    // The presenter is a local object, so the service must let go of it before the test returns.
    DialogService::SetPresenter(nullptr);
    EXPECT_EQ(speak, -1);
    ASSERT_EQ(presenter.Shown().size(), 1);
    EXPECT_TRUE(presenter.Shown()[0].contains("There was an error initializing Microsoft Agent, code = 0x8001010e"))
        << presenter.Shown()[0].toStdString();
}

TEST_F(AgentCharacterTest, SpeechFileIsAudibleWave)
{
    const QString path = QDir::tempPath() + "/speech.wav";
    for (bool whisper : {false, true}) {
        ASSERT_TRUE(CAgentSpeech::SynthesizeToFile(QStringLiteral("You have new mail on your account."), 1033, whisper,
                                                   path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray wave = file.readAll();
        // At 22050 samples of two bytes, a second takes 44100 bytes, so a quarter of one is 11025,
        // or 22050 / 2, after the 44 header bytes.
        ASSERT_GT(wave.size(), 44 + 22050 / 2); // at least a quarter of a second
        EXPECT_EQ(wave.left(4), "RIFF");
        EXPECT_EQ(wave.mid(8, 8), "WAVEfmt ");
        // The four bytes at offset 40 hold the length of the sample data, which must be all that
        // follows the header.
        EXPECT_EQ(qFromLittleEndian<quint32>(wave.constData() + 40), quint32(wave.size() - 44));
        int loudest = 0;
        // Samples are read as 16-bit little-endian values; the i + 1 test keeps the last read
        // inside the data. Widening to int first lets abs handle -32768.
        for (int i = 44; i + 1 < wave.size(); i += 2)
            loudest = std::max(loudest, std::abs(int(qFromLittleEndian<qint16>(wave.constData() + i))));
        EXPECT_GT(loudest, 1000) << "silence";
    }
    EXPECT_FALSE(CAgentSpeech::SynthesizeToFile(QStringLiteral("   "), 1033, false, path));
    // What is played comes from the user's private folder, not from a shared one.
    ASSERT_FALSE(RuntimeFolder::Path().isEmpty());
    EXPECT_EQ(QFileInfo(CAgentSpeech::SpeechFilePath()).path(), RuntimeFolder::Path());
}

TEST_F(AgentCharacterTest, PictureOfTheCharacterWithItsBalloon)
{
    CAgentCharacter character(1033);
    character.SetSpeechOutput(false);
    // The frame is set directly, without a request or the event loop, so the picture does not
    // depend on animation timing.
    character.SetFrame(QStringLiteral("Greet"), 2, QStringLiteral("You have new mail on account:\nanna@example.com"),
                       false);
    DialogTest::SaveScreenshot(&character, QStringLiteral("agent_character_speaking"));
    character.SetFrame(QStringLiteral("Think"), 0, QStringLiteral("Hmm, three new messages..."), true);
    DialogTest::SaveScreenshot(&character, QStringLiteral("agent_character_thinking"));
    // The picture is taken after the second SetFrame, so the pixels below belong to the thinking
    // balloon.
    const QImage image = character.grab().toImage();
    // The balloon's fill shows above the character, the window around them stays clear.
    EXPECT_EQ(image.pixelColor(150, 100).rgb() & 0xFFFFFF, QColor(255, 255, 225).rgb() & 0xFFFFFF);
    EXPECT_EQ(image.pixelColor(2, 298).alpha(), 0);
}

} // namespace

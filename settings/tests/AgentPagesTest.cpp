// The animated character's two settings pages clicked through, and what the program reads
// back from them: the process-wide character settings, the test character's speech in the
// chosen language, and the phrases the character is given.
#include "settings/CSetupMicrosoftAgent.h"
#include "settings/CSetupMicrosoftAgentTexts.h"

#include "foundation/CAgentCharacter.h"
#include "foundation/CAgentSpeech.h"
#include "foundation/CMsAgent.h"
#include "foundation/LangLine.h"
#include "foundation/MsAgentSettings.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/Utilities.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "settings/tests/SettingsTestProgram.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QTimeEdit>

#include <memory>

namespace {
// Both pages and the helpers below work on this one key under the current user, so a test can
// plant or check a value without going through a page.
constexpr LPCWSTR kKey = CALVORO_MAIN_KEY;
// Values that SetUp deletes before each test so that the pages open with their defaults. The ten
// numbered phrase values are added there, and the language is reset by a call of its own. A stored
// value missing from this cleanup could carry over from one test into the next.
const QStringList kAgentValues = {
    QStringLiteral("_MICROSOFT_AGENT_CHARACTERS_USE_NOTIFY_ABOUT_NEW_MAIL"),
    QStringLiteral("_MICROSOFT_AGENT_CHARACTERS_USE_NOTIFY_ABOUT_NEW_REMINDERS"),
    QStringLiteral("_MICROSOFT_AGENT_CHARACTERS_USE_NOTIFY_ABOUT_OTHERS"),
    QStringLiteral("_MICROSOFT_AGENT_CHARACTERS_THINK_ONLY"),
    QStringLiteral("_MICROSOFT_AGENT_WHISPER_MODE_ENABLED"),
    QStringLiteral("_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_HOUR_1"),
    QStringLiteral("_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_MINUTE_1"),
    QStringLiteral("_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_HOUR_2"),
    QStringLiteral("_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_MINUTE_2"),
    QStringLiteral("_MICROSOFT_AGENT_CHARACTERS_USE_DEFAULT"),
    QStringLiteral("_MICROSOFT_AGENT_CHARACTERS_PATH"),
    QStringLiteral("_Setup_MS_AGENT_texts_USE_CUSTOM")};

// Returns the UTF-16 string by value. The callers take c_str() inside the call expression itself,
// where the temporary lives until the call returns; keeping that pointer in a variable would leave
// it dangling.
std::u16string Name(const QString& value)
{
    return value.toStdU16String();
}

// Reads the registry text directly rather than through a page, so an expectation on it proves what
// was really written.
QString Stored(const QString& value)
{
    return GetRegString(Name(value).c_str(), kKey, HKEY_CURRENT_USER);
}

// Writes behind the back of an open page, which lets a test plant damaged or changed data that the
// page's own controls did not produce.
void Store(const QString& value, const QString& text)
{
    WriteRegString(Name(value).c_str(), text, kKey, HKEY_CURRENT_USER);
}

// The QDateTime has no time zone given and so counts as local time: LocalTimeMs(23, 40) is 23:40
// on the wall clock wherever the tests run. The fixed date keeps the result independent of the day
// of the run.
int64_t LocalTimeMs(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute)).toMSecsSinceEpoch();
}

// Controls carry their numeric id, written in decimal, as object name. If no child has that name
// and type, the expectation records the id but the function still returns null, so the caller
// needs the control to exist.
template <class Control>
Control* Find(QWidget* page, int id)
{
    auto* control = page->findChild<Control*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

class AgentPages : public testing::Test {
protected:
    // Runs before each test. A failed ASSERT here makes the test body be skipped. The results of
    // DeleteValue are ignored because a value that was never stored is the normal case.
    void SetUp() override
    {
        SettingsTest::Prepare();
        DialogService::SetPresenter(&presenter);
        CRegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kKey, KEY_SET_VALUE));
        QStringList values = kAgentValues;
        // The ten phrases are stored under the numbers of their language lines, 1216 to 1225.
        for (int line = 1216; line <= 1225; ++line)
            values << QStringLiteral("_Setup_MS_AGENT_texts_%1").arg(line);
        for (const QString& value : values)
            key.DeleteValue(Name(value).c_str());
        // 1033 is 0x0409, English (US), the entry the language test expects to find checked in the
        // menu.
        SaveMsAgentLanguage(1033);
        // Noon lies outside the default whisper window of 23:00 to 08:00, so whispering starts
        // only where a test moves the clock.
        Clock::SetNow(LocalTimeMs(12, 0));
    }
    // The clock and the presenter are set for the whole process. The presenter is a member of the
    // fixture and dies with it, so the pointer must be cleared here or later dialogs would reach a
    // destroyed object.
    void TearDown() override
    {
        Clock::UseSystemTime();
        DialogService::SetPresenter(nullptr);
    }

    // Stands in for the user at message boxes: it gives the queued answers and records the shown
    // texts. Each test gets a new fixture, so the record starts empty.
    ScriptedDialogPresenter presenter;
};
} // namespace

TEST_F(AgentPages, BasicPageFollowsItsRulesAndTheProgramReadsItBack)
{
    auto page = std::make_unique<CSetupMicrosoftAgent>();
    page->resize(600, 520);
    page->show();
    auto* think = Find<QCheckBox>(page.get(), CSetupMicrosoftAgent::ID_THINK);
    auto* whisper = Find<QCheckBox>(page.get(), CSetupMicrosoftAgent::ID_WHISPER);
    auto* start = Find<QTimeEdit>(page.get(), CSetupMicrosoftAgent::ID_WHISPER_START);
    auto* end = Find<QTimeEdit>(page.get(), CSetupMicrosoftAgent::ID_WHISPER_END);
    auto* useFile = Find<QCheckBox>(page.get(), CSetupMicrosoftAgent::ID_USE_FILE);
    auto* path = Find<QLineEdit>(page.get(), CSetupMicrosoftAgent::ID_PATH);
    auto* apply = Find<QPushButton>(page.get(), CSetupMicrosoftAgent::ID_APPLY);

    // A fresh system: no whisper, the window 23:00 to 08:00, the default character.
    EXPECT_FALSE(whisper->isChecked());
    EXPECT_EQ(start->time(), QTime(23, 0));
    EXPECT_EQ(end->time(), QTime(8, 0));
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(useFile->isChecked());
    EXPECT_FALSE(path->isEnabled());
    EXPECT_FALSE(apply->isEnabled());

    whisper->click();
    EXPECT_TRUE(start->isEnabled() && end->isEnabled());
    think->click();
    EXPECT_FALSE(whisper->isEnabled()) << "think mode greys whisper whatever its setting";
    EXPECT_FALSE(start->isEnabled() || end->isEnabled());
    think->click();
    // Only a changed time makes a difference the page must save.
    SettingsTest::RunPosted();
    // Whisper has been on since the first click, so this one turns it off. Each control is then
    // back at its loaded value, and Apply must be grey again although several clicks were made.
    whisper->click();
    SettingsTest::RunPosted();
    EXPECT_FALSE(apply->isEnabled());
    whisper->click();
    start->setTime(QTime(22, 30));
    end->setTime(QTime(6, 15));
    // New mail and others are clicked but reminders is left alone, so the expected true, false,
    // true below also shows that the three settings are not mixed up.
    Find<QCheckBox>(page.get(), CSetupMicrosoftAgent::ID_NEW_MAIL)->click();
    Find<QCheckBox>(page.get(), CSetupMicrosoftAgent::ID_OTHERS)->click();
    useFile->click();
    EXPECT_TRUE(path->isEnabled());
    path->setText(QStringLiteral("/home/user/Characters/robby.acs"));
    SettingsTest::RunPosted();
    ASSERT_TRUE(apply->isEnabled());
    DialogTest::SaveScreenshot(page.get(), QStringLiteral("agent_page"));

    // Set before Apply because the speech mode depends on the current time. 23:40 lies in the
    // window 22:30 to 06:15, which crosses midnight: a plain check that the time is after the
    // start and before the end would fail, as 23:40 is later than 06:15.
    Clock::SetNow(LocalTimeMs(23, 40));
    apply->click();
    SettingsTest::RunPosted();
    EXPECT_FALSE(apply->isEnabled());
    // Hour and minute are stored as separate decimal texts, with 1 for the start and 2 for the
    // end: 22:30 gives HOUR_1 = 22, and 06:15 gives MINUTE_2 = 15.
    EXPECT_EQ(Stored(QStringLiteral("_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_HOUR_1")), QStringLiteral("22"));
    EXPECT_EQ(Stored(QStringLiteral("_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_MINUTE_2")), QStringLiteral("15"));
    // The stored flag is the reverse of the check box: using a file stores 0. The fallback of 1
    // makes a missing value fail the check instead of passing for 0.
    EXPECT_EQ(ReadRegDword(u"_MICROSOFT_AGENT_CHARACTERS_USE_DEFAULT", 1, kKey, HKEY_CURRENT_USER), 0u);
    MsAgentSettings settings = GetMsAgentSettings();
    EXPECT_EQ(settings.nSpeechMode, MSAGENT_WHISPER) << "Apply makes the mode take effect at once";
    EXPECT_TRUE(settings.bNotifyNewMail);
    EXPECT_FALSE(settings.bNotifyReminders);
    EXPECT_TRUE(settings.bNotifyOthers);
    EXPECT_FALSE(settings.bUseDefaultCharacter);
    EXPECT_EQ(settings.sCharacterPath, QStringLiteral("/home/user/Characters/robby.acs"));
    Clock::SetNow(LocalTimeMs(12, 0));
    // The settings are loaded again after the clock has moved. Whisper is still enabled, but 12:00
    // is outside 22:30 to 06:15, so the mode is plain speech.
    LoadMsAgentSettings();
    EXPECT_EQ(GetMsAgentSettings().nSpeechMode, MSAGENT_SPEAK) << "outside the whisper window";
    think->click();
    SettingsTest::RunPosted();
    apply->click();
    SettingsTest::RunPosted();
    EXPECT_EQ(GetMsAgentSettings().nSpeechMode, MSAGENT_THINK);

    // Reopened, the page shows what was stored; damaged times read as 0.
    Store(QStringLiteral("_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_MINUTE_1"), QStringLiteral("half past"));
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kKey, KEY_SET_VALUE));
    // With the hour gone and the minute unreadable, the start shows as 00:00 and not as the 23:00
    // of a fresh system, while the intact end stays at 06:15.
    key.DeleteValue(u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_HOUR_1");
    // The old page is destroyed by this assignment, which leaves the control pointers taken from
    // it dangling. That is why the checks below look each control up again.
    page = std::make_unique<CSetupMicrosoftAgent>();
    page->show();
    EXPECT_TRUE(Find<QCheckBox>(page.get(), CSetupMicrosoftAgent::ID_WHISPER)->isChecked());
    EXPECT_EQ(Find<QTimeEdit>(page.get(), CSetupMicrosoftAgent::ID_WHISPER_START)->time(), QTime(0, 0));
    EXPECT_EQ(Find<QTimeEdit>(page.get(), CSetupMicrosoftAgent::ID_WHISPER_END)->time(), QTime(6, 15));
    EXPECT_TRUE(Find<QCheckBox>(page.get(), CSetupMicrosoftAgent::ID_USE_FILE)->isChecked());
    EXPECT_FALSE(Find<QPushButton>(page.get(), CSetupMicrosoftAgent::ID_APPLY)->isEnabled());
}

TEST_F(AgentPages, LanguageIsStoredAtOnceAndTheTestSpeaksIt)
{
    auto page = std::make_unique<CSetupMicrosoftAgent>();
    page->show();
    auto* test = Find<QPushButton>(page.get(), CSetupMicrosoftAgent::ID_TEST);
    auto* language = Find<QPushButton>(page.get(), CSetupMicrosoftAgent::ID_LANGUAGE);
    auto* defaultCharacter = Find<QPushButton>(page.get(), CSetupMicrosoftAgent::ID_DEFAULT_CHARACTER);

    language->click();
    QMenu* menu = page->LanguageMenu();
    // Fatal on a mismatch, since the fixed positions used below, counted from 0, would otherwise
    // point at other entries or past the end.
    ASSERT_EQ(menu->actions().size(), 31);
    EXPECT_TRUE(menu->actions()[18]->isChecked()) << "English (US) is the current language";
    QAction* polish = menu->actions()[9];
    ASSERT_EQ(polish->text(), QStringLiteral("Polish"));
    polish->trigger();
    // Triggering an action from code does not close the menu as a mouse click would, so it is
    // hidden by hand.
    menu->hide();
    // The text is decimal: 1045 is 0x0415, the number the settings hold for Polish.
    EXPECT_EQ(Stored(QStringLiteral("MSAgent_LANG")), QStringLiteral("1045")) << "without Apply";
    EXPECT_EQ(GetMsAgentSettings().nLanguage, 0x0415);
    EXPECT_FALSE(Find<QPushButton>(page.get(), CSetupMicrosoftAgent::ID_APPLY)->isEnabled());

    // A chosen character file stays a setting: the test runs with the built-in character.
    ASSERT_TRUE(WriteRegDword(u"_MICROSOFT_AGENT_CHARACTERS_USE_DEFAULT", 0, kKey, HKEY_CURRENT_USER));
    Store(QStringLiteral("_MICROSOFT_AGENT_CHARACTERS_PATH"), QStringLiteral("/home/user/Characters/robby.acs"));
    // Removes any earlier speech file, so the audio examined at the end can only come from this
    // run.
    QFile::remove(CAgentSpeech::SpeechFilePath());
    // Queued before the click, because the box appears while the click is still being handled.
    presenter.AnswerNextBox(IDOK);
    test->click();
    // value(0) gives an empty string if no box was shown, so the expectation fails without an
    // out-of-range access.
    EXPECT_TRUE(presenter.Shown().value(0).contains(LangLine(1238)));
    EXPECT_TRUE(presenter.Shown().value(0).contains(QStringLiteral("Setup_do_not_inform_agent_test_mode")));
    ASSERT_NE(page->TestCharacter(), nullptr);
    for (QPushButton* button : {test, language, defaultCharacter})
        EXPECT_FALSE(button->isEnabled());
    // This plain pointer is used only while TestCharacter() is not null. The loop checks that
    // before each step, because the events handled at the end of a step can end the test.
    CAgentCharacter* character = page->TestCharacter()->Character();
    ASSERT_NE(character, nullptr);
    QStringList animations;
    bool pictured = false;
    WORD spokenLanguage = 0;
    // At most 800 steps of 100 ms, which is 80 seconds on the replaced clock but only about 8
    // seconds or a little more of real time. If the speech never completes, the loop still ends
    // and the null check after it fails.
    for (int step = 0; step < 800 && page->TestCharacter(); ++step) {
        const QString animation = character->CurrentAnimation();
        if (!animation.isEmpty() && !animations.contains(animation))
            animations << animation;
        // Noted while the character is speaking, since it may no longer exist once the loop is
        // over. The initial 0 makes the last expectation fail if Speak was never seen.
        if (animation == QStringLiteral("Speak"))
            spokenLanguage = character->Language();
        if (!pictured && !character->BalloonText().isEmpty()) {
            DialogTest::SaveScreenshot(character, QStringLiteral("agent_test_character"));
            pictured = true;
        }
        Clock::Advance(100);
        QElapsedTimer frame;
        frame.start();
        // Advancing the replaced clock does not deliver events. This serves the event loop for at
        // least 10 ms of real time per step, so timers and other pending work can run.
        while (frame.elapsed() < 10)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(page->TestCharacter(), nullptr) << "the speech's completion ends the test";
    for (QPushButton* button : {test, language, defaultCharacter})
        EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(animations.contains(QStringLiteral("Greet")));
    EXPECT_TRUE(animations.contains(QStringLiteral("Congratulate")));
    EXPECT_TRUE(pictured);

    // What was played is the phrase in the Polish voice, as real audio.
    QFile spoken(CAgentSpeech::SpeechFilePath());
    ASSERT_TRUE(spoken.open(QIODevice::ReadOnly));
    const QByteArray wave = spoken.readAll();
    EXPECT_TRUE(wave.startsWith("RIFF"));
    // A bare WAV header is only some 44 bytes long, so this size shows that sound data follows it.
    EXPECT_GT(wave.size(), 8000);
    EXPECT_EQ(CAgentSpeech::VoiceForLanguage(0x0415), QStringLiteral("pl"));
    EXPECT_EQ(spokenLanguage, 0x0415);
}

TEST_F(AgentPages, BrowsePutsTheChosenFileAndMoreInfoOpensTheHelpPage)
{
    const QString root = QString::fromStdString(TestHome::Root());
    const QString character = root + QStringLiteral("/robby.acs");
    QFile(character).open(QIODevice::WriteOnly);
    auto page = std::make_unique<CSetupMicrosoftAgent>();
    page->show();
    // The path field is grey until a file is to be used, so this is switched on first.
    Find<QCheckBox>(page.get(), CSetupMicrosoftAgent::ID_USE_FILE)->click();
    auto* path = Find<QLineEdit>(page.get(), CSetupMicrosoftAgent::ID_PATH);
    auto* browse = Find<QPushButton>(page.get(), CSetupMicrosoftAgent::ID_BROWSE);
    QStringList filters;
    // The click on Browse does not return while its dialog is open. The first function makes the
    // click, and the second acts on the dialog in the meantime. Both runs type the same name, so
    // only the way the dialog is closed differs.
    auto choose = [&](bool accept) {
        DialogTest::WhileModal(
            [&] {
                browse->click();
                return 0;
            },
            [&](QWidget* dialog) {
                auto* files = qobject_cast<QFileDialog*>(dialog);
                ASSERT_NE(files, nullptr);
                filters = files->nameFilters();
                DialogTest::TypeFileName(files, character);
                // Queued so that this function returns before the dialog closes. Going by name
                // also reaches accept, which QFileDialog declares protected.
                QMetaObject::invokeMethod(files, accept ? "accept" : "reject", Qt::QueuedConnection);
            });
    };
    // Cancel comes first, while the field is still empty; after a successful choice the same path
    // would be there either way.
    choose(false);
    EXPECT_TRUE(path->text().isEmpty()) << "Cancel leaves the field";
    choose(true);
    EXPECT_EQ(path->text(), character);
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Ms Agent Characters (*.acs)"), LangLine(528) + QStringLiteral(" (*)")}));

    // The common functions module, registered as the installation registers it, opens the
    // address with the registered browser, which records it.
    ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(TESSELIN_MODULE)));
    const QString browser = root + QStringLiteral("/browser.sh");
    const QString record = root + QStringLiteral("/opened.txt");
    QFile script(browser);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The address goes to a .part file that is then renamed. The record thus appears under its
    // final name only when complete, and the waiting loop cannot read a half-written address.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\n").arg(record).toUtf8());
    // Must be closed before it is run: this flushes the text, and Linux refuses to execute a file
    // that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(CreateRegKey(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command"));
    // The quotes around the script path keep a path with spaces in one piece, and "%1" marks where
    // the address goes.
    ASSERT_TRUE(WriteRegString(u"", QStringLiteral("\"") + browser + QStringLiteral("\" \"%1\""), u"http\\shell\\open\\command",
                               HKEY_CLASSES_ROOT));
    auto* moreInfo = Find<QPushButton>(page.get(), CSetupMicrosoftAgent::ID_MORE_INFO);
    EXPECT_EQ(moreInfo->text().remove(u'&'), LangLine(1241));
    moreInfo->click();
    // The script runs as a process of its own, so its result is polled for up to 10 seconds. If it
    // never appears, opening the record below fails the test.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(record) && !deadline.hasExpired())
        QThread::msleep(10);
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    const QString address = QString::fromUtf8(opened.readAll());
    EXPECT_TRUE(address.startsWith(QStringLiteral("https://"))) << address.toStdString();
    EXPECT_EQ(moreInfo->toolTip(), address);
}

TEST_F(AgentPages, PhrasesAreCheckedStoredAndSpoken)
{
    auto page = std::make_unique<CSetupMicrosoftAgentTexts>();
    page->show();
    auto* useCustom = Find<QCheckBox>(page.get(), CSetupMicrosoftAgentTexts::ID_USE_CUSTOM);
    auto* list = Find<QListWidget>(page.get(), CSetupMicrosoftAgentTexts::ID_LIST);
    auto* edit = Find<QLineEdit>(page.get(), CSetupMicrosoftAgentTexts::ID_EDIT);
    auto* replace = Find<QPushButton>(page.get(), CSetupMicrosoftAgentTexts::ID_REPLACE);
    auto* defaults = Find<QPushButton>(page.get(), CSetupMicrosoftAgentTexts::ID_DEFAULTS);
    auto* apply = Find<QPushButton>(page.get(), CSetupMicrosoftAgentTexts::ID_APPLY);
    ASSERT_EQ(list->count(), 10);
    EXPECT_EQ(list->item(0)->text(), LangLine(1216));
    EXPECT_FALSE(list->isEnabled());
    useCustom->click();
    EXPECT_TRUE(list->isEnabled() && edit->isEnabled() && replace->isEnabled());

    struct Case {
        QString phrase;
        bool accepted;
    };
    // Of these four, the two that hold both | and % are refused, while either sign alone passes.
    // The order matters: the last accepted phrase is the one that Apply stores further down.
    const Case cases[] = {{QStringLiteral("Hi!|Hello!"), true},
                          {QStringLiteral("Mail from %s|Post from %s"), false},
                          {QStringLiteral("%d new|many new"), false},
                          {QStringLiteral("%s%s%n"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phrase.toStdString());
        // Selecting the row that is already current would signal no change. Going through -1 makes
        // the page load the edit field anew, so a phrase refused in the previous round does not
        // stay there.
        list->setCurrentRow(-1);
        list->setCurrentRow(2);
        EXPECT_EQ(edit->text(), list->item(2)->text());
        // Taken anew in each round, as accepted phrases add up: the second case must leave
        // "Hi!|Hello!" from the first in place.
        const QString before = list->item(2)->text();
        const int boxes = int(presenter.Shown().size());
        edit->setText(c.phrase);
        replace->click();
        EXPECT_EQ(list->item(2)->text(), c.accepted ? c.phrase : before);
        // A refusal shows exactly one box, and an accepted phrase shows none.
        EXPECT_EQ(int(presenter.Shown().size()), boxes + (c.accepted ? 0 : 1));
        if (!c.accepted) {
            EXPECT_TRUE(presenter.Shown().last().contains(QStringLiteral("You can't use this character")));
        }
    }
    SettingsTest::RunPosted();
    ASSERT_TRUE(apply->isEnabled());
    DialogTest::SaveScreenshot(page.get(), QStringLiteral("agent_texts_page"));
    apply->click();
    SettingsTest::RunPosted();
    EXPECT_EQ(Stored(QStringLiteral("_Setup_MS_AGENT_texts_1218")), QStringLiteral("%s%s%n"));
    EXPECT_EQ(QString::fromUtf16(GetAgentPhrase(1218)), QStringLiteral("%s%s%n")) << "reaches the character as text";
    EXPECT_EQ(QString::fromUtf16(GetAgentPhrase(1239)), LangLine(1239)) << "no slot for the test phrase";

    // Back to the defaults: Apply stores the ten default texts as the custom phrases.
    defaults->click();
    SettingsTest::RunPosted();
    apply->click();
    SettingsTest::RunPosted();
    for (int line = 1216; line <= 1225; ++line)
        EXPECT_EQ(Stored(QStringLiteral("_Setup_MS_AGENT_texts_%1").arg(line)), LangLine(line)) << line;
    // Restoring the default texts leaves the custom switch on; only the phrases change.
    EXPECT_EQ(Stored(QStringLiteral("_Setup_MS_AGENT_texts_USE_CUSTOM")), QStringLiteral("1"));

    // A phrase set and switched off no longer reaches the character.
    page = std::make_unique<CSetupMicrosoftAgentTexts>();
    page->show();
    EXPECT_TRUE(Find<QCheckBox>(page.get(), CSetupMicrosoftAgentTexts::ID_USE_CUSTOM)->isChecked());
    // The defaults were just stored as custom phrases, so custom and default would look alike. A
    // text that differs makes it visible which of them GetAgentPhrase returns before and after the
    // switch is turned off.
    Store(QStringLiteral("_Setup_MS_AGENT_texts_1216"), QStringLiteral("Post!"));
    EXPECT_EQ(QString::fromUtf16(GetAgentPhrase(1216)), QStringLiteral("Post!"));
    Find<QCheckBox>(page.get(), CSetupMicrosoftAgentTexts::ID_USE_CUSTOM)->click();
    SettingsTest::RunPosted();
    Find<QPushButton>(page.get(), CSetupMicrosoftAgentTexts::ID_APPLY)->click();
    SettingsTest::RunPosted();
    EXPECT_EQ(QString::fromUtf16(GetAgentPhrase(1216)), LangLine(1216));
}

// The general settings page as a user meets it, each value it applies read back by the
// code that uses it: the language file the program starts with, whether the main window
// shows at start, the alert beep, the way web addresses open, and the autostart entry with
// the start-up program's log-on delay.
#include "foundation/CLang.h"
#include "foundation/LangLine.h"
#include "foundation/Utilities.h"
#include "settings/general/AutostartEntry.h"
#include "settings/general/CSetupOgolne.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/tests/GeneralSettingsFixture.h"
#include "shell/tests/RecordingPrograms.h"
#include "testsupport/DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {
using Page = CSetupOgolne;

// The page's controls carry their number as object name. Unlike the fixture's Find this reports
// nothing for a missing box, so a wrong id shows up as a null pointer in the caller.
QCheckBox* Check(QWidget* page, int id)
{
    return page->findChild<QCheckBox*>(QString::number(id));
}

// Truncates, so a rewrite leaves no tail of a longer old file, and the data is flushed when the
// QFile goes out of scope. A failed ASSERT here leaves only this helper: the test is marked failed
// but runs on.
void WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// The fields of the Exec line of a desktop entry, unquoted as the session does.
QStringList ExecFields(const QString& desktopFile)
{
    QFile file(desktopFile);
    // The first Exec line decides. A file that cannot be read and one without such a line both
    // give an empty list, which fails the comparison with an expected command.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.startsWith(QStringLiteral("Exec=")))
            continue;
        QString value;
        const QString raw = line.mid(5);
        // The file's string escapes first, then the quoting of the command line.
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == u'\\' && i + 1 < raw.size()) {
                value += raw[++i] == u'n' ? QChar(u'\n') : raw[i];
            } else {
                value += raw[i];
            }
        }
        // A percent sign is written doubled in an Exec line because a single one starts a field
        // code such as %f.
        value.replace(QStringLiteral("%%"), QStringLiteral("%"));
        QStringList fields;
        QString field;
        bool quoted = false;
        // Quotes are dropped and only switch the blank between separator and ordinary character.
        // "/x/Calvoro Install/Launch" --autostart, with the path in quotes, gives the two fields
        // /x/Calvoro Install/Launch and --autostart. Inside quotes a backslash takes the next
        // character as it is, so an escaped quote does not end the field.
        for (qsizetype i = 0; i < value.size(); ++i) {
            const QChar c = value[i];
            if (quoted && c == u'\\' && i + 1 < value.size())
                field += value[++i];
            else if (c == u'"')
                quoted = !quoted;
            else if (c == u' ' && !quoted) {
                fields << field;
                field.clear();
            } else
                field += c;
        }
        return fields << field;
    }
    return {};
}
} // namespace

// Builds a languages folder of two language files and one decoy, then applies the same language,
// another one and one whose file is gone. Each round needs some change on the page first, since
// the fixture's Apply asserts that the button is enabled.
TEST_F(GeneralSettings, ChosenLanguageIsTheOneTheProgramStartsWith)
{
    const QString languages = install + QStringLiteral("/languages");
    ASSERT_TRUE(QDir().mkpath(languages));
    QFile english(QStringLiteral(LANGUAGE_FILE));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    const QByteArray englishLines = english.readAll();
    WriteFile(languages + QStringLiteral("/English.lan"), englishLines);
    WriteFile(languages + QStringLiteral("/Polski.lan"),
              QByteArray(englishLines).replace("0003:English language file by the Calvoro team", "0003:Plik polski"));
    WriteFile(languages + QStringLiteral("/Polski.lang"), "not a language file");
    const QString englishPath = languages + QStringLiteral("/English.lan");
    const QString polishPath = languages + QStringLiteral("/Polski.lan");
    WriteMain(u"szLanguagePath", englishPath);

    {
        Page page;
        page.show();
        auto* list = Find<QComboBox>(&page, Page::ID_LANGUAGE);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->itemText(0), QStringLiteral("English"));
        EXPECT_EQ(list->itemText(1), QStringLiteral("Polski"));
        EXPECT_EQ(list->currentText(), QStringLiteral("English"));
        EXPECT_EQ(Find<QLabel>(&page, Page::ID_LANGUAGE_PATH)->text(), englishPath);
        EXPECT_EQ(Find<QLabel>(&page, Page::ID_LANGUAGE_AUTHOR)->text(), LangLine(3));

        // The language in use, applied again: its path is written, no restart is asked for.
        WriteMain(u"szLanguagePath", QString());
        // The stored path was just emptied, so the one found after Apply must have been written by
        // it. The mute click only gives Apply something to save.
        Check(&page, Page::ID_MUTE)->click();
        SettingsTest::RunPosted();
        Apply(&page);
        EXPECT_EQ(MainValue(u"szLanguagePath"), englishPath);
        EXPECT_EQ(presenter.Shown(), QStringList());

        list->setCurrentText(QStringLiteral("Polski"));
        SettingsTest::RunPosted();
        Apply(&page);
        // The presenter records a box as its kind, caption, text and type joined by bars; 48 is
        // MB_ICONWARNING with the plain OK button. The record grows through the whole test, which
        // is why the failed choice further down is expected as the second entry.
        ASSERT_EQ(presenter.Shown().size(), 1);
        EXPECT_EQ(presenter.Shown()[0],
                  QStringLiteral("box|WARNING!|To apply changes, you have to restart the application.|48"));
        EXPECT_EQ(MainValue(u"szLanguagePath"), polishPath);
        EXPECT_TRUE(Find<QLabel>(&page, Page::ID_LANGUAGE_AUTHOR)->isHidden());
        EXPECT_EQ(CQuillonApp::LanguageFilePath(), polishPath);
        DialogTest::SaveScreenshot(&page, QStringLiteral("settings_general"));
    }

    // A file that went away meanwhile: the path in use stays.
    Page page;
    page.show();
    EXPECT_EQ(Find<QComboBox>(&page, Page::ID_LANGUAGE)->currentText(), QStringLiteral("Polski"));
    // Removed only after the page has filled its list, so English can still be chosen and the
    // failure comes at Apply.
    ASSERT_TRUE(QFile::remove(englishPath));
    Find<QComboBox>(&page, Page::ID_LANGUAGE)->setCurrentText(QStringLiteral("English"));
    SettingsTest::RunPosted();
    Apply(&page);
    ASSERT_EQ(presenter.Shown().size(), 2);
    EXPECT_EQ(presenter.Shown()[1], QStringLiteral("box|%1|XXX I can't read this file!|16").arg(englishPath));
    EXPECT_EQ(MainValue(u"szLanguagePath"), polishPath);
    EXPECT_TRUE(Find<QAbstractButton>(&page, Page::ID_APPLY)->isEnabled()) << "the choice is still unsaved";
}

TEST_F(GeneralSettings, AutostartEntryFollowsTheBoxAndKeepsTheDelay)
{
    WriteMain(u"_DELAY_LAUNCH_TIME", QStringLiteral("15"));
    DeleteMain(u"BEEP_STOP");
    const QString desktopFile = AutostartEntry::DesktopFilePath();
    Page page;
    page.show();
    auto* run = Check(&page, Page::ID_RUN_AT_START);
    auto* delay = Check(&page, Page::ID_DELAY);
    auto* seconds = Find<QLineEdit>(&page, Page::ID_DELAY_SECONDS);
    EXPECT_FALSE(run->isChecked());
    EXPECT_FALSE(delay->isEnabled());
    EXPECT_FALSE(seconds->isEnabled());
    EXPECT_EQ(seconds->text(), QStringLiteral("15"));

    run->click();
    EXPECT_TRUE(delay->isEnabled());
    EXPECT_FALSE(seconds->isEnabled());
    delay->click();
    EXPECT_TRUE(seconds->isEnabled());
    seconds->clear();
    // Key events go through the field's own input handling, which setText would partly bypass; the
    // x is dropped and 2 is what gets stored.
    QTest::keyClicks(seconds, QStringLiteral("2x"));
    SettingsTest::RunPosted();
    Apply(&page);
    const QString launch = install + QStringLiteral("/Launch");
    // The blank in the installation folder's name makes quoting matter: the run value holds the
    // path in quotes, and the desktop entry must split back into exactly the path and one
    // argument.
    EXPECT_EQ(AutostartEntry::RunValue(), QLatin1Char('"') + launch + QLatin1Char('"'));
    EXPECT_EQ(ExecFields(desktopFile), (QStringList{launch, QStringLiteral("--autostart")}));
    EXPECT_EQ(MainValue(u"_DELAY_LAUNCH_ENABLED"), QStringLiteral("1"));
    EXPECT_EQ(MainValue(u"_DELAY_LAUNCH_TIME"), QStringLiteral("2"));

    // Unticked: both entries go, the delay controls grey out and their values stay.
    run->click();
    EXPECT_FALSE(delay->isEnabled());
    EXPECT_FALSE(seconds->isEnabled());
    SettingsTest::RunPosted();
    Apply(&page);
    EXPECT_EQ(AutostartEntry::RunValue(), QString());
    EXPECT_FALSE(QFile::exists(desktopFile));
    EXPECT_EQ(MainValue(u"_DELAY_LAUNCH_ENABLED"), QStringLiteral("1"));
    EXPECT_EQ(MainValue(u"_DELAY_LAUNCH_TIME"), QStringLiteral("2"));
    EXPECT_EQ(presenter.Shown(), QStringList());

    // An autostart folder that cannot be made: the error, and everything else still saved.
    const QString folder = QFileInfo(desktopFile).absolutePath();
    // A plain file under the folder's name makes creating the folder fail, whatever rights the
    // test runs with.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    WriteFile(folder, "a file where the folder belongs");
    run->click();
    Check(&page, Page::ID_MUTE)->click();
    SettingsTest::RunPosted();
    Apply(&page);
    ASSERT_EQ(presenter.Shown().size(), 1);
    EXPECT_EQ(presenter.Shown()[0], QStringLiteral("box|ERROR!|Error accesing registry|16"));
    EXPECT_EQ(MainValue(u"BEEP_STOP"), QStringLiteral("1"));
    EXPECT_TRUE(Find<QAbstractButton>(&page, Page::ID_APPLY)->isEnabled());
    // Cleared away so that later users of the same home can create the autostart folder again.
    ASSERT_TRUE(QFile::remove(folder));
}

TEST_F(GeneralSettings, StoredDelayShowsAsANumber)
{
    // An empty value and one that is no number both show as 0, the same as a stored 0. The value
    // has to be in place before the page is built, so each row opens its own.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"15", "15"}, {"", "0"}, {"0", "0"}, {"soon", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteMain(u"_DELAY_LAUNCH_TIME", QString::fromUtf8(c.stored));
        Page page;
        page.show();
        EXPECT_EQ(Find<QLineEdit>(&page, Page::ID_DELAY_SECONDS)->text(), QString::fromUtf8(c.shown));
    }
}

// Started by the autostart entry the start-up program waits the delay; any other start
// goes ahead at once.
TEST_F(GeneralSettings, StartUpProgramWaitsOnlyWhenTheAutostartEntryStartsIt)
{
    const QString folder = QString::fromStdString(TestHome::Root()) + QStringLiteral("/launch copy");
    ASSERT_TRUE(QDir().mkpath(folder));
    // QFile::copy refuses to overwrite, so a copy left from an earlier run has to go first.
    QFile::remove(folder + QStringLiteral("/Launch"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LAUNCH_PROGRAM), folder + QStringLiteral("/Launch")));
    const QString record = folder + QStringLiteral("/started.txt");
    WriteRecordingProgram(folder + QStringLiteral("/calvoro"), record);

    const struct {
        const char* name;
        const char* enabled;
        const char* seconds;
        QStringList arguments;
        bool waits;
    } cases[] = {
        {"autostart with 2 s", "1", "2", {QStringLiteral("--autostart")}, true},
        {"autostart with the delay off", "0", "30", {QStringLiteral("--autostart")}, false},
        {"a start by the user", "1", "30", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(record);
        WriteMain(u"_DELAY_LAUNCH_ENABLED", QString::fromUtf8(c.enabled));
        WriteMain(u"_DELAY_LAUNCH_TIME", QString::fromUtf8(c.seconds));
        QElapsedTimer elapsed;
        elapsed.start();
        ProgramRun launch(c.arguments, folder + QStringLiteral("/Launch"));
        // The limit of 25 s lies below the 30 s stored in the two rows that must not wait, so a
        // wrong wait fails here as a timeout and needs no upper bound on the elapsed time.
        ASSERT_TRUE(launch.Process().waitForFinished(25000)) << launch.Errors().toStdString();
        EXPECT_EQ(launch.Process().exitCode(), 0) << launch.Errors().toStdString();
        EXPECT_EQ(WaitForRecordedLines(record, 1), QStringList{QStringLiteral("calvoro --start2")});
        if (c.waits) {
            EXPECT_GE(elapsed.elapsed(), 2000);
        }
    }
}

TEST_F(GeneralSettings, BoxesReachTheCodeThatReadsThem)
{
    const QString record = InstallRecordingTools();
    // The tools and their record may stem from an earlier test, so old lines are dropped; both
    // values are deleted to see the page's defaults.
    QFile::remove(record);
    DeleteMain(u"BEEP_STOP");
    DeleteMain(u"_SETUP_USE_SMART_OPEN_URL");

    Page page;
    page.show();
    auto* mute = Check(&page, Page::ID_MUTE);
    auto* smart = Check(&page, Page::ID_SMART_URL);
    EXPECT_FALSE(mute->isChecked());
    EXPECT_TRUE(smart->isChecked()) << "the smart opener is the default";

    mute->click();
    smart->click();
    SettingsTest::RunPosted();
    Apply(&page);
    EXPECT_EQ(MainValue(u"BEEP_STOP"), QStringLiteral("1"));
    EXPECT_EQ(MainValue(u"_SETUP_USE_SMART_OPEN_URL"), QStringLiteral("0"));
    // Silenced, the beep starts no player; without the smart way the registered browser
    // command is not used.
    PlayAlertBeep();
    OpenUrl(u"https://a.example/silent", 0, 1);

    mute->click();
    smart->click();
    SettingsTest::RunPosted();
    Apply(&page);
    PlayAlertBeep();
    OpenUrl(u"https://a.example/smart", 0, 1);
    // Exactly two lines are expected for both rounds together, so anything the silenced round had
    // recorded by then would break the count. The started programs write independently, hence
    // contains and filter instead of fixed positions.
    const QStringList started = WaitForRecordedLines(record, 2);
    ASSERT_EQ(started.size(), 2) << started.join(u'|').toStdString();
    EXPECT_TRUE(started.contains(QStringLiteral("browser https://a.example/smart")));
    EXPECT_EQ(started.filter(QRegularExpression(QStringLiteral("^pw-play "))).size(), 1);
}

TEST_F(GeneralSettings, HideBoxDecidesWhetherTheMainWindowShowsAtStart)
{
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hide" : "show");
        {
            Page page;
            page.show();
            auto* box = Check(&page, Page::ID_HIDE);
            // Clicks only on a difference: with nothing changed, Apply's assertion about the
            // enabled button would fail.
            if (box->isChecked() != hide) {
                box->click();
                SettingsTest::RunPosted();
                Apply(&page);
            }
        }
        EXPECT_EQ(MainValue(u"APPLICATION_DONT_HIDE"), hide ? QStringLiteral("0") : QStringLiteral("1"));
        CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
        sheet.SetTrayAvailable(true);
        sheet.OnInitDialog();
        EXPECT_EQ(sheet.isVisible(), !hide);
        sheet.OnOK();
    }
}

TEST_F(GeneralSettings, AutoDialNoticeIsBoundToItsConfirmation)
{
    Page page;
    page.show();
    auto* autoDial = Check(&page, Page::ID_AUTO_DIAL);
    autoDial->click();
    ASSERT_EQ(presenter.Shown().size(), 1);
    // Only the two ends are compared; 64 is MB_ICONINFORMATION, and the end names the registry
    // value that remembers not to show the notice again.
    EXPECT_TRUE(presenter.Shown()[0].startsWith(QStringLiteral("box|INFO|") + LangLine(563) + QStringLiteral("|64|")));
    EXPECT_TRUE(presenter.Shown()[0].endsWith(
        QStringLiteral("|dontshow=Software\\VelmoHarnellSoft\\Calvoro\\Confirmations\\DONT_SHOW_setup_ogolne_modem_problems")));
    // Unticking says nothing; the value is stored, Linux has no dialling to switch off.
    autoDial->click();
    // Tick, untick, tick: the notice comes with each ticking, so two in all, and the box ends
    // ticked, which is the 1 stored below.
    autoDial->click();
    EXPECT_EQ(presenter.Shown().size(), 2);
    SettingsTest::RunPosted();
    Apply(&page);
    EXPECT_EQ(MainValue(u"_DISABLE_AUTO_DIAL_"), QStringLiteral("1"));
}

// The update wizard as a user meets it, against lighttpd serving a signed site: the pages
// clicked through with a failure and a second run, the empty list, a list that cannot be
// fetched, the configuration dialog, the hidden background run with its tray icon, menu and
// balloons, and the maker's message.
#include "upgrade/tests/ListFixtures.h"

#include "modules/common/tests/DownloadTestServers.h"

#include "upgrade/CUpdateApp.h"
#include "upgrade/DownloadRun.h"
#include "upgrade/LiveUpdateList.h"
#include "upgrade/StagingDownloader.h"
#include "upgrade/UpgradeFolders.h"
#include "upgrade/wizard/CConfigureDialog.h"
#include "upgrade/wizard/CFinishPage.h"
#include "upgrade/wizard/CListCtrlUpdate.h"
#include "upgrade/wizard/CNiceStatic.h"
#include "upgrade/wizard/CUpdatePage.h"
#include "upgrade/wizard/CWelcomePage.h"
#include "upgrade/wizard/CustomMessage.h"
#include "upgrade/wizard/UpdateSummary.h"
#include "upgrade/wizard/UpdateWizard.h"

#include "foundation/CBalloonWindow.h"
#include "foundation/CLang.h"
#include "foundation/IniProfile.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/html/CWebBrowser2.h"
#include "foundation/http/UpdateSource.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QScreen>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

using namespace DownloadTest;
using namespace ListFixtures;
using namespace LiveUpdate;

namespace {
// The finish page's view shares its drawing contexts only when told before the application exists.
[[maybe_unused]] const bool g_sharedContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Relative to the site's root and without a leading slash, the same form SitePath returns for a
// file.
const std::string kListFolder = "misc/live_update/";

// One file of the test site and what the user has of it. PublishSite makes a download, a signature
// and a list section from it, and an installed copy when installed is not 0.
struct SiteFile {
    std::string name;
    std::string path;
    std::string content;
    int version;
    std::string description;
    std::string whatsNew;
    // The version installed now; 0: not installed.
    int installed;
    // Goes into the list as LIMIT_SPEED. The abort test sets 20 to make a small file last long
    // enough to be interrupted.
    int speedLimit = 0;
};

QString MainValue(LPCWSTR name)
{
    return GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void DeleteMainValue(LPCWSTR name)
{
    CRegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_SET_VALUE))
        key.DeleteValue(name);
}

// Handles events until done() holds; false after the time-out.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is asked before the clock, so one that already holds succeeds without handling
    // an event. The clock is read between rounds, so a handler that blocks for long delays the
    // time-out by as much.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs action every 20 ms inside whatever loop runs, until it answers true.
void Repeat(QObject* owner, const std::function<bool()>& action)
{
    // The timer belongs to owner and goes with it, even when a test ends early. The lambda keeps
    // its own copy of action because it runs after Repeat has returned; what action itself
    // captures by reference has to live until it answers true.
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        // The timer is still sending the signal handled here, so it is deleted later, from the
        // event loop, and not on the spot.
        if (action())
            timer->deleteLater();
    });
    timer->start(20);
}

// Looks a row up by its item data, which in these tests is the entry's index in the update list,
// so a check holds however the list is sorted. A missing row gives a text that stands out in the
// failure report.
QString CellOf(CListCtrlUpdate* list, LPARAM data, int column)
{
    for (int row = 0; row < list->GetItemCount(); ++row) {
        if (list->GetItemData(row) == data)
            return list->GetItemText(row, column);
    }
    return u"<no row>"_qs;
}

// Gives each test a new install folder, an empty staging folder, a reset run state and the local
// server as its update site. A test then publishes files, builds a CUpdateApp and an UpdateWizard,
// and drives the sheet's buttons or lets Run drive itself.
class UpdateWizardTest : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        // Takes the message boxes, so a test can prepare an answer and check afterwards that no
        // unexpected box came up.
        DialogService::SetPresenter(&m_presenter);
        m_install = MakeInstallFolder();
        UseLanguageFile(u"English.lan"_qs);
        WriteRegString(u"UPGRADE_LU_FILE_LAST_MOD_IGNORE", u"1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        // Points the program at the test server; the file addresses and the list address are both
        // built on this value.
        WriteRegString(UpdateSource::kSiteValue, QString::fromStdString(Web().BaseUrl()), CALVORO_MAIN_KEY,
                       HKEY_CURRENT_USER);
        // The speed limit, the window placement and the last message number stay in the registry
        // from test to test and would change what the next one sees.
        for (LPCWSTR name : {u"UPGRADE_Max_kbs", u"POS_Live_update", u"UPGRADE_custom_message_dont_show"})
            DeleteMainValue(name);
        // The run's state is shared by the whole process, so a background flag, an abort or a
        // progress text left by an earlier test has to be wiped before a wizard is built.
        DownloadRun::Current() = DownloadRun();
        // Old staged files and an old summary page are removed, since several tests check that
        // such a file exists or does not.
        QDir(UpgradeFolders::Staging()).removeRecursively();
        QFile::remove(CFinishPage::SummaryPath());
        EnsureFolderPath(UpgradeFolders::Staging(), FALSE);
        Web().MarkLogs();
    }
    void TearDown() override
    {
        DownloadRun::Current() = DownloadRun();
        // The presenter is a member of the fixture and is about to be destroyed, so the service
        // must let go of it first.
        DialogService::SetPresenter(nullptr);
    }

    // Publishes the files with their signatures and the signed list naming them, and lays
    // out what is installed.
    void PublishSite(const std::vector<SiteFile>& files)
    {
        // The two lists are numbered apart. A new file gets a section in the site's list but none
        // in the installed one: with Delta as the fourth and new, Epsilon is FILE_5 on the site
        // and FILE_4 among the installed.
        std::string sections;
        std::string installed;
        int number = 0;
        int installedNumber = 0;
        for (const SiteFile& file : files) {
            CUpdateData entry;
            entry.name = QString::fromStdString(file.name);
            entry.path = QString::fromStdString(file.path);
            const std::string at = SitePath(entry);
            Publish(at, file.content);
            Publish(at + ".sig", Sign(file.content));
            sections += "[FILE_" + std::to_string(++number) + "]\nNAME=" + file.name + "\nPATH=" + file.path +
                "\nVERSION=" + std::to_string(file.version) + "\nSIZE=" + std::to_string(file.content.size()) +
                "\nDESC_ENGLISH=" + file.description + "\nWHATS_NEW_ENGLISH=" + file.whatsNew +
                "\nLIMIT_SPEED=" + std::to_string(file.speedLimit) + "\n";
            if (file.installed != 0) {
                installed += "[FILE_" + std::to_string(++installedNumber) + "]\nNAME=" + file.name + "\nPATH=" +
                    file.path + "\nVERSION=" + std::to_string(file.installed) + "\n";
                WriteFile(m_install + entry.RelativeFolder() + entry.name, "installed " + file.name);
            }
        }
        const std::string list = FullList(number, sections);
        // The list is offered deflated and plain, and both signatures are made over the plain
        // text. The signature beside the deflated file therefore fits only what comes out after
        // inflating.
        for (const auto& [name, content] : {std::pair {std::string("Live_update.dat3"), Deflate(list)},
                                            std::pair {std::string("Live_update.dat2"), list}}) {
            Publish(kListFolder + name, content);
            Publish(kListFolder + name + ".sig", Sign(list));
        }
        // The count has to match the installed sections, not the number of published files.
        WriteIni(m_install + u"/Live_update.dat"_qs,
                 "[COMMON]\nNO_OF_FILES=" + std::to_string(installedNumber) + "\n" + installed);
    }
    static std::string SitePath(const CUpdateData& entry)
    {
        // The extra 1 drops the slash after the site's address, which leaves the relative path
        // that Publish and Unpublish take.
        return entry.GetDownloadUrl(FALSE).mid(UpdateSource::Site().size() + 1).toStdString();
    }
    // Shows the wizard and presses Next on its welcome page, as a user does.
    static void ShowAndPressNext(UpdateWizard& wizard)
    {
        CWizard& sheet = wizard.Sheet();
        sheet.show();
        // A click on a disabled button does nothing, so the helper waits until the welcome page
        // has enabled Next.
        ASSERT_TRUE(WaitFor([&] { return sheet.NextButton()->isEnabled(); }));
        // The list is fetched inside this click: the test with an unreachable site reads the error
        // text as soon as the helper returns.
        sheet.NextButton()->click();
    }
    // What the background check does before its wizard.
    static void PrepareBackgroundRun(CUpdateApp& app)
    {
        // Has to be set before the wizard runs, because it decides whether the sheet stays off the
        // screen. The list is refreshed before BuildUpdateList, which works from it.
        DownloadRun::Current().background = true;
        ASSERT_TRUE(RefreshLiveUpdateList(nullptr));
        app.BuildUpdateList();
    }

    ScriptedDialogPresenter m_presenter;
    QString m_install;
};

TEST_F(UpdateWizardTest, ClickedThroughAFailureAndASecondRunToTheSummary)
{
    // Each file has a part to play. Alpha and Beta sort differently by bytes and by text, Beta
    // also lacks a what's-new text, Gamma first fails and has markup in its news, and Delta is not
    // installed yet.
    std::vector<SiteFile> files = {
        {"Alpha.txt", "\\", std::string(9 * 1024, 'a'), 2, "Alpha texts", "Alpha is quicker.", 1},
        {"Beta.dll", "\\plugins\\", std::string(10 * 1024, 'b'), 2, "Beta plug-in", "", 1},
        {"Gamma.txt", "\\", std::string(100, 'g'), 2, "Gamma texts", "Gamma <b>news</b>", 1},
        {"Delta.txt", "\\COM_modules\\", std::string(2048, 'd'), 12, "Delta module", "New.", 0},
        {"Epsilon.txt", "\\", std::string(1000, 'e'), 2, "Epsilon texts", "Fixed.", 1},
    };
    PublishSite(files);
    CUpdateApp app;
    UpdateWizard wizard(app);
    CWizard& sheet = wizard.Sheet();
    sheet.show();
    ASSERT_TRUE(WaitFor([&] { return sheet.NextButton()->isEnabled() && sheet.NextButton()->isVisible(); }));
    EXPECT_EQ(sheet.GetActivePage(), wizard.Welcome());
    EXPECT_FALSE(sheet.BackButton()->isEnabled());
    EXPECT_FALSE(wizard.Welcome()->Animation()->isVisible());
    DialogTest::SaveScreenshot(&sheet, u"update_wizard_welcome"_qs);

    // Next fetches the list and offers the files.
    Unpublish(SitePath([] {
        // Gamma's signature is taken off the site while the file itself stays, so the first run
        // can load Gamma but not verify it. The entry is built here just to let SitePath form its
        // address, as the update list does not exist yet.
        CUpdateData gamma;
        gamma.name = u"Gamma.txt"_qs;
        gamma.path = u"\\"_qs;
        return gamma;
    }()) + ".sig");
    sheet.NextButton()->click();
    ASSERT_EQ(sheet.GetActivePage(), wizard.Update());
    // Back and Next together mean that the page has its list and offers the download.
    ASSERT_TRUE(WaitFor([&] { return sheet.WizardButtons() == (CWizard::PSWIZB_BACK | CWizard::PSWIZB_NEXT); }));
    CUpdatePage* page = wizard.Update();
    CListCtrlUpdate* list = page->List();
    ASSERT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(CellOf(list, 0, 1), u"Alpha.txt"_qs);
    EXPECT_EQ(CellOf(list, 0, 2), u"Alpha texts"_qs);
    // The offered version stands first, the installed one second.
    EXPECT_EQ(CellOf(list, 0, 3), u"2 / 1"_qs);
    EXPECT_EQ(CellOf(list, 0, 4), u"9.00 kb"_qs);
    EXPECT_EQ(CellOf(list, 3, 3), u"12 / ???"_qs) << "a new file";
    // 100 bytes are 0.098 kb, which rounds to 0.10.
    EXPECT_EQ(CellOf(list, 2, 4), u"0.10 kb"_qs);
    EXPECT_TRUE(page->NextText()->isVisible());
    EXPECT_FALSE(page->Progress()->isVisible());
    // Installed files show their own icons, the new one none.
    EXPECT_GE(list->Model()->GetItemImage(0), 1);
    // -1 stands for no picture. Index 0 is the error icon, as the check after the failed run
    // shows, which is why an installed file's icon has to be at least 1.
    EXPECT_EQ(list->Model()->GetItemImage(3), -1);

    // Column 4 orders by bytes (as text "10.00 kb" would come before "2.00 kb").
    list->SortByColumn(4);
    std::vector<LPARAM> order;
    for (int row = 0; row < list->GetItemCount(); ++row)
        order.push_back(list->GetItemData(row));
    // By size from small to large: Gamma with 100 bytes, Epsilon with 1000, Delta with 2048, Alpha
    // with 9216 and Beta with 10240.
    EXPECT_EQ(order, (std::vector<LPARAM>{2, 4, 3, 0, 1}));
    DialogTest::SaveScreenshot(&sheet, u"update_wizard_update_page"_qs);

    // A failure at the third file: its message, the error icon, the page stays with Back and Next.
    m_presenter.AnswerNextBox(IDOK);
    // The answer is queued before the click because the downloads run inside it, and the box opens
    // and closes before it returns.
    sheet.NextButton()->click();
    EXPECT_EQ(sheet.GetActivePage(), page);
    EXPECT_EQ(m_presenter.Unscripted(), 0);
    ASSERT_TRUE(WaitFor([&] { return sheet.WizardButtons() == (CWizard::PSWIZB_BACK | CWizard::PSWIZB_NEXT); }));
    EXPECT_TRUE(app.UpdateList()[2].downloadFailed);
    for (int row = 0; row < list->GetItemCount(); ++row) {
        SCOPED_TRACE(row);
        // Comparing the two conditions checks both directions: entry 2 has the error icon and no
        // other row has it, wherever the sorting has put them.
        EXPECT_EQ(list->Model()->GetItemImage(row) == 0, list->GetItemData(row) == 2);
    }
    EXPECT_TRUE(sheet.CancelButton()->isEnabled());
    EXPECT_TRUE(sheet.ConfigurationButton()->isEnabled());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_FALSE(page->AbortButton()->isVisible());
    EXPECT_FALSE(QFile::exists(UpgradeFolders::Staging() + u"/Live_update.dat"_qs)) << "no list after a failure";
    // Beta was fetched before Gamma failed, and its staged copy stays where it is.
    EXPECT_TRUE(QFile::exists(UpgradeFolders::Staging() + u"/plugins/Beta.dll"_qs));
    DialogTest::SaveScreenshot(&sheet, u"update_wizard_failed_entry"_qs);

    // A second good run reaches the finish page although the entry keeps its mark.
    Publish(SitePath(app.UpdateList()[2]) + ".sig", Sign(files[2].content));
    // With Gamma's signature back on the site, all five files can be verified.
    sheet.NextButton()->click();
    ASSERT_EQ(sheet.GetActivePage(), wizard.Finish());
    // The browser may come later than the page itself, so the test waits for it before using it.
    ASSERT_TRUE(WaitFor([&] { return wizard.Finish()->Browser() != nullptr; }));
    EXPECT_EQ(sheet.WizardButtons(), CWizard::PSWIZB_BACK | CWizard::PSWIZB_FINISH);
    EXPECT_FALSE(sheet.CancelButton()->isEnabled());
    const IniProfile staged(UpgradeFolders::Staging() + u"/Live_update.dat"_qs);
    EXPECT_EQ(staged.GetString(u"COMMON"_qs, u"NO_OF_FILES"_qs), u"5"_qs);
    EXPECT_EQ(staged.GetString(u"COMMON"_qs, u"NEED_ADMIN"_qs), u"1"_qs);
    const std::string summary = ReadFile(CFinishPage::SummaryPath());
    EXPECT_NE(summary.find("5) Epsilon.txt"), std::string::npos);
    // Gamma's news holds tags, which must reach the page as readable text and not as bold type.
    EXPECT_NE(summary.find("Gamma &lt;b&gt;news&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(summary.find("Beta plug-in"), std::string::npos) << "the description where no what's-new text";
    // The script below counts rows of the loaded document, so loading has to be complete first.
    ASSERT_TRUE(wizard.Finish()->Browser()->WaitUntilComplete(20000));
    // The page shows the table: two header rows, six empty ones, six per file, the last one.
    QVariant rows;
    EXPECT_EQ(wizard.Finish()->Browser()->RunScript(u"document.querySelectorAll('tr').length"_qs, &rows), S_OK);
    // 39 rows in all; the six of a file are its name, its text and four empty ones.
    EXPECT_EQ(rows.toInt(), 2 + 6 + 5 * 6 + 1);
    DialogTest::SaveScreenshot(&sheet, u"update_wizard_finish"_qs);

    // Starts with a value that neither ending uses, so a sheet that never finishes is noticed. The
    // sheet was opened with show and not with Run, so the signal is the way to learn its code.
    int result = -1;
    QObject::connect(&sheet, &QDialog::finished, [&](int code) { result = code; });
    sheet.FinishButton()->click();
    EXPECT_EQ(result, CWizard::ID_WIZFINISH);
}

TEST_F(UpdateWizardTest, ListMenusTellWhatIsNewAndSetTheColumns)
{
    // Alpha has a what's-new text and Beta has none, one for each kind of balloon content.
    PublishSite({{"Alpha.txt", "\\", "alpha", 2, "Alpha texts", "Alpha is quicker.", 1},
                 {"Beta.txt", "\\", "beta", 2, "Beta texts", "", 1}});
    CUpdateApp app;
    UpdateWizard wizard(app);
    ShowAndPressNext(wizard);
    CUpdatePage* page = wizard.Update();
    CListCtrlUpdate* list = page->List();
    ASSERT_EQ(list->GetItemCount(), 2);
    // Ordering by name puts Alpha in row 0, the row that the right click below aims at.
    list->SortByColumn(1);

    // A right click on a row offers "More info", which opens the balloon there.
    QString chosen;
    // Has to be started before the right click: the menu runs its own loop and holds up the test,
    // so the timer fires inside that loop.
    QTimer::singleShot(100, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            // Entries without a text, such as separators, are passed over.
            if (!action->text().isEmpty()) {
                chosen = action->text();
                action->trigger();
            }
        }
        // Ends the menu's loop if it is still open, so that OnListRightClick can return.
        menu->close();
    });
    page->OnListRightClick(list->visualRect(list->model()->index(0, 1)).center());
    EXPECT_EQ(chosen, u"More info"_qs);
    auto* balloon = dynamic_cast<CBalloonWindow*>(page->Balloon());
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->Title(), u"Alpha texts"_qs);
    EXPECT_EQ(balloon->Content(), u"Alpha is quicker."_qs);
    DialogTest::SaveScreenshot(balloon, u"update_wizard_more_info"_qs);
    page->ShowMoreInfo(1, QPoint(200, 200));
    // Asked for again, because the page has opened a balloon for another entry and the earlier
    // pointer may no longer be the current one.
    balloon = dynamic_cast<CBalloonWindow*>(page->Balloon());
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->Title(), u"Beta texts"_qs);
    EXPECT_EQ(balloon->Content(), u"Sorry - there is no information about changes in this version of file."_qs);
    balloon->close();

    // The column menu switches the fitting of the columns off and on again.
    page->OnColumnCommand(CUpdatePage::ID_AUTO_SIZE_COLUMNS);
    // Fitting is on at the start, so the first command stores 0 and the second one stores 1.
    EXPECT_EQ(MainValue(u"_Auto_size_live_update_list"), u"0"_qs);
    page->OnColumnCommand(CUpdatePage::ID_AUTO_SIZE_COLUMNS);
    EXPECT_EQ(MainValue(u"_Auto_size_live_update_list"), u"1"_qs);
    EXPECT_FALSE(MainValue(u"Live-update_list_WIDTH").isEmpty()) << "switching it on saves the list";
}

TEST_F(UpdateWizardTest, AbortStopsTheRunAndMarksTheFile)
{
    // 200 KB at 20 kb/s would take ten seconds.
    PublishSite({{"Slow.bin", "\\", std::string(200 * 1024, 's'), 2, "Slow", "", 1, 20}});
    CUpdateApp app;
    UpdateWizard wizard(app);
    CWizard& sheet = wizard.Sheet();
    ShowAndPressNext(wizard);
    CUpdatePage* page = wizard.Update();
    bool cancelDisabled = false;
    // Set up before Next is clicked, since the whole run takes place inside that click. Waiting
    // for a progress above 0 makes sure that the abort meets a transfer already under way.
    Repeat(&sheet, [&] {
        if (!page->AbortButton()->isVisible() || page->Progress()->value() == 0)
            return false;
        // Read just before the abort, because the buttons come back as soon as the run has ended.
        cancelDisabled = !sheet.CancelButton()->isEnabled() && !sheet.ConfigurationButton()->isEnabled() &&
            sheet.WizardButtons() == 0;
        page->AbortButton()->click();
        return true;
    });
    QElapsedTimer timer;
    timer.start();
    sheet.NextButton()->click();
    // Far below the ten seconds of the full transfer, so the run must have been cut short.
    EXPECT_LT(timer.elapsed(), 6000);
    EXPECT_TRUE(cancelDisabled) << "the run keeps the sheet's buttons";
    EXPECT_EQ(sheet.GetActivePage(), page);
    EXPECT_TRUE(app.UpdateList()[0].downloadFailed);
    EXPECT_EQ(page->List()->Model()->GetItemImage(0), 0);
    EXPECT_TRUE(page->NextText()->isVisible());
    EXPECT_FALSE(page->StatusLine()->isVisible());
    EXPECT_FALSE(page->AbortButton()->isVisible());
    // A flag left set would reach into the next run, as the state is shared.
    EXPECT_FALSE(DownloadRun::Current().abort);
    EXPECT_TRUE(sheet.CancelButton()->isEnabled());
    EXPECT_EQ(m_presenter.Unscripted(), 0) << "an abort is not a failure to tell";
}

TEST_F(UpdateWizardTest, EmptyListOffersBackAndFinish)
{
    // The installed version equals the offered one, 3 and 3, so there is nothing to update.
    PublishSite({{"Same.txt", "\\", "same", 3, "Same", "", 3}});
    CUpdateApp app;
    UpdateWizard wizard(app);
    CWizard& sheet = wizard.Sheet();
    ShowAndPressNext(wizard);
    ASSERT_EQ(sheet.GetActivePage(), wizard.Update());
    // With an empty list the page asks for Finish in place of Next.
    ASSERT_TRUE(WaitFor([&] { return sheet.WizardButtons() == (CWizard::PSWIZB_BACK | CWizard::PSWIZB_FINISH); }));
    EXPECT_EQ(wizard.Update()->List()->GetItemCount(), 0);
    EXPECT_TRUE(sheet.FinishButton()->isVisible());
    EXPECT_FALSE(sheet.NextButton()->isVisible());
    // The list takes the room of the status lines.
    EXPECT_FALSE(wizard.Update()->StatusLine()->isVisible());
    EXPECT_FALSE(wizard.Update()->NextText()->isVisible());
    // Nothing to fetch: Next (pressed by the page itself or the keyboard) stays.
    EXPECT_EQ(wizard.Update()->OnWizardNext(), -1);
    DialogTest::SaveScreenshot(&sheet, u"update_wizard_empty_list"_qs);
    sheet.BackButton()->click();
    EXPECT_EQ(sheet.GetActivePage(), wizard.Welcome());
}

TEST_F(UpdateWizardTest, ListThatCannotBeFetchedIsToldWithTheAddress)
{
    // Replaces the address written by SetUp with a local port where no server is expected, so the
    // connection is refused and the test needs no published site.
    WriteRegString(UpdateSource::kSiteValue, u"http://127.0.0.1:1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    CUpdateApp app;
    UpdateWizard wizard(app);
    CWizard& sheet = wizard.Sheet();
    ShowAndPressNext(wizard);
    EXPECT_EQ(sheet.GetActivePage(), wizard.Welcome());
    // The message appears on the welcome page, which stays active, in the label that otherwise
    // tells the user to wait.
    EXPECT_EQ(wizard.Welcome()->WaitText()->text(), u"Error connecting to: http://127.0.0.1:1"_qs);
    EXPECT_TRUE(wizard.Welcome()->WaitText()->isVisible());
    EXPECT_FALSE(wizard.Welcome()->Animation()->isVisible());
    EXPECT_TRUE(sheet.NextButton()->isEnabled()) << "the user may try again";
}

TEST_F(UpdateWizardTest, ConfigurationStoresItsValuesAndTheLimitOfTheRun)
{
    // The stored value has the opposite sense of the check box: 0 means that background checks are
    // on, and clearing the box stores 1.
    WriteRegString(u"UPGRADE_DoNot_BACKGROUND_CHECK", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"UPGRADE_Max_kbs", u"40"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    CUpdateApp app;
    UpdateWizard wizard(app);
    // The stored limit is read when the wizard is built, before the dialog has ever been opened,
    // and reaches the run's state at the same time.
    EXPECT_EQ(wizard.Configuration().Limit(), 40);
    EXPECT_EQ(DownloadRun::Current().backgroundLimit, 40);
    wizard.Sheet().show();
    // The click in the first function blocks in the dialog's own loop. The second one works on the
    // open dialog and has to close it, or the click would not come back.
    const int result = DialogTest::WhileModal(
        [&] {
            wizard.Sheet().ConfigurationButton()->click();
            return wizard.Configuration().result();
        },
        [&](QWidget* dialog) {
            CConfigureDialog& configuration = wizard.Configuration();
            EXPECT_EQ(dialog, &configuration);
            EXPECT_TRUE(configuration.BackgroundCheck()->isChecked());
            EXPECT_EQ(configuration.LimitEdit()->value(), 40);
            // The proxy fields follow their check box: greyed while it is clear, usable once it is
            // set.
            EXPECT_FALSE(configuration.ProxyServer()->isEnabled());
            configuration.LimitEdit()->setValue(0);
            configuration.LimitEdit()->stepDown();
            EXPECT_EQ(configuration.LimitEdit()->value(), 0) << "never below 0";
            // Two steps up from 0 give the 2 that is expected in the registry and in the run's
            // state below.
            configuration.LimitEdit()->stepUp();
            configuration.LimitEdit()->stepUp();
            configuration.BackgroundCheck()->setChecked(false);
            EXPECT_FALSE(configuration.LimitEdit()->isEnabled());
            configuration.UseProxy()->setChecked(true);
            EXPECT_TRUE(configuration.ProxyServer()->isEnabled());
            configuration.ProxyServer()->setText(u"proxy.example"_qs);
            configuration.ProxyPort()->setText(u"3128"_qs);
            DialogTest::SaveScreenshot(dialog, u"update_wizard_configuration"_qs);
            // The OK button is found by its object name, which is the number IDOK written in
            // decimal.
            dialog->findChild<QPushButton*>(QString::number(IDOK))->click();
        });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(MainValue(u"UPGRADE_DoNot_BACKGROUND_CHECK"), u"1"_qs);
    EXPECT_EQ(MainValue(u"UPGRADE_Max_kbs"), u"2"_qs);
    EXPECT_EQ(MainValue(u"PROXY_USE"), u"1"_qs);
    EXPECT_EQ(MainValue(u"PROXY_SERVER"), u"proxy.example"_qs);
    EXPECT_EQ(MainValue(u"PROXY_PORT"), u"3128"_qs);
    EXPECT_EQ(DownloadRun::Current().backgroundLimit, 2) << "later downloads of the run use it";
    // SetUp does not reset this value, and with the proxy left on, later tests would try to reach
    // the site through it.
    WriteRegString(u"PROXY_USE", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

TEST_F(UpdateWizardTest, BackgroundRunShowsTrayProgressAndComesToTheScreenWhenClicked)
{
    // 160 KB at 80 kb/s: about two seconds to look at the tray.
    WriteRegString(u"UPGRADE_Max_kbs", u"80"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"POS_Live_update", u"100,120,740,600,1,0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    PublishSite({{"Slow.bin", "\\", std::string(160 * 1024, 's'), 2, "Slow file", "Slower.", 1},
                 {"Quick.txt", "\\", "quick", 2, "Quick file", "", 1}});
    CUpdateApp app;
    // Fetches the list with the background flag set, as the wizard of a background run expects to
    // find it.
    PrepareBackgroundRun(app);
    UpdateWizard wizard(app);
    CWizard& sheet = wizard.Sheet();
    QStringList menuItems;
    QStringList greyedItems;
    bool hiddenDuringRun = false;
    bool trayDuringRun = false;
    QRect restored;
    // Runs from a timer inside wizard.Run, which blocks the test. It waits for the first progress
    // text on the update page, so the tray has something to show.
    Repeat(&sheet, [&] {
        if (DownloadRun::Current().progressText.isEmpty() || sheet.GetActivePage() != wizard.Update())
            return false;
        // Qt counts the sheet as visible while the attribute keeps it off the screen. Qt::Tool
        // consists of several bits that other window types share, so the masked flags are compared
        // with the whole value.
        hiddenDuringRun = sheet.isVisible() && sheet.testAttribute(Qt::WA_DontShowOnScreen) &&
            (sheet.windowFlags() & Qt::Tool) == Qt::Tool;
        trayDuringRun = sheet.TrayIcon() != nullptr && sheet.TrayIcon()->isVisible();
        // Started before the right click, because the menu blocks there until this function closes
        // it.
        QTimer::singleShot(100, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Without a menu both lists stay empty, and the checks after the run report it.
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                menuItems << action->text();
                if (!action->isEnabled())
                    greyedItems << action->text();
            }
            DialogTest::SaveScreenshot(menu, u"update_wizard_tray_menu"_qs);
            menu->close();
        });
        // The rate joins the progress after a second: two lines then.
        DownloadRun::Current().progressText = u"Slow.bin - 40.0%\n80.00 Kb/sec"_qs;
        sheet.OnTrayRightButton();
        // Comes after the tray and the menu have been looked at, since it brings the wizard to the
        // screen and takes the icon away.
        sheet.OnTrayLeftButton();
        restored = sheet.geometry();
        // From here on it is a wizard run: the user finishes it.
        Repeat(&sheet, [&] {
            // Once on the screen, the run waits for its user on the finish page, so this click is
            // what lets Run return.
            if (sheet.GetActivePage() != wizard.Finish() || !sheet.FinishButton()->isVisible())
                return false;
            sheet.FinishButton()->click();
            return true;
        });
        return true;
    });
    // The values gathered by the timers are complete once Run has returned, so they are checked
    // from here on.
    EXPECT_EQ(wizard.Run(), CWizard::ID_WIZFINISH);
    EXPECT_TRUE(hiddenDuringRun);
    EXPECT_TRUE(trayDuringRun);
    // The line break in the progress text splits it into two menu entries, one for the share and
    // one for the rate.
    for (const char* item : {"Restore window", "Exit application", "Hide this menu", "Slow.bin - 40.0%", "80.00 Kb/sec"})
        EXPECT_TRUE(menuItems.contains(QString::fromLatin1(item))) << item << " in " << menuItems.join(u'|').toStdString();
    // The progress entries are there to be read and are disabled, while the commands can still be
    // chosen.
    EXPECT_TRUE(greyedItems.contains(u"Slow.bin - 40.0%"_qs));
    EXPECT_TRUE(greyedItems.contains(u"80.00 Kb/sec"_qs));
    EXPECT_FALSE(greyedItems.contains(u"Restore window"_qs));
    // The stored numbers are left, top, right and bottom: 740 - 100 gives the width 640, and 600 -
    // 120 the height 480.
    EXPECT_EQ(restored, QRect(100, 120, 640, 480)) << "the stored placement";
    // Coming to the screen turned this into a wizard run, so the flag is cleared and the icon is
    // gone.
    EXPECT_FALSE(DownloadRun::Current().background);
    EXPECT_EQ(sheet.TrayIcon(), nullptr);
    EXPECT_TRUE(QFile::exists(UpgradeFolders::Staging() + u"/Live_update.dat"_qs));
}

TEST_F(UpdateWizardTest, BackgroundRunEndsWhenItsBalloonCloses)
{
    std::vector<SiteFile> files;
    // Twelve entries are more than the balloon holds at this height, so the text must be cut. Each
    // size differs by a byte, from 101 to 112.
    for (int i = 1; i <= 12; ++i)
        files.push_back({"File" + std::to_string(i) + ".txt", "\\", std::string(size_t(100 + i), 'f'), 2,
                         "File " + std::to_string(i), "News " + std::to_string(i), 1});
    PublishSite(files);
    CUpdateApp app;
    PrepareBackgroundRun(app);
    ASSERT_EQ(app.UpdateList().size(), 12);
    UpdateWizard wizard(app);
    CWizard& sheet = wizard.Sheet();
    QString content;
    bool whole = false;
    QString tooltip = u"<none>"_qs;
    // The balloon opens after the last download, inside Run. The timer copies what the checks need
    // and then closes it, which ends the run.
    Repeat(&sheet, [&] {
        auto* balloon = dynamic_cast<CBalloonWindow*>(wizard.Finish()->Balloon());
        if (!balloon)
            return false;
        content = balloon->Content();
        // A window lower than its size hint would cut off the last lines.
        whole = balloon->height() >= balloon->sizeHint().height();
        // Asked for while the balloon is still open, because the icon goes away when the wizard
        // closes.
        tooltip = sheet.TrayIcon() ? sheet.TrayIcon()->toolTip() : u"<no icon>"_qs;
        DialogTest::SaveScreenshot(balloon, u"update_wizard_finish_balloon"_qs);
        balloon->close();
        return true;
    });
    EXPECT_EQ(wizard.Run(), CWizard::ID_WIZFINISH);
    // The offscreen screen is 600 pixels high: entries stop at 30 line breaks.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().height(), 600);
    EXPECT_EQ(content.toStdString(), UpdateSummary::BalloonText(app.UpdateList(), 600).toStdString());
    EXPECT_TRUE(content.contains(u"9) File9.txt\nNews 9"_qs));
    EXPECT_TRUE(content.contains(u"......\nPlease restart"_qs));
    EXPECT_TRUE(whole) << "the balloon is as tall as its lines";
    EXPECT_EQ(tooltip, QString());
    const IniProfile staged(UpgradeFolders::Staging() + u"/Live_update.dat"_qs);
    EXPECT_EQ(staged.GetString(u"COMMON"_qs, u"NO_OF_FILES"_qs), u"12"_qs);
    EXPECT_FALSE(QFile::exists(CFinishPage::SummaryPath())) << "no page in a background run";
}

TEST_F(UpdateWizardTest, BackgroundRunWithAFailureEndsAtOnce)
{
    PublishSite({{"Broken.txt", "\\", "broken", 2, "Broken", "", 1}});
    // Just enough of an entry for SitePath; removing the signature makes the one file of this site
    // fail.
    CUpdateData broken;
    broken.name = u"Broken.txt"_qs;
    broken.path = u"\\"_qs;
    Unpublish(SitePath(broken) + ".sig");
    CUpdateApp app;
    PrepareBackgroundRun(app);
    UpdateWizard wizard(app);
    // No timer presses anything here, so the run has to end by itself after the failure.
    EXPECT_EQ(wizard.Run(), IDCANCEL);
    EXPECT_TRUE(app.UpdateList()[0].downloadFailed);
    EXPECT_EQ(m_presenter.Unscripted(), 0) << "nothing is shown in the background";
    // A failed run leaves no staged list, in the background as in the wizard.
    EXPECT_FALSE(QFile::exists(UpgradeFolders::Staging() + u"/Live_update.dat"_qs));
}

TEST_F(UpdateWizardTest, TrayExitAbortsTheRunAndCancels)
{
    // 400 KB at 40 kb/s take about ten seconds, long enough for the exit to arrive in the middle.
    WriteRegString(u"UPGRADE_Max_kbs", u"40"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    PublishSite({{"Long.bin", "\\", std::string(400 * 1024, 'l'), 2, "Long", "", 1}});
    CUpdateApp app;
    PrepareBackgroundRun(app);
    UpdateWizard wizard(app);
    Repeat(&wizard.Sheet(), [&] {
        if (DownloadRun::Current().progressText.isEmpty())
            return false;
        // The first progress text shows that the transfer has begun. The command then has to stop
        // the download and also close the sheet with IDCANCEL.
        wizard.Sheet().OnTrayCommand(CWizard::ID_EXIT);
        return true;
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(wizard.Run(), IDCANCEL);
    EXPECT_LT(timer.elapsed(), 8000) << "10 s of transfer were left";
    EXPECT_TRUE(app.UpdateList()[0].downloadFailed);
    EXPECT_FALSE(DownloadRun::Current().abort);
}

// Adds a look into the server's log, so a test can tell which message files were asked for and in
// what order.
class CustomMessages : public UpdateWizardTest {
protected:
    static std::vector<std::string> MessageFetches()
    {
        std::vector<std::string> gets;
        for (const std::string& request : Web().Requests()) {
            // Searching backwards from position 0 matches just a request that begins with "GET ".
            // The path is what stands between that and the next blank: "GET /x HTTP/1.1" gives
            // "/x".
            if (request.find("_update_message") != std::string::npos && request.rfind("GET ", 0) == 0)
                gets.push_back(request.substr(4, request.find(' ', 4) - 4));
        }
        return gets;
    }
};

TEST_F(CustomMessages, ANumberIsShownOnceAndOnlyAfterTheFirst)
{
    // A valid number other than the stored one replaces it, and it is shown if one was stored
    // before. A text that fails to parse leaves the stored number alone.
    const struct {
        const char* what;
        const char* published;
        const char* stored; // null: no value
        bool shown;
        const char* storedAfter;
    } cases[] = {
        {"nothing stored: remembered, not shown", "042\r\nServers move.", nullptr, false, "042"},
        {"the same number", "042\r\nServers move.", "042", false, "042"},
        {"a new number", "043\r\nServers moved.", "042", true, "043"},
        {"a non-digit in the first three", "04x\r\nServers moved.", "042", false, "042"},
        {"no text beyond the number", "044", "042", true, "044"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Publish(kListFolder + "_update_message", c.published);
        // The cases share one registry value, so each sets or deletes it instead of relying on the
        // case before.
        if (c.stored)
            WriteRegString(u"UPGRADE_custom_message_dont_show", QString::fromLatin1(c.stored), CALVORO_MAIN_KEY,
                           HKEY_CURRENT_USER);
        else
            DeleteMainValue(u"UPGRADE_custom_message_dont_show");
        const auto message = CustomMessage::Fetch(u"ENGLISH"_qs);
        // TakeForShowing is not called without a message, which is why "04x" leaves 042 in place.
        EXPECT_EQ(message.has_value() && CustomMessage::TakeForShowing(*message), c.shown);
        EXPECT_EQ(MainValue(u"UPGRADE_custom_message_dont_show"), QString::fromLatin1(c.storedAfter));
    }

    // ENGLISH asks only for the generic file; another language first for its own.
    Web().MarkLogs();
    // The result is of no interest here, just the requests that the call leaves in the log.
    CustomMessage::Fetch(u"ENGLISH"_qs);
    EXPECT_EQ(MessageFetches(), std::vector<std::string>{"/misc/live_update/_update_message"});
    Web().MarkLogs();
    CustomMessage::Fetch(u"POLSKI"_qs);
    // The site has no Polish file yet, so the first request fails and the generic one follows.
    EXPECT_EQ(MessageFetches(), (std::vector<std::string>{"/misc/live_update/_update_message_POLSKI",
                                                          "/misc/live_update/_update_message"}));
    Publish(kListFolder + "_update_message_POLSKI", "100\r\nPo polsku.");
    Web().MarkLogs();
    const auto polish = CustomMessage::Fetch(u"POLSKI"_qs);
    ASSERT_TRUE(polish.has_value());
    EXPECT_EQ(polish->text, u"Po polsku."_qs);
    // Once the language's own file is there, the generic one is no longer asked for.
    EXPECT_EQ(MessageFetches(), std::vector<std::string>{"/misc/live_update/_update_message_POLSKI"});
}

TEST_F(CustomMessages, BackgroundRunWithNothingToFetchShowsANewMessageAtTheTray)
{
    // Equal versions leave the update list empty, the case in which the welcome page turns to the
    // message.
    PublishSite({{"Same.txt", "\\", "same", 3, "Same", "", 3}});
    Publish(kListFolder + "_update_message", "051\r\nThe update site moves on Monday.");
    // 050 is stored, so the published 051 is a later number and must be shown; with no stored
    // value it would just be remembered.
    WriteRegString(u"UPGRADE_custom_message_dont_show", u"050"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    CUpdateApp app;
    PrepareBackgroundRun(app);
    ASSERT_TRUE(app.UpdateList().isEmpty());
    UpdateWizard wizard(app);
    QString content;
    bool tray = false;
    // This balloon belongs to the welcome page, as a run without files does not get as far as the
    // finish page. The icon is checked before the balloon is closed, because closing it ends the
    // run.
    Repeat(&wizard.Sheet(), [&] {
        auto* balloon = dynamic_cast<CBalloonWindow*>(wizard.Welcome()->Balloon());
        if (!balloon)
            return false;
        content = balloon->Content();
        tray = wizard.Sheet().TrayIcon() != nullptr;
        DialogTest::SaveScreenshot(balloon, u"update_wizard_message_balloon"_qs);
        balloon->close();
        return true;
    });
    EXPECT_EQ(wizard.Run(), IDCANCEL);
    EXPECT_EQ(content, u"The update site moves on Monday."_qs);
    EXPECT_TRUE(tray);
    EXPECT_EQ(MainValue(u"UPGRADE_custom_message_dont_show"), u"051"_qs);

    // Seen once: the next run ends without a balloon.
    CUpdateApp again;
    // The first run has stored 051, so the same message is now known, and the list is still empty.
    PrepareBackgroundRun(again);
    UpdateWizard quiet(again);
    EXPECT_EQ(quiet.Run(), IDCANCEL);
    // No balloon was opened, and Run came back without a timer to help it.
    EXPECT_EQ(quiet.Welcome()->Balloon(), nullptr);
}
} // namespace

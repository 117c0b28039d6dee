// The plug-ins page against lighttpd serving a signed live-update list and plug-ins signed
// with a throwaway publisher key, beside the running main window: which offered plug-ins are
// listed, installing (disabled, recorded, verified before it reaches the plug-ins folder),
// enabling and disabling in the running window, deleting, and the guard question.
#include "foundation/DataFolders.h"
#include "foundation/IniProfile.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/controls/ListItemModel.h"
#include "modules/clients/ComModuleClients.h"
#include "modules/common/tests/DownloadTestServers.h"
#include "platform/DialogService.h"
#include "plugins/host/CPluginCollection.h"
#include "plugins/host/PluginCrashGuard.h"
#include "plugins/host/PluginsToLoad.h"
#include "plugins/host/tests/PluginTestSupport.h"
#include "plugins/setup/CSetupPlugins.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/MainSheetPages.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

using namespace DownloadTest;

namespace {
// A file that can't be opened gives an empty string, so a missing test library shows up only
// later, when the plug-in published from it fails its test.
std::string FileBytes(const char* path)
{
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The fields are plain text, numbers included, so that a row can also carry malformed values such
// as the size "huge".
struct Offer {
    const char* path;
    const char* server; // null: the key is left out
    const char* name;
    const char* size;
    const char* caption;
    const char* html;
    const char* version;
};

// Sections are numbered from 1, the way InstalledVersion walks them too. A null server drops the
// PREFERED_SERVER line altogether, which is not the same as an empty value.
std::string Section(int n, const Offer& offer)
{
    std::string text = "[FILE_" + std::to_string(n) + "]\r\nPATH=" + offer.path + "\r\n";
    if (offer.server != nullptr)
        text += std::string("PREFERED_SERVER=") + offer.server + "\r\n";
    text += std::string("NAME=") + offer.name + "\r\nSIZE=" + offer.size + "\r\nPLUGIN_DISPLAY_NAME=" + offer.caption +
            "\r\nPLUGIN_HTML=" + offer.html + "\r\nVERSION=" + offer.version + "\r\n";
    return text;
}

// The live-update list with these offers, signed, and the plug-in files themselves.
void PublishOffers()
{
    // The rows below keep c_str() pointers into this string, so it has to live as long as they do.
    const std::string server = Web().BaseUrl();
    // The first five rows are well formed; each of the other seven breaks one rule: path, letter
    // case of the path, empty page, two names with folders, extension, size.
    // ServerListShowsOnlyWellFormedPluginOffers expects just the five, so a new row here may
    // change its numbers.
    const Offer offers[] = {
        {"\\plugins\\", server.c_str(), "Alpha.dll", "20480", "Alpha plug-in", "alpha.html", "15"},
        {"\\plugins\\", server.c_str(), "Beta.dll", "20480", "Beta plug-in", "beta.html", "15"},
        {"\\plugins\\", server.c_str(), "Gamma.dll", "20480", "Gamma plug-in", "gamma.html", "15"},
        {"\\plugins\\", server.c_str(), "Cut.dll", "20480", "Cut plug-in", "cut.html", "15"},
        // Without its own server the default one is used.
        {"\\plugins\\", nullptr, "Named.dll", "10240", "Named plug-in", "named.html", "3"},
        {"\\COM_modules\\", server.c_str(), "Other.dll", "100", "Another path", "o.html", "1"},
        {"\\PLUGINS\\", server.c_str(), "Upper.dll", "100", "Path in capitals", "u.html", "1"},
        {"\\plugins\\", server.c_str(), "NoPage.dll", "100", "Empty page key", "", "1"},
        {"\\plugins\\", server.c_str(), "..\\..\\Escape.dll", "100", "Hostile name", "e.html", "1"},
        {"\\plugins\\", server.c_str(), "sub/Escape.dll", "100", "Name with a folder", "e.html", "1"},
        {"\\plugins\\", server.c_str(), "Readme.txt", "100", "Not a library", "r.html", "1"},
        {"\\plugins\\", server.c_str(), "Big.dll", "huge", "Size no number", "b.html", "1"},
    };
    // The count comes from the array, here 12, so an added row can't fall outside the range a
    // reader of the list walks.
    std::string list = "[COMMON]\r\nNO_OF_FILES=" + std::to_string(std::size(offers)) + "\r\n";
    int n = 0;
    for (const Offer& offer : offers)
        list += Section(++n, offer);
    list += "[END]\r\n**|EOF|**\r\n";
    // The list goes out in two forms, plain as dat2 and deflated as dat3. Both signatures are made
    // over the plain text, so a reader of dat3 has to inflate it before checking.
    for (const char* name : {"Live_update.dat2", "Live_update.dat3"}) {
        const std::string content = std::string(name).back() == '3' ? Deflate(list) : list;
        Publish(std::string("misc/live_update/") + name, content);
        Publish(std::string("misc/live_update/") + name + ".sig", Sign(list));
    }
    const std::string alpha = FileBytes(ALPHA_PLUGIN);
    Publish("plugins/Alpha.dll", alpha);
    Publish("plugins/Alpha.dll.sig", Sign(alpha));
    // Beta is signed by someone else, Gamma not at all.
    const std::string beta = FileBytes(BETA_PLUGIN);
    Publish("plugins/Beta.dll", beta);
    Publish("plugins/Beta.dll.sig", SignWithOtherKey(beta));
    Publish("plugins/Gamma.dll", FileBytes(GAMMA_PLUGIN));
    // Cut short on the way: the signature is the whole file's.
    Publish("plugins/Cut.dll", alpha.substr(0, alpha.size() / 2));
    Publish("plugins/Cut.dll.sig", Sign(alpha));
    const std::string named = FileBytes(NAMED_PLUGIN);
    Publish("plugins/Named.dll", named);
    Publish("plugins/Named.dll.sig", Sign(named));
}

// Sorted, so that comparisons don't depend on the order of the list or of the files in the folder.
QStringList Captions(const std::vector<PluginEntry>& entries)
{
    QStringList captions;
    for (const PluginEntry& entry : entries)
        captions << entry.caption;
    captions.sort();
    return captions;
}

// Looks for the caption in column 1. A missing row fails the test but doesn't stop it, and the
// earlier selection then stays in force for the next call on the page.
void SelectRow(CListCtrlExtra* list, const QString& caption)
{
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row, 1) == caption) {
            list->selectRow(row);
            return;
        }
    ADD_FAILURE() << "no row " << caption.toStdString();
}

// The tests expect image 0 for an enabled plug-in and 1 for a disabled one; -1 means there is no
// such row.
int RowImage(CListCtrlExtra* list, const QString& caption)
{
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row, 1) == caption)
            return list->Model()->GetItemImage(row);
    return -1;
}

QString PluginsFolder()
{
    return QString::fromUtf16(GetPluginsFolder(FALSE));
}

// The text of the page's own box that run brings up (after any progress window of a
// download), closed with OK or Yes (answer true) or No; a screenshot of it when named.
QString BoxText(const std::function<void()>& run, bool answer = true, const QString& screenshot = QString())
{
    QString text;
    bool seen = false;
    // run doesn't return while the modal box is open, so the box is read and closed by a timer
    // that fires inside the box's own event loop.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Other top-level windows, such as a download's progress window, fail this cast and
            // are left alone.
            auto* box = qobject_cast<CMessageBox*>(window);
            if (box == nullptr || !box->isVisible())
                continue;
            // Stopped before the box is touched, so that a further tick can't answer it a second
            // time.
            poll.stop();
            seen = true;
            // The text is copied while the box is still open; "1205" is the object name of its
            // message label.
            text = box->findChild<QLabel*>(QStringLiteral("1205"))->text();
            if (!screenshot.isEmpty())
                DialogTest::SaveScreenshot(box, screenshot);
            answer ? box->accept() : box->reject();
            return;
        }
    });
    // Has to start before run, which would otherwise block on the box with nothing to close it.
    poll.start();
    run();
    poll.stop();
    return seen ? text : QString();
}

// The version the local list of installed files gives the plug-in; empty without an entry.
QString InstalledVersion(const QString& fileName)
{
    const IniProfile list(QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat"));
    // A missing list counts as 0 entries, so the loop is skipped and the result is empty.
    const int count = list.GetInt(QStringLiteral("COMMON"), QStringLiteral("NO_OF_FILES"), 0);
    for (int n = 1; n <= count; ++n) {
        const QString section = QStringLiteral("FILE_%1").arg(n);
        // The name alone is not enough, since the list files entries under other paths as well.
        if (list.GetString(section, QStringLiteral("NAME")) == fileName &&
            list.GetString(section, QStringLiteral("PATH")) == QLatin1String(CSetupPlugins::PLUGINS_PATH))
            return list.GetString(section, QStringLiteral("VERSION"));
    }
    // Empty means the file was never recorded. A deleted plug-in keeps its entry with version
    // "-1", as DeleteDisablesFirstAndAsks checks.
    return QString();
}

// Gives each test a freshly published list, a main window with its pages and a separate plug-ins
// page. The page isn't part of the window, so what it does to the window's tabs has to go through
// the running program.
class PluginPage : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        PluginTest::PrepareProgram(presenter);
        // The delete question is asked, never answered by a stored choice.
        DeleteRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY u"\\Confirmations");
        CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY u"\\Confirmations");
        // Without this, a version recorded by an earlier test would still be found by
        // InstalledVersion.
        QFile::remove(QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat"));
        PublishOffers();
        ThePluginCollection().SetProgramFolder(PluginTest::ProgramFolder(false));
        // Plug-ins are loaded before the window is built, because AddMainSheetPages takes the
        // collection to add its pages.
        ThePluginCollection().LoadPlugins(PluginsFolder(), QStringLiteral("*.dll"));
        sheet = std::make_unique<CPropertyAPPLICATION>(CQuillonApp::WindowTitle());
        sheet->SetTrayAvailable(true);
        AddMainSheetPages(*sheet, ThePluginCollection(), nullptr);
        sheet->OnInitDialog();
        page = std::make_unique<CSetupPlugins>();
        page->resize(760, 520);
        page->show();
    }
    void TearDown() override
    {
        // The page goes first and the window is shut down before it is destroyed. DialogService
        // outlives the fixture, so it has to let go of the presenter, a member here, and its
        // closing state is reset for the next test.
        page.reset();
        sheet->Shutdown();
        sheet.reset();
        DialogService::SetPresenter(nullptr);
        DialogService::SetClosing(false);
    }

    // In tab order, so that last() is the page added most recently.
    QStringList Tabs() const
    {
        QStringList tabs;
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            tabs << sheet->GetTabControl()->tabText(i);
        return tabs;
    }

    // Declared first and so destroyed last, after the window and the page that may still show
    // boxes through it.
    ScriptedDialogPresenter presenter;
    std::unique_ptr<CPropertyAPPLICATION> sheet;
    std::unique_ptr<CSetupPlugins> page;
};
} // namespace

TEST_F(PluginPage, ServerListShowsOnlyWellFormedPluginOffers)
{
    EXPECT_EQ(page->ServerList()->GetItemCount(), 0) << "empty until downloaded";
    page->DownloadList();
    EXPECT_EQ(Captions(page->ServerEntries()),
              QStringList({QStringLiteral("Alpha plug-in"), QStringLiteral("Beta plug-in"), QStringLiteral("Cut plug-in"),
                           QStringLiteral("Gamma plug-in"), QStringLiteral("Named plug-in")}));
    EXPECT_EQ(page->ServerList()->GetItemCount(), 5);
    for (const PluginEntry& entry : page->ServerEntries()) {
        SCOPED_TRACE(entry.fileName.toStdString());
        // This holds for Named.dll too, whose section names no server: the default server leads to
        // the same test server here.
        EXPECT_EQ(entry.location, QString::fromStdString(Web().BaseUrl()) + QStringLiteral("/plugins/") + entry.fileName);
        EXPECT_FALSE(entry.enabled);
    }
    // Column 2 shows the size in units of 1024 bytes: 20480 / 1024 = 20.00.
    EXPECT_EQ(page->ServerList()->GetItemText(0, 2), QStringLiteral("20.00"));
    EXPECT_EQ(presenter.Unscripted(), 0);
}

TEST_F(PluginPage, SignedPluginInstallsDisabledAndRecorded)
{
    page->DownloadList();
    auto* download = page->findChild<QWidget*>(QStringLiteral("1202"));
    // The button stays off until a row of the server list has been chosen.
    EXPECT_FALSE(download->isEnabled());
    SelectRow(page->ServerList(), QStringLiteral("Alpha plug-in"));
    // Called by hand, because selecting a row from code is no click.
    page->OnServerRowClicked();
    EXPECT_TRUE(download->isEnabled());
    page->DownloadSelectedPlugin();

    EXPECT_TRUE(QFileInfo::exists(PluginsFolder() + QStringLiteral("/Alpha.dll")));
    // The copy the download left in the temporary folder must be gone once the plug-in is
    // installed.
    EXPECT_FALSE(QFileInfo::exists(QString::fromUtf16(GetTempFilesFolder()) + QStringLiteral("/Alpha.dll")));
    // An ASSERT, since the lines below index the first entry.
    ASSERT_EQ(page->LocalEntries().size(), 1u);
    // The installed row has a caption and page name of its own: the offer said "Alpha plug-in" and
    // "alpha.html".
    EXPECT_EQ(page->LocalEntries()[0].caption, QStringLiteral("Alpha plug-in v1.5"));
    EXPECT_FALSE(page->LocalEntries()[0].enabled);
    EXPECT_EQ(page->LocalEntries()[0].infoPage, QStringLiteral("Alpha.html"));
    EXPECT_EQ(RowImage(page->LocalList(), QStringLiteral("Alpha plug-in v1.5")), 1);
    // Installing alone must not mark the plug-in for loading; that takes ToggleSelectedPlugin.
    EXPECT_FALSE(HasPluginsValue(QStringLiteral("Alpha.dll")));
    EXPECT_EQ(InstalledVersion(QStringLiteral("Alpha.dll")), QStringLiteral("15"));
    EXPECT_FALSE(Tabs().contains(QStringLiteral("Alpha plug-in v1.5")));
    DialogTest::SaveScreenshot(page.get(), QStringLiteral("plugin_page_lists"));

    // The same file again: only the note that it is installed.
    SelectRow(page->ServerList(), QStringLiteral("Alpha plug-in"));
    PluginTest::ClearCalls();
    // From this mark on the server must see no request, which shows that the check for an
    // installed file comes before any download.
    Web().MarkLogs();
    EXPECT_EQ(BoxText([&] { page->DownloadSelectedPlugin(); }), LangLine(408));
    EXPECT_TRUE(Web().Requests().empty());

    // The default server serves the one offered without its own.
    SelectRow(page->ServerList(), QStringLiteral("Named plug-in"));
    page->DownloadSelectedPlugin();
    EXPECT_EQ(Captions(page->LocalEntries()), QStringList({QStringLiteral("Alpha plug-in v1.5"), QStringLiteral("Named")}));
}

TEST_F(PluginPage, TamperedOrUnsignedPluginNeverReachesThePluginsFolder)
{
    page->DownloadList();
    // Three ways to fail the check: signed with another key, no signature at all, and half a file
    // with the whole file's signature.
    for (const char* caption : {"Beta plug-in", "Gamma plug-in", "Cut plug-in"}) {
        SCOPED_TRACE(caption);
        SelectRow(page->ServerList(), QString::fromLatin1(caption));
        // The file name is the caption's first word: "Beta plug-in" gives "Beta.dll".
        const QString name = QString::fromLatin1(caption).section(QLatin1Char(' '), 0, 0) + QStringLiteral(".dll");
        const QString text = BoxText([&] { page->DownloadSelectedPlugin(); }, true,
                                     name == QLatin1String("Beta.dll") ? QStringLiteral("plugin_page_signature_error")
                                                                       : QString());
        EXPECT_EQ(text, LangLine(9232).replace(QStringLiteral("%s"), name));
        EXPECT_FALSE(QFileInfo::exists(PluginsFolder() + QLatin1Char('/') + name));
        // A rejected download must not stay behind in the temporary folder either.
        EXPECT_FALSE(QFileInfo::exists(QString::fromUtf16(GetTempFilesFolder()) + QLatin1Char('/') + name));
        EXPECT_EQ(InstalledVersion(name), QString());
    }
    EXPECT_TRUE(page->LocalEntries().empty());
    // Loading a library can already run its code, so the signature has to be checked before the
    // file is loaded.
    EXPECT_TRUE(PluginTest::Calls().isEmpty()) << "no code of theirs ran";
}

TEST_F(PluginPage, EnablingAndDisablingChangeTheRunningWindow)
{
    PluginTest::Install(ALPHA_PLUGIN);
    // The file was put into the folder behind the page's back, so the list has to be read again
    // before the row can be selected.
    page->FillLocalList();
    const QString caption = QStringLiteral("Alpha plug-in v1.5");
    SelectRow(page->LocalList(), caption);
    page->ToggleSelectedPlugin();
    EXPECT_TRUE(HasPluginsValue(QStringLiteral("Alpha.dll")));
    EXPECT_TRUE(page->LocalEntries()[0].enabled);
    EXPECT_EQ(RowImage(page->LocalList(), caption), 0);
    // The new page is appended, which is why the last index is used to open it.
    EXPECT_EQ(Tabs().last(), caption);
    ASSERT_TRUE(sheet->SetActivePage(int(Tabs().size()) - 1));
    DialogTest::SaveScreenshot(sheet.get(), QStringLiteral("plugin_tab"));

    // No row is selected again here: the first toggle has to keep the selection.
    page->ToggleSelectedPlugin();
    EXPECT_FALSE(HasPluginsValue(QStringLiteral("Alpha.dll")));
    EXPECT_FALSE(Tabs().contains(caption));
    EXPECT_EQ(RowImage(page->LocalList(), caption), 1);
    // The plug-in must hear of its page's end before it is unloaded, and nothing may be called
    // after that.
    EXPECT_EQ(PluginTest::Calls(QStringLiteral("Alpha")).last(), QStringLiteral("OnExitPP"));

    // A library that does not load leaves no value behind.
    const QString broken = PluginsFolder() + QStringLiteral("/Alpha.dll");
    // The row still stands in the list while its file is gone, so the next toggle tries to enable
    // it and fails to load.
    QFile::remove(broken);
    page->ToggleSelectedPlugin();
    EXPECT_FALSE(HasPluginsValue(QStringLiteral("Alpha.dll")));
    EXPECT_FALSE(page->LocalEntries()[0].enabled);
}

TEST_F(PluginPage, DeleteDisablesFirstAndAsks)
{
    const QString alpha = PluginTest::Install(ALPHA_PLUGIN);
    page->FillLocalList();
    const QString caption = QStringLiteral("Alpha plug-in v1.5");
    SelectRow(page->LocalList(), caption);
    // Enabled first, so that the deletion has something to switch off.
    page->ToggleSelectedPlugin();
    ASSERT_TRUE(Tabs().contains(caption));

    // No keeps the file, now disabled and unloaded.
    const QString question =
        BoxText([&] { page->DeleteSelectedPlugin(); }, false, QStringLiteral("plugin_page_delete_question"));
    EXPECT_EQ(question, LangLine(407));
    EXPECT_TRUE(QFileInfo::exists(alpha));
    // Disabling comes before the question, so answering No doesn't bring the plug-in back.
    EXPECT_FALSE(HasPluginsValue(QStringLiteral("Alpha.dll")));
    EXPECT_FALSE(Tabs().contains(caption));

    // Still loaded here (another way in than the page): in use, not deleted.
    ASSERT_TRUE(ThePluginCollection().LoadPlugin(alpha, TRUE));
    SelectRow(page->LocalList(), caption);
    page->DeleteSelectedPlugin();
    // The in-use note arrives through the presenter, while the delete question is a CMessageBox of
    // the page's own that BoxText has to catch.
    ASSERT_EQ(presenter.Shown().size(), 1);
    EXPECT_TRUE(presenter.Shown()[0].contains(LangLine(420)));
    EXPECT_TRUE(QFileInfo::exists(alpha));
    // Releases the library, or the next attempt would end in the same in-use note.
    ASSERT_TRUE(ThePluginCollection().UnloadPlugin(alpha));

    // Yes deletes it and its record.
    ASSERT_TRUE(UpdateLiveUpdateFileEntry(QStringLiteral("Alpha.dll"), TRUE, 15, QLatin1String(CSetupPlugins::PLUGINS_PATH)));
    ASSERT_EQ(InstalledVersion(QStringLiteral("Alpha.dll")), QStringLiteral("15"));
    SelectRow(page->LocalList(), caption);
    EXPECT_EQ(BoxText([&] { page->DeleteSelectedPlugin(); }), LangLine(407));
    EXPECT_FALSE(QFileInfo::exists(alpha));
    EXPECT_TRUE(page->LocalEntries().empty());
    // The entry itself stays in the list; only its version changes from 15 to -1.
    EXPECT_EQ(InstalledVersion(QStringLiteral("Alpha.dll")), QStringLiteral("-1"));
}

TEST_F(PluginPage, EmptyFolderOnlyBeeps)
{
    EXPECT_EQ(page->LocalList()->GetItemCount(), 0);
    // With no row selected, each of these five calls must return without a box, a download or a
    // change to the folder.
    page->ToggleSelectedPlugin();
    page->DeleteSelectedPlugin();
    page->ShowInfoPage(false);
    page->ShowInfoPage(true);
    page->DownloadSelectedPlugin();
    EXPECT_TRUE(presenter.Shown().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(QDir(PluginsFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(PluginPage, GuardQuestionOncePerFill)
{
    const QString alpha = PluginTest::Install(ALPHA_PLUGIN);
    const QString text = PluginsFolder() + QStringLiteral("/Text.dll");
    QFile notElf(text);
    ASSERT_TRUE(notElf.open(QIODevice::WriteOnly));
    notElf.write("not a library");
    // Closed before the fill, so that the text is on disk when the page tries to load the file.
    notElf.close();
    SetLastFailedPlugin(alpha);

    // No: listed, and the guard goes once it loaded.
    presenter.AnswerNextBox(IDNO);
    page->FillLocalList();
    EXPECT_EQ(presenter.Shown().size(), 1);
    EXPECT_EQ(Captions(page->LocalEntries()), QStringList({QStringLiteral("Alpha plug-in v1.5")}));
    // The file that is no library is left out, and the guard names it now.
    EXPECT_TRUE(IsLastFailedPlugin(text));

    // Yes: deleted, and the guard goes with it.
    SetLastFailedPlugin(alpha);
    presenter.AnswerNextBox(IDYES);
    page->FillLocalList();
    EXPECT_FALSE(QFileInfo::exists(alpha));
    EXPECT_TRUE(page->LocalEntries().empty());
    // Text.dll fails to load again in this fill, but that must not raise a second question.
    EXPECT_EQ(presenter.Unscripted(), 0);
}

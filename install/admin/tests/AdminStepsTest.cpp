// The helper's command line, the renaming of replacement files, the installed lists and
// the migration of old per-user data, on folders of the test's own home.
#include "install/admin/CAdminUpdateDlg.h"
#include "install/admin/CCmdLineParser.h"
#include "install/admin/UpdateSteps.h"
#include "install/admin/UserDataMigration.h"
#include "install/admin/tests/HelperFixture.h"
#include "install/common/CInstallAdminProcess.h"
#include "install/common/FileErrorBox.h"

#include "foundation/IniProfile.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CKCBusyProgressCtrl.h"
#include "plugins/calendar/CalendarValues.h"
#include "platform/DialogService.h"
#include "platform/WindowMessages.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

using HelperFixture::ReadFile;
using HelperFixture::WriteFile;

namespace {
// Calls the helper's update steps directly in the test process, on an install folder and a data
// folder made anew for each test. SetUp fills an UpdateContext with both folders, the user's name
// and the caller, and the steps take all they need from it. The tests lay out files first, run a
// step, then read the folders back. Boxes that a step would show go to a scripted presenter, which
// gives prepared answers and records the texts.
class Folders : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        // The counter gives each call its own root, such as case1 and then case2, so nothing left
        // by an earlier test is found. A test may also call SetUp again to get empty folders
        // halfway through.
        const QString root = QString::fromStdString(TestHome::Root()) + u"/case%1"_qs.arg(++s_case);
        m_context.installFolder = root + u"/Calvoro"_qs;
        m_context.dataFolder = root + u"/data/Calvoro"_qs;
        m_context.user = u"anna"_qs;
        m_context.caller = *AdminCaller::FromEnvironment();
        QDir().mkpath(m_context.installFolder);
        QDir().mkpath(m_context.dataFolder);
    }
    QString Install(const QString& name) const { return m_context.installFolder + u'/' + name; }
    QString Data(const QString& name) const { return m_context.dataFolder + u'/' + name; }
    // A list file of count entries "f<n>.dat" under PATH "\", with the given extra keys.
    static void WriteList(const QString& path, int count, const std::function<QString(int)>& extra = {})
    {
        QByteArray text = "[COMMON]\r\nNO_OF_FILES=" + QByteArray::number(count) + "\r\n";
        for (int n = 1; n <= count; ++n) {
            text += "[FILE_" + QByteArray::number(n) + "]\r\nNAME=f" + QByteArray::number(n) + ".dat\r\nPATH=\\\r\nVERSION="
                + QByteArray::number(n) + "\r\n";
            if (extra)
                text += extra(n).toLatin1();
        }
        WriteFile(path, text);
    }

    UpdateContext m_context;
    static inline int s_case = 0;
};

// Gives the sorted names at the top level only, hidden ones included. Changes inside subfolders or
// in a file's content don't show in it.
QStringList Names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}
} // namespace

TEST(CCmdLineParser, FindsOptionsAndValues)
{
    // Options begin with a slash or a dash, and a value runs from the colon to the next blank. The
    // slashes inside /home/anna/Calvoro therefore start no new option.
    const CCmdLineParser parser(u"/update /USER:\"Anna Maria\" -cvStore:/home/anna/Calvoro /User:Bert /cvPath:/opt/x"
                                u" /cvLang:\"/opt/x/lan\""_qs,
                                false);
    struct Case {
        QString name;
        std::optional<QString> value;
    };
    // An option without a value gives an empty string, while an option that is not there gives no
    // value at all. Callers can so tell "/update" from a missing "/pipeServer".
    const Case cases[] = {
        {u"update"_qs, QString()},
        {u"user"_qs, u"Anna Maria"_qs},  // quotes hold blanks; the first of two counts
        {u"CVSTORE"_qs, u"/home/anna/Calvoro"_qs},
        {u"cvpath"_qs, u"/opt/x"_qs},
        {u"cvLang"_qs, u"/opt/x/lan"_qs},
        {u"pipeServer"_qs, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parser.GetVal(c.name), c.value) << c.name.toStdString();
    // Without quotes the value ends at the blank, so "Maria" is lost. In the next check a quote
    // that is never closed takes the rest of the line.
    EXPECT_EQ(CCmdLineParser(u"/user:Anna Maria"_qs, false).GetVal(u"user"_qs), u"Anna"_qs);
    EXPECT_EQ(CCmdLineParser(u"/user:\"Anna"_qs, false).GetVal(u"user"_qs), u"Anna"_qs);
    // With true as the second argument the case of the names counts, so "User" is not found as
    // "user".
    EXPECT_FALSE(CCmdLineParser(u"/User:x"_qs, true).HasKey(u"user"_qs));
    EXPECT_TRUE(CCmdLineParser(u"-pipeServer /update"_qs, false).HasKey(u"pipeserver"_qs));
    EXPECT_FALSE(CCmdLineParser(u"no options"_qs, false).HasKey(u"no"_qs));
}

TEST_F(Folders, RenameUpdateFilesKeepsTheMarkerWhileOneFileIsHeld)
{
    WriteFile(Install(u"update_required"_qs), "");
    WriteFile(Install(u"calvoro"_qs), "old program");
    WriteFile(Install(u"calvoro.UpDate"_qs), "new program");
    WriteFile(Install(u"COM_modules/Tesselin.dll.UpDate"_qs), "new module");
    WriteFile(Install(u"Busy.dll.UpDate"_qs), "new busy");
    // A target that cannot be replaced (in use as a folder) stands for a held file.
    WriteFile(Install(u"Busy.dll/inside"_qs), "");
    // One file that can't be replaced doesn't stop the others. The marker stays as long as a
    // replacement is left over, which lets a later run finish the work.
    ApplyUpdateFiles(m_context);
    EXPECT_EQ(ReadFile(Install(u"calvoro"_qs)), "new program");
    EXPECT_EQ(ReadFile(Install(u"COM_modules/Tesselin.dll"_qs)), "new module");
    EXPECT_FALSE(QFile::exists(Install(u"calvoro.UpDate"_qs)));
    EXPECT_TRUE(QFile::exists(Install(u"Busy.dll.UpDate"_qs)));
    EXPECT_TRUE(QFile::exists(Install(u"update_required"_qs)));

    // With the folder gone the target is free, and the second run has only Busy.dll left to rename
    // before it removes the marker.
    QDir(Install(u"Busy.dll"_qs)).removeRecursively();
    ApplyUpdateFiles(m_context);
    EXPECT_EQ(ReadFile(Install(u"Busy.dll"_qs)), "new busy");
    EXPECT_FALSE(QFile::exists(Install(u"update_required"_qs)));
}

TEST_F(Folders, MergeInstalledListEntryAppendsAndRefusesDowngrades)
{
    WriteList(Install(u"Live_update.dat"_qs), 2);
    struct Case {
        const char* what;
        QString name;
        long version;
        bool merged;
        QString section;
        QString listed;
    };
    // The cases build on each other and must keep their order. The third raises f2.dat to version
    // 5, so 4 is refused in the fourth although the list began with 2. The first and the last each
    // append an entry, which takes the count from 2 to 4.
    const Case cases[] = {
        {"not listed: appended", u"new.dat"_qs, 7, true, u"FILE_3"_qs, u"7"_qs},
        {"same version", u"f2.dat"_qs, 2, true, u"FILE_2"_qs, u"2"_qs},
        {"higher version", u"f2.dat"_qs, 5, true, u"FILE_2"_qs, u"5"_qs},
        {"lower than listed", u"f2.dat"_qs, 4, false, u"FILE_2"_qs, u"5"_qs},
        {"case of the name matters", u"F1.dat"_qs, 1, true, u"FILE_4"_qs, u"1"_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MergeInstalledListEntry(m_context, c.name, u"\\"_qs, c.version, false), c.merged) << c.what;
        // The list is read from disk again for each case, so the check sees what was saved.
        const IniProfile list(Install(u"Live_update.dat"_qs));
        EXPECT_EQ(list.GetString(c.section, u"VERSION"_qs), c.listed) << c.what;
    }
    EXPECT_EQ(IniProfile(Install(u"Live_update.dat"_qs)).GetInt(u"COMMON"_qs, u"NO_OF_FILES"_qs, 0), 4);
    // Optional modules go into the user's list.
    EXPECT_TRUE(MergeInstalledListEntry(m_context, u"Dict.dll"_qs, u"\\COM_modules\\"_qs, 3, true));
    // The data folder had no list before, so the merge has to create one and number its first
    // entry 1.
    const IniProfile userList(Data(u"Live_update.dat"_qs));
    EXPECT_EQ(userList.GetString(u"FILE_1"_qs, u"PATH"_qs), u"\\COM_modules\\"_qs);
}

TEST_F(Folders, AnUnwritableTargetAsksAbortRetryIgnore)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    QDir().mkpath(Install(u"held.dll"_qs));
    // Retry checks the target again, finds the folder still there and asks a second time; Abort
    // then gives false. Ignore gives true although nothing has changed.
    presenter.AnswerNextBox(IDRETRY);
    presenter.AnswerNextBox(IDABORT);
    EXPECT_FALSE(ConfirmWritableTarget(Install(u"held.dll"_qs)));
    presenter.AnswerNextBox(IDIGNORE);
    EXPECT_TRUE(ConfirmWritableTarget(Install(u"held.dll"_qs)));
    EXPECT_TRUE(ConfirmWritableTarget(Install(u"missing.dll"_qs)));
    // The presenter is a local object, so it is taken out before the ASSERT below, which may leave
    // the test early.
    DialogService::SetPresenter(nullptr);
    const QStringList shown = presenter.Shown();
    // Two boxes for the first call and one for the second. The missing file needs no question,
    // because nothing stands in the way of writing it.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].startsWith(u"box|"_qs + LangLine(434) + u'|' + LangLine(448))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(u"File name: [%1]"_qs.arg(Install(u"held.dll"_qs))));
}

TEST_F(Folders, SetupsPayloadFileAsksOnEachFailingStep)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    CInstallAdminProcess client(Install(u"CalvoroAdmin"_qs), m_context.installFolder);
    ASSERT_TRUE(client.HasRights());
    // The resource is missing, and the target is held by a folder of its name: both steps
    // ask, Retry tries again and Ignore goes on.
    QDir().mkpath(Install(u"held.gif"_qs));
    // The first Ignore answers the box about the temporary file. Retry and the second Ignore both
    // answer the box about the target, which is why the second and third texts are equal.
    for (const int answer : {IDIGNORE, IDRETRY, IDIGNORE})
        presenter.AnswerNextBox(answer);
    client.InstallPayloadFile(u"Setup", 257, u"EXE", Install(u"held.gif"_qs), LangLine);
    DialogService::SetPresenter(nullptr);
    const QStringList shown = presenter.Shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].contains(u"/CvTmpFile"_qs)) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains(u"File name: [%1]"_qs.arg(Install(u"held.gif"_qs))));
    EXPECT_EQ(shown[1], shown[2]);
    EXPECT_TRUE(QFileInfo(Install(u"held.gif"_qs)).isDir());
    // A further box would have found no prepared answer and would be counted here.
    EXPECT_EQ(presenter.Unscripted(), 0);
}

TEST_F(Folders, ShortcutAndAccessForTheUser)
{
    // The name must belong to a real account here, since the files are to end up with the test
    // user's id.
    m_context.user = u"nobody"_qs;
    WriteFile(Data(u"Email Messages/inbox.dat"_qs), "mail");
    CreatePersonalDataShortcut(m_context);
    const QFileInfo link(Install(u"Personal data [nobody]"_qs));
    ASSERT_TRUE(link.isSymLink());
    // Canonical paths are compared, so links higher up in the test's home make no difference.
    EXPECT_EQ(QFileInfo(link.symLinkTarget()).canonicalFilePath(), QFileInfo(m_context.dataFolder).canonicalFilePath());
    // An existing name is left alone.
    QFile::remove(link.filePath());
    // A plain file now has the shortcut's name. The step must not replace it, since it may be the
    // user's own.
    WriteFile(link.filePath(), "mine");
    CreatePersonalDataShortcut(m_context);
    EXPECT_EQ(ReadFile(link.filePath()), "mine");

    // The data folder's files go to the user; a link inside leads nowhere else.
    const QString outside = m_context.installFolder + u"/outside.txt"_qs;
    WriteFile(outside, "root's");
    // The link lies in the data folder but points to root's file. A change of owner that followed
    // links would give that file to the user.
    ASSERT_EQ(symlink(QFile::encodeName(outside).constData(), QFile::encodeName(Data(u"link"_qs)).constData()), 0);
    GrantDataFolderAccess(m_context);
    EXPECT_EQ(QFileInfo(Data(u"Email Messages/inbox.dat"_qs)).ownerId(), HelperFixture::TestUserId());
    EXPECT_EQ(QFileInfo(m_context.dataFolder).ownerId(), HelperFixture::TestUserId());
    EXPECT_EQ(QFileInfo(outside).ownerId(), 0u);
}

TEST_F(Folders, MigrationWithoutOldDataTouchesNothing)
{
    WriteList(Install(u"Live_update.dat"_qs), 12);
    // The data folder's own downloaded list is no sign of old data. The install folder has neither
    // the html_files folder nor the Live_update.dat2 that the splitting test puts there.
    WriteFile(Data(u"Live_update.dat2"_qs), "[COMMON]\r\nNO_OF_FILES=0\r\n");
    const QStringList installBefore = Names(m_context.installFolder);
    const QStringList dataBefore = Names(m_context.dataFolder);
    RelocateUserData(m_context);
    EXPECT_EQ(Names(m_context.installFolder), installBefore);
    EXPECT_EQ(Names(m_context.dataFolder), dataBefore);
}

TEST_F(Folders, MigrationMovesOldDataAndCopiesOnlyWhole)
{
    // The folders change their names on the way: email_messages becomes "Email Messages",
    // Anti_spam_filters becomes Filters and reminders go to Calendar. SpellCheckOptions.cfg lands
    // directly in the data folder.
    WriteFile(Install(u"email_messages/Inbox/1.msg"_qs), "message one");
    WriteFile(Install(u"Plugins/plugin.cfg"_qs), "plug-in");
    // Of the emoticons only the user's own file moves. The shipped one, with the prefix "!_cv_",
    // stays in the install.
    WriteFile(Install(u"Emoticons/!_cv_smile.gif"_qs), "shipped");
    WriteFile(Install(u"Emoticons/mine.gif"_qs), "the user's own");
    WriteFile(Install(u"reminders/1.reminder"_qs), "an old reminder");
    WriteFile(Install(u"COM_Modules/SpellCheckOptions.cfg"_qs), "options");
    // "Anti_spam_filters" cannot be copied whole: where a file goes, the data folder holds
    // a folder of that name.
    WriteFile(Install(u"Anti_spam_filters/spam.dat"_qs), "filter");
    WriteFile(Data(u"Filters/spam.dat/inside"_qs), "");
    WriteFile(Data(u"Filters/other.dat"_qs), "kept");
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALENDAR_KEY));
    // The value 0 means that the calendar has not imported the reminders yet. The test writes it
    // itself, so it doesn't depend on what another test has left in the registry.
    ASSERT_TRUE(WriteRegInt(u"ImportEventsOk", 0, CALENDAR_KEY, HKEY_CURRENT_USER));

    RelocateUserData(m_context);
    EXPECT_EQ(ReadFile(Data(u"Email Messages/Inbox/1.msg"_qs)), "message one");
    // After a whole copy the source is removed, so a second run would not find the old folder
    // again.
    EXPECT_FALSE(QFileInfo::exists(Install(u"email_messages"_qs)));
    EXPECT_EQ(ReadFile(Data(u"Plugins/plugin.cfg"_qs)), "plug-in");
    EXPECT_EQ(ReadFile(Data(u"Emoticons/mine.gif"_qs)), "the user's own");
    EXPECT_FALSE(QFile::exists(Data(u"Emoticons/!_cv_smile.gif"_qs)));
    EXPECT_TRUE(QFile::exists(Install(u"Emoticons/!_cv_smile.gif"_qs)));
    EXPECT_FALSE(QFile::exists(Install(u"Emoticons/mine.gif"_qs)));
    // Reminders the calendar has not imported go where it imports them from.
    EXPECT_EQ(ReadFile(Data(u"Calendar/1.reminder"_qs)), "an old reminder");
    EXPECT_EQ(ReadFile(Data(u"SpellCheckOptions.cfg"_qs)), "options");
    // The failed copy keeps its source whole.
    EXPECT_EQ(ReadFile(Install(u"Anti_spam_filters/spam.dat"_qs)), "filter");
    // The failed copy must not clear away what the target folder held before.
    EXPECT_EQ(ReadFile(Data(u"Filters/other.dat"_qs)), "kept");
    // The migration also enters the user in Uninstall.dat, as the first instance.
    EXPECT_EQ(IniProfile(Install(u"Uninstall.dat"_qs)).GetString(u"INSTANCE_1"_qs, u"USER"_qs), u"anna"_qs);
}

TEST_F(Folders, MigrationDeletesRemindersTheCalendarImported)
{
    WriteFile(Install(u"reminders/1.reminder"_qs), "imported long ago");
    // The target folder exists already, so a reminder missing from it was left out on purpose and
    // not for want of a folder.
    QDir().mkpath(Data(u"Calendar"_qs));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALENDAR_KEY));
    // With 1 the events are already in the calendar. Moving the files would offer them for import
    // again, so they are deleted instead.
    ASSERT_TRUE(WriteRegInt(u"ImportEventsOk", 1, CALENDAR_KEY, HKEY_CURRENT_USER));
    RelocateUserData(m_context);
    EXPECT_FALSE(QFileInfo::exists(Install(u"reminders"_qs)));
    EXPECT_FALSE(QFile::exists(Data(u"Calendar/1.reminder"_qs)));
}

TEST_F(Folders, MigrationSplitsTheInstalledList)
{
    struct Case {
        const char* what;
        int packages;
        int optional;
        int total;
        bool replaced;
    };
    // In the first case the downloaded list has 12 + 5 = 17 entries, of which 13 to 17 are marked
    // optional. The user's list gets those 5 and the installed list keeps 12, so the 13 entries
    // from 18 to 30 end up in neither. In the second case the installed list stays as it was.
    const Case cases[] = {{"30 entries, 12 package files", 12, 5, 30, true}, {"10 package entries", 10, 2, 15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second case needs empty folders, or it would start from the lists that the first one
        // wrote.
        SetUp();
        WriteFile(Install(u"html_files/page.html"_qs), "old layout");
        WriteList(Install(u"Live_update.dat"_qs), c.total);
        // Kept as bytes, so the second case can show that the file was not even rewritten with the
        // same entries.
        const QByteArray installedBefore = ReadFile(Install(u"Live_update.dat"_qs));
        // The downloaded list knows the first packages + optional entries.
        WriteList(Install(u"Live_update.dat2"_qs), c.packages + c.optional, [&](int n) {
            return n > c.packages ? u"FILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE=1\r\n"_qs : QString();
        });
        RelocateUserData(m_context);
        const IniProfile userList(Data(u"Live_update.dat"_qs));
        // The default of -1 matches no expected count, so a missing file or key can't pass as a
        // result.
        EXPECT_EQ(userList.GetInt(u"COMMON"_qs, u"NO_OF_FILES"_qs, -1), c.optional);
        // Entries are numbered anew in the user's list: with 12 package files, FILE_13 becomes
        // FILE_1 and still carries the name f13.dat.
        EXPECT_EQ(userList.GetString(u"FILE_1"_qs, u"NAME"_qs), u"f%1.dat"_qs.arg(c.packages + 1));
        if (c.replaced) {
            const IniProfile installed(Install(u"Live_update.dat"_qs));
            EXPECT_EQ(installed.GetInt(u"COMMON"_qs, u"NO_OF_FILES"_qs, -1), c.packages);
            EXPECT_FALSE(QFile::exists(Install(u"Live_update.dat_"_qs)));
        } else {
            EXPECT_EQ(ReadFile(Install(u"Live_update.dat"_qs)), installedBefore);
            // With 10 package entries the shortened list is left beside the installed one under
            // the name with the underscore, instead of taking its place.
            EXPECT_EQ(IniProfile(Install(u"Live_update.dat_"_qs)).GetInt(u"COMMON"_qs, u"NO_OF_FILES"_qs, -1), c.packages);
        }
    }
}

// Draws the helper's wait dialog and two of its boxes for screenshots. They are shown without a
// modal loop, which would wait for a click, and processEvents lets each window paint before its
// picture is taken. The Folders fixture is not used, so the dialog support and the language file
// are set up here.
TEST(AdminScreens, WaitDialogAndBoxes)
{
    DialogTest::Prepare();
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
    UpdateContext context;
    context.caller = *AdminCaller::FromEnvironment();
    CAdminUpdateDlg dialog(context);
    GetAppLang().TranslateWindow(&dialog);
    dialog.BusyBar()->SetNumBlocks(20);
    dialog.BusyBar()->Start();
    dialog.show();
    QApplication::processEvents();
    DialogTest::SaveScreenshot(&dialog, u"admin_update_wait_dialog"_qs);
    dialog.BusyBar()->Stop();
    dialog.hide();

    QMessageBox fileError(QMessageBox::Critical, LangLine(434), FileErrorMessage(LangLine, u"/opt/Calvoro/calvoro"_qs, 5),
                          QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
    fileError.show();
    QApplication::processEvents();
    DialogTest::SaveScreenshot(&fileError, u"admin_file_error_box"_qs);
    QMessageBox rights(QMessageBox::Warning, LangLine(46), LangLine(445),
                       QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
    rights.show();
    QApplication::processEvents();
    DialogTest::SaveScreenshot(&rights, u"admin_rights_warning_box"_qs);
    // The pictures go below the folder the test is run from; the first one stands for them all.
    EXPECT_TRUE(QFile::exists(QDir::currentPath() + u"/screenshots/admin_update_wait_dialog.png"_qs));
}

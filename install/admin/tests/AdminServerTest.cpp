// The helper's server run as pkexec runs it: as root, with PKEXEC_UID naming an
// unprivileged user, on that user's socket.
#include "install/admin/tests/HelperFixture.h"

#include "install/common/SystemError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace HelperFixture;

namespace {
// Runs the installed helper as a server process and talks to it over the socket of an unprivileged
// user, checking both what it answers and how it ends. SetUp starts one server, and Send carries a
// request to it and gives back the reply, or nothing when no reply came. A test then either asks
// the server to quit or provokes its end, and ExpectEnds collects the exit code. Tests that need a
// new server after each case start it themselves.
class AdminServer : public testing::Test {
protected:
    void SetUp() override { m_server = m_helper.StartServer(); }
    void TearDown() override
    {
        if (m_server > 0 && InstalledHelper::WaitForExit(m_server, 0) == -1)
            m_server = -1;
    }
    // The server ends by itself with this exit code.
    void ExpectEnds(int code)
    {
        EXPECT_EQ(InstalledHelper::WaitForExit(m_server), code) << m_helper.Log();
        m_server = -1;
    }
    QString Install(const QString& name) const { return m_helper.Install() + u'/' + name; }

    InstalledHelper m_helper;
    // The value -1 means that no server is running. ExpectEnds sets it after each end, so the
    // loops below know when to start the next server.
    pid_t m_server = -1;
};
} // namespace

TEST_F(AdminServer, ListensForTheCallerOnly)
{
    struct stat info{};
    ASSERT_EQ(lstat(AdminPipePath().c_str(), &info), 0) << m_helper.Log();
    EXPECT_EQ(info.st_uid, TestUserId());
    // Only the owner may connect: mode 0600 together with the owner checked above keeps out other
    // unprivileged users, although the server itself runs as root.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A process of another user is turned away; the server goes on serving.
    const pid_t stranger = fork();
    ASSERT_GE(stranger, 0);
    // The group is changed first, because a process that has given up root by setuid may no longer
    // change its group. Exit code 2 tells a failed change of user from a real refusal, so the test
    // can't pass with the child still running as root.
    if (stranger == 0) {
        if (setgid(1) != 0 || setuid(1) != 0)
            _exit(2);
        // Any reply counts as a failure, even 0, since the optional is tested for holding a value
        // and not for the value itself. _exit leaves without the exit handlers and destructors
        // that the child inherited from the test process.
        _exit(Send(Request(ADMIN_CHECK_RIGHTS)) ? 1 : 0);
    }
    int status = 0;
    waitpid(stranger, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another user got an answer";

    // One server per user: a second one ends without touching the socket.
    const pid_t second = m_helper.StartServer();
    EXPECT_EQ(InstalledHelper::WaitForExit(second), 0);
    // The second server's exit code alone would not show that the first one is still reachable.
    // This request does: an answer of 0 means the socket still leads to a serving process.
    EXPECT_EQ(Send(Request(ADMIN_CHECK_RIGHTS)), std::optional<int32_t>(0));
    EXPECT_EQ(Send(Request(ADMIN_QUIT)), std::optional<int32_t>(0));
    ExpectEnds(0);
    // A server ended by ADMIN_QUIT takes its socket away with it, unlike one that ends with a path
    // error.
    EXPECT_NE(lstat(AdminPipePath().c_str(), &info), 0);
}

TEST_F(AdminServer, RequestsThatEndTheServerWithoutReply)
{
    struct Case {
        const char* what;
        int32_t command;
        size_t size;
    };
    // A whole request has 528 bytes. The first case sends a valid command one byte short, while
    // the others send the whole size with a command outside the table; 10 is the first number
    // after 9, the check of rights.
    const Case cases[] = {
        {"527 bytes", ADMIN_CHECK_RIGHTS, 527}, {"command 0", 0, 528}, {"command 10", 10, 528},
        {"command 1000", 1000, 528},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (m_server < 0)
            m_server = m_helper.StartServer();
        // No reply and exit code 0 belong together here: a malformed request ends the server
        // quietly, while a forbidden path gives exit code 1.
        EXPECT_EQ(Send(Request(c.command), c.size), std::nullopt);
        ExpectEnds(0);
    }
}

TEST_F(AdminServer, AnswersTheCommandTable)
{
    // The folder has to be there before the first case, which expects ERROR_ALREADY_EXISTS for it.
    ASSERT_TRUE(QDir().mkpath(Install(u"existing"_qs)));
    struct Case {
        const char* what;
        AdminRequest request;
        int32_t reply;
    };
    // The number at the start of each label is the command's number. A refused registry key or a
    // bad time is answered with an error code and the server goes on, so one server handles all
    // the cases in turn. Deleting a key that doesn't exist counts as success.
    const Case cases[] = {
        {"3 on an existing folder", Request(ADMIN_CREATE_FOLDER, Install(u"existing"_qs)), ERROR_ALREADY_EXISTS},
        {"3 on a new folder", Request(ADMIN_CREATE_FOLDER, Install(u"fresh"_qs)), ERROR_SUCCESS},
        {"6 on a missing key",
         Request(ADMIN_DELETE_REG_TREE, u"Software\\VelmoHarnellSoft\\Calvoro\\Missing"_qs, {}, int32_t(0x80000002u)),
         ERROR_SUCCESS},
        {"6 outside the product's keys", Request(ADMIN_DELETE_REG_TREE, u"Software\\Other"_qs, {}, int32_t(0x80000002u)),
         ERROR_ACCESS_DENIED},
        {"6 on the current user's keys",
         Request(ADMIN_DELETE_REG_TREE, u"Software\\VelmoHarnellSoft\\Calvoro"_qs, {}, int32_t(0x80000001u)),
         ERROR_ACCESS_DENIED},
        {"7 without Upgrade", Request(ADMIN_RUN_UPGRADE, m_helper.Install()), ERROR_SUCCESS},
        {"8 with 0", Request(ADMIN_SET_LOCAL_TIME, u"0"_qs), ERROR_INVALID_PARAMETER},
        {"8 with no number", Request(ADMIN_SET_LOCAL_TIME, u"soon"_qs), ERROR_INVALID_PARAMETER},
        {"9 as root", Request(ADMIN_CHECK_RIGHTS), ERROR_SUCCESS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Send(c.request), std::optional<int32_t>(c.reply)) << c.what;
    // The reply alone would not prove that the folder was made.
    EXPECT_TRUE(QFileInfo(Install(u"fresh"_qs)).isDir());
    EXPECT_EQ(Send(Request(ADMIN_QUIT)), std::optional<int32_t>(0));
    ExpectEnds(0);
}

TEST_F(AdminServer, CopiesOnlyWhatTheCallerMayReadIntoTheInstall)
{
    const QString readable = m_helper.Root() + u"/payload.txt"_qs;
    WriteFile(readable, "new content");
    // The modes are set explicitly so that the umask has no say in who may read the two files.
    // Root could read both, so the different replies below can only come from checking the
    // caller's own rights.
    chmod(QFile::encodeName(readable).constData(), 0644);
    const QString secret = m_helper.Root() + u"/secret.txt"_qs;
    WriteFile(secret, "root only");
    chmod(QFile::encodeName(secret).constData(), 0600);
    WriteFile(Install(u"target.txt"_qs), "old content");

    EXPECT_EQ(Send(Request(ADMIN_COPY_FILE, readable, Install(u"target.txt"_qs))), std::optional<int32_t>(0));
    EXPECT_EQ(ReadFile(Install(u"target.txt"_qs)), "new content");
    EXPECT_EQ(Send(Request(ADMIN_COPY_FILE, secret, Install(u"copied-secret.txt"_qs))),
              std::optional<int32_t>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(QFile::exists(Install(u"copied-secret.txt"_qs)));
    EXPECT_EQ(Send(Request(ADMIN_DELETE_FILE, Install(u"target.txt"_qs))), std::optional<int32_t>(0));
    // The same request twice: the first deletes the file, the second finds nothing and says so,
    // and the server survives both.
    EXPECT_EQ(Send(Request(ADMIN_DELETE_FILE, Install(u"target.txt"_qs))), std::optional<int32_t>(ERROR_FILE_NOT_FOUND));
    // Modules are registered only from the install's module folder; a file that is no
    // module there gives an error and nothing else.
    WriteFile(Install(u"COM_modules/Broken.dll"_qs), "not a module");
    // This comparison would also accept a missing reply. The answered ADMIN_QUIT below rules that
    // out, because a server that had ended could not give it.
    EXPECT_NE(Send(Request(ADMIN_REGISTER_DLL, Install(u"COM_modules/Broken.dll"_qs), {}, 1)),
              std::optional<int32_t>(0));
    EXPECT_EQ(ReadFile(Install(u"COM_modules/Broken.dll"_qs)), "not a module");
    EXPECT_EQ(Send(Request(ADMIN_QUIT)), std::optional<int32_t>(0));
    ExpectEnds(0);
}

TEST_F(AdminServer, APathBreakingTheRuleEndsItWithPathError)
{
    const QString outside = m_helper.Root() + u"/outside"_qs;
    ASSERT_TRUE(QDir().mkpath(outside));
    WriteFile(outside + u"/keep.txt"_qs, "keep");
    // A link inside the install that leads out of it. Followed blindly, "link/keep.txt" would
    // delete outside/keep.txt, which is checked after the loop.
    ASSERT_EQ(symlink(QFile::encodeName(outside).constData(), QFile::encodeName(Install(u"link"_qs)).constData()), 0);
    const QString source = m_helper.Root() + u"/payload.txt"_qs;
    WriteFile(source, "payload");
    // The caller may read the source, so the refused copy can only be due to its target.
    chmod(QFile::encodeName(source).constData(), 0644);
    struct Case {
        const char* what;
        AdminRequest request;
    };
    const Case cases[] = {
        {"no product name", Request(ADMIN_DELETE_FILE, u"/etc/hostname"_qs)},
        {"outside the install", Request(ADMIN_COPY_FILE, source, outside + u"/calvoro.txt"_qs)},
        {"through a link", Request(ADMIN_DELETE_FILE, Install(u"link/keep.txt"_qs))},
        {"a folder tree through a link", Request(ADMIN_DELETE_FOLDER_TREE, Install(u"link"_qs))},
        {"dot dot", Request(ADMIN_DELETE_FOLDER_TREE, Install(u"../outside"_qs))},
        {"percent", Request(ADMIN_CREATE_FOLDER, Install(u"%HOME%"_qs))},
        {"a module outside the module folder", Request(ADMIN_REGISTER_DLL, Install(u"Other.dll"_qs), {}, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (m_server < 0)
            m_server = m_helper.StartServer();
        EXPECT_EQ(Send(c.request), std::nullopt);
        // A path error ends the server with 1 instead of sending an error code, so each case needs
        // a server of its own.
        ExpectEnds(1);
        EXPECT_NE(m_helper.Log().find("path error"), std::string::npos);
        // Ended at once, the server left its socket; the next one starts afresh.
        unlink(AdminPipePath().c_str());
    }
    EXPECT_EQ(ReadFile(outside + u"/keep.txt"_qs), "keep");
    EXPECT_FALSE(QFile::exists(outside + u"/calvoro.txt"_qs));
    EXPECT_TRUE(QFileInfo(Install(u"link"_qs)).isSymLink());
    EXPECT_TRUE(QFile::exists(u"/etc/hostname"_qs));
}

TEST(AdminUpdateMode, UnderPkexecTheValuesMustBeTheCallers)
{
    InstalledHelper helper;
    const QString data = helper.Root() + u"/home/Calvoro"_qs;
    const QString rootsData = helper.Root() + u"/roots/Calvoro"_qs;
    const QString otherInstall = helper.Root() + u"/other/Calvoro"_qs;
    for (const QString& folder : {data, rootsData, otherInstall})
        ASSERT_TRUE(QDir().mkpath(folder));
    // Only this folder goes to the test user. The other two stay with root, who made them, and
    // serve as the wrong values below.
    chown(QFile::encodeName(data).constData(), TestUserId(), TestGroupId());
    WriteFile(helper.Install() + u"/English.lan"_qs, "1556:Personal data:\r\n");
    const auto run = [&](const QString& user, const QString& store, const QString& install) {
        return InstalledHelper::WaitForExit(
            helper.Start({"/update", "/user:" + user.toStdString(), "/cvStore:" + store.toStdString(),
                          "/cvPath:" + install.toStdString(), "/cvLang:" + helper.Install().toStdString() + "/English.lan"},
                         false),
            60000);
    };
    struct Case {
        const char* what;
        QString user;
        QString store;
        QString install;
    };
    // Each case differs from the accepted run at the end in a single value, so a refusal can be
    // put down to that value.
    const Case refused[] = {
        {"another user", u"root"_qs, data, helper.Install()},
        {"a data folder of someone else", u"nobody"_qs, rootsData, helper.Install()},
        {"the install folder as data folder", u"nobody"_qs, helper.Install(), helper.Install()},
        {"another install folder", u"nobody"_qs, data, otherInstall},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(run(c.user, c.store, c.install), 1) << c.what;
        EXPECT_NE(helper.Log().find("path error"), std::string::npos) << c.what;
    }
    EXPECT_TRUE(QDir(helper.Install()).entryList({u"Personal data*"_qs}, QDir::System).isEmpty());
    // One refused case named the install folder as the data folder. Had it been accepted, the
    // folder could have been handed to the user.
    EXPECT_EQ(QFileInfo(helper.Install()).ownerId(), 0u);

    EXPECT_EQ(run(u"nobody"_qs, data, helper.Install()), 0) << helper.Log();
    EXPECT_TRUE(QFileInfo(helper.Install() + u"/Personal data [nobody]"_qs).isSymLink());
    // The helper runs as root, so a folder it makes for the user must also be given to that user.
    EXPECT_EQ(QFileInfo(data + u"/Temp Files"_qs).ownerId(), TestUserId());
}

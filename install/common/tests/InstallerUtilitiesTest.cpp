#include "install/common/InstallerUtilities.h"
#include "install/common/LanguageTable.h"

#include "foundation/RegistryAccess.h"
#include "foundation/SingleInstanceLock.h"
#include "platform/Registry.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
QString HomePath(const QString& name)
{
    return QString::fromStdString(TestHome::Root()) + u'/' + name;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The machine store of this program is a file that is no store at all, set before its
// first use; the user's store is sound.
class DamagedMachineStore : public testing::Environment {
public:
    void SetUp() override
    {
        const QString path = HomePath(u"machine-registry.db"_qs);
        WriteBytes(path, QByteArray(4096, 'x'));
        RegSetStorePaths(nullptr, QFile::encodeName(path).constData());
    }
};
[[maybe_unused]] testing::Environment* const g_store = testing::AddGlobalTestEnvironment(new DamagedMachineStore);
} // namespace

TEST(LanguageTable, ReadsNumberedLinesWithTheirEscapes)
{
    const QString path = HomePath(u"table.lan"_qs);
    WriteBytes(path, "0123:Hello\\nWorld\r\n12:x\n0200:first\n0200:second\n0201:a\\r\\nb\n0300://comment\n0384:no line feed");
    LanguageTable table;
    ASSERT_TRUE(table.Load(path));
    struct Case {
        int line;
        QString text;
    };
    const Case cases[] = {
        {123, u"Hello\r\nWorld"_qs},  // "\n" becomes CR LF, the CR LF ending is cut
        {12, QString()},              // five characters or fewer: skipped
        {200, u"second"_qs},          // a later line replaces an earlier one
        {201, u"a  \r\nb"_qs},        // "\r\n" becomes two blanks and CR LF
        {300, u"//comment"_qs},       // comment lines are stored like the rest
        {384, QString()},             // the last line without a line feed is not read
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.GetText(c.line), c.text) << c.line;
    EXPECT_EQ(table.GetTextOrDefault(u"0123:Greeting"_qs), u"Hello\r\nWorld"_qs);
    EXPECT_EQ(table.GetTextOrDefault(u"0384:Progress..."_qs), u"Progress..."_qs);
    EXPECT_EQ(table.GetTextOrDefault(u"Close"_qs), u"Close"_qs);
    EXPECT_FALSE(table.Load(HomePath(u"missing.lan"_qs)));
    EXPECT_EQ(table.Count(), 0);
}

TEST(DeleteRegTree, RemovesNestedKeysAndReportsRealFailures)
{
    const QString root = u"Software\\VelmoHarnellSoft\\Calvoro\\Tree"_qs;
    for (const QString& key : {root + u"\\a\\b\\c"_qs, root + u"\\a\\d"_qs, root + u"\\e"_qs}) {
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(key.utf16())));
        ASSERT_TRUE(WriteRegString(u"value", u"x"_qs, reinterpret_cast<LPCWSTR>(key.utf16()), HKEY_CURRENT_USER));
    }
    EXPECT_EQ(DeleteRegTree(HKEY_CURRENT_USER, root), ERROR_SUCCESS);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(root.utf16()), 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RegOpenKeyExW(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, 0, KEY_READ, &key) == ERROR_SUCCESS);
    RegCloseKey(key);
    // A key that never existed is gone; a store that cannot be read is a failure.
    EXPECT_EQ(DeleteRegTree(HKEY_CURRENT_USER, u"Software\\Nothing\\Here"_qs), ERROR_SUCCESS);
    EXPECT_NE(DeleteRegTree(HKEY_LOCAL_MACHINE, u"Software\\VelmoHarnellSoft\\Calvoro"_qs), ERROR_SUCCESS);
}

TEST(HasAdminRights, NeedsAWritableMachineStore)
{
    const QString install = HomePath(u"Calvoro"_qs);
    ASSERT_TRUE(QDir().mkpath(install));
    // This program's machine store is damaged, so no test file helps.
    EXPECT_FALSE(HasAdminRights(install));
    EXPECT_FALSE(QFile::exists(HomePath(u"_test_file_delete_me"_qs)));
    EXPECT_FALSE(IsWin9x());
    EXPECT_TRUE(IsWinNT());
}

TEST(IsMainProgramRunning, FollowsTheMainProgramsLock)
{
    EXPECT_FALSE(IsMainProgramRunning());
    int ready[2];
    int finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(finish[1]);
        SingleInstanceLock lock(QString::fromLatin1(SingleInstanceLock::MAIN_PROGRAM_LOCK_NAME));
        const char held = lock.Acquire() ? 1 : 0;
        (void)!write(ready[1], &held, 1);
        char ignored;
        (void)!read(finish[0], &ignored, 1);
        _exit(0);
    }
    close(finish[0]);
    close(ready[1]);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 1);
    EXPECT_TRUE(IsMainProgramRunning());
    close(finish[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(IsMainProgramRunning());
}

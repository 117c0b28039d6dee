/*
 * Exercises the folder and file helpers on real files under the temporary root from TestHome. The
 * first test checks where the data folders lie and what is published in the registry; the others
 * copy, move and delete small trees and then look at what is left on disk. Each test works in
 * sub-folders of its own, so leftovers of one do not disturb another. Paths are built as QString
 * and kept in named UTF-16 strings while the helpers use their pointers.
 */
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/StringHelpers.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString Home()
{
    return QString::fromStdString(TestHome::Root());
}

QString FromWide(LPCWSTR text)
{
    return QString::fromUtf16(text);
}

// Makes the parent folders first and replaces existing content. A failed open marks the test as
// failed but returns from this helper alone.
void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that can't be opened reads as empty, so the tests compare against non-empty content to
// prove that a file exists.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<std::u16string> g_reported;
// Stands in for the string error hook, so its signature must match StringOpErrorFunction. It
// copies by length and needs no terminator.
void Record(LPCVOID source, int, int, int length, LPCWSTR)
{
    g_reported.emplace_back(static_cast<const char16_t*>(source), static_cast<size_t>(length));
}
} // namespace

// The data folder lies under the temporary XDG data folder, with the logon name since that
// path does not hold it, and its sub-folders are made and published.
TEST(DataFolders, LayoutUnderTheDataHome)
{
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    const QString logon = QString::fromLocal8Bit(getpwuid(getuid())->pw_name);
    const QString expected = Home() + "/home/.local/share/VelmoSoftware/Calvoro/" + logon;
    EXPECT_EQ(FromWide(GetUserDataPath()), expected);
    // Compares the two pointers, not the text.
    EXPECT_EQ(GetUserDataPath(), GetUserDataPath());  // computed once, one buffer
    EXPECT_EQ(GetRegString(u"USER_DATA_PATH", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), expected);
    // Mail and settings below it are the user's alone.
    struct stat product {};
    // Looks at the folder above the logon name; the mask drops the file type bits and leaves the
    // permissions.
    ASSERT_EQ(stat(QFile::encodeName(QFileInfo(expected).path()).constData(), &product), 0);
    EXPECT_EQ(product.st_mode & 0777, 0700u);

    // The six getters run while this array is filled, before the loop checks anything. Their
    // pointers are held together, so a buffer shared between getters would make the path
    // comparisons fail.
    const struct {
        LPCWSTR path;
        const char* name;
    } folders[] = {
        {GetTempFilesFolder(), "Temp Files"},   {GetEmailMessagesFolder(), "Email Messages"},
        {GetFiltersFolder(), "Filters"},        {GetEmoticonsFolder(), "Emoticons"},
        {GetCalendarFolder(), "Calendar"},      {GetDictionariesFolder(), "COM_Modules/Dictionaries"},
    };
    for (const auto& folder : folders) {
        EXPECT_EQ(FromWide(folder.path), expected + '/' + folder.name);
        EXPECT_TRUE(QFileInfo(FromWide(folder.path)).isDir()) << folder.name;
    }

    // No Plugins folder yet: the install folder's is given, nothing is made, and kept.
    WriteRegString(u"PATH", Home() + "/install", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_EQ(FromWide(GetPluginsFolder(TRUE)), Home() + "/install/Plugins");
    EXPECT_FALSE(QFileInfo::exists(expected + "/Plugins"));
    EXPECT_EQ(FromWide(GetPluginsFolder(FALSE)), Home() + "/install/Plugins");

    WriteRegString(u"#LastAttach", "C:\\Mail\\Saved\\report.pdf", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // The file name is cut off and backslashes become slashes. A name with no stored value, as in
    // the next call, must give an existing folder under the home instead.
    EXPECT_EQ(GetRememberedFolder(u"#LastAttach", CALVORO_MAIN_KEY), "C:/Mail/Saved");
    const QString documents = GetRememberedFolder(u"#Nothing", CALVORO_MAIN_KEY);
    EXPECT_TRUE(documents.startsWith(Home())) << documents.toStdString();
    EXPECT_TRUE(QFileInfo(documents).isDir());
}

TEST(DataFolders, CopyAndMoveTrees)
{
    const QString source = Home() + "/copy/source";
    WriteFile(source + "/a.txt", "alpha");
    WriteFile(source + "/sub/b.txt", "beta");
    WriteFile(source + "/sub/deeper/c.txt", "gamma");
    QFile::setPermissions(source + "/a.txt", QFileDevice::ReadOwner);  // read-only
    // Already present in the target, so the copy has to replace it and not skip it.
    WriteFile(Home() + "/copy/target/a.txt", "old");

    const std::u16string from = source.toStdU16String();
    const std::u16string to = (Home() + "/copy/target").toStdU16String();
    EXPECT_TRUE(CopyFolder(from.c_str(), to.c_str(), FALSE));
    EXPECT_EQ(ReadFile(Home() + "/copy/target/a.txt"), "alpha");
    EXPECT_EQ(ReadFile(Home() + "/copy/target/sub/deeper/c.txt"), "gamma");
    EXPECT_TRUE(QFileInfo::exists(source + "/a.txt"));

    const std::u16string moved = (Home() + "/copy/moved").toStdU16String();
    EXPECT_TRUE(CopyFolder(from.c_str(), moved.c_str(), TRUE));
    EXPECT_EQ(ReadFile(Home() + "/copy/moved/sub/b.txt"), "beta");
    EXPECT_FALSE(QFileInfo::exists(source + "/a.txt"));
    EXPECT_TRUE(QFileInfo(source + "/sub/deeper").isDir());  // folders stay
}

// A copy that cannot be written leaves the source file in place and says so.
TEST(DataFolders, FailedCopyKeepsTheSource)
{
    const QString source = Home() + "/fail/source";
    WriteFile(source + "/keep.txt", "precious");
    WriteFile(source + "/blocked/inside.txt", "also precious");
    const QString target = Home() + "/fail/target";
    // A plain file holds the name that the sub-folder needs, so inside.txt can't be written while
    // keep.txt can. CopyFolder must go on with what works and still return FALSE for the whole.
    WriteFile(target + "/blocked", "a file where the folder must go");

    const std::u16string from = source.toStdU16String();
    const std::u16string to = target.toStdU16String();
    EXPECT_FALSE(CopyFolder(from.c_str(), to.c_str(), TRUE));
    EXPECT_EQ(ReadFile(source + "/blocked/inside.txt"), "also precious");
    EXPECT_FALSE(QFileInfo::exists(source + "/keep.txt"));  // this one was copied, then moved
    EXPECT_EQ(ReadFile(target + "/keep.txt"), "precious");
}

TEST(DataFolders, OverLongPathsAreSkippedAndReported)
{
    const QString source = Home() + "/long/source";
    WriteFile(source + "/short.txt", "x");
    const QString target = Home() + "/long/" + QString(4000, 'd');
    g_reported.clear();
    const StringOpErrorFunction previous = StringOpErrorHook.exchange(Record);
    const std::u16string from = source.toStdU16String();
    // Together the two parts pass 4200 characters, beyond the 4096 that Linux allows for a path.
    const std::u16string to = (target + '/' + QString(200, 'e')).toStdU16String();
    EXPECT_FALSE(CopyFolder(from.c_str(), to.c_str(), TRUE));
    // The former hook goes back before the ASSERT, which could otherwise leave the test early with
    // Record still installed.
    StringOpErrorHook.store(previous);
    ASSERT_EQ(g_reported.size(), 1u);
    EXPECT_TRUE(QString::fromStdU16String(g_reported[0]).endsWith("/short.txt"));
    EXPECT_TRUE(QFileInfo::exists(source + "/short.txt"));  // never moved through a cut path
}

TEST(DataFolders, DeleteTreeRemovesLinksNotTheirTargets)
{
    const QString outside = Home() + "/outside";
    WriteFile(outside + "/keep.txt", "keep");
    const QString tree = Home() + "/tree";
    WriteFile(tree + "/sub/file.txt", "x");
    WriteFile(tree + "/readonly.txt", "y");
    QFile::setPermissions(tree + "/readonly.txt", QFileDevice::ReadOwner);
    // If the deletion followed this link, it would empty the outside folder; keep.txt is read back
    // afterwards to prove that it did not.
    ASSERT_TRUE(QFile::link(outside, tree + "/sub/link-to-folder"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", tree + "/link-to-file"));

    const std::u16string path = tree.toStdU16String();
    EXPECT_TRUE(DeleteFolderTree(path.c_str()));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(ReadFile(outside + "/keep.txt"), "keep");
    EXPECT_FALSE(DeleteFolderTree(path.c_str()));  // gone already
    // A path that names a file and not a folder must be refused.
    const std::u16string file = (outside + "/keep.txt").toStdU16String();
    EXPECT_FALSE(DeleteFolderTree(file.c_str()));
}

TEST(DataFolders, WritableAndPathParts)
{
    const QString file = Home() + "/attrs/ro.txt";
    WriteFile(file, "z");
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    EXPECT_TRUE(MakeFileWritable(file));
    EXPECT_TRUE(QFile::permissions(file) & QFileDevice::WriteOwner);
    EXPECT_FALSE(MakeFileWritable(Home() + "/attrs/missing.txt"));
    EXPECT_TRUE(ForceDeleteFile(file));
    EXPECT_FALSE(QFileInfo::exists(file));

    // Both kinds of separator count, whatever the platform.
    EXPECT_EQ(StripPath("C:\\dir\\file.cv_mail"), "file.cv_mail");
    EXPECT_EQ(StripPath("/a/b/c.txt"), "c.txt");
    // Just the last extension goes, so file.tar.gz becomes file.tar. The dot in the folder name
    // b.c must not be taken for one when the file itself has none.
    EXPECT_EQ(RemovePathExtension("/a/b.c/file.tar.gz"), "/a/b.c/file.tar");
    EXPECT_EQ(RemovePathExtension("/a/b.c/file"), "/a/b.c/file");
}

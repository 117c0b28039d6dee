/*
 * Checks the path, address, shell, sound, resource and folder-picker functions by calling them and
 * comparing buffers, return codes and files with expected values. Table-driven tests cover the
 * text functions. The tests that start a program write a small script with RecordingScript, let
 * the function under test run it, and read back what it recorded through WaitForLines. Files are
 * made under Root(), and the sound test also changes PATH and the registry for the rest of the
 * process. The folder picker test needs a process without a QApplication at its start, because its
 * first check depends on that.
 */
#include "foundation/DataFolders.h"
#include "foundation/PathFunctions.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ResourceStore.h"
#include "foundation/ShellFunctions.h"
#include "foundation/SystemFunctions.h"
#include "foundation/Utilities.h"
#include "platform/HResult.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <string>

namespace {
using Wide = std::u16string;

QString Root()
{
    return QString::fromStdString(TestHome::Root());
}

Wide Wd(const QString& text)
{
    return text.toStdU16String();
}

// Waits up to five seconds for a file that another process writes.
QStringList WaitForLines(const QString& path, int count)
{
    for (int i = 0; i < 100; ++i) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            // Skipping empty parts drops the piece after the final newline, so four echoed lines
            // count as four and not five.
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
            if (lines.size() >= count)
                return lines;
        }
        // A hundred passes of 50 ms give the five seconds.
        QThread::msleep(50);
    }
    // An empty list makes the caller's comparison fail instead of hanging the test.
    return {};
}

// An executable shell script that appends its folder and each argument to a record file.
QString RecordingScript(const QString& path, const QString& record)
{
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // The quoted "$@" keeps each argument whole, so an argument with a space in it still gives one
    // line. The single arg() call fills both places marked %1.
    script.write(QStringLiteral("#!/bin/sh\npwd >> '%1'\nfor a in \"$@\"; do echo \"$a\" >> '%1'; done\n")
                     .arg(record)
                     .toUtf8());
    // The script must be closed before it is started: this flushes its text, and Linux refuses to
    // execute a file that is still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

TEST(PathFunctions, InPlaceEdits)
{
    struct Case {
        Wide path;
        Wide stripped;      // PathStripPathDyn
        Wide noExtension;   // PathRemoveExtensionDyn
        Wide folder;        // PathRemoveFileSpecDyn
        BOOL folderCut;
        Wide extension;     // PathFindExtensionDyn
        BOOL relative;      // PathIsRelativeDyn
    };
    // Both slashes separate folders, and a dot counts as an extension only in the last part:
    // "/a/b.c/file" has none. A space after the dot also rules it out, as in "a.b c", while
    // ".hidden" is all extension. Only a leading slash or backslash makes a path absolute, so
    // "C:\dir\file.cv_mail" is relative here.
    const Case cases[] = {
        {u"C:\\dir\\file.cv_mail", u"file.cv_mail", u"C:\\dir\\file", u"C:\\dir", TRUE, u".cv_mail", TRUE},
        {u"/a/b.c/file.tar.gz", u"file.tar.gz", u"/a/b.c/file.tar", u"/a/b.c", TRUE, u".gz", FALSE},
        {u"/a/b.c/file", u"file", u"/a/b.c/file", u"/a/b.c", TRUE, u"", FALSE},
        {u"\\mixed/sep\\name.txt", u"name.txt", u"\\mixed/sep\\name", u"\\mixed/sep", TRUE, u".txt", FALSE},
        {u"/file", u"file", u"/file", u"/", TRUE, u"", FALSE},
        {u"/", u"/", u"/", u"/", FALSE, u"", FALSE},
        {u"dir/", u"dir/", u"dir/", u"dir", TRUE, u"", TRUE},
        {u"name", u"name", u"name", u"", TRUE, u"", TRUE},
        {u"a.b c", u"a.b c", u"a.b c", u"", TRUE, u"", TRUE},
        {u".hidden", u".hidden", u"", u"", TRUE, u".hidden", TRUE},
        {u"", u"", u"", u"", FALSE, u"", TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.path).toStdString());
        // The edits change the buffer in place, so each function starts from a fresh copy of the
        // path.
        Wide buffer = c.path;
        PathStripPathDyn(buffer.data());
        // An edit shortens the text with a terminator but cannot change the size of the string
        // object. Rebuilding from c_str() compares only the part before that terminator.
        EXPECT_EQ(Wide(buffer.c_str()), c.stripped);
        buffer = c.path;
        PathRemoveExtensionDyn(buffer.data());
        EXPECT_EQ(Wide(buffer.c_str()), c.noExtension);
        buffer = c.path;
        EXPECT_EQ(PathRemoveFileSpecDyn(buffer.data()), c.folderCut);
        EXPECT_EQ(Wide(buffer.c_str()), c.folder);
        EXPECT_EQ(Wide(PathFindExtensionDyn(c.path.c_str())), c.extension);
        EXPECT_EQ(PathIsRelativeDyn(c.path.c_str()), c.relative);
        // The string forms are the same functions.
        EXPECT_EQ(StripPath(QString::fromStdU16String(c.path)), QString::fromStdU16String(c.stripped));
        EXPECT_EQ(RemovePathExtension(QString::fromStdU16String(c.path)), QString::fromStdU16String(c.noExtension));
    }
    char narrow[] = "C:\\dir\\file.txt";
    // The two edits build on each other: the first leaves "file.txt", the second "file".
    PathStripPathA(narrow);
    PathRemoveExtensionA(narrow);
    EXPECT_STREQ(narrow, "file");
    EXPECT_EQ(PathFindExtensionDyn(nullptr), nullptr);
}

TEST(PathFunctions, AppendAndCanonicalize)
{
    struct Case {
        Wide path;
        Wide more;
        Wide appended;
    };
    // Joining also normalises: backslashes become slashes, and "/a/b" with "../c/./d" loses "b"
    // and the single dot to give "/a/c/d". Surplus ".." parts stop at the root, so "/a" with
    // "../../../etc" gives "/etc".
    const Case cases[] = {
        {u"/home/user", u"file.txt", u"/home/user/file.txt"},
        {u"/home/user/", u"\\sub\\file", u"/home/user/sub/file"},
        {u"C:\\Program Files", u"Calvoro", u"C:/Program Files/Calvoro"},
        {u"/a/b", u"../c/./d", u"/a/c/d"},
        {u"/a", u"../../../etc", u"/etc"},
        {u"", u"name", u"name"},
        {u"/a/b", u"", u"/a/b"},
    };
    for (const Case& c : cases) {
        WCHAR buffer[MAX_PATH] = {};
        // The buffer is zeroed first, which supplies the terminator that this copy leaves out.
        std::copy(c.path.begin(), c.path.end(), buffer);
        EXPECT_TRUE(PathAppendDyn(buffer, c.more.c_str()));
        EXPECT_EQ(Wide(buffer), c.appended);
    }
    // A result that does not fit leaves the path as it was.
    WCHAR full[MAX_PATH] = u"/start";
    // MAX_PATH characters leave no room for a terminator, whatever path they are appended to.
    const Wide longName(MAX_PATH, u'x');
    EXPECT_FALSE(PathAppendDyn(full, longName.c_str()));
    EXPECT_EQ(Wide(full), u"/start");

    char narrow[MAX_PATH] = "/opt";
    EXPECT_TRUE(PathAppendDyn(narrow, "_test_file_delete_me"));
    EXPECT_STREQ(narrow, "/opt/_test_file_delete_me");
    char canonical[MAX_PATH] = {};
    // The "." part vanishes, ".." removes "user", and the separator at the end is kept.
    EXPECT_TRUE(PathCanonicalizeDyn(canonical, "\\home\\.\\user\\..\\other\\"));
    EXPECT_STREQ(canonical, "/home/other/");
    EXPECT_FALSE(PathCanonicalizeDyn(canonical, static_cast<LPCSTR>(nullptr)));
}

TEST(PathFunctions, PathFromFileUrl)
{
    WCHAR path[MAX_PATH];
    // The length goes in as the buffer's capacity and comes back as the length of the result, so
    // it is set again before each call.
    DWORD length = MAX_PATH;
    ASSERT_EQ(PathCreateFromUrlDyn(u"file:///home/user/My%20Mail/a.eml", path, &length, 0), S_OK);
    EXPECT_EQ(Wide(path), u"/home/user/My Mail/a.eml");
    // On success the terminator is not counted: "/home/user/My Mail/a.eml" has 24 characters.
    EXPECT_EQ(length, 24u);
    length = MAX_PATH;
    EXPECT_EQ(PathCreateFromUrlDyn(u"http://example.org/a", path, &length, 0), E_INVALIDARG);
    WCHAR small[4];
    length = 4;
    EXPECT_EQ(PathCreateFromUrlDyn(u"file:///tmp/x", small, &length, 0), E_POINTER);
    // When the buffer is too small the terminator is counted: six characters of "/tmp/x" plus one.
    EXPECT_EQ(length, 7u);
}

TEST(SystemFunctions, CanonicalAddresses)
{
    struct Case {
        Wide url;
        DWORD flags;
        Wide result;
    };
    // The flags choose the steps. Decoding turns "%C5%BC" into one letter, since the bytes are
    // read as UTF-8 first. Without ICU_NO_META the dot parts are resolved, so "/a/./b/../c d"
    // becomes "/a/c%20d"; with it, "/a/../b" stays.
    const Case cases[] = {
        {u"mailto:a%40b.org?subject=Hi%20there", ICU_DECODE | ICU_NO_ENCODE, u"mailto:a@b.org?subject=Hi there"},
        {u"Za%C5%BC%C3%B3%C5%82%C4%87", ICU_DECODE | ICU_NO_ENCODE, u"Zażółć"},
        {u"caf%E9", ICU_DECODE | ICU_NO_ENCODE, u"café"},  // not UTF-8: the system code page
        {u"http://host/a/./b/../c d", ICU_ENCODE_SPACES_ONLY, u"http://host/a/c%20d"},
        {u"http://host/a/../b", ICU_NO_META | ICU_NO_ENCODE, u"http://host/a/../b"},
    };
    for (const Case& c : cases) {
        WCHAR buffer[200];
        DWORD length = 200;
        ASSERT_TRUE(InternetCanonicalizeUrlDyn(c.url.c_str(), buffer, &length, c.flags));
        EXPECT_EQ(Wide(buffer), c.result);
        EXPECT_EQ(length, c.result.size());
    }
    WCHAR tiny[3];
    DWORD length = 3;
    EXPECT_FALSE(InternetCanonicalizeUrlDyn(u"abcdef", tiny, &length, ICU_NO_ENCODE));
    // A failed call reports the size to allocate, six characters and the terminator.
    EXPECT_EQ(length, 7u);
}

TEST(ShellFunctions, SpecialFolders)
{
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathDyn(0, path, CSIDL_LOCAL_APPDATA, FALSE));
    EXPECT_EQ(QString::fromUtf16(path), qEnvironmentVariable("XDG_DATA_HOME"));
    // Creation is asked for by the flag inside the folder number, while the last argument stays
    // FALSE.
    ASSERT_TRUE(SHGetSpecialFolderPathDyn(0, path, CSIDL_STARTUP | CSIDL_FLAG_CREATE, FALSE));
    EXPECT_EQ(QString::fromUtf16(path), qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart"_qs);
    EXPECT_TRUE(QDir(QString::fromUtf16(path)).exists());
    char narrow[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathDyn(0, narrow, CSIDL_DESKTOP, TRUE));
    EXPECT_EQ(QString::fromLatin1(narrow), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // An unsupported folder number fails even with creation requested.
    EXPECT_FALSE(SHGetSpecialFolderPathDyn(0, path, 0x0024 /* the system folder */, TRUE));
}

TEST(ShellFunctions, ExecuteStartsProgramsWithoutAShell)
{
    const QString folder = Root() + u"/execute"_qs;
    ASSERT_TRUE(QDir().mkpath(folder + u"/work"_qs));
    const QString record = folder + u"/record"_qs;
    const Wide tool = Wd(RecordingScript(folder + u"/tool"_qs, record));
    const Wide work = Wd(folder + u"/work"_qs);
    // Only the double quotes have a meaning here: they group "a b". The semicolon, backquotes and
    // $HOME must reach the program as plain text. By the ShellExecute convention a result above 32
    // means success, and lower values are error codes.
    EXPECT_GT(ShellExecuteDyn(0, u"open", tool.c_str(), u"\"a b\" c;touch`x` $HOME", work.c_str(), SW_HIDE), 32);
    // Four lines are due: the working folder and three arguments.
    const QStringList lines = WaitForLines(record, 4);
    EXPECT_EQ(lines, (QStringList{folder + u"/work"_qs, u"a b"_qs, u"c;touch`x`"_qs, u"$HOME"_qs}));

    const Wide missing = Wd(folder + u"/missing"_qs);
    EXPECT_EQ(ShellExecuteDyn(0, nullptr, missing.c_str(), nullptr, nullptr, SW_HIDE), SE_ERR_FNF);
    EXPECT_EQ(ShellExecuteDyn(0, u"print", tool.c_str(), nullptr, nullptr, SW_HIDE), SE_ERR_NOASSOC);
    EXPECT_EQ(OpenAsRunDllDyn(0, nullptr, tool.c_str(), SW_HIDE), 0);
}

TEST(SystemFunctions, SoundsGoToThePlayerAsOneArgument)
{
    const QString folder = Root() + u"/player"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString record = folder + u"/record"_qs;
    RecordingScript(folder + u"/pw-play"_qs, record);
    // Putting the folder first in PATH makes a lookup of "pw-play" find the recording script
    // before an installed player.
    qputenv("PATH", (folder + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());

    // The space and semicolon in the name would split it if a shell ever parsed the command.
    const QString sound = folder + u"/new mail; rm -rf.wav"_qs;
    QFile(sound).open(QIODevice::WriteOnly);
    EXPECT_TRUE(PlaySoundDyn(Wd(sound).c_str(), nullptr, SND_FILENAME));  // waits for the player
    // The player inherits the test's current folder, which is therefore the first recorded line.
    EXPECT_EQ(WaitForLines(record, 2), (QStringList{QDir::currentPath(), sound}));
    EXPECT_FALSE(PlaySoundDyn(Wd(folder + u"/none.wav"_qs).c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    // The record is appended to, so it must go before the alert runs are counted.
    QFile::remove(record);

    // "BEEP_STOP" holds the alert; a value longer than one digit counts as 0.
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    ASSERT_TRUE(WriteRegString(u"BEEP_STOP", u"1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    PlayAlertBeep();
    ASSERT_TRUE(WriteRegString(u"BEEP_STOP", u"10"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    PlayAlertBeep();
    const QStringList lines = WaitForLines(record, 2);
    // Each run adds two lines, the folder and the sound file. Had the first call played as well,
    // there would be four.
    ASSERT_EQ(lines.size(), 2);  // one run only
    QFile tones(lines[1]);
    ASSERT_TRUE(tones.open(QIODevice::ReadOnly));
    const QByteArray wave = tones.readAll();
    EXPECT_EQ(wave, AlertTonesWave());
    // Three tones of 20 ms, 16-bit mono at 22050 Hz, after the 44-byte header.
    EXPECT_EQ(wave.size(), 44 + 3 * 441 * 2);
    EXPECT_EQ(wave.left(4), "RIFF");
}

TEST(ResourceStore, NumberedEntriesOfADeliverable)
{
    constexpr HINSTANCE module = u"foundation_test";
    QFile text(QStringLiteral(RESOURCE_DIR "/text101.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(LoadResourceText(101, u"TEXT", module), "first line\r\nsecond");
    EXPECT_EQ(LoadResourceText(102, u"TEXT", module), "");
    EXPECT_EQ(LoadResourceText(101, u"TEXT", nullptr), "");  // the main program has no such entry

    const QString target = Root() + u"/sound.wav"_qs;
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Filling the target with old bytes checks that saving replaces the content and does not
    // merely write over its beginning.
    old.write(QByteArray(5000, 'o'));
    old.close();
    ASSERT_TRUE(SaveResourceToFile(7, u"WAVE", Wd(target).c_str(), module));
    QFile saved(target);
    QFile source(QStringLiteral(RESOURCE_DIR "/sound7.bin"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), source.readAll());
    EXPECT_FALSE(SaveResourceToFile(8, u"WAVE", Wd(target).c_str(), module));
    EXPECT_FALSE(SaveResourceToFile(7, u"WAVE", Wd(Root() + u"/no/such/folder/x"_qs).c_str(), module));
}

TEST(ShellFunctions, FolderPicker)
{
    WCHAR path[MAX_PATH] = u"/";
    EXPECT_FALSE(BrowseForFolder(0, path, MAX_PATH, u"Pick"));  // no GUI in this process yet

    int argc = 1;
    char name[] = "test";
    // QApplication keeps references to argc and argv, so both are locals that outlive it.
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const QString start = Root() + u"/start"_qs;
    const QString chosen = Root() + u"/chosen"_qs;
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(QDir().mkpath(chosen));
    QString shownAt;
    QString title;
    // BrowseForFolder blocks while its dialog is open, so the answer has to be queued before the
    // call. The zero timer then fires inside the dialog's own event loop, where the dialog is the
    // active modal widget.
    auto answer = [&](bool accept) {
        // The flag is captured by value because the parameter is gone when the timer fires. The
        // strings captured by reference live until the test ends.
        QTimer::singleShot(0, [&, accept] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shownAt = dialog->directory().absolutePath();
            title = dialog->windowTitle();
            if (!accept) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(chosen);
            // QFileDialog::accept is protected, so the slot is called by name; the direct
            // connection runs it at once.
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
    };
    const Wide initial = Wd(start);
    std::copy(initial.begin(), initial.end() + 1, path);
    answer(true);
    ASSERT_TRUE(BrowseForFolder(0, path, MAX_PATH, u"Where to save?"));
    EXPECT_EQ(shownAt, start);
    EXPECT_EQ(title, u"Where to save?"_qs);
    EXPECT_EQ(QString::fromUtf16(path), chosen);

    answer(false);
    EXPECT_FALSE(BrowseForFolder(0, path, MAX_PATH, u"Where to save?"));
    // Cancelling leaves the buffer with the folder from the earlier choice.
    EXPECT_EQ(QString::fromUtf16(path), chosen);
}
} // namespace

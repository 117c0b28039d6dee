// A full profile backed up through the dialogs and restored into a clean profile, each in
// its own process; damaged backups refused; the automatic backup of a fresh profile; a
// restore while the main program runs.
#include "ProfileProcess.h"

#include "foundation/SingleInstanceLock.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {
QString Home()
{
    return QString::fromStdString(TestHome::Root());
}

// The check is EXPECT and not ASSERT because ASSERT cannot be used in a function that returns a
// value. A failed install is recorded, the folder is returned all the same, and the calling test
// goes on.
QString Install(const ProfileProcess& profile)
{
    const QString folder = profile.Root() + u"/install"_qs;
    EXPECT_EQ(profile.Run({u"install"_qs, folder}), 0);
    return folder;
}

// Keeps just the output lines that report a message box, so tests can compare which boxes came up
// and in what order. This relies on one box taking one line: a line break inside a box's text
// arrives as a backslash and an n, as the check for the backup folder's name shows.
QStringList Boxes(const QString& output)
{
    QStringList boxes = output.split(u'\n', Qt::SkipEmptyParts);
    boxes.removeIf([](const QString& line) { return !line.startsWith(u"box|"_qs); });
    return boxes;
}

// "relative path digest" of every file below the folder.
QStringList Digests(const QString& folder)
{
    // Paths are relative to the folder, so two trees in different places give equal lists when
    // their names and contents agree. The digest is qHash, good for comparing lists made in this
    // process and not for storing. Hidden files are not listed.
    QStringList lines;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        lines << path.mid(folder.size()) + u' ' + QString::number(qHash(file.readAll()));
    }
    // QDirIterator promises no order, so the lines are sorted before lists are compared.
    lines.sort();
    return lines;
}

// QFile::copy does not overwrite, so the target has to be a folder not used before; a file already
// there would keep its old contents. Folders that hold no files are not recreated.
void CopyTree(const QString& from, const QString& to)
{
    // Hidden files are copied too, so that the copy differs from the original backup by the
    // intended damage alone.
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(path, target);
    }
}

// One backup made once for the whole program: a profile with everything the suite keeps.
struct Source {
    ProfileProcess profile{u"source"_qs};
    QString base;
    QString config;
    QStringList dump;
    QString backupOutput;
};

// Builds the shared backup on the first call and returns the same one afterwards, so the tests
// that use it can run in either order or alone. The object is never deleted and lives until the
// process ends. Inside the lambda a failed step is recorded with EXPECT, and the tests then fail
// on what they compare.
Source& Backed()
{
    static Source* source = [] {
        auto* s = new Source;
        Install(s->profile);
        EXPECT_EQ(s->profile.Run({u"fixture"_qs, u"2000"_qs}), 0);
        // The dialog is given this parent folder, while the backup is expected one level below, in
        // CV_CONFIG.
        s->base = Home() + u"/stick/"_qs;
        s->config = s->base + u"CV_CONFIG"_qs;
        EXPECT_EQ(s->profile.Run({u"backup-dialog"_qs, s->base, QDir::currentPath() + u"/screenshots"_qs},
                                 &s->backupOutput),
                  0)
            << s->backupOutput.toStdString();
        // The dump must be taken while the data folder is still in its place. After the rename
        // below, the same profile would no longer find its files.
        s->dump = s->profile.Dump();
        // The restore happens on another machine: the source's files are not there.
        QDir().rename(s->profile.DataFolder(), s->profile.DataFolder() + u".moved"_qs);
        return s;
    }();
    return *source;
}
} // namespace

TEST(BackupRoundTrip, DialogsCarryAProfileIntoACleanOne)
{
    Source& source = Backed();
    const QStringList backupBoxes = Boxes(source.backupOutput);
    // ASSERT stops the test here if the count is wrong, because both entries are indexed next.
    ASSERT_EQ(backupBoxes.size(), 2) << source.backupOutput.toStdString();
    EXPECT_TRUE(backupBoxes[0].startsWith(u"box|ERROR!|This directory has invalid name."_qs)) << backupBoxes[0].toStdString();
    // The doubled backslash matches the two characters that the helper prints for a line break.
    EXPECT_TRUE(backupBoxes[1].contains(u"Configuration backed up in directory:\\n"_qs + source.config))
        << backupBoxes[1].toStdString();
    EXPECT_TRUE(QFile::exists(QDir::currentPath() + u"/screenshots/backup_main_dialog.png"_qs));
    EXPECT_TRUE(QFile::exists(QDir::currentPath() + u"/screenshots/backup_dialog.png"_qs));

    ProfileProcess clean(u"clean"_qs);
    Install(clean);
    QString output;
    ASSERT_EQ(clean.Run({u"restore-dialog"_qs, source.config + u"/"_qs, QDir::currentPath() + u"/screenshots"_qs},
                        &output),
              0)
        << output.toStdString();
    // The whole list is compared, so an additional warning or error box during the restore fails
    // the test as well.
    EXPECT_EQ(Boxes(output), QStringList{u"box|INFO|To apply changes, you have to restart the application.|64"_qs});
    EXPECT_TRUE(QFile::exists(QDir::currentPath() + u"/screenshots/restore_dialog.png"_qs));
    const QStringList restored = clean.Dump();
    EXPECT_EQ(FirstDifference(restored, source.dump), "");
    // Spot checks, so that an empty dump on both sides cannot pass.
    for (const QString& expected : {u"filter casino"_qs, u"event Dentist"_qs, u"event Review"_qs,
                                    u"contact Ann Smith\tann@example.org"_qs}) {
        EXPECT_TRUE(std::any_of(restored.begin(), restored.end(), [&](const QString& l) { return l.startsWith(expected); }))
            << expected.toStdString();
    }
    // One "mail" line is expected for each of the 2000 messages the fixture was asked for. A
    // restore that lost some would fail here even if the source's dump had lost the same ones.
    EXPECT_EQ(std::count_if(restored.begin(), restored.end(), [](const QString& l) { return l.startsWith(u"mail "_qs); }),
              2000);
}

TEST(BackupRoundTrip, DamagedBackupIsRefusedAndChangesNothing)
{
    // A small backup of its own, copied afresh for every kind of damage.
    ProfileProcess small(u"small"_qs);
    Install(small);
    ASSERT_EQ(small.Run({u"fixture"_qs, u"40"_qs}), 0);
    const QString config = Home() + u"/small/CV_CONFIG"_qs;
    QDir().mkpath(config);
    ASSERT_EQ(small.Run({u"backup"_qs, config}), 0);
    ProfileProcess target(u"untouched"_qs);
    Install(target);
    // All the cases share this one target and this one snapshot. It can serve them all because a
    // refused restore must leave the profile as it was; a case that did change something would
    // also disturb the cases after it.
    const QStringList before = target.Dump();
    const struct {
        const char* name;
        std::function<void(const QString&)> damage;
        const char* named; // the file the refusal names
    } cases[] = {
        {"one byte changed", [](const QString& f) {
             // Whichever message file the iterator gives first will do. There has to be at least
             // one, which the fixture's 40 messages provide.
             QDirIterator it(f + u"/email_messages"_qs, QDir::Files, QDirIterator::Subdirectories);
             QFile file(it.next());
             file.open(QIODevice::ReadWrite);
             file.seek(10);
             char c = 0;
             file.getChar(&c);
             // getChar moved the position to 11, so it goes back to 10 to overwrite the byte just
             // read. XOR with 1 flips the lowest bit, for example 0x61 becomes 0x60, so the byte
             // is sure to differ while the file keeps its size. A comparison of sizes alone would
             // miss this damage.
             file.seek(10);
             file.putChar(char(c ^ 1));
         }, "email_messages/"},
        {"a file cut", [](const QString& f) { QFile(f + u"/wab.cv_wab"_qs).resize(9); }, "wab.cv_wab"},
        {"a file missing", [](const QString& f) { QFile::remove(f + u"/main_reg.dat"_qs); }, "main_reg.dat"},
        {"a file added", [](const QString& f) {
             // Opening for writing is enough to create an empty file, closed when the lambda ends.
             // Everything that was backed up is still intact here; the additional file alone must
             // bring the refusal.
             QFile file(f + u"/Emoticons/new.png"_qs);
             file.open(QIODevice::WriteOnly);
         }, "Emoticons/new.png"},
        {"an unfinished backup", [](const QString& f) {
             // The contents are complete in this case too. The mere presence of this marker must
             // stop the restore, and the automatic backup test checks that a finished run leaves
             // none behind.
             QFile file(f + u"/backup_unfinished"_qs);
             file.open(QIODevice::WriteOnly);
         }, "backup_unfinished"},
        {"an older backup without sums, cut", [](const QString& f) {
             // With the list of sums gone there is nothing to compare the file with, so the
             // missing three bytes have to be noticed from the file itself.
             QFile::remove(f + u"/backup_checksums.txt"_qs);
             QFile file(f + u"/email_reg.dat"_qs);
             file.resize(file.size() - 3);
         }, "email_reg.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is part of the path, so each case gets a fresh folder and damage does not
        // add up. The last component stays CV_CONFIG, as in the undamaged backup.
        const QString copy = Home() + u"/damaged/"_qs + QString::fromLatin1(c.name) + u"/CV_CONFIG"_qs;
        CopyTree(config, copy);
        c.damage(copy);
        QString output;
        // Exit code 3 is the helper's answer for a restore that was turned down. It differs from
        // the -1 that Run returns for a crash or a timeout, so a crash cannot pass as a refusal.
        EXPECT_EQ(target.Run({u"restore"_qs, copy}, &output), 3) << output.toStdString();
        EXPECT_TRUE(output.startsWith(u"refused "_qs) && output.contains(QString::fromLatin1(c.named)))
            << output.toStdString();
        EXPECT_EQ(FirstDifference(target.Dump(), before), "") << "nothing is restored from a damaged backup";
    }
}

TEST(BackupRoundTrip, MessageChangedInPlaceIsBackedUpAgain)
{
    ProfileProcess profile(u"changing"_qs);
    Install(profile);
    ASSERT_EQ(profile.Run({u"fixture"_qs, u"30"_qs}), 0);
    const QString config = Home() + u"/changing/CV_CONFIG"_qs;
    QDir().mkpath(config);
    ASSERT_EQ(profile.Run({u"backup"_qs, config}), 0);
    ASSERT_EQ(profile.Run({u"touch-message"_qs}), 0);
    // The second backup goes into the folder that already holds the first one, so the changed
    // message is met by an older copy under the same name.
    ASSERT_EQ(profile.Run({u"backup"_qs, config}), 0);
    // Equal lists mean more than an updated message: no file is missing from the backup and none
    // is left over in it.
    EXPECT_EQ(FirstDifference(Digests(config + u"/email_messages"_qs), Digests(profile.DataFolder() + u"/Email Messages"_qs)), "");
}

TEST(BackupRoundTrip, AutomaticBackupOfAFreshProfileKeepsTheMailBackup)
{
    const QString config = Home() + u"/auto/CV_CONFIG"_qs;
    ProfileProcess old(u"old"_qs);
    Install(old);
    ASSERT_EQ(old.Run({u"fixture"_qs, u"20"_qs}), 0);
    QDir().mkpath(config);
    ASSERT_EQ(old.Run({u"backup"_qs, config}), 0);
    const QStringList mail = Digests(config + u"/email_messages"_qs);
    // Makes sure there is something to lose. Without it, the later comparison could succeed on two
    // empty lists.
    ASSERT_EQ(mail.size(), 20);

    // A new machine still pointing its automatic backup at the stick it restores from.
    ProfileProcess fresh(u"fresh"_qs);
    Install(fresh);
    ASSERT_EQ(fresh.Run({u"fixture"_qs, u"0"_qs}), 0);
    // The -1 stands for the timeout here: after 1000 ms RunProgram gives up, and its QProcess
    // kills the program on going out of scope. The program has to be gone before the automatic run
    // below starts in the same profile.
    ASSERT_EQ(fresh.RunProgram(QStringLiteral(BACKUP_PROGRAM), {u"2"_qs}, 1000), -1)
        << "without \"1\" the program shows its window and waits";
    // What the main window stores: the automatic backup on, into that folder.
    ASSERT_EQ(fresh.Run({u"set-auto"_qs, config}), 0);
    EXPECT_EQ(fresh.RunProgram(QStringLiteral(BACKUP_PROGRAM), {u"1"_qs}, 60000), 0);
    // The fresh profile has no messages while the backup has 20. A plain mirror that deletes
    // extras would empty the backup, so the digests taken before the run must still match.
    EXPECT_EQ(FirstDifference(Digests(config + u"/email_messages"_qs), mail), "") << "an empty mail folder wiped nothing";
    EXPECT_FALSE(QFile::exists(config + u"/backup_unfinished"_qs)) << "the run finished";
    EXPECT_TRUE(QFile::exists(config + u"/main_reg.dat"_qs));
}

TEST(BackupRoundTrip, RestoreWaitsForTheMainProgramToClose)
{
    Source& source = Backed();
    ProfileProcess target(u"running"_qs);
    Install(target);
    const QStringList before = target.Dump();
    // This test process plays the main program by holding its lock. The restore runs in a child
    // process, so the lock has to be visible from one process to another. The snapshot above is
    // taken before the lock is held.
    SingleInstanceLock mainProgram(QString::fromLatin1(SingleInstanceLock::MAIN_PROGRAM_LOCK_NAME));
    ASSERT_TRUE(mainProgram.Acquire());
    QString output;
    EXPECT_EQ(target.Run({u"restore-dialog"_qs, source.config}, &output), 3);
    // This is the only box expected: the restore ends at the warning and never gets to the message
    // about restarting.
    EXPECT_EQ(Boxes(output), QStringList{u"box|WARNING!|An instance of Calvoro is running in background - please close "
                                         "it now!|49"_qs});
    EXPECT_EQ(FirstDifference(target.Dump(), before), "");
}

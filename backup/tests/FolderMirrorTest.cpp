// Copying data folders into a backup and back, and the filters' drop-in export.
#include "foundation/FolderMirror.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "testsupport/TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// The modification time is set secondsAgo back from now. Two versions of equal length can thus be
// given different times without the test having to wait.
void Write(const QString& path, const QByteArray& bytes, int secondsAgo = 100)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    // The marker lets a comparison tell a file that cannot be opened from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// "path=content" below the folder, sorted, hidden files included.
QStringList Tree(const QString& folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The + 1 drops the slash after the folder, so "<folder>/sub/b.txt" is listed as
        // "sub/b.txt=...". Hidden files matter because the leftover of a stopped copy begins with
        // a dot.
        lines << path.mid(folder.size() + 1) + u'=' + QString::fromLatin1(Read(path));
    }
    lines.sort();
    return lines;
}

class Folders : public testing::Test {
protected:
    void SetUp() override
    {
        m_root = QString::fromStdString(TestHome::Root()) + u"/mirror_"_qs +
                 QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run may have left. The target is not created here, so a test that
        // needs files in it writes them itself.
        QDir(m_root).removeRecursively();
        source = m_root + u"/source"_qs;
        target = m_root + u"/target"_qs;
        Write(source + u"/a.txt"_qs, "alpha");
        Write(source + u"/sub/deep/b.txt"_qs, "beta");
    }
    QString m_root, source, target;
};
} // namespace

TEST_F(Folders, MirrorWithAndWithoutDeletingExtras)
{
    Write(target + u"/only_here.txt"_qs, "extra");
    Write(target + u"/gone/c.txt"_qs, "old folder");
    Write(target + u"/.cvpart~a.txt"_qs, "a copy that was stopped");
    // The order matters, since the extras are written once, before the loop. The pass without
    // deleting has to find them and leave them; the second pass then removes them.
    for (bool deleteExtra : {false, true}) {
        SCOPED_TRACE(deleteExtra ? "with delete" : "without delete");
        std::vector<CopiedFile> copied;
        MirrorOptions options{deleteExtra, false, [&](const CopiedFile& file) { copied.push_back(file); }};
        // The source has a trailing slash and the target has none. The expected paths are the same
        // as without it.
        ASSERT_TRUE(MirrorFolder(source + u"/"_qs, target, options));
        QStringList expected{u"a.txt=alpha"_qs, u"sub/deep/b.txt=beta"_qs};
        if (!deleteExtra)
            expected << u"gone/c.txt=old folder"_qs << u"only_here.txt=extra"_qs;
        expected.sort();
        EXPECT_EQ(Tree(target), expected) << "the stopped copy's leftover is gone either way";
        // The first pass copies both source files. The second finds them in the target with equal
        // sizes, so it reports no copies although it deletes extras.
        EXPECT_EQ(copied.size(), deleteExtra ? 0u : 2u) << "what is there already is not copied again";
    }
}

TEST_F(Folders, SameSizeChangeIsCopiedWhenTimesAreCompared)
{
    ASSERT_TRUE(MirrorFolder(source, target, {false, true, {}}));
    // "ALPHA" has the same five bytes in length as "alpha" and is about 90 seconds newer, so only
    // the time can give the change away.
    Write(source + u"/a.txt"_qs, "ALPHA", 10);
    ASSERT_TRUE(MirrorFolder(source, target, {false, false, {}}));
    EXPECT_EQ(Read(target + u"/a.txt"_qs), "alpha") << "equal sizes alone hide the change";
    std::vector<CopiedFile> copied;
    ASSERT_TRUE(MirrorFolder(source, target, {false, true, [&](const CopiedFile& f) { copied.push_back(f); }}));
    EXPECT_EQ(Read(target + u"/a.txt"_qs), "ALPHA");
    // Just a.txt is copied again. The untouched b.txt must not look changed when times are
    // compared.
    ASSERT_EQ(copied.size(), 1u);
    QByteArray sha;
    ASSERT_TRUE(HashFile(target + u"/a.txt"_qs, sha));
    EXPECT_EQ(copied[0].sha256, sha) << "the digest taken while copying is the copy's";

    Write(source + u"/sub/deep/b.txt"_qs, "BETA", 5);
    ASSERT_TRUE(CopyFolderTree(source, target));
    EXPECT_EQ(Read(target + u"/sub/deep/b.txt"_qs), "BETA") << "the plain copy copies everything";
}

TEST_F(Folders, FilesOfOneFolderAndShortPaths)
{
    Write(target + u"/old.txt"_qs, "old");
    Write(target + u"/keep/inner.txt"_qs, "inner");
    // Deletes the files that lie directly in the folder and leaves subfolders alone, so
    // keep/inner.txt survives. CopyFolderFiles below has the same limit: sub/deep/b.txt is not
    // brought over.
    DeleteFolderFiles(target);
    EXPECT_EQ(Tree(target), QStringList{u"keep/inner.txt=inner"_qs});
    ASSERT_TRUE(CopyFolderFiles(source, target));
    EXPECT_EQ(Tree(target), (QStringList{u"a.txt=alpha"_qs, u"keep/inner.txt=inner"_qs}));
    DeleteFolderFiles(u"/"_qs);   // never the root or a drive
    DeleteFolderFiles(u"C:\\"_qs);
    EXPECT_TRUE(QFile::exists(u"/bin"_qs));
    // Deleting extras is switched on here. If an unreadable source were taken for an empty one,
    // the whole target would be emptied; the call has to fail before it deletes anything.
    EXPECT_FALSE(MirrorFolder(m_root + u"/no_such_folder"_qs, target, {true, true, {}}));
    EXPECT_EQ(Tree(target).size(), 2) << "a source that cannot be listed deletes nothing";
}

TEST_F(Folders, FiltersExportAsNewDropInsWithoutOverwriting)
{
    const QString folder = m_root + u"/Filters"_qs;
    QDir().mkpath(folder);
    // Occupies a name of the kind the export uses, so the export must find free names and leave
    // this file's contents as they are.
    Write(folder + u"/BKP0000.dat"_qs, "someone's drop-in");
    CSpamFilterCollection collection(folder + u"/mail_filters.bin"_qs, FALSE);
    for (const char* text : {"one", "two", "three"}) {
        CSpamFilter filter;
        filter.sText = QString::fromLatin1(text);
        collection.Add(filter, FALSE);
    }
    // The export's names are not predicted. What was there before is subtracted from what is there
    // afterwards, which leaves the new files.
    const QStringList before = QDir(folder).entryList({u"*.dat"_qs}, QDir::Files);
    ASSERT_TRUE(collection.ExportFiltersAsFiles(folder));
    QStringList added = QDir(folder).entryList({u"BKP*.dat"_qs}, QDir::Files);
    for (const QString& name : before)
        added.removeOne(name);
    EXPECT_EQ(added.size(), 3);
    EXPECT_EQ(Read(folder + u"/BKP0000.dat"_qs), "someone's drop-in");
    // Taken away so that the exported files are the BKP drop-ins left to import. The second
    // collection starts from a file name that was never written, so its three filters can come
    // only from the folder.
    QFile::remove(folder + u"/BKP0000.dat"_qs);
    CSpamFilterCollection imported(folder + u"/other.bin"_qs, TRUE);
    ASSERT_EQ(imported.GetCount(), 3);
    QStringList texts;
    for (int i = 0; i < 3; ++i) {
        CSpamFilter filter;
        imported.GetAt(i, filter);
        texts << filter.sText;
    }
    // The order in which drop-ins are read is not part of the check. Sorted as text, "three" comes
    // before "two".
    texts.sort();
    EXPECT_EQ(texts, (QStringList{u"one"_qs, u"three"_qs, u"two"_qs}));
}

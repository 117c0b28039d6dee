/*
 * Runs the mail search dialog against small stores of known messages and compares the subjects it
 * lists with the expected ones. Messages are stored first, then Open builds a dialog, Child fills
 * in the controls by their numeric ids, and a click on "1486" runs the search, which has ended by
 * the time the click returns. The tests also watch the find cache file that a body search writes
 * into a mail folder, and the folder and user flag taken from the registry when no folder is
 * given.
 */
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "mailui/folders/CEmailFindDlg.h"
#include "mailui/folders/tests/FoldersTestStore.h"
#include "testsupport/DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTimeEdit>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <memory>

namespace {
class FolderSearch : public FoldersTestStore {
protected:
    void SetUp() override
    {
        FoldersTestStore::SetUp();
        // A blank folder here keeps a choice stored earlier from narrowing a search that is opened
        // without a folder.
        WriteRegString(u"_FIND_FOLDER", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
    CEmailFindDlg& Open(const QString& folder, bool userFolder)
    {
        dialog = std::make_unique<CEmailFindDlg>(folder, userFolder);
        dialog->show();
        QCoreApplication::processEvents();
        return *dialog;
    }
    template <typename T>
    T* Child(const char* id) const
    {
        // Controls carry their numeric id as object name. ASSERT_NE would not compile in a
        // function that returns a value, so a missing id is recorded as a failure and null is
        // returned.
        T* found = dialog->findChild<T*>(QString::fromLatin1(id));
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    QStringList Found() const
    {
        QStringList subjects;
        for (const CCachedEmail& row : dialog->Results())
            subjects << row.m_sSubject;
        // Sorting makes the comparison independent of the result order. It is case-sensitive, so
        // expected lists need "HELLO again" before "Hello World", as 'E' comes before 'e'.
        subjects.sort();
        return subjects;
    }
    // A file that cannot be opened gives an empty array, and two of those compare equal, so the
    // caller checks first that the file exists.
    static QByteArray Hash(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5)
                                              : QByteArray();
    }
    std::unique_ptr<CEmailFindDlg> dialog;
};

// A message whose raw text is exactly size bytes long.
std::string SizedMessage(const QString& subject, size_t size)
{
    // The padding is a size_t difference, so size must not be smaller than the headers or it wraps
    // round. For "exactly 1024" the headers take 116 bytes and 908 x's follow.
    std::string raw = RawMessage(u"Sam <sam@x.example>"_qs, subject, "");
    raw.append(size - raw.size(), 'x');
    return raw;
}
} // namespace

TEST_F(FolderSearch, CriteriaTable)
{
    StoreMessage(u"USER_Box"_qs, RawMessage(u"Ann <ann@x.example>"_qs, u"Hello World"_qs));
    StoreMessage(u"USER_Box"_qs, RawMessage(u"Bob <bob@x.example>"_qs, u"HELLO again"_qs, "body",
                                            u"Me <me@home.example>"_qs, u"Tue, 2 Jan 2024 10:00:00 +0000"_qs));
    StoreMessage(u"USER_Box"_qs, SizedMessage(u"exactly 1024"_qs, 1024));
    StoreMessage(u"USER_Box"_qs, SizedMessage(u"just over"_qs, 1025));
    CEmailFolderCache index;
    ASSERT_TRUE(index.SetFolder(u"USER_Box"_qs));
    ASSERT_TRUE(index.Load(TRUE));
    // The bound is taken from the index, so it equals the stored moment of "HELLO again" in
    // whatever form the date was saved.
    QDateTime second;
    for (int i = 0; i < index.GetCount(); ++i)
        if (index.GetAt(i).m_sSubject == u"HELLO again"_qs)
            second = index.GetAt(i).m_dtDate.ToQDateTime();
    ASSERT_TRUE(second.isValid());

    struct Case {
        const char* name;
        std::function<void()> set;
        QStringList found;
    };
    const std::vector<Case> cases = {
        {"same moment as both bounds", [&] {
             // The upper bound in "1496" includes its own moment, as the next case shows, so an
             // empty result means that the lower bound in "1157" excludes it.
             Child<QCheckBox>("1157_check")->setChecked(true);
             Child<QDateTimeEdit>("1157")->setDateTime(second);
             Child<QCheckBox>("1496_check")->setChecked(true);
             Child<QDateTimeEdit>("1496")->setDateTime(second);
         }, {}},
        {"before includes its moment", [&] {
             Child<QCheckBox>("1496_check")->setChecked(true);
             Child<QDateTimeEdit>("1496")->setDateTime(second);
             Child<QComboBox>("8043")->setCurrentText(u"hello"_qs);
         }, {u"HELLO again"_qs, u"Hello World"_qs}},
        {"1 kb is more than 1024 bytes", [&] {
             // The limit is 1 * 1024 bytes and the comparison is strict, so the 1024-byte message
             // stays out and the 1025-byte one is found.
             Child<QCheckBox>("1047")->setChecked(true);
             Child<QSpinBox>("1489")->setValue(1);
             Child<QRadioButton>("1490")->setChecked(true);
         }, {u"just over"_qs}},
        {"case off finds capitals", [&] { Child<QComboBox>("8043")->setCurrentText(u"hello"_qs); },
         {u"HELLO again"_qs, u"Hello World"_qs}},
        {"case on does not", [&] {
             Child<QComboBox>("8043")->setCurrentText(u"Hello"_qs);
             Child<QCheckBox>("1048")->setChecked(true);
         }, {u"Hello World"_qs}},
        {"sender text", [&] { Child<QComboBox>("1218")->setCurrentText(u"bob@"_qs); }, {u"HELLO again"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog per case starts with fresh controls, and it must exist before set runs,
        // because the lambdas reach its controls through Child.
        Open(u"Box"_qs, true);
        c.set();
        Child<QPushButton>("1486")->click();
        EXPECT_EQ(Found(), c.found);
        EXPECT_EQ(Child<QProgressBar>("1229")->value(), 100);
        // None of these criteria needs the message bodies, so no find cache is written.
        EXPECT_FALSE(dialog->CachesSaved());
    }
}

TEST_F(FolderSearch, BodySearchFillsTheCacheOnceAndListsFoldersByName)
{
    StoreMessage(u"CV_trash"_qs, RawMessage(u"Ann <ann@x.example>"_qs, u"old plans"_qs, "the secret recipe"));
    StoreMessage(u"USER_Kitchen"_qs, RawMessage(u"Bob <bob@x.example>"_qs, u"dinner"_qs, "our SECRET sauce"));
    StoreMessage(u"CV_sent"_qs, RawMessage(u"Me <me@home.example>"_qs, u"other"_qs, "nothing here"));
    const QString cache = GetMailFolderPath(u"USER_Kitchen"_qs) + u"/CV_mail.find_cache"_qs;

    // Opened without a folder and nothing stored: every folder.
    Open(QString(), false);
    EXPECT_EQ(dialog->FolderText(), u"Calvoro"_qs);
    Child<QComboBox>("1343")->setCurrentText(u"secret"_qs);
    Child<QPushButton>("1486")->click();
    EXPECT_EQ(Found(), QStringList({u"dinner"_qs, u"old plans"_qs}));
    EXPECT_TRUE(dialog->CachesSaved());
    EXPECT_TRUE(QFile::exists(cache));
    QStringList folders;
    for (int row = 0; row < dialog->ResultList()->GetItemCount(); ++row)
        folders << dialog->ResultList()->GetItemText(row, CEmailFindDlg::COL_FOLDER);
    folders.sort();
    EXPECT_EQ(folders, QStringList({u"Kitchen"_qs, u"trash"_qs}));
    QCoreApplication::processEvents();
    DialogTest::SaveScreenshot(dialog.get(), u"folders_search_results"_qs);
    EXPECT_TRUE(IndexInStep(u"USER_Kitchen"_qs));

    // The second search has the same hits but finds the bodies already cached, so the file must
    // keep its content byte for byte.
    const QByteArray before = Hash(cache);
    Open(QString(), false);
    Child<QComboBox>("1343")->setCurrentText(u"secret"_qs);
    Child<QPushButton>("1486")->click();
    EXPECT_EQ(Found(), QStringList({u"dinner"_qs, u"old plans"_qs}));
    EXPECT_FALSE(dialog->CachesSaved());
    EXPECT_EQ(Hash(cache), before);
}

TEST_F(FolderSearch, AGivenFolderTextComesWithItsOwnUserFlag)
{
    // Both folders read "Drafts" in the dialog, and the user flag alone tells them apart.
    StoreMessage(u"CV_drafts"_qs, RawMessage(u"Me <me@home.example>"_qs, u"draft"_qs));
    StoreMessage(u"USER_Drafts"_qs, RawMessage(u"Me <me@home.example>"_qs, u"user draft"_qs));
    // A stale flag from an earlier user-folder choice does not turn "Drafts" into a user folder.
    WriteRegString(u"_FIND_FOLDER", u"Drafts"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"_FIND_ISUSER", u"1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    Open(u"Drafts"_qs, false);
    Child<QPushButton>("1486")->click();
    EXPECT_EQ(Found(), QStringList({u"draft"_qs}));
    Open(u"Drafts"_qs, true);
    Child<QPushButton>("1486")->click();
    EXPECT_EQ(Found(), QStringList({u"user draft"_qs}));
    // Without a text the stored choice applies with its stored flag.
    Open(QString(), false);
    EXPECT_EQ(dialog->FolderText(), u"Drafts"_qs);
    EXPECT_TRUE(dialog->UserFolderFlag());
}

TEST_F(FolderSearch, StopKeepsTheResultsAndSavesTheGrownCache)
{
    for (int i = 0; i < 30; ++i)
        StoreMessage(u"USER_Many"_qs, RawMessage(QStringLiteral("s%1@x.example").arg(i), QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')), "common words"));
    StoreMessage(u"USER_Zlast"_qs, RawMessage(u"z@x.example"_qs, u"never reached"_qs, "common words"));
    Open(u"User-definied folders"_qs, false);
    Child<QComboBox>("1343")->setCurrentText(u"common"_qs);
    // The signal arrives while the search is still running inside the click on "1486", so this
    // click on "1487" stops it from within. Row 10 has already been counted, which gives exactly
    // 10 results out of 31 messages.
    QObject::connect(dialog.get(), &CEmailFindDlg::RowExamined, dialog.get(), [this](int examined, int) {
        if (examined == 10)
            Child<QPushButton>("1487")->click();
    });
    Child<QPushButton>("1486")->click();
    EXPECT_EQ(dialog->Results().size(), 10u);
    EXPECT_LT(Child<QProgressBar>("1229")->value(), 100);
    // Stopping still saves the bodies read so far, but a folder that was not reached gets no cache
    // file.
    EXPECT_TRUE(dialog->CachesSaved());
    EXPECT_TRUE(QFile::exists(GetMailFolderPath(u"USER_Many"_qs) + u"/CV_mail.find_cache"_qs));
    EXPECT_FALSE(QFile::exists(GetMailFolderPath(u"USER_Zlast"_qs) + u"/CV_mail.find_cache"_qs));
    EXPECT_TRUE(IndexInStep(u"USER_Many"_qs));
    EXPECT_TRUE(Child<QPushButton>("1486")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("1487")->isEnabled());
}

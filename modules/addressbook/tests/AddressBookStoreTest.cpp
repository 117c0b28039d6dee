// The contact store, the book in memory and the backup file, without the module around
// them.
#include "modules/addressbook/AddressBookBackup.h"
#include "modules/addressbook/CWabSession.h"
#include "modules/addressbook/NameResolver.h"
#include "modules/addressbook/RecipientText.h"
#include "platform/CodePage.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/TestHome.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every test gets a new fixture and with it an empty folder of its own, which QTemporaryDir
// removes with the fixture. No store file exists at m_path until a test opens or writes one, and
// all sessions of one test share that path.
class StoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("AddressBook.db"));
    }

    // A book on the store with the contacts given as name, address, name, address...
    std::unique_ptr<CWabSession> Book(const QStringList& contacts = {})
    {
        // Each call makes a separate session on the same file, so a second Book() shows what
        // really reached the store and not what the first session holds in memory. The checks are
        // EXPECT because ASSERT needs a function that returns void.
        auto book = std::make_unique<CWabSession>(m_path);
        EXPECT_EQ(book->LoadEntries(true), S_OK);
        // The bound i + 1 drops a trailing name that has no address: a list of three strings
        // creates one contact.
        for (qsizetype i = 0; i + 1 < contacts.size(); i += 2)
            EXPECT_EQ(book->CreateContact(contacts.at(i), contacts.at(i + 1)), S_OK);
        return book;
    }

    // Looks only at the list in memory, so a group added through Store() is not found before the
    // next LoadEntries(true). The first entry of that exact name wins, and an unknown name gives
    // an empty identifier.
    QByteArray IdOf(CWabSession& book, const QString& name)
    {
        for (int i = 0; i < book.GetCount(); ++i) {
            if (book.GetAt(i)->m_name == name)
                return book.GetAt(i)->m_id;
        }
        return {};
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST(RecipientTextTest, SplitsFieldsAsTheComposerWritesThem)
{
    const struct {
        const char* text;
        QStringList items;
    } cases[] = {
        {"", {}},
        {" ; ;; ", {}},
        {"a@x.org,b@y.org", {"a@x.org", "b@y.org"}},
        {"Smith, John", {"Smith, John"}},
        {"Smith, John <js@x.org>", {"Smith", "John <js@x.org>"}},
        {"\"Smith, John\" <js@x.org>; ann@x.org", {"\"Smith, John\" <js@x.org>", "ann@x.org"}},
        {"Team, a@x.org", {"Team", "a@x.org"}},
        {"one;two ;  three", {"one", "two", "three"}},
        {"\"unclosed, quote a@x.org", {"\"unclosed, quote a@x.org"}},
        {"tab\t;\r\nnext\x01", {"tab", "next\x01"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecipientText::Split(QString::fromUtf8(c.text)), c.items) << c.text;
    // The text ends with a comma, so an exact count of 10000 also shows that the end adds no empty
    // item.
    QString many;
    for (int i = 0; i < 10000; ++i)
        many += QStringLiteral("u%1@x.org,").arg(i);
    EXPECT_EQ(RecipientText::Split(many).size(), 10000);
    // Spaces around the text are ignored as well as case.
    EXPECT_TRUE(RecipientText::SameNoCase(QStringLiteral(" Ann@X.org "), QStringLiteral("ann@x.ORG")));
}

// Works on ContactStore directly first, and lets it go at the end of the inner block, so that the
// session below has only the file to read from.
TEST_F(StoreTest, IdentifiersOrderAndMembersSurviveReopening)
{
    QByteArray ann;
    QByteArray team;
    {
        ContactStore store(m_path);
        ASSERT_EQ(store.Open(), S_OK);
        QByteArray bob;
        ASSERT_EQ(store.AddContact(QStringLiteral("Ann"), QStringLiteral("ann@x.org"), ann), S_OK);
        ASSERT_EQ(store.AddContact(QStringLiteral("Bob"), QStringLiteral("bob@x.org"), bob), S_OK);
        // The members are given against the order of creation, and the third identifier belongs to
        // no entry. The text checked below, "[02]: Bob; Ann", therefore shows two rules: the given
        // order is kept, and an unknown member is neither counted nor named.
        ASSERT_EQ(store.AddGroup(QStringLiteral("Team"), {bob, ann, QByteArray(16, 'z')}, team), S_OK);
        EXPECT_EQ(ann.size(), ContactStore::kIdSize);
        EXPECT_NE(ann, bob);
        // Strict duplicates only: same name and address, any case.
        QByteArray other;
        EXPECT_EQ(store.AddContact(QStringLiteral("ANN"), QStringLiteral("Ann@X.org"), other), MAPI_E_COLLISION);
        EXPECT_EQ(store.AddContact(QStringLiteral("Ann"), QStringLiteral("ann@y.org"), other), S_OK);
    }
    auto book = Book();
    // Four entries are Ann, Bob, Team and the second Ann with another address; the refused "ANN"
    // left nothing. Entries come back in the order they were added, groups among the contacts,
    // which is why Team is at index 2.
    ASSERT_EQ(book->GetCount(), 4);
    EXPECT_EQ(book->GetAt(0)->m_id, ann);
    EXPECT_EQ(book->GetAt(2)->m_id, team);
    EXPECT_EQ(book->GetAt(2)->m_members, QStringLiteral("[02]: Bob; Ann"));
    EXPECT_EQ(book->GetAt(3)->m_address, QStringLiteral("ann@y.org"));
}

TEST_F(StoreTest, GroupsExpandWithAndWithoutRecursionAndEndOnCycles)
{
    auto book = Book({"Ann", "ann@x.org", "Bob", "bob@x.org", "Cy", "cy@x.org", "Di", "di@x.org"});
    ContactStore& store = book->Store();
    QByteArray inner;
    QByteArray outer;
    // The groups go straight into the store and the session's list does not know them yet. That
    // does no harm to the IdOf calls, which ask only for contacts Book() has already created.
    ASSERT_EQ(store.AddGroup(QStringLiteral("Inner"), {IdOf(*book, "Di")}, inner), S_OK);
    ASSERT_EQ(store.AddGroup(QStringLiteral("Outer"),
                             {IdOf(*book, "Ann"), IdOf(*book, "Bob"), inner, IdOf(*book, "Cy")}, outer),
              S_OK);
    // Inner now holds Outer too: a cycle.
    ASSERT_EQ(store.UpdateGroup(inner, QStringLiteral("Inner"), {IdOf(*book, "Di"), outer}), S_OK);
    // Without this reload IndexOf and the member texts would still reflect the book before the
    // groups were added.
    ASSERT_EQ(book->LoadEntries(true), S_OK);
    EXPECT_EQ(book->GetAt(book->IndexOf(outer))->m_members, QStringLiteral("[04]: Ann; Bob; Inner; Cy"));

    QStringList flat;
    ASSERT_EQ(book->ExpandGroup(outer, flat, false), S_OK);
    // The result is a flat list of name and address in turn. Without recursion a nested group is
    // one pair with an empty address.
    EXPECT_EQ(flat, QStringList({"Ann", "ann@x.org", "Bob", "bob@x.org", "Inner", "", "Cy", "cy@x.org"}));
    QStringList deep;
    ASSERT_EQ(book->ExpandGroup(outer, deep, true), S_OK);
    // With recursion Di takes the place of Inner, between Bob and Cy. Inner also leads back to
    // Outer, but that adds nothing, so Ann and Bob are not repeated and the expansion ends.
    EXPECT_EQ(deep, QStringList({"Ann", "ann@x.org", "Bob", "bob@x.org", "Di", "di@x.org", "Cy", "cy@x.org"}));
}

// The list in memory and the file may differ after a create: memory holds the 600 characters
// given, the file only the first 499.
TEST_F(StoreTest, CreateContactKeepsTheWholeTextButStoresTheCut)
{
    auto book = Book();
    const QString name(600, u'n');
    ASSERT_EQ(book->CreateContact(name, QStringLiteral("long@x.org")), S_OK);
    EXPECT_EQ(book->GetAt(0)->m_name.size(), 600);
    // The duplicate must be found although the stored name is shorter than the one given. The
    // session answers E_FAIL here, where the store's own AddContact gives MAPI_E_COLLISION.
    EXPECT_EQ(book->CreateContact(name, QStringLiteral("LONG@x.org")), E_FAIL);
    EXPECT_EQ(book->GetCount(), 1) << "a refused contact adds no record";
    auto reread = Book();
    EXPECT_EQ(reread->GetAt(0)->m_name.size(), 499);

    // One-off entries join the list but never the store.
    QByteArray id;
    // The identifier of a one-off entry carries the name and address themselves: ReadOneOffId is
    // static and gets nothing else to work from. Quotes and a comma in the name must survive the
    // trip.
    ASSERT_EQ(book->CreateOneOff(QStringLiteral("Typed \"x\", y"), QStringLiteral("t@x.org"), &id), S_OK);
    QString name2;
    QString address;
    ASSERT_TRUE(CWabSession::ReadOneOffId(id, name2, address));
    EXPECT_EQ(name2, QStringLiteral("Typed \"x\", y"));
    EXPECT_EQ(book->GetCount(), 2);
    // A fresh session sees only the long contact, while the first one counts two.
    EXPECT_EQ(Book()->GetCount(), 1);
}

TEST_F(StoreTest, DamagedOrForeignFileIsReportedAndLeftInPlace)
{
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 19 characters repeated 300 times make 5700 bytes, so the file is refused for its content and
    // not for being empty or tiny.
    const QByteArray garbage = QByteArray("not a store at all ") .repeated(300);
    file.write(garbage);
    file.close();
    CWabSession book(m_path);
    EXPECT_TRUE(FAILED(book.LoadEntries(true)));
    EXPECT_EQ(book.GetCount(), 0);
    // A create after the failed load must fail too; if it started a new store instead, the user's
    // file would be lost. The byte comparison below checks just that.
    EXPECT_TRUE(FAILED(book.CreateContact(QStringLiteral("Ann"), QStringLiteral("ann@x.org"))));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
}

TEST_F(StoreTest, TwoProcessesAddToTheSameStore)
{
    constexpr int kEach = 150;
    { ContactStore store(m_path); ASSERT_EQ(store.Open(), S_OK); }
    // The store made above is closed before the fork, and each process then opens its own, so no
    // open database handle is carried into the child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Both processes use one address, so the differing names are what keeps the contacts from
    // being duplicates of each other.
    const QString prefix = child == 0 ? QStringLiteral("child") : QStringLiteral("parent");
    // The child's test results would not reach the parent, so failures are counted and handed over
    // as the exit status. The count is at most 151, one open and 150 adds, and fits the 8 bits a
    // status has.
    int failures = 0;
    {
        ContactStore store(m_path);
        failures += FAILED(store.Open());
        for (int i = 0; i < kEach; ++i) {
            QByteArray id;
            failures += FAILED(store.AddContact(prefix + QString::number(i), QStringLiteral("same@x.org"), id));
        }
    }
    // _exit runs no destructors, so the child does not delete the temporary folder the parent is
    // still using, nor does it go on with the remaining tests. Its store was already closed at the
    // end of the block above.
    if (child == 0)
        _exit(failures);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failures, 0);
    ContactStore store(m_path);
    ASSERT_EQ(store.Open(), S_OK);
    std::vector<StoredEntry> entries;
    ASSERT_EQ(store.List(entries), S_OK);
    EXPECT_EQ(entries.size(), size_t(2 * kEach));
}

// The backup file ------------------------------------------------------------------------

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as a file without bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(StoreTest, BackupHasTheArchiveLayout)
{
    const QString backup = m_dir.filePath(QStringLiteral("wab.cv_wab"));
    auto book = Book();
    ASSERT_EQ(AddressBookBackup::Save(*book, backup), S_OK);
    // An empty book still writes the 8-byte header; its second half is the record count, which
    // becomes 1 with the first contact below.
    EXPECT_EQ(FileBytes(backup), QByteArray::fromHex("0100000000000000"));

    ASSERT_EQ(book->CreateContact(QStringLiteral("Ann"), QStringLiteral("a@b")), S_OK);
    ASSERT_EQ(AddressBookBackup::Save(*book, backup), S_OK);
    // Each string is a three-byte marker, a length in characters and the text in two bytes per
    // character, low byte first. "Ann" takes 3 + 1 + 6 = 10 bytes, and an empty string is the
    // marker and a zero length.
    EXPECT_EQ(FileBytes(backup).toHex(), QByteArray("01000000" "01000000"
                                                    "01000000" "fffeff03" "41006e006e00"
                                                    "fffeff03" "610040006200"
                                                    "06000000" "fffeff00"));

    ASSERT_EQ(book->CreateContact(QString(300, u'x'), QStringLiteral("long@x.org")), S_OK);
    ASSERT_EQ(AddressBookBackup::Save(*book, backup), S_OK);
    const QByteArray bytes = FileBytes(backup);
    // Skips the header and Ann's record, 8 + 32 = 40 bytes, to reach the start of the second
    // record.
    const qsizetype second = 8 + (4 + 10 + 10 + 4 + 4);
    // A length of 300 does not fit one byte, so ff stands in its place and two bytes follow: 2c01
    // is 0x012c, low byte first.
    EXPECT_EQ(bytes.mid(second, 10).toHex(), QByteArray("01000000" "fffeff" "ff" "2c01"));
}

TEST_F(StoreTest, BackupRoundTripRestoresMissingContactsOnly)
{
    const QString backup = m_dir.filePath(QStringLiteral("wab.cv_wab"));
    {
        auto book = Book({"Ann", "ann@x.org", "Bob", "bob@x.org", "Zoë «Ł»", "zoe@x.org"});
        QByteArray team;
        ASSERT_EQ(book->Store().AddGroup(QStringLiteral("Team"), {IdOf(*book, "Ann")}, team), S_OK);
        ASSERT_EQ(book->LoadEntries(true), S_OK);
        ASSERT_EQ(AddressBookBackup::Save(*book, backup), S_OK);
    }
    QTemporaryDir other;
    CWabSession target(other.filePath(QStringLiteral("AddressBook.db")));
    ASSERT_EQ(target.LoadEntries(true), S_OK);
    // The contact is present beforehand in other case, so the restore has to recognise the
    // backup's Bob as the same one and keep the target's spelling.
    ASSERT_EQ(target.CreateContact(QStringLiteral("BOB"), QStringLiteral("Bob@X.org")), S_OK);
    ASSERT_EQ(AddressBookBackup::Restore(target, backup), S_OK);
    QStringList names;
    for (int i = 0; i < target.GetCount(); ++i)
        names << target.GetAt(i)->m_name;
    // BOB comes first because it was there already; the missing contacts follow in the order of
    // the backup.
    EXPECT_EQ(names, QStringList({"BOB", "Ann", "Zoë «Ł»"})) << "groups are not restored, Bob was there";
    // Restoring into a book that holds everything adds nothing.
    ASSERT_EQ(AddressBookBackup::Restore(target, backup), S_OK);
    EXPECT_EQ(target.GetCount(), 3);
}

TEST_F(StoreTest, DamagedBackupsRestoreTheirWholeRecords)
{
    const QString backup = m_dir.filePath(QStringLiteral("wab.cv_wab"));
    {
        auto book = Book({"Ann", "ann@x.org", "Bob", "bob@x.org"});
        ASSERT_EQ(AddressBookBackup::Save(*book, backup), S_OK);
    }
    const QByteArray whole = FileBytes(backup);
    // The second record ends with a four-byte number and an empty string of four bytes. Taking 5
    // bytes away leaves 3 of the number's 4, so only Ann's record is complete.
    const QByteArray firstRecordOnly = whole.left(whole.size() - 5);
    // An 8-bit record (no Unicode marker), a count far beyond the bytes, a short header.
    SetSystemCodePage(1250);
    // Without the marker the first byte is the length itself, here 3, and the text is one byte per
    // character in the system code page. Under 1250 the three bytes read as "Łód".
    const QByteArray ansi = QByteArray::fromHex("01000000" "01000000" "01000000" "03") + "\xa3\xf3\x64" + "\x07" +
                            "l@x.org" + QByteArray::fromHex("06000000" "00");
    // Damage after the header is no error: whole records are taken and the result is S_OK, even if
    // there are none. Only a file too short for the 8-byte header gives E_UNEXPECTED.
    const struct {
        const char* label;
        QByteArray bytes;
        HRESULT result;
        QStringList names;
    } cases[] = {
        {"cut in the second record", firstRecordOnly, S_OK, {"Ann"}},
        {"8-bit strings", ansi, S_OK, {"Łód"}},
        {"count beyond the bytes", QByteArray::fromHex("01000000ffffff7f"), S_OK, {}},
        {"negative count", QByteArray::fromHex("0100000000000080"), S_OK, {}},
        {"shorter than the header", QByteArray::fromHex("01000000ff"), E_UNEXPECTED, {}},
    };
    // Each case has its own folder and store, so names restored by one case cannot show up in the
    // next.
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("wab.cv_wab"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        CWabSession target(folder.filePath(QStringLiteral("AddressBook.db")));
        ASSERT_EQ(target.LoadEntries(true), S_OK);
        EXPECT_EQ(AddressBookBackup::Restore(target, file), c.result) << c.label;
        QStringList names;
        for (int i = 0; i < target.GetCount(); ++i)
            names << target.GetAt(i)->m_name;
        EXPECT_EQ(names, c.names) << c.label;
    }
    EXPECT_EQ(AddressBookBackup::Restore(*Book(), m_dir.filePath(QStringLiteral("missing"))), E_UNEXPECTED);
}

TEST_F(StoreTest, FailedSaveKeepsTheEarlierBackup)
{
    const QString backup = m_dir.filePath(QStringLiteral("wab.cv_wab"));
    auto book = Book({"Ann", "ann@x.org"});
    ASSERT_EQ(AddressBookBackup::Save(*book, backup), S_OK);
    const QByteArray good = FileBytes(backup);
    // Append puts the entry of kind 3 into the list in memory only. Save cannot write such an
    // entry and has to fail while a good backup already lies at the target.
    book->Append(std::make_unique<CWabEntry>(QByteArray(16, 'q'), 3, QStringLiteral("odd"), QString()));
    EXPECT_EQ(AddressBookBackup::Save(*book, backup), E_UNEXPECTED);
    // Comparing all bytes shows that the failed save neither emptied nor partly rewrote the file.
    EXPECT_EQ(FileBytes(backup), good);
    EXPECT_EQ(AddressBookBackup::Save(*book, m_dir.filePath(QStringLiteral("no/such/folder/wab.cv_wab"))), E_UNEXPECTED);
}

// Resolution and the store's dialogs -----------------------------------------------------

TEST_F(StoreTest, ChoiceThatIsGoneAsksAgainInsteadOfDroppingTheRecipient)
{
    // Two contacts share the name, so the name alone cannot decide between them, and the selection
    // below points to an identifier the book does not hold.
    auto book = Book({"Twin", "t1@x.org", "Twin", "t2@x.org"});
    Selection selection = {QByteArray(16, 'g')};
    NameResolver resolver(0, *book, selection, true, nullptr, false);
    QStringList output;
    ASSERT_EQ(resolver.Resolve({QStringLiteral("Twin")}, output), S_OK);
    // The recipient stays, with its text in both the name and the address place, instead of
    // vanishing or silently becoming t1 or t2. The useless choice is taken out of the selection.
    EXPECT_EQ(output, QStringList({"Twin", "Twin"}));
    EXPECT_TRUE(selection.empty());
}

// Finds buttons by object name. In these dialogs "1" accepts the input and "2" cancels.
QPushButton* Button(QWidget* dialog, const char* name)
{
    auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
}

TEST_F(StoreTest, NewContactAndGroupDialogsStoreWhatIsEntered)
{
    DialogTest::Prepare();
    auto book = Book({"Ann", "ann@x.org", "Bob", "bob@x.org"});
    std::unique_ptr<CWabEntry> contact;
    // The first function blocks in the modal dialog while the second one fills it in and clicks;
    // the value returned is the dialog's HRESULT.
    const int result = DialogTest::WhileModal(
        [&] { return int(book->NewEntryDialog(nullptr, false, contact)); },
        [](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Cy"));
            dialog->findChild<QLineEdit*>(QStringLiteral("address"))->setText(QStringLiteral("cy@x.org"));
            DialogTest::SaveScreenshot(dialog, QStringLiteral("addressbook_new_contact"));
            Button(dialog, "1")->click();
        });
    ASSERT_EQ(result, S_OK);
    EXPECT_EQ(contact->m_name, QStringLiteral("Cy"));

    std::unique_ptr<CWabEntry> group;
    ASSERT_EQ(DialogTest::WhileModal(
                  [&] { return int(book->NewEntryDialog(nullptr, true, group)); },
                  [](QWidget* dialog) {
                      dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Pair"));
                      auto* entries = dialog->findChild<QListWidget*>(QStringLiteral("entries"));
                      // Bob is added before Ann, against the list's order, so the member text
                      // "[02]: Bob; Ann" shows that the order of adding counts.
                      entries->item(1)->setSelected(true);
                      Button(dialog, "add")->click();
                      // Otherwise Bob could still be selected when the second add is clicked.
                      entries->clearSelection();
                      entries->item(0)->setSelected(true);
                      Button(dialog, "add")->click();
                      DialogTest::SaveScreenshot(dialog, QStringLiteral("addressbook_new_group"));
                      Button(dialog, "1")->click();
                  }),
              S_OK);
    EXPECT_TRUE(group->IsGroup());
    EXPECT_EQ(group->m_members, QStringLiteral("[02]: Bob; Ann"));

    // A duplicate is refused with a box and the dialog stays until cancelled.
    std::unique_ptr<CWabEntry> duplicate;
    EXPECT_EQ(DialogTest::WhileModal([&] { return int(book->NewEntryDialog(nullptr, false, duplicate)); },
                                     [](QWidget* dialog) {
                                         dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("ann"));
                                         dialog->findChild<QLineEdit*>(QStringLiteral("address"))
                                             ->setText(QStringLiteral("ANN@x.org"));
                                         Button(dialog, "1")->click();
                                         // Still being visible after the click is the sign that
                                         // the input was refused; the cancel that follows makes
                                         // the result E_FAIL.
                                         EXPECT_TRUE(dialog->isVisible());
                                         Button(dialog, "2")->click();
                                     }),
              E_FAIL);
    // Ann, Bob, Cy and Pair are in the file; the refused duplicate is not.
    EXPECT_EQ(Book()->GetCount(), 4);

    DialogTest::WhileModal([&] { return int(book->FindDialog(nullptr)); },
                           [](QWidget* dialog) {
                               dialog->findChild<QLineEdit*>(QStringLiteral("search"))->setText(QStringLiteral("x.org"));
                               DialogTest::SaveScreenshot(dialog, QStringLiteral("addressbook_find"));
                               Button(dialog, "1")->click();
                           });
}

} // namespace

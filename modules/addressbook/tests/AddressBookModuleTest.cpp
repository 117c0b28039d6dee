// The module as the program and BackUp use it: created by its class id, every BSTR it is
// given or gives checked to be freed exactly once.
#include "modules/addressbook/tests/AddressBookModuleFixture.h"

namespace {

// Calls the module's interface directly and checks its result codes, the lists it returns and the
// text it leaves in an address field. Most cases open a container, pass its id to every further
// call and read the result as names, addresses or "name, tab, address" lines. Without a dialog
// owner, name resolution settles everything by itself; the later cases pass an owner and operate
// the dialogs that then appear. The book file is shared by the containers of a case, so reopening
// it shows what was really stored.
TEST_F(AddressBookModule, ContainerIdsAreNeverShared)
{
    // The first call of the process.
    const int first = Open();
    // Holds only if no container was opened earlier in this process, so this case has to run
    // first.
    EXPECT_EQ(first, 0);
    const int second = Open();
    EXPECT_NE(second, first) << "a second window gets its own container";
    EXPECT_EQ(m_object->ReleaseWAB(first), S_OK);
    const int third = Open();
    // Compared with second alone, which is still open. Whether the released number is given out
    // again is left open.
    EXPECT_NE(third, second);
    // An id that was never given out is an error, unlike one that was released before.
    EXPECT_EQ(m_object->ReleaseWAB(9999), E_UNEXPECTED);
    EXPECT_EQ(m_object->ReleaseWAB(first), S_OK) << "a released id stays known";
    VARIANT list;
    VariantInit(&list);
    // A released id can be released again, but it no longer gives access to a book: both reading
    // and adding are refused.
    EXPECT_EQ(m_object->GetAllContacts(&list, first), E_UNEXPECTED);
    EXPECT_EQ(m_object->AddNewContact(first, QStringToBstr(u"a@x.org"_qs), QStringToBstr(u"A"_qs), 0), E_UNEXPECTED);
    LONG version = 0;
    EXPECT_EQ(m_object->get_Version(&version), S_OK);
    EXPECT_EQ(version, 2);
    EXPECT_EQ(m_object->get_Version(nullptr), E_INVALIDARG);
}

TEST_F(AddressBookModule, AllContactsListNamesAddressesAndGroups)
{
    // The third contact has an empty name, and its address takes the place of the name in the
    // list.
    const int id = OpenWith({"Ann", "ann@x.org", "Bob", "bob@x.org", "", "noname@x.org"});
    EXPECT_EQ(AllContacts(id), QStringList({"Ann\tann@x.org", "Bob\tbob@x.org", "noname@x.org\tnoname@x.org"}));
    EXPECT_EQ(m_object->AddNewContact(id, QStringToBstr(u"ANN@x.org"_qs), QStringToBstr(u"ann"_qs), 0), E_FAIL)
        << "the same name and address, in other letters";
    EXPECT_EQ(AllContacts(id).size(), 3);

    VARIANT used;
    VariantInit(&used);
    // A variant that already holds something is refused as an output. It remains the caller's,
    // which clears it below.
    ASSERT_TRUE(StringArrayToVariant(&used, {"x"}));
    EXPECT_EQ(m_object->GetAllContacts(&used, id), E_UNEXPECTED);
    VariantClear(&used);
    VARIANT emptyBook;
    VariantInit(&emptyBook);
    // Opened while the first container is still open, to be compared with the one opened on the
    // new book.
    const int other = Open();
    m_object->ReleaseWAB(id);
    QFile::remove(m_bookFile);
    const int fresh = Open();
    EXPECT_EQ(m_object->GetAllContacts(&emptyBook, fresh), S_OK);
    // An empty book leaves the variant VT_EMPTY rather than giving an array without elements.
    EXPECT_EQ(emptyBook.vt, VT_EMPTY);
    EXPECT_NE(other, fresh);
}

// Builds the To and Cc texts of a reply to everyone: the user's own address is taken out of both,
// and the reply address is added to To.
TEST_F(AddressBookModule, ReplyToAllDropsTheUsersOwnAddress)
{
    const struct {
        const char* to;
        const char* cc;
        const char* own;
        const char* reply;
        const char* newTo;
        const char* newCc;
    } cases[] = {
        {"Eve <eve@x.org>; ME@Mine.org", "", "\"Me\" <me@mine.org>", "rob@x.org", "Eve <eve@x.org>; rob@x.org", ""},
        {"eve@x.org", "me@mine.org, cy@x.org", "<me@mine.org>", "me@mine.org", "eve@x.org; ", "cy@x.org"},
        {"", "Surname, First", "<me@mine.org>", "", "", "Surname, First"},
    };
    for (const auto& c : cases) {
        // These two go in by pointer and come back changed, so they are kept in variables. The own
        // and reply addresses are passed on without keeping the pointers.
        BSTR to = QStringToBstr(QString::fromUtf8(c.to));
        BSTR cc = QStringToBstr(QString::fromUtf8(c.cc));
        EXPECT_EQ(m_object->PrepareRepplyToAllAddresses(&to, &cc, QStringToBstr(QString::fromUtf8(c.own)),
                                                        QStringToBstr(QString::fromUtf8(c.reply))),
                  S_OK);
        EXPECT_EQ(TakeBstrText(to), QString::fromUtf8(c.newTo)) << c.to;
        EXPECT_EQ(TakeBstrText(cc), QString::fromUtf8(c.newCc)) << c.cc;
    }
    VARIANT emails;
    VariantInit(&emails);
    // The comma inside the quotes belongs to the name, and the one after '>' separates, which
    // makes two addresses.
    EXPECT_EQ(m_object->ExtractRawEmailAddresses(QStringToBstr(u"\"Ann, A\" <ann@x.org>,bob@y.org"_qs), &emails), S_OK);
    EXPECT_EQ(TakeList(emails), QStringList({"ann@x.org", "bob@y.org"}));
}

// Resolve passes kNoDialogOwner by default, so a name that is unknown or ambiguous is kept as it
// was typed instead of being asked about.
TEST_F(AddressBookModule, NamesResolveWithoutDialogs)
{
    const int id = OpenWith({"Ann Lee", "ann@x.org", "Smith (work)", "smith@work.org", "Twin", "t1@x.org", "Twin",
                             "t2@x.org", "Solo", "solo@x.org"});
    // pairs alternates name and address, and shown is the field's text afterwards. A known address
    // brings up the stored entry, whatever its letter case. "Solo" with another address becomes
    // "Solo[2]", because that name is taken. "Twin" fits two entries, so the name also stands in
    // for the address.
    const struct {
        const char* text;
        QStringList pairs;
        const char* shown;
    } cases[] = {
        {"", {}, ""},
        {"Ann Lee <ANN@x.org>", {"Ann Lee", "ann@x.org"}, "Ann Lee"},
        {"ann@x.org", {"Ann Lee", "ann@x.org"}, "Ann Lee"},
        {"Ann Lee", {"Ann Lee", "ann@x.org"}, "Ann Lee"},
        {"Smith (work)", {"Smith (work)", "smith@work.org"}, "Smith (work)"},
        {"new@x.org", {"new@x.org", "new@x.org"}, "new@x.org"},
        {"Neu <neu@x.org>", {"Neu", "neu@x.org"}, "Neu"},
        {"Solo <other@x.org>", {"Solo[2]", "other@x.org"}, "Solo[2]"},
        {"Twin", {"Twin", "Twin"}, "Twin"},
        {"nobody", {"nobody", "nobody"}, "nobody"},
        {"@lead", {"@lead", "@lead"}, "@lead"},
        {"Ann Lee; bob@x.org", {"Ann Lee", "ann@x.org", "bob@x.org", "bob@x.org"}, "Ann Lee; bob@x.org"},
    };
    // The rows share one container, and unknown addresses are added to it along the way, so a row
    // can affect the ones after it.
    for (const auto& c : cases) {
        QString shown;
        EXPECT_EQ(Resolve(id, QString::fromUtf8(c.text), &shown), c.pairs) << c.text;
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.text;
    }
    // One-off entries join the container's list until it is opened again.
    EXPECT_TRUE(AllContacts(id).contains(u"Neu\tneu@x.org"_qs));

    m_edit.setText(u"x"_qs);
    VARIANT names;
    VariantInit(&names);
    EXPECT_EQ(m_object->FinallResolveNames(id, kNoDialogOwner, 0x7ffffff, &names, 0, 0), E_UNEXPECTED)
        << "a handle that is no window";
    EXPECT_EQ(m_object->FinallResolveNames(4242, kNoDialogOwner, 0, &names, 0, 0), E_UNEXPECTED);
    // Neither refused call touched the output.
    EXPECT_EQ(names.vt, VT_EMPTY);

    // Hostile texts: quotes, commas, control characters, many items.
    QString many;
    // Each item has a quoted comma, a control character and its own number, and gives one name and
    // one address: 1000 items make 2000 strings.
    for (int i = 0; i < 1000; ++i)
        many += QStringLiteral("\"q\x01%1, x\" <u%1@x.org>;").arg(i);
    EXPECT_EQ(Resolve(id, many).size(), 2000);
}

// A group is resolved either into its members or as a single name with an empty address, depending
// on the expand argument.
TEST_F(AddressBookModule, GroupsResolveExpandedOrAsOneName)
{
    {
        // The groups are written through the store, which needs the ids AddContact returned for
        // the members. The block ends the store object before the container opens.
        ContactStore store(m_bookFile);
        ASSERT_EQ(store.Open(), S_OK);
        QByteArray ann, bob, team;
        ASSERT_EQ(store.AddContact(u"Ann"_qs, u"ann@x.org"_qs, ann), S_OK);
        ASSERT_EQ(store.AddContact(u"Bob"_qs, u"bob@x.org"_qs, bob), S_OK);
        ASSERT_EQ(store.AddGroup(u"Team"_qs, {ann, bob}, team), S_OK);
        QByteArray nameless;
        ASSERT_EQ(store.AddGroup(QString(), {ann}, nameless), S_OK);
    }
    const int id = Open();
    QStringList contacts = AllContacts(id);
    // A group's line has the member count in two digits and then the names: "[02]: Ann; Bob".
    EXPECT_EQ(contacts, QStringList({"Ann\tann@x.org", "Bob\tbob@x.org", "Team\t[02]: Ann; Bob", ""}))
        << "a group without a name leaves a null element at the end";
    QString shown;
    EXPECT_EQ(Resolve(id, u"Team"_qs, &shown, 1), QStringList({"Ann", "ann@x.org", "Bob", "bob@x.org"}));
    EXPECT_EQ(shown, u"Team"_qs) << "expanding leaves the field alone";
    // Without expanding, Team stays one recipient and its address is the empty string, next to
    // Ann's normal pair.
    EXPECT_EQ(Resolve(id, u"Team; Ann"_qs, &shown, 0), QStringList({"Team", "", "Ann", "ann@x.org"}));
    EXPECT_EQ(shown, u"Team; Ann"_qs);
}

// Saves and restores a book through a backup file, then repeats the save and the opening with a
// damaged store.
TEST_F(AddressBookModule, BackupThroughTheModuleAndAStoreThatCannotBeRead)
{
    const QString backup = QString::fromStdString(TestHome::Root()) + QStringLiteral("/wab.cv_wab");
    m_object->ReleaseWAB(OpenWith({"Ann", "ann@x.org"}));
    BSTR path = QStringToBstr(backup);
    // A second argument of 1 saves and 0 restores: the book file is deleted between the two calls,
    // and Ann is back afterwards.
    EXPECT_EQ(m_object->SaveRestoreWAB(path, 1, 1), S_OK);
    QFile::remove(m_bookFile);
    EXPECT_EQ(m_object->SaveRestoreWAB(path, 0, 1), S_OK);
    EXPECT_EQ(AllContacts(Open()), QStringList({"Ann\tann@x.org"}));
    // The containers are released before the file is overwritten, and the list is emptied so that
    // TearDown does not release them a second time.
    for (int id : m_opened)
        m_object->ReleaseWAB(id);
    m_opened.clear();

    // A damaged store: reported, never replaced; a silent backup shows nothing.
    QFile::remove(m_bookFile + QStringLiteral("-wal"));
    QFile::remove(m_bookFile + QStringLiteral("-shm"));
    QFile file(m_bookFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, '\x5a'));
    file.close();
    EXPECT_EQ(m_object->SaveRestoreWAB(path, 1, 1), E_UNEXPECTED);
    // With 1 as the last argument the failure is reported by the result code alone.
    EXPECT_TRUE(m_presenter.Shown().isEmpty());
    m_presenter.AnswerNextBox(IDOK);
    // Called directly because Open expects an id of 0 or more and would record the negative result
    // for TearDown.
    EXPECT_LT(m_object->InitializeWAB(), 0);
    ASSERT_EQ(m_presenter.Shown().size(), 1);
    EXPECT_TRUE(m_presenter.Shown().first().startsWith(u"box|Personal address book|XXX Error!\nUnable to initialize"_qs));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read back byte for byte, to prove that the failed opening did not put a new, empty book in
    // the file's place.
    EXPECT_EQ(file.readAll(), QByteArray(4096, '\x5a'));
    // The one string served all three calls, so it stays the test's and is freed here.
    SysFreeString(path);
}

// The dialogs, clicked as a person would ------------------------------------------------

TEST_F(AddressBookModule, AmbiguousNamesAskOnceAndCancelKeepsTheChoice)
{
    const int id = OpenWith({"Twin", "t1@x.org", "Twin", "t2@x.org"});
    QStringList pairs;
    QString caption;
    // Owner 0 allows dialogs, unlike the default kNoDialogOwner, so the two entries named Twin
    // lead to a question.
    DialogTest::WhileModal([&] { pairs = Resolve(id, u"Twin"_qs, nullptr, 0, 0); return 0; },
                           [&](QWidget* dialog) {
                               caption = dialog->windowTitle();
                               auto* list = dialog->findChild<QTreeWidget*>(u"211"_qs);
                               ASSERT_NE(list, nullptr);
                               ASSERT_EQ(list->topLevelItemCount(), 2);
                               // The second row is chosen, so the t2 address in the result can be
                               // told apart from a mere default to the first.
                               list->setCurrentItem(list->topLevelItem(1));
                               DialogTest::SaveScreenshot(dialog, u"addressbook_ambiguous"_qs);
                               Button(dialog, "1")->click();
                           });
    EXPECT_EQ(caption, u"Ambiguous entry name"_qs);
    EXPECT_EQ(pairs, QStringList({"Twin", "t2@x.org"}));

    // Preset to true, so the false expected below must have been set because no dialog came up.
    bool asked = true;
    DialogTest::WhileModal([&] { pairs = Resolve(id, u"Twin"_qs, nullptr, 0, 0); return 0; }, [](QWidget*) {}, &asked);
    EXPECT_FALSE(asked) << "the earlier choice at that place is taken";
    EXPECT_EQ(pairs, QStringList({"Twin", "t2@x.org"}));

    // The second item asks; Cancel leaves the field and the remembered choice as they were.
    QString shown;
    // The first Twin is settled by the remembered choice; the second stands at a new place, so it
    // asks, and closing the dialog fails the whole call.
    DialogTest::WhileModal([&] { Resolve(id, u"Twin; Twin"_qs, &shown, 0, 0, E_UNEXPECTED); return 0; },
                           [](QWidget* dialog) { dialog->close(); });
    EXPECT_EQ(shown, u"Twin; Twin"_qs);
    // Resolved without an owner, so no dialog can help: the t2 address comes from the remembered
    // choice, as an undecided Twin would give "Twin" for both.
    EXPECT_EQ(Resolve(id, u"Twin"_qs), QStringList({"Twin", "t2@x.org"}));
}

// "solo" is only part of "Solo Han", so it is no direct match and a picker opens with the entries
// that fit.
TEST_F(AddressBookModule, UnknownNamesArePickedFromTheBook)
{
    const int id = OpenWith({"Solo Han", "solo@x.org", "Leia", "leia@x.org"});
    QStringList pairs;
    DialogTest::WhileModal([&] { pairs = Resolve(id, u"solo"_qs, nullptr, 0, 0); return 0; },
                           [&](QWidget* dialog) {
                               auto* list = dialog->findChild<QTreeWidget*>(u"entries"_qs);
                               ASSERT_NE(list, nullptr);
                               EXPECT_EQ(list->topLevelItemCount(), 1) << "filtered by the typed name";
                               DialogTest::SaveScreenshot(dialog, u"addressbook_resolve_picker"_qs);
                               // Confirmed without selecting a row, and the one entry listed is
                               // still taken.
                               Button(dialog, "1")->click();
                           });
    EXPECT_EQ(pairs, QStringList({"Solo Han", "solo@x.org"}));
    // Cancelling the picker fails the call, whereas without an owner the same text would be passed
    // on as it is.
    DialogTest::WhileModal([&] { Resolve(id, u"nobody"_qs, nullptr, 0, 0, E_UNEXPECTED); return 0; },
                           [&](QWidget* dialog) { Button(dialog, "2")->click(); });
}

// A last argument of 1 opens the properties with the given name filled in, in place of adding the
// contact silently as OpenWith does with 0.
TEST_F(AddressBookModule, AddressFromAMessageIsAddedThroughItsProperties)
{
    const int id = Open();
    DialogTest::WhileModal(
        [&] { return int(m_object->AddNewContact(id, QStringToBstr(u"sam@x.org"_qs), QStringToBstr(u"Sam"_qs), 1)); },
        [&](QWidget* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(u"name"_qs);
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), u"Sam"_qs);
            DialogTest::SaveScreenshot(dialog, u"addressbook_add_to_book"_qs);
            Button(dialog, "addToBook")->click();
        });
    EXPECT_TRUE(AllContacts(id).contains(u"Sam\tsam@x.org"_qs));
    // One-off entries are lost when the container is opened again, so releasing and reopening
    // tells a stored contact from a temporary one.
    m_object->ReleaseWAB(id);
    EXPECT_EQ(AllContacts(Open()), QStringList({"Sam\tsam@x.org"})) << "stored, not a one-off";
}

} // namespace

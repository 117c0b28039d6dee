// The white list and the address-book cache, with the mail helper module giving the bare
// address and the name of a sender.
#include "foundation/RegistryAccess.h"
#include "mail/filters/IWhiteListAddressBook.h"
#include "mail/filters/WhiteList.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// The address book as the white list sees it: its contacts, and what was asked of it.
class ContactList : public IWhiteListAddressBook {
public:
    // Counting the reads lets the tests tell an answer from the cache from one that went to the
    // book. An entry is the name, a tab and the address.
    BOOL GetAllContacts(QStringList& entries) override
    {
        ++reads;
        entries = contacts;
        return TRUE;
    }
    // A new contact goes into both lists: contacts is what later reads return, added is only what
    // came in through this call.
    BOOL AddNewContact(const QString& address, const QString& name, QWidget*) override
    {
        added.push_back(name + u'\t' + address);
        contacts.push_back(name + u'\t' + address);
        return TRUE;
    }

    QStringList contacts;
    QStringList added;
    int reads = 0;
};

MAILDETAILS Sender(const QString& from)
{
    MAILDETAILS message;
    message.sFrom = from;
    message.sFromRaw = from;
    return message;
}

class WhiteList : public testing::Test {
protected:
    // The settings live in the registry and the cache outlives a single test, so both are put back
    // to a known state. The clock is fixed, so cache age changes only when a test calls
    // Clock::Advance.
    void SetUp() override
    {
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
        SetStored(QString());
        UseAddressBook(false);
        Clock::SetNow(QDateTime(QDate(2024, 5, 15), QTime(12, 0)).toMSecsSinceEpoch());
        EmptyAddressBookCache();
        ResetAddressBookCacheTime();
        SetWhiteListAddressBook(&m_book);
        DialogService::SetPresenter(&m_presenter);
    }
    void TearDown() override
    {
        // The presenter and the book are members of the fixture and die with it, so the global
        // pointers to them are cleared first.
        DialogService::SetPresenter(nullptr);
        SetWhiteListAddressBook(nullptr);
        Clock::UseSystemTime();
    }

    static void SetStored(const QString& list)
    {
        ASSERT_TRUE(WriteRegString(u"_Setup_EMAIL_FILTRY_WHITE_LIST", list, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    }
    static QString Stored() { return GetRegString(u"_Setup_EMAIL_FILTRY_WHITE_LIST", CALVORO_MAIN_KEY, HKEY_CURRENT_USER); }
    static void UseAddressBook(bool on)
    {
        ASSERT_TRUE(WriteRegInt(u"_Setup_EMAIL_FILTRY_WHITE_LIST_AddAB", on ? 1 : 0, CALVORO_MAIN_KEY,
                                HKEY_CURRENT_USER));
    }

    ContactList m_book;
    ScriptedDialogPresenter m_presenter;
};

} // namespace

TEST_F(WhiteList, EntriesMatchWholeAddressesOrWholeDomains)
{
    struct Case {
        const char16_t* from;
        const char16_t* list;
        BOOL listed;
    };
    // An entry matches the whole address or the whole domain, with or without a leading "@";
    // "ample.com" is only a tail of the domain and does not match. "a@bc" is not listed even
    // though its entry is identical, so equality alone is not enough.
    const Case cases[] = {
        {u"Ann Smith <Ann@Example.com>", u"ann@example.com", TRUE},
        {u"Ann Smith <ann@example.com>", u"bob@x.org   ann@example.com\tcid@y.net", TRUE},
        {u"Ann Smith <ann@example.com>", u"xann@example.com", FALSE},
        {u"Ann Smith <ann@example.com>", u"ann@example.com.evil.net", FALSE},
        {u"Ann Smith <ann@example.com>", u"example.com", TRUE},
        {u"Ann Smith <ann@example.com>", u"@example.com", TRUE},
        {u"Ann Smith <ann@example.com>", u"ample.com", FALSE},
        {u"Ann Smith <ann@example.com>", u"mail.example.com", FALSE},
        {u"Ann Smith <ann@example.com>", u"", FALSE},
        {u"ann@example.com", u"ann@example.com", TRUE},
        {u"a@b.c", u"a@b.c", TRUE},
        {u"a@bc", u"a@bc", FALSE},
        {u"a@bc", u"bc", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.from).toStdString() + " / " + QString::fromUtf16(c.list).toStdString());
        MAILDETAILS message = Sender(QString::fromUtf16(c.from));
        const QString list = QString::fromUtf16(c.list);
        EXPECT_EQ(IsSenderWhiteListed(message, &list, FALSE), c.listed);
        // A null list means the stored one. Storing it in capitals checks that case is ignored on
        // the list side as well.
        SetStored(list.toUpper());
        EXPECT_EQ(IsSenderWhiteListed(message, nullptr, FALSE), c.listed);
    }
    // The address book is switched off in SetUp, so not even the misses may have read it.
    EXPECT_EQ(m_book.reads, 0);
}

TEST_F(WhiteList, TheAddressBookCountsOnlyWhenSwitchedOnAndIsRefilledAfterTenMinutes)
{
    m_book.contacts = {u"Ann\tAnn@Example.com"_qs, u"No address\t"_qs};
    MAILDETAILS ann = Sender(u"Ann Smith <ann@example.com>"_qs);
    MAILDETAILS bob = Sender(u"bob@example.org"_qs);
    EXPECT_FALSE(IsSenderWhiteListed(ann, nullptr, FALSE));
    EXPECT_EQ(m_book.reads, 0);

    UseAddressBook(true);
    // With TRUE as the last argument the book is left out, even though it is switched on.
    EXPECT_FALSE(IsSenderWhiteListed(ann, nullptr, TRUE));
    EXPECT_EQ(m_book.reads, 0);
    EXPECT_TRUE(IsSenderWhiteListed(ann, nullptr, FALSE));
    // This miss is answered from the contacts read for Ann, so one read serves both senders.
    EXPECT_FALSE(IsSenderWhiteListed(bob, nullptr, FALSE));
    EXPECT_EQ(m_book.reads, 1);

    m_book.contacts.push_back(u"Bob\tbob@example.org"_qs);
    // At 659 seconds the old contacts still count and Bob stays unknown; one second later, at 660,
    // the book is read again and he is found.
    Clock::Advance(659 * 1000);
    EXPECT_FALSE(IsSenderWhiteListed(bob, nullptr, FALSE));
    Clock::Advance(1000);
    EXPECT_TRUE(IsSenderWhiteListed(bob, nullptr, FALSE));
    EXPECT_EQ(m_book.reads, 2);

    // The "why spam" dialog asks for a fresh answer.
    ResetAddressBookCacheTime();
    EXPECT_TRUE(IsAddressInAddressBook(u"ann@example.com"_qs));
    // The address is the tail of Ann's, so this fails if the cache is searched for a mere
    // substring. Both questions share the single read that follows the reset.
    EXPECT_FALSE(IsAddressInAddressBook(u"nn@example.com"_qs));
    EXPECT_EQ(m_book.reads, 3);
}

TEST_F(WhiteList, AddingASenderAppendsItOnceOrSaysWhyNot)
{
    MAILDETAILS ann = Sender(u"Ann Smith <Ann@example.com>"_qs);
    SetStored(u"bob@example.org"_qs);
    AddSenderToWhiteList(ann, nullptr);
    // The address is stored in lower case, after a space that separates it from the entry before
    // it.
    EXPECT_EQ(Stored(), u"bob@example.org ann@example.com"_qs);
    EXPECT_TRUE(m_presenter.Shown().isEmpty());

    AddSenderToWhiteList(ann, nullptr);
    EXPECT_EQ(Stored(), u"bob@example.org ann@example.com"_qs);
    ASSERT_EQ(m_presenter.Shown().size(), 1);
    EXPECT_TRUE(m_presenter.Shown()[0].contains(u"This e-mail (ann@example.com) is already present on the white list."_qs));

    MAILDETAILS cid = Sender(u"Cid <cid@example.net>"_qs);
    m_book.contacts = {u"Cid\tcid@example.net"_qs};
    UseAddressBook(true);
    // Cid is on no list, but with the book switched on a contact already counts as white-listed,
    // so nothing is appended and the message names the book instead.
    AddSenderToWhiteList(cid, nullptr);
    EXPECT_EQ(Stored(), u"bob@example.org ann@example.com"_qs);
    ASSERT_EQ(m_presenter.Shown().size(), 2);
    EXPECT_TRUE(m_presenter.Shown()[1].contains(u"This e-mail (cid@example.net) is present in your address book"_qs));
}

TEST_F(WhiteList, AddingASenderToTheAddressBookUsesItsNameOnce)
{
    MAILDETAILS ann = Sender(u"Ann Smith <ann@example.com>"_qs);
    EXPECT_TRUE(AddSenderToAddressBook(ann, nullptr));
    EXPECT_EQ(m_book.added, QStringList{u"Ann Smith\tann@example.com"_qs});
    // The new contact is found without resetting the cache time, and with the white list's address
    // book option off: that option does not affect this lookup.
    EXPECT_TRUE(IsAddressInAddressBook(u"ann@example.com"_qs));

    EXPECT_FALSE(AddSenderToAddressBook(ann, nullptr));
    EXPECT_EQ(m_book.added.size(), 1);
    ASSERT_EQ(m_presenter.Shown().size(), 1);
    EXPECT_TRUE(m_presenter.Shown()[0].contains(u"This e-mail (ann@example.com) is already present in address book."_qs));

    // With no book registered, adding must fail quietly by returning FALSE.
    SetWhiteListAddressBook(nullptr);
    MAILDETAILS bob = Sender(u"bob@example.org"_qs);
    EXPECT_FALSE(AddSenderToAddressBook(bob, nullptr));
}

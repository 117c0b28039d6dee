// The account pages as a user meets them, offscreen: adding with its checks, editing,
// deleting and reordering accounts with everything stored under their numbers, and the
// "More settings" sheet with its values, ports and one-page mode.
#include "settings/CSelectAccountDialog.h"
#include "settings/CSetupDodajKonto.h"
#include "settings/CSetupEmailKonto.h"
#include "settings/CSetupEmailMoreColors.h"
#include "settings/CSetupEmailMoreSettings.h"
#include "settings/SmtpServerDetection.h"

#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CMessageBox.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"
#include "settings/tests/SettingsTestProgram.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

QString Stored(int account, const char* field)
{
    QString value;
    if (!ReadRegString(Wide(EmailAccountSettings::ValueName(account, field)), value, EMAIL_ACCOUNTS_KEY,
                       HKEY_CURRENT_USER))
        return QStringLiteral("<none>");
    return value;
}

// ASSERT_TRUE needs a function returning void. When it fails it leaves only this helper; the
// calling test is marked as failed but runs on.
void Store(int account, const char* field, const QString& value)
{
    ASSERT_TRUE(WriteRegString(Wide(EmailAccountSettings::ValueName(account, field)), value, EMAIL_ACCOUNTS_KEY,
                               HKEY_CURRENT_USER));
}

// Controls carry their id as object name. The check is an EXPECT because an ASSERT can't return a
// value, so after a failure the caller receives null.
template <typename T = QLineEdit>
T* Control(QWidget* page, int id)
{
    T* control = page->findChild<T*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// The label goes into the subject, and Uidls() reads it from there; no other field of the record
// is set.
MAILDETAILS Message(const char* uidl)
{
    MAILDETAILS record;
    record.sSubject = QString::fromLatin1(uidl);
    return record;
}

// Gives the labels of one account's messages in list order, so a test can see which account a list
// belongs to after a move.
QStringList Uidls(int slot)
{
    QStringList out;
    for (const MAILDETAILS& record : TheEmailData().lists[size_t(slot)])
        out.append(record.sSubject);
    return out;
}

// Common ground for the page tests: a prepared settings store, scripted answers for message boxes,
// and empty message lists.
class AccountPages : public testing::Test {
protected:
    void SetUp() override
    {
        SettingsTest::Prepare();
        DialogService::SetPresenter(&presenter);
        // The message lists and the reload flag outlive a single test, so what an earlier test
        // left must be cleared here.
        for (auto& list : TheEmailData().lists)
            list.clear();
        ClearAccountListReloaded();
    }
    // The presenter is a member and dies with the fixture, so the service must let go of it first.
    void TearDown() override { DialogService::SetPresenter(nullptr); }

    // Three accounts with a message list each and the two values the pages carry by hand.
    void ThreeAccounts()
    {
        // The accounts must exist before values are added under their numbers. The responder
        // switch becomes 0, 1, 0 for Home, Work and Club, so a value that stays behind when Work
        // is removed shows up.
        SettingsTest::SaveAccounts({QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("Club")});
        const char* names[] = {"home", "work", "club"};
        for (int i = 0; i < 3; ++i) {
            Store(i, "bEnableAutoResponder", QString::number(i % 2));
            Store(i, "Signature_Name", QStringLiteral("sig-") + QLatin1String(names[i]));
            TheEmailData().lists[size_t(i)] = {Message(names[i])};
        }
        // Comes last, so the list in memory is read after the direct writes to the registry.
        TheAccountList().Reload();
    }

    // Answers must be queued before the click that opens a box. Unscripted() counts the boxes
    // nobody had an answer for, and several tests expect it to be 0.
    ScriptedDialogPresenter presenter;
    // The pages receive the address of this variable and leave their wish in it; 0 means nothing
    // was asked.
    DWORD request = 0;
};

// Focus moving in and out of a field, as the window system reports it.
void Focus(QWidget* field, QEvent::Type type)
{
    // sendEvent delivers at once, so the field's reaction is finished when the helper returns,
    // whether or not the window has the real focus.
    QFocusEvent event(type, Qt::TabFocusReason);
    QApplication::sendEvent(field, &event);
}

// Fills the add page as a user types.
void Type(QWidget* page, const QString& name, const QString& address, const QString& pop3)
{
    Control(page, CSetupDodajKonto::ID_SHORT_NAME)->setText(name);
    Control(page, CSetupDodajKonto::ID_EMAIL)->setText(address);
    Control(page, CSetupDodajKonto::ID_PASSWORD)->setText(QStringLiteral("s3cret-pop"));
    Control(page, CSetupDodajKonto::ID_POP3)->setText(pop3);
    // Lets the messages posted by the edits run, so the page has taken note of them before the
    // test goes on.
    SettingsTest::RunPosted();
}

// A refused Add must leave the store, the request and the typed text as they were, whichever
// required field is missing.
TEST_F(AccountPages, AddingRefusesIncompleteInputAndSavesNothing)
{
    SettingsTest::SaveAccounts({});
    struct Case {
        const char* name;
        const char* address;
        const char* pop3;
    };
    // Each row leaves out exactly one field: the short name, the address, then the POP3 server.
    const Case missing[] = {{"", "u1@example.test", "pop"}, {"Mine", "", "pop"}, {"Mine", "u1@example.test", ""}};
    for (const Case& c : missing) {
        SCOPED_TRACE(c.name);
        // The number -1 opens the page for a new account, which has no number yet.
        CSetupDodajKonto page(&request, -1);
        page.show();
        Type(&page, QString::fromUtf8(c.name), QString::fromUtf8(c.address), QString::fromUtf8(c.pop3));
        // The answer is set up first, because the click itself opens the box.
        presenter.AnswerNextBox(IDOK);
        Control<QPushButton>(&page, CSetupDodajKonto::ID_ADD)->click();
        SettingsTest::RunPosted();
        ASSERT_FALSE(presenter.Shown().isEmpty());
        EXPECT_TRUE(presenter.Shown().last().startsWith(u"box|WARNING!|Not all required fields are filled."_qs));
        EXPECT_EQ(Stored(0, "sShortName"), u"<none>"_qs);
        EXPECT_TRUE(page.IsModified()) << "the typed account stays unsaved on the page";
    }
    // No '@': the address is selected for correcting and nothing is saved.
    CSetupDodajKonto page(&request, -1);
    page.show();
    Type(&page, QStringLiteral("Mine"), QStringLiteral("bareuser"), QStringLiteral("pop"));
    QString boxText;
    QPushButton* add = Control<QPushButton>(&page, CSetupDodajKonto::ID_ADD);
    // This box is reached as a real window: the first function opens it, the second gets it while
    // it is up, collects its texts and closes it.
    DialogTest::WhileModal(
        [&] {
            add->click();
            return 0;
        },
                           [&](QWidget* box) {
                               for (QLabel* label : box->findChildren<QLabel*>())
                                   boxText += label->text();
                               box->close();
                           });
    EXPECT_TRUE(boxText.contains(u"Enter valid e-mail address!"_qs));
    EXPECT_EQ(Control(&page, CSetupDodajKonto::ID_EMAIL)->selectedText(), u"bareuser"_qs);
    EXPECT_EQ(Stored(0, "sShortName"), u"<none>"_qs);
    // The request stays 0 through all four refusals, so no page asked for the tabs to be rebuilt.
    EXPECT_EQ(request, 0u);
}

// Three accounts exist, so the new one gets number 3. The test follows it from the proposed values
// on the page to the stored settings.
TEST_F(AccountPages, AddedAccountComesLastWithTheDefaultsOfItsNumber)
{
    ThreeAccounts();
    // The user name last used is proposed on a new page and is replaced by the newly typed one
    // after a successful Add, which the check near the end confirms.
    ASSERT_TRUE(WriteRegString(u"_Setup_Email_last_user_name", u"Ann Other"_qs, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER));
    CSetupDodajKonto page(&request, -1);
    page.show();
    EXPECT_EQ(Control(&page, CSetupDodajKonto::ID_USER_NAME)->text(), u"Ann Other"_qs);
    EXPECT_EQ(Control(&page, CSetupDodajKonto::ID_INTERVAL)->text(), u"120"_qs);
    Type(&page, QStringLiteral("Fourth"), QStringLiteral("u4@example.test"), QStringLiteral("pop.example.test"));
    Control(&page, CSetupDodajKonto::ID_USER_NAME)->setText(QStringLiteral("New Name"));
    Control<QPushButton>(&page, CSetupDodajKonto::ID_ADD)->click();
    SettingsTest::RunPosted();
    EXPECT_EQ(presenter.Unscripted(), 0) << presenter.Shown().join(u'\n').toStdString();

    EmailAccountSettings added;
    ASSERT_TRUE(TheAccountList().GetAccount(3, added));
    EXPECT_EQ(added.sShortName, u"Fourth"_qs);
    // A COLORREF has red in its lowest byte, so 0x8080FF means red 255, green 128, blue 128, a
    // light red.
    EXPECT_EQ(added.crColorOfBacground, COLORREF(0x8080FF));
    EXPECT_EQ(added.crColorOfText, COLORREF(0xC8C8C8));
    EXPECT_EQ(added.POP3_passwd, u"s3cret-pop"_qs);
    // An untouched new account: checked every 120 s, standard ports, no TLS, bodies on,
    // cached, silent, SMTP login same as POP3.
    EXPECT_EQ(std::tuple(added.bEnable, added.iCoIleSekund, added.iPort, added.iSMTPPort, added.bUseSslForPop3,
                         added.bUseSslForSmtp, added.bDloadBody, added.POP3_keep_cache,
                         added.sTypeOfCustomSoundNotification, added.SMTPAuthentication_enable,
                         added.SMTPAuthentication_useCustom, added.bSMTPUseCRAM_MD5_OK, added.bPromptForPassword),
              std::tuple(1, 120, 110, 25, 0, 0, 1, 1, 1, 1, 0, 0, 0));
    EXPECT_FALSE(Stored(3, "POP3_passwd").contains(u"s3cret"_qs)) << "stored protected, never readable";
    EXPECT_EQ(GetRegString(u"_Setup_Email_last_user_name", EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER), u"New Name"_qs);
    // A successful Add both asks for the change and marks the account list as reloaded.
    EXPECT_EQ(request, 1u);
    EXPECT_TRUE(AccountListWasReloaded());
}

// Numbers 0 to 99 are taken, so the next account would get number 100, and that is where the test
// looks for traces.
TEST_F(AccountPages, TheHundredAndFirstAccountIsRefused)
{
    QStringList names;
    for (int i = 0; i < MAX_EMAIL_ACCOUNTS; ++i)
        names.append(QStringLiteral("A%1").arg(i));
    SettingsTest::SaveAccounts(names);
    CSetupDodajKonto page(&request, -1);
    page.show();
    Type(&page, QStringLiteral("Extra"), QStringLiteral("x@example.test"), QStringLiteral("pop"));
    presenter.AnswerNextBox(IDOK);
    Control<QPushButton>(&page, CSetupDodajKonto::ID_ADD)->click();
    SettingsTest::RunPosted();
    ASSERT_FALSE(presenter.Shown().isEmpty());
    EXPECT_TRUE(presenter.Shown().last().contains(u"at most 100 e-mail accounts"_qs));
    EXPECT_EQ(Stored(100, "sShortName"), u"<none>"_qs);
    EXPECT_EQ(request, 0u);
}

// Drives one page through the rules that act when a field gains or loses the focus, then through
// the two check boxes that enable other fields.
TEST_F(AccountPages, FieldRulesFollowTheFocus)
{
    SettingsTest::SaveAccounts({});
    CSetupDodajKonto page(&request, -1);
    page.show();
    QLineEdit* interval = Control(&page, CSetupDodajKonto::ID_INTERVAL);
    QLineEdit* email = Control(&page, CSetupDodajKonto::ID_EMAIL);
    QLineEdit* login = Control(&page, CSetupDodajKonto::ID_LOGIN);
    QLineEdit* smtp = Control(&page, CSetupDodajKonto::ID_SMTP);
    QTest::keyClick(interval, Qt::Key_A);
    EXPECT_EQ(interval->text(), u"120"_qs) << "digits only";
    // setText bypasses the input filter for keys, so the low value reaches the field; leaving it
    // raises 3 to the minimum of 5.
    interval->setText(QStringLiteral("3"));
    Focus(interval, QEvent::FocusOut);
    EXPECT_EQ(interval->text(), u"5"_qs);

    // The proposed login is the part before the '@', or the whole text where there is none. Both
    // addresses lack a domain, which matters for the check on server detection below.
    const std::pair<const char*, const char*> proposals[] = {{"user@", "user"}, {"bare", "bare"}};
    for (const auto& [address, expected] : proposals) {
        SCOPED_TRACE(address);
        // A login is proposed only into an empty field, so the result of the previous round has to
        // go.
        login->clear();
        email->setText(QString::fromUtf8(address));
        Focus(email, QEvent::FocusOut);
        Focus(login, QEvent::FocusIn);
        EXPECT_EQ(login->text(), QString::fromUtf8(expected));
        // None of these names a domain to look up.
        EXPECT_FALSE(IsSmtpServerDetectionRunning());
        EXPECT_TRUE(smtp->text().isEmpty());
    }
    // The counterpart of the proposals: a login already filled in survives the focus.
    login->setText(QStringLiteral("kept"));
    Focus(login, QEvent::FocusIn);
    EXPECT_EQ(login->text(), u"kept"_qs);

    // The prompt switch disables the password and, while checked in background, says why.
    presenter.AnswerNextBox(IDOK);
    auto* prompt = Control<QCheckBox>(&page, CSetupDodajKonto::ID_PROMPT);
    DialogTest::WhileModal([&] {
        prompt->click();
        return 0; }, [](QWidget* box) { box->close(); });
    EXPECT_FALSE(Control(&page, CSetupDodajKonto::ID_PASSWORD)->isEnabled());
    // A new account starts with background checking on, so this click turns it off, and the
    // interval no longer has a meaning.
    Control<QCheckBox>(&page, CSetupDodajKonto::ID_ENABLE)->click();
    EXPECT_FALSE(interval->isEnabled());
}

// Deletes the middle account, where a mistake in moving values down would show, and then the only
// account, where nothing is left to move.
TEST_F(AccountPages, DeletingMovesLaterAccountsDownWithTheirValuesAndLists)
{
    ThreeAccounts();
    {
        // The inner block destroys the page before the results are checked, so they don't depend
        // on a living page.
        CSetupEmailKonto page(&request, 1);
        page.show();
        presenter.AnswerNextBox(IDYES);
        Control<QPushButton>(&page, CSetupEmailKonto::ID_DELETE)->click();
        SettingsTest::RunPosted();
    }
    EXPECT_EQ(request, 1u);
    EXPECT_EQ(TheAccountList().GetCount(), 2);
    EXPECT_EQ(Stored(1, "sShortName"), u"Club"_qs);
    EXPECT_EQ(Stored(1, "sEmail"), u"club@example.org"_qs);
    // Club had 0 here and Work had 1, so 0 under number 1 proves that the value moved along with
    // the name.
    EXPECT_EQ(Stored(1, "bEnableAutoResponder"), u"0"_qs);
    EXPECT_EQ(Stored(1, "Signature_Name"), u"sig-club"_qs);
    // Club's old number must be emptied completely. The list mixes fields of the pages with the
    // two values set by hand, since either kind could be left behind.
    for (const char* field : {"sShortName", "bEnableAutoResponder", "Signature_Name", "POP3_keep_cache", "sEmail"})
        EXPECT_EQ(Stored(2, field), u"<none>"_qs) << field;
    EXPECT_EQ(Uidls(0), QStringList{u"home"_qs});
    EXPECT_EQ(Uidls(1), QStringList{u"club"_qs}) << "the list moved with its account";
    EXPECT_TRUE(Uidls(2).isEmpty());

    // No: nothing happens. Yes on the only account: the list is empty.
    SettingsTest::SaveAccounts({QStringLiteral("Only")});
    TheEmailData().lists[0] = {Message("only")};
    request = 0;
    CSetupEmailKonto page(&request, 0);
    page.show();
    // The same page is used for both answers: No must leave it able to delete on the next click.
    presenter.AnswerNextBox(IDNO);
    Control<QPushButton>(&page, CSetupEmailKonto::ID_DELETE)->click();
    EXPECT_EQ(TheAccountList().GetCount(), 1);
    presenter.AnswerNextBox(IDYES);
    Control<QPushButton>(&page, CSetupEmailKonto::ID_DELETE)->click();
    EXPECT_EQ(TheAccountList().GetCount(), 0);
    EXPECT_EQ(Stored(0, "sShortName"), u"<none>"_qs);
    EXPECT_EQ(Stored(0, "POP3_keep_cache"), u"<none>"_qs);
    EXPECT_TRUE(Uidls(0).isEmpty());
    // Once its account is gone, the page must not claim unsaved changes.
    EXPECT_FALSE(page.IsModified());
}

// The cases build on each other, as the store isn't reset between them. From Home, Work, Club the
// first two change nothing; moving 0 right gives Work, Home, Club, and moving 2 left gives Work,
// Club, Home.
TEST_F(AccountPages, MovingExchangesNeighboursAndBeepsAtTheEnds)
{
    ThreeAccounts();
    struct Case {
        int account;
        int button;
        DWORD request;
        QStringList order;
    };
    const Case cases[] = {
        {0, CSetupEmailKonto::ID_MOVE_LEFT, 0, {u"Home"_qs, u"Work"_qs, u"Club"_qs}},
        {2, CSetupEmailKonto::ID_MOVE_RIGHT, 0, {u"Home"_qs, u"Work"_qs, u"Club"_qs}},
        {0, CSetupEmailKonto::ID_MOVE_RIGHT, CSetupEmailKonto::REQUEST_MOVED_RIGHT, {u"Work"_qs, u"Home"_qs, u"Club"_qs}},
        {2, CSetupEmailKonto::ID_MOVE_LEFT, CSetupEmailKonto::REQUEST_MOVED_LEFT, {u"Work"_qs, u"Club"_qs, u"Home"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order.join(u',').toStdString());
        request = 0;
        CSetupEmailKonto page(&request, c.account);
        page.show();
        Control<QPushButton>(&page, c.button)->click();
        EXPECT_EQ(request, c.request);
        QStringList order;
        for (int i = 0; i < 3; ++i) {
            order.append(Stored(i, "sShortName"));
            // The message label, the signature and the login were all made from the same word, so
            // comparing them finds a value that went to the wrong account, whatever the order is.
            EXPECT_EQ(Uidls(i), QStringList{Stored(i, "sLogin")}) << "each list stays with its account";
            EXPECT_EQ(Stored(i, "Signature_Name"), u"sig-"_qs + Stored(i, "sLogin"));
        }
        EXPECT_EQ(order, c.order);
    }
    EXPECT_EQ(presenter.Unscripted(), 0);

    // A check working on the neighbour blocks the move.
    TheAccountList().SetBusy(1, TRUE);
    request = 0;
    // After the cases above, Work has number 0 and Club number 1. Moving Work right needs number
    // 1, which is marked busy.
    CSetupEmailKonto page(&request, 0);
    page.show();
    presenter.AnswerNextBox(IDOK);
    Control<QPushButton>(&page, CSetupEmailKonto::ID_MOVE_RIGHT)->click();
    EXPECT_TRUE(presenter.Shown().last().contains(u"Accounts can't be swapped right now"_qs));
    EXPECT_EQ(Stored(0, "sShortName"), u"Work"_qs);
    EXPECT_EQ(request, 0u);
    // The account list is shared by the whole program, so the mark must be removed for the tests
    // that follow.
    TheAccountList().SetBusy(1, FALSE);
}

// The name appears on the account's tab, so changing it asks for a rebuild; another field is saved
// without one.
TEST_F(AccountPages, ApplyRebuildsTheTabsOnlyForANewName)
{
    SettingsTest::SaveAccounts({QStringLiteral("Home")});
    struct Case {
        int control;
        const char* text;
        DWORD request;
        bool reloaded;
    };
    const Case cases[] = {{CSetupEmailKonto::ID_SMTP, "smtp.example.org", 0, false},
                          {CSetupEmailKonto::ID_SHORT_NAME, "House", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        request = 0;
        // The flag would otherwise still carry the result of the previous case or of preparing the
        // accounts.
        ClearAccountListReloaded();
        CSetupEmailKonto page(&request, 0);
        page.show();
        Control(&page, c.control)->setText(QString::fromUtf8(c.text));
        SettingsTest::RunPosted();
        // Apply becomes available through a posted message, which is why RunPosted must come
        // before this check.
        ASSERT_TRUE(Control<QPushButton>(&page, CSetupEmailKonto::ID_APPLY)->isEnabled());
        Control<QPushButton>(&page, CSetupEmailKonto::ID_APPLY)->click();
        SettingsTest::RunPosted();
        EXPECT_EQ(presenter.Unscripted(), 0) << presenter.Shown().join(u'\n').toStdString();
        EXPECT_EQ(request, c.request);
        EXPECT_EQ(bool(AccountListWasReloaded()), c.reloaded);
        EXPECT_FALSE(page.IsModified());
    }
    EXPECT_EQ(Stored(0, "sSMTPserver"), u"smtp.example.org"_qs);

    // An interval outside 5..2^31-1 is refused before anything is written.
    CSetupEmailKonto page(&request, 0);
    page.show();
    // 9999999999 lies above 2147483647, the largest value a 32-bit int holds.
    Control(&page, CSetupEmailKonto::ID_INTERVAL)->setText(QStringLiteral("9999999999"));
    // A second change, valid in itself, shows that the refusal comes before the first write: the
    // server must still have its old value.
    Control(&page, CSetupEmailKonto::ID_SMTP)->setText(QStringLiteral("other"));
    presenter.AnswerNextBox(IDOK);
    Control<QPushButton>(&page, CSetupEmailKonto::ID_APPLY)->click();
    SettingsTest::RunPosted();
    EXPECT_EQ(Stored(0, "sSMTPserver"), u"smtp.example.org"_qs);
    EXPECT_TRUE(page.IsModified());
}

// Gives fields values that a new account does not have, such as port 1995 where that has 110, so a
// field lost on the way through the sheet can't pass by looking like a default.
EmailAccountSettings DistinctAccount()
{
    EmailAccountSettings account;
    account.iPort = 1995;
    account.iSMTPPort = 2525;
    account.bUseSslForPop3 = POP3_SECURITY_STLS;
    account.bUseSslForSmtp = 1;
    account.bDloadBody = 0;
    account.POP3_keep_cache = 0;
    account.sTypeOfCustomSoundNotification = 2;
    account.sPathToCustomSound = QStringLiteral("/tmp/ding.wav");
    account.crColorOfBacground = 0x123456;
    account.crColorOfText = 0x654321;
    account.SMTPAuthentication_enable = 0;
    account.SMTPAuthentication_useCustom = 1;
    account.SMTPAuthentication_user = QStringLiteral("smtp-user");
    account.SMTP_passwd = QStringLiteral("smtp-pass");
    account.bSMTPUseCRAM_MD5_OK = 1;
    return account;
}

// Lists the fifteen settings the sheet carries, so two accounts can be compared in one check. A
// setting added to the sheet should be added here and to DistinctAccount.
auto SheetFields(const EmailAccountSettings& a)
{
    return std::tuple(a.iPort, a.iSMTPPort, a.bUseSslForPop3, a.bUseSslForSmtp, a.bDloadBody, a.POP3_keep_cache,
                      a.sTypeOfCustomSoundNotification, a.sPathToCustomSound, a.crColorOfBacground, a.crColorOfText,
                      a.SMTPAuthentication_enable, a.SMTPAuthentication_useCustom, a.SMTPAuthentication_user,
                      a.SMTP_passwd, a.bSMTPUseCRAM_MD5_OK);
}

// The sheet's values reach the base only through a page; a bare base is enough here.
struct SheetHolder : CSetupEmailAccountBase {};

// Takes one account through the sheet and back, then checks the import, the replacement of zero
// ports, and the text that describes the sheet's state.
TEST_F(AccountPages, SheetLoadsStoresAndDescribesAllFifteenFields)
{
    SheetHolder holder;
    const EmailAccountSettings source = DistinctAccount();
    holder.m_sheet.LoadFromAccount(source, FALSE);
    // A run confirmed on every page, STLS ticked as it was, keeps every value.
    holder.m_sheet.PrepareRun();
    holder.m_sheet.show();
    // Visits the second and third page and returns to the first, so each page is shown and left at
    // least once before OK.
    for (int tab : {1, 2, 0})
        holder.m_sheet.Tabs()->setCurrentIndex(tab);
    holder.m_sheet.accept();
    // Starts from defaults, so each value that matches the source must have come out of the sheet.
    EmailAccountSettings stored;
    holder.StoreMoreSettings(stored);
    EXPECT_EQ(SheetFields(stored), SheetFields(source));

    // Import keeps the sound, bodies, colours, SMTP password and CRAM-MD5 switch.
    SheetHolder imported;
    EmailAccountSettings zeroPorts;
    zeroPorts.iPort = 0;
    zeroPorts.iSMTPPort = 0;
    imported.m_sheet.LoadFromAccount(zeroPorts, FALSE);
    // The second argument selects the import. It is laid over an account already loaded, so what
    // the import leaves alone still has the values of the first load: port and user change, while
    // colour and password stay.
    imported.m_sheet.LoadFromAccount(source, TRUE);
    imported.StoreMoreSettings(stored);
    EXPECT_EQ(std::tuple(stored.iPort, stored.SMTPAuthentication_user, stored.crColorOfBacground, stored.SMTP_passwd),
              std::tuple(1995, u"smtp-user"_qs, zeroPorts.crColorOfBacground, QString()));
    // A port of 0 means none was stored; the sheet hands out the standard ports 110 and 25
    // instead.
    SheetHolder zero;
    zero.m_sheet.LoadFromAccount(zeroPorts, FALSE);
    zero.StoreMoreSettings(stored);
    EXPECT_EQ(std::pair(stored.iPort, stored.iSMTPPort), std::pair(110, 25));

    // Ports 110/25 and 1102/5 are different settings and must read differently.
    SheetHolder other;
    other.m_sheet.LoadFromAccount(zeroPorts, FALSE);
    // Written without a separator, 110 and 25 would give "11025", and so would 1102 and 5.
    other.m_sheet.m_basic.nPop3Port = 1102;
    other.m_sheet.m_basic.nSmtpPort = 5;
    EXPECT_NE(zero.GetMoreSettingsState(), other.GetMoreSettingsState());
    // Back at equal ports the states must agree again, so the text depends on the values and not
    // on how they were reached.
    other.m_sheet.m_basic.nPop3Port = 110;
    other.m_sheet.m_basic.nSmtpPort = 25;
    EXPECT_EQ(zero.GetMoreSettingsState(), other.GetMoreSettingsState());
    // The same trap with texts: "a" and "b" in two fields must not read like "ba" in one.
    other.m_sheet.m_password.sUser = QStringLiteral("a");
    other.m_sheet.m_basic.sWavePath = QStringLiteral("b");
    zero.m_sheet.m_password.sUser = QStringLiteral("ba");
    EXPECT_NE(zero.GetMoreSettingsState(), other.GetMoreSettingsState());
}

// Follows the POP3 port while TLS is switched, then tries ports outside 1 to 65535.
TEST_F(AccountPages, SheetPortsFollowTlsAndStayInRange)
{
    SheetHolder holder;
    CSetupEmailMoreSettings& sheet = holder.m_sheet;
    sheet.PrepareRun();
    sheet.show();
    auto* port = Control(&sheet, CSetupEmailMoreSounds::ID_POP3_PORT);
    auto* tls = Control<QCheckBox>(&sheet, CSetupEmailMoreSounds::ID_POP3_TLS);
    // The first click moves the standard port from 110 to 995, and the next one moves it back.
    tls->click();
    EXPECT_EQ(port->text(), u"995"_qs);
    EXPECT_TRUE(Control<QLabel>(&sheet, 1471)->text().contains(u"995"_qs));
    tls->click();
    EXPECT_EQ(port->text(), u"110"_qs);
    // 111 is neither of the standard ports, so the switch has no reason to touch it. This click
    // leaves TLS on, which the last check relies on.
    port->setText(QStringLiteral("111"));
    tls->click();
    EXPECT_EQ(port->text(), u"111"_qs) << "a port of the user's own is kept";
    // Unlike POP3, the SMTP port stays at 25 when its TLS box is ticked.
    Control<QCheckBox>(&sheet, CSetupEmailMoreSounds::ID_SMTP_TLS)->click();
    EXPECT_EQ(Control(&sheet, CSetupEmailMoreSounds::ID_SMTP_PORT)->text(), u"25"_qs);

    // One value below the range, one above it, and an empty field. Each time OK is refused, and
    // the stored port keeps its earlier value.
    for (const char* bad : {"0", "65536", ""}) {
        SCOPED_TRACE(bad);
        port->setText(QString::fromUtf8(bad));
        presenter.AnswerNextBox(IDOK);
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible()) << "the sheet stays open on the port";
        EXPECT_EQ(sheet.m_basic.nPop3Port, 110);
    }
    port->setText(QStringLiteral("65535"));
    sheet.accept();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.m_basic.nPop3Port, 65535);
    EXPECT_EQ(sheet.m_basic.nPop3Security, 1);
}

// A page hands its values over when it is left for another one, so Cancel drops only what was
// typed on the page in front.
TEST_F(AccountPages, SheetCancelKeepsOnlyThePagesThatWereLeft)
{
    SheetHolder holder;
    CSetupEmailMoreSettings& sheet = holder.m_sheet;
    sheet.PrepareRun();
    sheet.show();
    Control(&sheet, CSetupEmailMoreSounds::ID_SMTP_PORT)->setText(QStringLiteral("587"));
    // Changing to the third tab leaves the first page, and that stores port 587. The user name
    // typed next is on the page still in front when the sheet is cancelled.
    sheet.Tabs()->setCurrentIndex(2);
    Control(&sheet, CSetupEmailMorePassword::ID_USER)->setText(QStringLiteral("dropped"));
    sheet.reject();
    EXPECT_EQ(sheet.m_basic.nSmtpPort, 587);
    EXPECT_TRUE(sheet.m_password.sUser.isEmpty());

    // OK without showing the colour page keeps its colours.
    sheet.m_colors.crBackground = 0x0000FF;
    sheet.PrepareRun();
    sheet.show();
    sheet.accept();
    EXPECT_EQ(sheet.m_colors.crBackground, COLORREF(0x0000FF));
}

// Checks the form of the sheet that CSetupReminderMobileDevice uses: one page, with the login of
// its own forced.
TEST_F(AccountPages, SmtpOnlySheetShowsOneForcedPage)
{
    CSetupEmailMoreSettings sheet;
    sheet.SetSmtpOnly();
    sheet.m_password.bOwnLoginForced = 1;
    sheet.m_password.bAuthentication = 0;
    sheet.PrepareRun();
    sheet.show();
    ASSERT_EQ(sheet.Tabs()->count(), 1);
    EXPECT_EQ(sheet.Tabs()->tabText(0), u"SMTP authentication"_qs);
    auto* own = Control<QRadioButton>(&sheet, CSetupEmailMorePassword::ID_OWN_LOGIN);
    auto* same = Control<QRadioButton>(&sheet, CSetupEmailMorePassword::ID_SAME_LOGIN);
    EXPECT_TRUE(own->isChecked());
    // Authentication starts off, so the click turns it on. That enables the user and CRAM-MD5
    // fields, but both login choices stay disabled, since there is nothing to choose.
    Control<QCheckBox>(&sheet, CSetupEmailMorePassword::ID_AUTHENTICATION)->click();
    EXPECT_FALSE(own->isEnabled());
    EXPECT_FALSE(same->isEnabled());
    EXPECT_TRUE(Control(&sheet, CSetupEmailMorePassword::ID_USER)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(&sheet, CSetupEmailMorePassword::ID_CRAM_MD5)->isEnabled());
    sheet.accept();
    EXPECT_EQ(std::pair(sheet.m_password.bAuthentication, sheet.m_password.bOwnLogin), std::pair(1, 1));
}

// The user's key file has been opened to other users: the data protection refuses it, so no
// password can be stored while it lasts. The settings store stays open where it is.
class RefusedProtectionKey {
public:
    // Remembers the old folder, prepares a key file in a temporary one and points XDG_CONFIG_HOME
    // there. The user's real key is not touched.
    RefusedProtectionKey()
        : m_previous(qgetenv("XDG_CONFIG_HOME"))
    {
        const QString folder = m_config.path() + QStringLiteral("/Calvoro");
        QDir().mkpath(folder);
        QFile key(folder + QStringLiteral("/data-protection.key"));
        key.open(QIODevice::WriteOnly);
        key.write(QByteArray(32, 'k'));
        key.close();
        // Read permission for the group and for others is what makes the key unacceptable, so it
        // must be set whatever the umask gave.
        key.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }
    // The old folder is back before m_config removes the temporary one, since members are
    // destroyed after this body has run. From then on passwords can be protected again.
    ~RefusedProtectionKey() { qputenv("XDG_CONFIG_HOME", m_previous); }

private:
    QTemporaryDir m_config;
    QByteArray m_previous;
};

// Provokes a failing save by making the password impossible to protect, once while adding and once
// while editing, and expects all or nothing in both cases.
TEST_F(AccountPages, FailedSaveIsReportedAndTheTypedAccountStays)
{
    SettingsTest::SaveAccounts({QStringLiteral("Home")});
    EmailAccountSettings home;
    ASSERT_TRUE(home.LoadAccountSettings(0));
    // A known password is stored while protection still works, so the editing part can show that
    // it survived.
    home.POP3_passwd = QStringLiteral("old-secret");
    ASSERT_TRUE(home.SaveAccountSettings(0));
    const QString notSaved = GetAppLang().GetText(9060);

    // Adding: nothing of the new account is left behind, and the same Add works once the
    // key is put right.
    CSetupDodajKonto add(&request, -1);
    add.show();
    Type(&add, QStringLiteral("Second"), QStringLiteral("u2@example.test"), QStringLiteral("pop.example.test"));
    {
        // The key is refused only inside this block; the second Add further down runs with a good
        // one.
        RefusedProtectionKey refused;
        presenter.AnswerNextBox(IDOK);
        Control<QPushButton>(&add, CSetupDodajKonto::ID_ADD)->click();
        SettingsTest::RunPosted();
    }
    ASSERT_FALSE(presenter.Shown().isEmpty());
    EXPECT_TRUE(presenter.Shown().last().contains(notSaved)) << presenter.Shown().last().toStdString();
    // The name, address and port need no protection, yet they must be gone too, or half an account
    // would remain under number 1.
    for (const char* field : {"sShortName", "sEmail", "POP3_passwd", "iPort"})
        EXPECT_EQ(Stored(1, field), u"<none>"_qs) << field;
    EXPECT_EQ(TheAccountList().GetCount(), 1);
    EXPECT_EQ(request, 0u);
    EXPECT_TRUE(add.IsModified());
    EXPECT_EQ(Control(&add, CSetupDodajKonto::ID_SHORT_NAME)->text(), u"Second"_qs);
    EXPECT_EQ(Control(&add, CSetupDodajKonto::ID_PASSWORD)->text(), u"s3cret-pop"_qs);
    // Nothing is typed again: the page must still hold all it needs for the second attempt.
    Control<QPushButton>(&add, CSetupDodajKonto::ID_ADD)->click();
    SettingsTest::RunPosted();
    EmailAccountSettings second;
    ASSERT_TRUE(TheAccountList().GetAccount(1, second));
    EXPECT_EQ(second.POP3_passwd, u"s3cret-pop"_qs);

    // Editing: the warning, the typed values kept on the page, the stored ones unchanged.
    CSetupEmailKonto edit(&request, 0);
    edit.show();
    Control(&edit, CSetupEmailKonto::ID_PASSWORD)->setText(QStringLiteral("new-secret"));
    // The server is changed along with the password because it could be stored on its own. Finding
    // the old server afterwards proves that the save was not half done.
    Control(&edit, CSetupEmailKonto::ID_SMTP)->setText(QStringLiteral("smtp.changed.example"));
    SettingsTest::RunPosted();
    {
        RefusedProtectionKey refused;
        presenter.AnswerNextBox(IDOK);
        Control<QPushButton>(&edit, CSetupEmailKonto::ID_APPLY)->click();
        SettingsTest::RunPosted();
    }
    EXPECT_TRUE(presenter.Shown().last().contains(notSaved)) << presenter.Shown().last().toStdString();
    EXPECT_TRUE(edit.IsModified());
    EXPECT_EQ(Control(&edit, CSetupEmailKonto::ID_PASSWORD)->text(), u"new-secret"_qs);
    ASSERT_TRUE(home.LoadAccountSettings(0));
    EXPECT_EQ(home.POP3_passwd, u"old-secret"_qs);
    EXPECT_NE(home.sSMTPserver, u"smtp.changed.example"_qs) << "nothing of the edit half-saved";
    EXPECT_EQ(presenter.Unscripted(), 0) << presenter.Shown().join(u'\n').toStdString();
}

// Plays the colour test through without waiting, by ending each timer period by hand.
TEST_F(AccountPages, ColourTestCountsOnATimerAndEnds)
{
    CSetupEmailMoreColors colours;
    colours.show();
    auto* timer = colours.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    Control<QPushButton>(&colours, CSetupEmailMoreColors::ID_TEST)->click();
    // The click has returned with the icon up: the counting is left to the timer, so the
    // window goes on answering for the 8.5 s the test lasts.
    std::vector<int> periods;
    // The limit of ten keeps a test that never ends from hanging the program; the comparison below
    // would then fail.
    while (colours.IsTestRunning() && periods.size() < 10) {
        ASSERT_TRUE(timer->isActive());
        periods.push_back(timer->interval());
        // The period runs out.
        timer->stop();
        // Raises the timer's signal directly, so the next number comes at once.
        QMetaObject::invokeMethod(timer, "timeout");
    }
    // Three periods of 2000 ms and one of 2500 ms make the 8500 ms of the whole test.
    EXPECT_EQ(periods, (std::vector<int>{2000, 2000, 2000, 2500}));
    EXPECT_FALSE(colours.IsTestRunning()) << "the icon is removed after the last number";
    EXPECT_FALSE(timer->isActive());
}

// Compares nothing; it saves pictures of the pages and of each tab for looking at.
TEST_F(AccountPages, Screenshots)
{
    ThreeAccounts();
    CSetupDodajKonto add(&request, -1);
    add.resize(560, 520);
    add.show();
    DialogTest::SaveScreenshot(&add, QStringLiteral("account_add_page"));
    CSetupEmailKonto edit(&request, 1);
    edit.resize(560, 560);
    edit.show();
    DialogTest::SaveScreenshot(&edit, QStringLiteral("account_edit_page"));
    for (int tab = 0; tab < 3; ++tab) {
        edit.m_sheet.m_nStartPage = 0;
        edit.m_sheet.PrepareRun();
        edit.m_sheet.show();
        edit.m_sheet.Tabs()->setCurrentIndex(tab);
        DialogTest::SaveScreenshot(&edit.m_sheet, QStringLiteral("account_more_settings_%1").arg(tab));
        // Closes the sheet so the next round can prepare and show it again.
        edit.m_sheet.reject();
    }
}

} // namespace

namespace {

// Two accounts and no scripted presenter, as the tests for the account choice open no message box.
class SelectAccounts : public testing::Test {
protected:
    void SetUp() override
    {
        SettingsTest::Prepare();
        SettingsTest::SaveAccounts({QStringLiteral("Home"), QStringLiteral("Work")});
    }
};

Qt::CheckState CheckOf(CSelectAccountDialog& dialog, int row)
{
    return dialog.Tree()->topLevelItem(row)->checkState(0);
}

// The dialog has no step of confirming its ticks: a click is stored right away, so leaving with
// Escape must not undo it.
TEST_F(SelectAccounts, EachClickIsStoredAtOnceAndEscapeKeepsIt)
{
    CSelectAccountDialog dialog;
    // The anchor begins at y = 40 and is 24 high, so the dialog is expected at y = 64 with the
    // same left edge.
    dialog.m_rcAnchor = QRect(40, 40, 80, 24);
    dialog.show();
    ASSERT_EQ(dialog.Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.Tree()->topLevelItem(1)->text(0), u"Work  (work@example.org)"_qs);
    EXPECT_EQ(dialog.pos(), QPoint(40, 64)) << "dropped down under the anchor";
    QTest::qWait(150); // the check boxes follow the accounts once the timer has run
    EXPECT_EQ(CheckOf(dialog, 1), Qt::Checked);
    dialog.Tree()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // Storing happens from the event loop, so the test runs events until the value arrives, for 5
    // seconds at most.
    ASSERT_TRUE(RunEventsUntil([&] { return Stored(1, "bEnable") == u"0"_qs; }, 5000));
    EXPECT_EQ(Stored(0, "bEnable"), u"1"_qs);
    EmailAccountSettings work;
    // The list in memory must show the change as well, not just the registry.
    ASSERT_TRUE(TheAccountList().GetAccount(1, work));
    EXPECT_EQ(work.bEnable, 0);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(Stored(1, "bEnable"), u"0"_qs);
}

// The caller learns from the result which way the dialog was left, so the add button needs a value
// of its own beside IDOK and IDCANCEL.
TEST_F(SelectAccounts, ButtonsAndKeysGiveTheirResults)
{
    CSelectAccountDialog add;
    add.show();
    Control<QPushButton>(&add, CSelectAccountDialog::ID_ADD_ACCOUNT)->click();
    EXPECT_EQ(add.result(), CSelectAccountDialog::RESULT_ADD_ACCOUNT);
    CSelectAccountDialog enter;
    enter.show();
    QTest::keyClick(&enter, Qt::Key_Return);
    EXPECT_EQ(enter.result(), IDOK);
    DialogTest::SaveScreenshot(&enter, QStringLiteral("account_choice_dialog"));
}

// Makes a German file by replacing one line of the normal language file. The string there is split
// after \xdf because a hex escape takes in all hex digits that follow, and the "e" of "en" is one.
TEST_F(SelectAccounts, TheLongerLanguageWidensTheDialog)
{
    CSelectAccountDialog english;
    english.show();
    // Measured before the language changes, as the expected width is this one plus a fixed
    // addition.
    const int normal = english.width();
    QFile source(QStringLiteral(LANGUAGE_FILE));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    // Language files are in their code page: 0xDF is the sharp s of 1252.
    text.replace("0052:Cl&ose", "0052:Schlie\xdf" "en");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("German.lan"));
    QFile german(path);
    ASSERT_TRUE(german.open(QIODevice::WriteOnly));
    german.write(text);
    german.close();
    ASSERT_TRUE(GetAppLang().Load(path));
    CSelectAccountDialog wider;
    wider.show();
    EXPECT_EQ(wider.width(), normal + CSelectAccountDialog::kWiderLanguageExtra);
    // The language is shared by the whole program, so the normal file must be loaded again for
    // later tests.
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)));
}

} // namespace

namespace {

// Walks through the order of the search: nothing found, then the sound of the theme, then the
// stored sound, which wins over the theme.
TEST(MailSound, AutoTakesTheStoredSoundThenTheSoundTheme)
{
    SettingsTest::Prepare();
    QTemporaryDir data;
    const QString theme = data.filePath(QStringLiteral("sounds/freedesktop/stereo"));
    ASSERT_TRUE(QDir().mkpath(theme));
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    // Points the theme search at a temporary folder, so sounds installed on the machine can't
    // affect the result.
    qputenv("XDG_DATA_DIRS", data.path().toUtf8());
    const QString themeSound = theme + QStringLiteral("/message-new-email.oga");
    constexpr LPCWSTR key = u"AppEvents\\Schemes\\Apps\\.Default\\MailBeep\\.Current";

    // A sound stored earlier would win over the theme, so the key has to go first.
    DeleteRegKey(HKEY_CURRENT_USER, key);
    EXPECT_EQ(CSetupEmailMoreSounds::FindSystemMailSound(), QString()) << "neither: the user is told";
    // The temporary object creates an empty file and closes it at the end of the line; the search
    // is expected to be content with a file that has no content.
    QFile(themeSound).open(QIODevice::WriteOnly);
    EXPECT_EQ(CSetupEmailMoreSounds::FindSystemMailSound(), themeSound);
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, key));
    // The stored path names this variable in the ${...} form, and the expected result has its
    // value filled in.
    qputenv("CALVORO_TEST_SOUNDS", "/srv/sounds");
    ASSERT_TRUE(WriteRegString(u"", u"${CALVORO_TEST_SOUNDS}/mail.wav"_qs, key, HKEY_CURRENT_USER));
    EXPECT_EQ(CSetupEmailMoreSounds::FindSystemMailSound(), u"/srv/sounds/mail.wav"_qs);
    DeleteRegKey(HKEY_CURRENT_USER, key);
    // Puts the search path back, as the environment belongs to the whole process.
    qputenv("XDG_DATA_DIRS", oldDirs);
}

} // namespace

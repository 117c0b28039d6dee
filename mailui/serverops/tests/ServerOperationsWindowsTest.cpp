// The password prompt and "Message sent" with the real address-book module, clicked
// through offscreen.
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CGradientStatic.h"
#include "mail/filters/WhiteList.h"
#include "mail/filters/WhiteListAddressBook.h"
#include "mailui/serverops/CEmailAddToBook.h"
#include "mailui/serverops/CEmailPasswordPromptDlg.h"
#include "mailui/serverops/MailDialogPresenter.h"
#include "mailui/tests/EmailPageFixture.h"
#include "mail/worker/GetAccountPassword.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>


namespace {

// Null until SetUp creates it; this file owns the object, and TearDown deletes it.
WhiteListAddressBook* g_book = nullptr;

// Runs once around all tests of the program. The two COM modules are registered before the address
// book object is created and installed. A failed ASSERT returns from SetUp early and leaves g_book
// null, which TearDown's delete accepts; googletest then runs no tests.
class Environment : public testing::Environment {
public:
    void SetUp() override
    {
        EmailPageFixture::Prepare();
        ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(MISSIVAR_MODULE)));
        ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE)));
        g_book = new WhiteListAddressBook;
        SetWhiteListAddressBook(g_book);
    }
    void TearDown() override
    {
        // Uninstall before deleting, so the white-list code is never left holding a pointer to a
        // destroyed book.
        SetWhiteListAddressBook(nullptr);
        delete g_book;
    }
};
// The initializer runs before main, so the environment is registered by the time the tests start.
// Googletest takes ownership of the object; it must not be deleted here.
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Environment);

// Resets the address book's cache time before each lookup, so that a contact added a moment ago is
// not judged by an older cached state.
bool Known(const char* address)
{
    ResetAddressBookCacheTime();
    return IsAddressInAddressBook(QString::fromLatin1(address)) != FALSE;
}

} // namespace

// Runs the prompt twice with the same account and the same password variable: first answered with
// OK, then cancelled.
TEST(PasswordPrompt, AnsweredAndCancelled)
{
    MailDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    EmailAccountSettings account;
    account.sShortName = QStringLiteral("Work");
    account.sEmail = QStringLiteral("me@example.org");
    account.bPromptForPassword = TRUE;
    QString password;
    BOOL answered = FALSE;
    // The first lambda blocks inside the modal dialog; the second receives the open dialog and has
    // to close it, because only then does GetAccountPassword return and set the captured results.
    DialogTest::WhileModal(
        [&] {
            answered = GetAccountPassword(account, password);
            return 0;
        },
        [](QWidget* dialog) {
            auto* prompt = qobject_cast<CEmailPasswordPromptDlg*>(dialog);
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(prompt->Caption()->GetText(), QStringLiteral("Enter password for account: Work [me@example.org]"));
            EXPECT_EQ(prompt->PasswordEdit()->echoMode(), QLineEdit::Password);
            // A compact prompt: the caption strip keeps to its text, the window to its controls.
            EXPECT_LE(prompt->height(), prompt->sizeHint().height());
            EXPECT_LE(prompt->Caption()->height(), 2 * prompt->Caption()->sizeHint().height());
            prompt->PasswordEdit()->setText(QStringLiteral("s3cret"));
            DialogTest::SaveScreenshot(prompt, QStringLiteral("email_password_prompt"));
            // Buttons are looked up by object name, which is the dialog's command id as text: "1"
            // is IDOK, and "2" further down is IDCANCEL.
            prompt->findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
    EXPECT_TRUE(answered);
    EXPECT_EQ(password, QStringLiteral("s3cret"));

    // The variable still holds "s3cret" from the first run, so the emptiness check below proves
    // that cancelling clears the caller's string rather than leaving it alone.
    DialogTest::WhileModal([&] { return GetAccountPassword(account, password); },
                           [](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("2"))->click(); });
    EXPECT_TRUE(password.isEmpty());
    // The presenter is a local object; it has to be detached before it goes out of scope, or
    // DialogService would keep a dangling pointer.
    DialogService::SetPresenter(nullptr);
}

// Takes the after-send step through its three stored choices. The parts build on each other: the
// address left unchecked in the dialog is the unknown recipient that the later parts need.
TEST(AddToBook, OffersOnlyUnknownRecipients)
{
    WriteRegInt(u"AFTER_SEND_AB", CEmailAddToBook::ASK, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    ASSERT_TRUE(AddContactToAddressBook(QStringLiteral("known@x.org"), QStringLiteral("Known"), nullptr));
    const QStringList recipients = {QStringLiteral("Known"),        QStringLiteral("known@x.org"),
                                    QStringLiteral("same@x.org"),   QStringLiteral("same@x.org"),
                                    QStringLiteral("Fresh Person"), QStringLiteral("fresh@x.org"),
                                    QStringLiteral("Left Out"),     QStringLiteral("left@x.org")};
    DialogTest::WhileModal([&] { ShowAddToBookAfterSend(recipients, nullptr); return 0; }, [](QWidget* dialog) {
        auto* offer = qobject_cast<CEmailAddToBook*>(dialog);
        ASSERT_NE(offer, nullptr);
        const auto& boxes = offer->RecipientBoxes();
        ASSERT_EQ(boxes.size(), 3u);
        // When the name equals the address, the box shows the address alone; otherwise it shows
        // the quoted name and the address in angle brackets, as in the next box.
        EXPECT_EQ(boxes[0]->text(), QStringLiteral("same@x.org"));
        EXPECT_EQ(boxes[0]->objectName(), QStringLiteral("101"));
        EXPECT_EQ(boxes[1]->text(), QStringLiteral("\"Fresh Person\" <fresh@x.org>"));
        EXPECT_TRUE(offer->OkButton()->isEnabled());
        for (QCheckBox* box : boxes)
            box->setChecked(false);
        // With no box checked there is nothing to add, so OK is disabled until at least one is
        // checked again.
        EXPECT_FALSE(offer->OkButton()->isEnabled());
        boxes[0]->setChecked(true);
        boxes[1]->setChecked(true);
        DialogTest::SaveScreenshot(offer, QStringLiteral("email_add_to_book"));
        offer->OkButton()->click();
    });
    EXPECT_TRUE(Known("same@x.org"));
    EXPECT_TRUE(Known("fresh@x.org"));
    EXPECT_FALSE(Known("left@x.org"));

    // Everybody known: only the sent box.
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    // The answer is queued before the call, because the box is shown and answered inside
    // ShowAddToBookAfterSend.
    presenter.AnswerNextBox(IDOK);
    ShowAddToBookAfterSend({QStringLiteral("Known"), QStringLiteral("known@x.org")}, nullptr);
    EXPECT_EQ(presenter.Shown().size(), 1);
    EXPECT_TRUE(presenter.Shown().first().contains(QStringLiteral("Message sent successfully!")));

    // Choice 1 adds the unknown ones without asking; choice 2 does nothing.
    WriteRegInt(u"AFTER_SEND_AB", CEmailAddToBook::DO_NOT_ADD, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    ShowAddToBookAfterSend({QStringLiteral("Left Out"), QStringLiteral("left@x.org")}, nullptr);
    EXPECT_FALSE(Known("left@x.org"));
    WriteRegInt(u"AFTER_SEND_AB", CEmailAddToBook::ADD_ALL, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    ShowAddToBookAfterSend({QStringLiteral("Known"), QStringLiteral("known@x.org"), QStringLiteral("Left Out"),
                            QStringLiteral("left@x.org")},
                           nullptr);
    EXPECT_TRUE(Known("left@x.org"));
    // Still the one box from the ASK call: neither DO_NOT_ADD nor ADD_ALL brought up another.
    EXPECT_EQ(presenter.Shown().size(), 1);
    DialogService::SetPresenter(nullptr);
}

// The dialog is shown without a modal loop and OK is never clicked, so the registry value can only
// have changed through the click on the choice itself.
TEST(AddToBook, ChoiceIsStoredAtOnce)
{
    WriteRegInt(u"AFTER_SEND_AB", CEmailAddToBook::ASK, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    CEmailAddToBook dialog({QStringLiteral("New"), QStringLiteral("new@x.org")});
    dialog.show();
    dialog.ChoiceButton(CEmailAddToBook::DO_NOT_ADD)->click();
    EXPECT_EQ(ReadRegInt(u"AFTER_SEND_AB", -1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), CEmailAddToBook::DO_NOT_ADD);
    dialog.hide();
}

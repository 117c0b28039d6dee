// The access-password page clicked through as a user does, and what the program makes of
// its settings: the real prompt, the reminder's answer, the lock timer, and the store's
// files, which must never hold the secrets readably.
#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/ConfigFolder.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "settings/CSetupPagePopUp.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/CSetupSecurity.h"
#include "shell/SecurityLock.h"
#include "shell/SecurityPassword.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <memory>
#include <optional>

namespace {
constexpr LPCWSTR kKey = CALVORO_MAIN_KEY;

// Reads the store and not the page, so a check sees what was really written. SetUp empties these
// values, so an empty result means that nothing has been saved since.
QString Stored(LPCWSTR name)
{
    return GetRegString(name, kKey, HKEY_CURRENT_USER);
}

// Serves both the confirmation dialog and the real prompt, since both name their entry "1009" and
// their OK button "1". The page's own minutes field is also named "1009", so the widget passed in
// must be the dialog.
void TypeAndConfirm(QWidget* dialog, const QString& text)
{
    dialog->findChild<QLineEdit*>(QStringLiteral("1009"))->setText(text);
    dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
}

// Drains the posted comparisons of the page.
void RunPosted()
{
    // Several rounds are run, so that work posted while one round is being handled still gets its
    // turn.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

// Each test starts with the security values emptied, the program locked and a fresh page on
// screen. The widget pointers belong to the current page and are valid only until the next Open()
// or until the page is reset.
class SecurityPage : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        // The tests compare English wording, so the English texts have to be loaded before a page
        // is built.
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        DialogService::SetPresenter(&presenter);
        for (LPCWSTR name : {u"SecurityPasswd", u"SecurityReply", u"_Setup_Security_Pytanie", u"_Setup_Security_CoIleBlokowac",
                             u"_Setup_Security_AskForPassword"})
            WriteRegString(name, QString(), kKey, HKEY_CURRENT_USER);
        // The unlocked state lives outside the fixture and would otherwise carry over from the
        // test before.
        SetSecurityUnlocked(FALSE);
        Open();
    }
    void TearDown() override
    {
        page.reset();
        // A test may have handed in a timer from its own stack, which is gone by now, so the lock
        // must let go of the pointer.
        SetLockTimer(nullptr);
        DialogService::SetPresenter(nullptr);
    }

    // Also stands for closing and reopening the page: a new one is built and the old one
    // destroyed, so every widget is looked up again.
    void Open()
    {
        page = std::make_unique<CSetupSecurity>();
        page->resize(560, 420);
        page->show();
        mode = page->findChild<QComboBox*>(QStringLiteral("1172"));
        password = page->findChild<QLineEdit*>(QStringLiteral("1173"));
        question = page->findChild<QLineEdit*>(QStringLiteral("1178"));
        answer = page->findChild<QLineEdit*>(QStringLiteral("1180"));
        minutes = page->findChild<QLineEdit*>(QStringLiteral("1009"));
        apply = page->findChild<QPushButton*>(QStringLiteral("1043"));
        ASSERT_TRUE(mode && password && question && answer && minutes && apply);
    }

    // Sets all four fields, so nothing typed earlier stays behind. An empty password or answer
    // stands for "not typed", which keeps a stored one. The posted comparisons are run before
    // returning, so the state of Apply is up to date for the caller.
    void Fill(int newMode, const QString& newPassword, const QString& newQuestion, const QString& newAnswer)
    {
        mode->setCurrentIndex(newMode);
        password->setText(newPassword);
        question->setText(newQuestion);
        answer->setText(newAnswer);
        RunPosted();
    }

    // Presses Apply; a typed password is confirmed in the dialog that comes up with the
    // given entry, or that dialog is cancelled (nullopt).
    void Apply(std::optional<QString> confirmation = std::nullopt, bool expectConfirmation = false)
    {
        // Without an expected dialog the confirmation argument is ignored, so a caller may pass
        // one every time and let the flag decide.
        if (!expectConfirmation) {
            apply->click();
        } else {
            // The click does not return while the confirmation dialog is open, so the second
            // function works the dialog from inside that call.
            DialogTest::WhileModal([&] {
                apply->click();
                return 0;
            }, [&](QWidget* dialog) {
                if (confirmation)
                    TypeAndConfirm(dialog, *confirmation);
                else
                    qobject_cast<QDialog*>(dialog)->reject();
            });
        }
        RunPosted();
    }

    // TRUE when the real prompt lets the typed password through.
    bool PromptPasses(const QString& typed)
    {
        bool passed = false;
        DialogTest::WhileModal([&] {
            passed = AskSecurityPassword(nullptr) != FALSE;
            return 0;
        }, [&](QWidget* prompt) {
            TypeAndConfirm(prompt, typed);
            // A refused password leaves the prompt open. It has to be rejected here, or
            // AskSecurityPassword would not return and the test would hang.
            if (prompt->isVisible())
                qobject_cast<QDialog*>(prompt)->reject();
        });
        return passed;
    }

    bool BoxShown(const QString& text) const
    {
        // Looks through the whole list of what was shown, not just its latest entry.
        for (const QString& line : presenter.Shown())
            if (line.startsWith(QStringLiteral("box|")) && line.contains(text))
                return true;
        return false;
    }

    ScriptedDialogPresenter presenter;
    std::unique_ptr<CSetupSecurity> page;
    QComboBox* mode = nullptr;
    QLineEdit* password = nullptr;
    QLineEdit* question = nullptr;
    QLineEdit* answer = nullptr;
    QLineEdit* minutes = nullptr;
    QPushButton* apply = nullptr;
};
} // namespace

TEST_F(SecurityPage, OpensWithModesDisabledFieldsAndDefaultMinutes)
{
    ASSERT_EQ(mode->count(), 4);
    EXPECT_EQ(mode->itemText(3), QStringLiteral("Ask for password after start up. When I'm not using application block it after:"));
    EXPECT_EQ(mode->currentIndex(), 0);
    EXPECT_FALSE(password->isEnabled());
    EXPECT_FALSE(answer->isEnabled());
    EXPECT_FALSE(minutes->isEnabled());
    EXPECT_EQ(minutes->text(), QStringLiteral("15"));
    EXPECT_FALSE(apply->isEnabled());

    // Mode 0 with every field empty saves without a word.
    minutes->setText(QString());
    // Emptying the minutes is the change that makes the page count as modified, and Apply is
    // enabled only once the posted comparison has run.
    RunPosted();
    EXPECT_TRUE(apply->isEnabled());
    Apply();
    EXPECT_TRUE(presenter.Shown().isEmpty());
    EXPECT_EQ(Stored(u"_Setup_Security_AskForPassword"), QStringLiteral("0"));
    // The emptied field is saved as the default of 15 minutes, not as an empty value.
    EXPECT_EQ(Stored(u"_Setup_Security_CoIleBlokowac"), QStringLiteral("15"));
    EXPECT_TRUE(Stored(u"SecurityPasswd").isEmpty()) << "no password is needed, so none is invented";
    EXPECT_FALSE(apply->isEnabled());

    // A mode the page does not know is shown as the lock treats it: asking every time.
    WriteRegString(u"_Setup_Security_AskForPassword", QStringLiteral("7"), kKey, HKEY_CURRENT_USER);
    // The stored 7 lies outside the indexes 0 to 3. A new page is needed for it to show, and it
    // comes up as index 2.
    Open();
    EXPECT_EQ(mode->currentIndex(), 2);
}

TEST_F(SecurityPage, RefusedApplySavesNothingAndStaysModified)
{
    // One refused attempt. confirms tells whether the confirmation dialog is due, an absent
    // confirmation cancels that dialog, and an empty box means that no message may appear.
    struct Case {
        const char* name;
        QString password;
        QString question;
        QString answer;
        bool confirms;
        std::optional<QString> confirmation;
        QString box;
    };
    // One character over the limit: 300 + 1 = 301. It is refused before any confirmation is asked
    // for.
    const QString longest(CSetupSecurity::MAX_PASSWORD + 1, u'x');
    // "Secret" against "secret" shows that the confirmation minds upper and lower case. The two
    // cases with a missing answer or question confirm correctly and are still refused, so that
    // check stands on its own. The last case relies on the earlier ones having stored nothing.
    const Case cases[] = {
        {"301 characters", longest, QStringLiteral("Q"), QStringLiteral("A"), false, std::nullopt,
         QStringLiteral("Password TOO long !\n\nMax. password lenght: 300 characters.")},
        {"confirmation differs", QStringLiteral("secret"), QStringLiteral("Q"), QStringLiteral("A"), true,
         QStringLiteral("Secret"), QStringLiteral("different from that entered")},
        {"confirmation cancelled", QStringLiteral("secret"), QStringLiteral("Q"), QStringLiteral("A"), true, std::nullopt,
         QString()},
        {"no answer", QStringLiteral("secret"), QStringLiteral("Q"), QString(), true, QStringLiteral("secret"),
         QStringLiteral("Question or answer field is empty. Please correct.")},
        {"no question", QStringLiteral("secret"), QString(), QStringLiteral("A"), true, QStringLiteral("secret"),
         QStringLiteral("Question or answer field is empty. Please correct.")},
        {"no password stored or typed", QString(), QStringLiteral("Q"), QStringLiteral("A"), false, std::nullopt,
         QStringLiteral("none is stored yet")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(1, c.password, c.question, c.answer);
        const int boxesBefore = int(presenter.Shown().size());
        Apply(c.confirmation, c.confirms);
        if (!c.box.isEmpty())
            EXPECT_TRUE(BoxShown(c.box));
        else
            EXPECT_EQ(int(presenter.Shown().size()), boxesBefore);
        // All three values were emptied in SetUp, so even a partly completed save would show here.
        // Apply stays enabled because the page still differs from the store.
        EXPECT_TRUE(Stored(u"SecurityPasswd").isEmpty());
        EXPECT_TRUE(Stored(u"SecurityReply").isEmpty());
        EXPECT_TRUE(Stored(u"_Setup_Security_AskForPassword").isEmpty());
        EXPECT_TRUE(apply->isEnabled());
    }
}

TEST_F(SecurityPage, PasswordSetHereOpensTheRealPromptAndKeepsSecretsOutOfTheStore)
{
    // Exactly 300 characters, the longest password the page accepts.
    const QString longest(CSetupSecurity::MAX_PASSWORD, u'p');
    const QString secretAnswer = QStringLiteral("Blue Whale of Gdańsk");
    Fill(1, longest, QStringLiteral("Favourite animal?"), secretAnswer);
    Apply(longest, true);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(password->text().isEmpty());
    // What is stored is a salted hash in text form, recognised by its prefix, and not the
    // password.
    EXPECT_TRUE(Stored(u"SecurityPasswd").startsWith(QStringLiteral("$pbkdf2-sha256$")));
    // The first 299 of the 300 characters must fail, which shows that the last character counts
    // and a long password is not cut short.
    EXPECT_FALSE(PromptPasses(longest.left(299)));
    EXPECT_TRUE(PromptPasses(longest));
    // The answer was set with capitals and is accepted in small letters, unlike the password,
    // where case matters.
    EXPECT_TRUE(CheckSecurityReply(QStringLiteral("blue whale of gdańsk"))) << "the reminder takes the answer set here";

    // Reopened: both secrets stay out of the fields; a new question alone keeps them.
    const QString hash = Stored(u"SecurityPasswd");
    const QString reply = Stored(u"SecurityReply");
    Open();
    EXPECT_EQ(mode->currentIndex(), 1);
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_TRUE(answer->text().isEmpty());
    EXPECT_EQ(question->text(), QStringLiteral("Favourite animal?"));
    question->setText(QStringLiteral("Favourite fish?"));
    RunPosted();
    // With the password field empty there is nothing to confirm, so no dialog is expected.
    Apply();
    // The strings must be identical, not merely still valid: saving the question must leave both
    // stored secrets untouched.
    EXPECT_EQ(Stored(u"SecurityPasswd"), hash);
    EXPECT_EQ(Stored(u"SecurityReply"), reply);
    EXPECT_EQ(Stored(u"_Setup_Security_Pytanie"), QStringLiteral("Favourite fish?"));

    // Neither the password nor the answer is anywhere in the store's files, in any width.
    int files = 0;
    for (QDirIterator it(QString::fromStdString(UserConfigFolder()), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ++files;
        // The first 40 characters are enough to search for, so a password stored only in part
        // would be found as well. The wide form is the UTF-16 text taken as bytes, two for each
        // code unit.
        for (const QString& secret : {longest.left(40), secretAnswer}) {
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << file.fileName().toStdString();
            EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2)))
                << file.fileName().toStdString();
            EXPECT_FALSE(bytes.contains(secret.toUtf8().toBase64())) << file.fileName().toStdString();
        }
    }
    // Guards against a wrong or empty folder, where the loop would check nothing and the test
    // would still pass.
    EXPECT_GT(files, 0);
}

TEST_F(SecurityPage, AnswerMaskedWhileUnfocusedAndMinutesComeBack)
{
    mode->setCurrentIndex(3);
    // The minutes field is enabled and given the focus by posted work, so neither can be checked
    // before this.
    RunPosted();
    EXPECT_TRUE(minutes->isEnabled());
    EXPECT_TRUE(minutes->hasFocus());
    minutes->clear();
    // Moving the focus does two things at once: the emptied minutes field is left and takes back
    // its 15, and the answer becomes readable while it is being edited.
    answer->setFocus();
    EXPECT_EQ(minutes->text(), QStringLiteral("15"));
    EXPECT_EQ(answer->echoMode(), QLineEdit::Normal);
    answer->setText(QStringLiteral("shown while typed"));
    // Leaving the answer masks it again, although its text is still in the field.
    question->setFocus();
    EXPECT_EQ(answer->echoMode(), QLineEdit::Password);
    for (int shown = 0; shown < 4; ++shown) {
        mode->setCurrentIndex(shown);
        RunPosted();
        DialogTest::SaveScreenshot(page.get(), QStringLiteral("security_page_mode_%1").arg(shown));
    }
}

TEST_F(SecurityPage, LockFollowsTheModeSetHere)
{
    // A timer of the test's own takes the place of the program's, so the interval the page causes
    // can be read without waiting for a lock.
    QTimer lockTimer;
    SetLockTimer(&lockTimer);
    struct Case {
        QString minutes;
        int expectedMs;
    };
    // Five minutes give 5 * 60000 = 300000 ms. Zero is stored as typed, but the lock then runs
    // with ten minutes, 600000 ms.
    const Case cases[] = {{QStringLiteral("0"), 600000}, {QStringLiteral("5"), 300000}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes.toStdString());
        // Only the first round sets a password and an answer. The second leaves both empty and so
        // keeps the stored ones, which is also why it expects no confirmation.
        Fill(3, first ? QStringLiteral("lock me") : QString(), QStringLiteral("Q"), first ? QStringLiteral("A") : QString());
        minutes->setText(c.minutes);
        RunPosted();
        Apply(QStringLiteral("lock me"), first);
        first = false;
        EXPECT_EQ(Stored(u"_Setup_Security_CoIleBlokowac"), c.minutes);
        EXPECT_TRUE(lockTimer.isActive());
        EXPECT_EQ(lockTimer.interval(), c.expectedMs);
    }

    // Mode 2 forgets the earlier unlock and asks at every show.
    SetSecurityUnlocked(TRUE);
    Fill(2, QString(), QStringLiteral("Q"), QString());
    Apply();
    // The state was set to unlocked just before, so finding it locked shows that Apply itself
    // cleared it.
    EXPECT_FALSE(IsSecurityUnlocked());
    EXPECT_TRUE(PromptPasses(QStringLiteral("lock me")));
    EXPECT_TRUE(PromptPasses(QStringLiteral("lock me")));
    // One capital letter is enough to be refused.
    EXPECT_FALSE(PromptPasses(QStringLiteral("Lock me")));
}

TEST_F(SecurityPage, ProgramHostsThePageAndAsksOtherModulesWithItsPassword)
{
    // The settings window's security category shows this page once the program handed it in.
    CSetupSecurity::Register();
    {
        // Category 13 has to open on the third tab, and the page inside must really be the
        // registered type, not just some page in its place.
        CSetupPagePopUp window(13);
        window.show();
        EXPECT_EQ(window.TabControl()->currentIndex(), 2);
        EXPECT_NE(dynamic_cast<CSetupSecurity*>(window.HostedPage()), nullptr);
        DialogTest::SaveScreenshot(&window, QStringLiteral("settings_security_tab"));
    }

    Fill(1, QStringLiteral("module door"), QStringLiteral("Q"), QStringLiteral("A"));
    Apply(QStringLiteral("module door"), true);
    ASSERT_FALSE(apply->isEnabled());
    // The password is in the store by now. The page is closed first, so the answers below come
    // from the main window alone.
    page.reset();
    // The main window's own start-up check is not the subject here.
    SetSecurityUnlocked(TRUE);
    CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
    sheet.OnInitDialog();
    // Locked again after start-up, so the requests below cannot be answered from an earlier
    // unlock.
    SetSecurityUnlocked(FALSE);
    const auto ask = [&](const QString& typed) {
        LRESULT answer = 0;
        DialogTest::WhileModal([&] {
            // SendMessage returns only when the request has been answered, so the prompt opens and
            // closes within this call and the result is ready when WhileModal ends.
            answer = SendMessage(sheet.GetSafeHwnd(), WM_ASK_APP_PASSWORD, WPARAM(sheet.GetSafeHwnd()), 0);
            return 0;
        }, [&](QWidget* prompt) {
            TypeAndConfirm(prompt, typed);
            if (prompt->isVisible())
                qobject_cast<QDialog*>(prompt)->reject();
        });
        return answer;
    };
    // The right password with one letter added gives 0, so a matching beginning is not enough; the
    // exact password gives 1.
    EXPECT_EQ(ask(QStringLiteral("module doors")), 0);
    EXPECT_EQ(ask(QStringLiteral("module door")), 1);
}

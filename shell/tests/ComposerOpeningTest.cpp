// The main window opens the composer from its File menu (F2), from the e-mail page's
// button and for a compose request, in plain-text mode so that no engine starts.
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mailui/CEmailPP.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "platform/DialogService.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/ComposerOpener.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {
// Stores the settings and two mail accounts, then builds the main window on them. Composers are
// looked up among the application's top-level widgets, so the tests see them whichever way they
// were opened.
class ComposerOpening : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        // Installed before the window exists, so dialogs raised while it is being built reach the
        // presenter too.
        DialogService::SetPresenter(&m_presenter);
        WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegInt(u"SEND_MAIL_IN_PLAIN_TEXT", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegInt(u"_Setup_Email_dont_check_for_cv_def_sender", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        // The address book module is not installed here.
        WriteRegInt(u"UseWAB", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
        for (int account = 0; account < 2; ++account) {
            EmailAccountSettings settings;
            settings.sShortName = QStringLiteral("Account %1").arg(account + 1);
            settings.sEmail = QStringLiteral("user%1@example.org").arg(account + 1);
            settings.sSMTPserver = QStringLiteral("smtp.example.org");
            settings.sPOP3server = QStringLiteral("localhost");
            ASSERT_TRUE(settings.SaveAccountSettings(account));
        }
        ASSERT_EQ(TheAccountList().Reload(), 2);
        m_sheet = std::make_unique<CPropertyAPPLICATION>(CQuillonApp::WindowTitle());
        m_sheet->SetTrayAvailable(true);
        m_sheet->OnInitDialog();
    }
    void TearDown() override
    {
        // Deleted outright, because close() would leave the deletion to an event loop that no
        // longer runs here. The loop walks a separate list, so deleting widgets does not disturb
        // it.
        for (CSendEmailDlg* composer : Composers())
            delete composer;
        m_sheet.reset();
        // The presenter is a member of this fixture, so the service must let go of its address
        // before the fixture is destroyed, but after the windows that may use it.
        DialogService::SetPresenter(nullptr);
        DialogService::SetClosing(false);
    }

    // Hidden composers are left out, and topLevelWidgets() promises no order: with two open,
    // first() may be either.
    static QList<CSendEmailDlg*> Composers()
    {
        QList<CSendEmailDlg*> found;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* composer = qobject_cast<CSendEmailDlg*>(widget); composer && composer->isVisible())
                found << composer;
        return found;
    }

    ScriptedDialogPresenter m_presenter;
    std::unique_ptr<CPropertyAPPLICATION> m_sheet;
};
} // namespace

TEST_F(ComposerOpening, FileMenuAndThePageButtonOpenModelessComposers)
{
    // Only the first menu of the bar is searched, so the same command elsewhere would not pass.
    QAction* newMessage = nullptr;
    for (QAction* action : m_sheet->findChild<QMenuBar*>()->actions().first()->menu()->actions())
        if (action->data().toInt() == 57600)
            newMessage = action;
    ASSERT_NE(newMessage, nullptr);
    EXPECT_EQ(newMessage->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(newMessage->text().remove(u'&'), u"New message"_qs);
    // The count is checked without running events, so the composer must be visible by the time
    // trigger() returns.
    newMessage->trigger();
    ASSERT_EQ(Composers().size(), 1);
    EXPECT_TRUE(Composers().first()->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(Composers().first()->m_nMode, CSendEmailDlg::NEW_MESSAGE);

    m_sheet->findChild<CEmailPP*>()->OnComposeMessage();
    ASSERT_EQ(Composers().size(), 2);
    // Closed with nothing written, a composer asks nothing and goes away.
    QPointer<CSendEmailDlg> first = Composers().first();
    // WA_DeleteOnClose deletes through the event loop, so the test runs events until the QPointer
    // turns null, for at most 5 seconds.
    first->close();
    ASSERT_TRUE(RunEventsUntil([&] { return first.isNull(); }, 5000));
    EXPECT_EQ(m_presenter.Unscripted(), 0) << m_presenter.Shown().join(u'\n').toStdString();
}

TEST_F(ComposerOpening, HtmlRequestOpensAModelessComposerOnTheGivenBody)
{
    ComposerRequest request;
    request.mode = ComposerRequest::Mode::HtmlMessage;
    request.subject = u"Shared page"_qs;
    request.body = u"<html><body><p>Zażółć</p></body></html>"_qs;
    ASSERT_TRUE(ComposerOpener::Open(request));
    ASSERT_EQ(Composers().size(), 1);
    CSendEmailDlg* opened = Composers().first();
    // An HtmlMessage request arrives in the composer as FORWARD, not NEW_MESSAGE.
    EXPECT_EQ(opened->m_nMode, CSendEmailDlg::FORWARD);
    EXPECT_TRUE(opened->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(opened->SubjectEdit()->text(), u"Shared page"_qs);
    QFile file(opened->m_strTempHtmlPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared as bytes: the UTF-8 mark EF BB BF comes first, then the body unchanged. The six
    // letters of "Zażółć" take ten bytes, so a file in another encoding would fail.
    EXPECT_EQ(file.readAll(), "\xEF\xBB\xBF" + request.body.toUtf8());
}

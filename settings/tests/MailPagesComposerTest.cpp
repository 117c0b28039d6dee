// The composer reads what the reading page and the signatures page write: a signature made
// in the signature editor with bold text goes into a new message of its account and not
// into a reply, and the kept copy and the subject text follow the reading page.
#include "ComposerTestSupport.h"

#include "foundation/RegistryAccess.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/ComposerCommands.h"
#include "settings/mail/CSetupEmailReading.h"
#include "settings/mail/CSetupEmailSignatureAdd.h"
#include "settings/mail/CSetupEmailSignatures.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {
// Limit in milliseconds handed to RunEventsUntil, for the composer's editor as well as for the
// design mode of the signature editor.
constexpr int kLoadMs = 30000;

void SetMain(LPCWSTR name, const QString& value)
{
    WriteRegString(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Finds the button by its object name, which is the control id written in decimal. Three rounds of
// event processing let work posted by the click run, and work posted by that in turn. A missing
// button ends this helper and not the calling test.
void Click(QWidget* window, int id)
{
    auto* button = window->findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}

// Opens a composer of the mode on the first account and gives the text of its document
// once the editor has loaded (and any automatic signature is in).
QString ComposedHtml(int mode)
{
    // The QPointer goes null if the dialog is destroyed elsewhere, so the delete below cannot free
    // it a second time.
    QPointer<CSendEmailDlg> composer = new CSendEmailDlg(mode, nullptr, FALSE);
    composer->m_strBody = u"Body text"_qs;
    composer->m_strTo = u"friend@example.org"_qs;
    composer->show();
    EXPECT_TRUE(RunEventsUntil([&] { return composer->IsEditorReady(); }, kLoadMs));
    QString html;
    composer->Editor()->GetDocumentHTML(html, FALSE);
    delete composer;
    return html;
}
} // namespace

TEST(MailPagesComposer, ASignatureMadeInTheEditorGoesIntoNewMessagesOfItsAccountOnly)
{
    ComposerTest::Prepare();
    ComposerTest::SetAccounts(1);
    ComposerTest::SetSignatures({});
    SetMain(u"SEND_MAIL_IN_PLAIN_TEXT", u"0"_qs);
    // Starts switched off, so that the single click on ID_ADD_TO_ALL turns it on through the page;
    // with a stored 1 the same click would turn it off.
    SetMain(u"_Setup_email_signatures_add_to_all_outgoing", u"0"_qs);
    SetMain(u"_Setup_email_signatures_skip_repiles", u"1"_qs);

    CSetupEmailSignatures page;
    page.show();
    // The switches as the user leaves them: added to new messages, not to replies.
    Click(&page, CSetupEmailSignatures::ID_ADD_TO_ALL);
    Click(&page, CSetupEmailSignatures::ID_APPLY);
    bool edited = false;
    // Registered before ID_ADD is clicked, because that click opens the modal editor. An ASSERT in
    // the lambda leaves the lambda alone; edited then stays false and the check after the click
    // stops the test.
    ComposerTest::OnNextModal([&](QWidget* dialog) {
        auto* editor = qobject_cast<CSetupEmailSignatureAdd*>(dialog);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(RunEventsUntil([editor] { return editor->HtmlEditor()->GetDesignMode() != FALSE; }, kLoadMs));
        editor->findChild<QLineEdit*>(QString::number(CSetupEmailSignatureAdd::ID_NAME))->setText(u"Bold one"_qs);
        editor->HtmlEditor()->SelectAll();
        editor->HtmlEditor()->PasteHtml(u"Cheers, Ann"_qs, FALSE);
        // The pasted text is selected again so that Bold covers all of it; the test later looks
        // for the whole phrase inside one b element.
        editor->HtmlEditor()->SelectAll();
        editor->RunCommand(ComposerCommand::Bold);
        auto* accounts = editor->findChild<QTreeWidget*>(QString::number(CSetupEmailSignatureAdd::ID_ACCOUNTS));
        ASSERT_EQ(accounts->topLevelItemCount(), 1);
        accounts->topLevelItem(0)->setCheckState(0, Qt::Checked);
        Click(editor, 1);
        // A dialog that closed is no longer visible, so edited becomes true just when button 1 was
        // accepted.
        edited = !editor->isVisible();
    });
    Click(&page, CSetupEmailSignatures::ID_ADD);
    ASSERT_TRUE(edited);

    const QString fresh = ComposedHtml(CSendEmailDlg::NEW_MESSAGE);
    EXPECT_TRUE(fresh.contains(u"<b>Cheers, Ann</b>"_qs)) << fresh.toStdString();
    EXPECT_TRUE(fresh.contains(u"Body text"_qs)) << fresh.toStdString();
    const QString reply = ComposedHtml(CSendEmailDlg::REPLY);
    EXPECT_FALSE(reply.contains(u"Cheers"_qs)) << reply.toStdString();
    EXPECT_EQ(ComposerTest::Presenter().Unscripted(), 0) << ComposerTest::Presenter().Shown().join(u'\n').toStdString();
}

TEST(MailPagesComposer, TheComposerKeepsCopiesAndAddsTheSubjectTextAsTheReadingPageSays)
{
    ComposerTest::Prepare();
    ComposerTest::SetAccounts(1);
    SetMain(u"SEND_MAIL_IN_PLAIN_TEXT", u"1"_qs);
    SetMain(u"_Setup_email_signatures_add_to_all_outgoing", u"0"_qs);
    // The kept copy and the subject text run in opposite directions in the two rows. When the text
    // is added, two blanks part it from the subject: "Report" and "[ACME]" give "Report  [ACME]".
    struct Case {
        bool keep;
        bool addSubject;
        const char* subject;
    } const cases[] = {{false, true, "Report  [ACME]"}, {true, false, "Report"}};
    for (const Case& c : cases) {
        {
            // The page lives in its own block and is gone before the composer is built, so the
            // composer can take the values from the store alone.
            CSetupEmailReading page;
            page.show();
            const auto set = [&page](int id, bool on) {
                auto* box = page.findChild<QAbstractButton*>(QString::number(id));
                ASSERT_NE(box, nullptr);
                if (box->isChecked() != on)
                    Click(&page, id);
            };
            set(CSetupEmailReading::ID_KEEP_SENT, c.keep);
            set(CSetupEmailReading::ID_ADD_TO_SUBJECT, c.addSubject);
            auto* text = page.findChild<QLineEdit*>(QString::number(CSetupEmailReading::ID_SUBJECT_TEXT));
            if (c.addSubject)
                text->setText(u"[ACME]"_qs);
            // Each pair of clicks cancels out, so Apply runs with the composer and handler
            // switches as the page first showed them.
            Click(&page, CSetupEmailReading::ID_OWN_COMPOSER);
            Click(&page, CSetupEmailReading::ID_OWN_COMPOSER);
            Click(&page, CSetupEmailReading::ID_MAILTO_HANDLER);
            Click(&page, CSetupEmailReading::ID_MAILTO_HANDLER);
            Click(&page, CSetupEmailReading::ID_APPLY);
        }
        CSendEmailDlg composer(CSendEmailDlg::NEW_MESSAGE, nullptr, FALSE);
        composer.m_strSubject = u"Report"_qs;
        composer.show();
        EXPECT_EQ(composer.m_bKeepCopy != FALSE, c.keep);
        EXPECT_EQ(composer.BuildSenderAndCharset().subject, QString::fromLatin1(c.subject));
    }
}

// The letter composer from the composer's button: a template with a background colour and
// picture (each from outside the composer's folders), a picture in its top section and a
// subject, applied to the message and sent through exim;
// Python's email package reads what arrived.
#include "ComposerTestSupport.h"
#include "PythonMimeParser.h"
#include "SendingServers.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "foundation/html/HtmlAddressDialog.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/ComposerCommands.h"
#include "modules/clients/ComModuleClients.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Encodes a single-colour 10 by 6 picture as PNG in memory. The test calls it again at the end to
// compare the received attachments byte for byte, so it must give the same bytes each time for the
// same colour.
QByteArray PngBytes(Qt::GlobalColor color = Qt::darkGreen)
{
    QImage image(10, 6, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The section editor of the page shown now, once it edits.
CHtmlEditCtrl2* ShownEditor(QWidget* dialog)
{
    // The search stays inside the current tab page, so an editor on another page is not returned.
    // The result is null while the page has no such editor, and the wait further down relies on
    // that.
    auto* tabs = dialog->findChild<QTabWidget*>();
    for (CHtmlEditCtrl2* view : tabs->currentWidget()->findChildren<CHtmlEditCtrl2*>())
        if (view->objectName() == u"1028"_qs)
            return view;
    return nullptr;
}

TEST(LetterComposerSend, TemplateAppliedInTheComposerTravelsWithItsPictureAndSubject)
{
    ComposerTest::Prepare();
    ComposerTest::SetAccounts(1);
    EmailAccountSettings account;
    ASSERT_TRUE(TheAccountList().GetAccount(0, account));
    // Account 0 is pointed at the local test server and its port, then saved and reloaded, so the
    // composer later sends there with this login.
    account.sSMTPserver = u"localhost"_qs;
    account.iSMTPPort = SendingSmtp().Port();
    account.bUseSslForSmtp = TRUE;
    account.SMTPAuthentication_enable = TRUE;
    account.sLogin = u"sender"_qs;
    account.POP3_passwd = u"smtp-secret"_qs;
    ASSERT_TRUE(account.SaveAccountSettings(0));
    ASSERT_EQ(TheAccountList().Reload(), 1);
    for (const auto& [name, value] : {std::pair{u"_Setup_email_signatures_add_to_all_outgoing", u"0"},
                                      std::pair{u"Track_mail_sel", u"-1"}, std::pair{u"SEND_MAIL_IN_PLAIN_TEXT", u"0"}})
        WriteRegString(name, QString::fromUtf16(value), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"szLanguagePath", QStringLiteral(LANGUAGE_FILE), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const QString module = ComModulePath(ComModuleId::TemplateDesigner);
    // QFile::copy refuses to overwrite, so the module is copied only when it is not there yet;
    // without the first check a second run would fail here.
    ASSERT_TRUE(QFile::exists(module) || QFile::copy(QStringLiteral(FOLIOSET_MODULE), module));
    // The server may already hold messages from earlier tests, so the new one is recognised by the
    // count growing by one.
    const size_t delivered = SendingSmtp().DeliveredMessages().size();

    auto* composer = new CSendEmailDlg(CSendEmailDlg::NEW_MESSAGE, nullptr, FALSE);
    composer->m_strTo = u"to@example.org"_qs;
    composer->m_strSubject = u"Own subject"_qs;
    composer->resize(900, 600);
    composer->show();
    ASSERT_TRUE(RunEventsUntil([composer] { return composer->IsEditorReady(); }, 30000));
    QVariant ignored;
    // The trailing '' makes the script evaluate to an empty string instead of the HTML just
    // assigned.
    composer->Editor()->RunScript(u"document.body.innerHTML = '<div>Dear friends,</div>'; ''"_qs, &ignored);
    // The two pictures differ in colour so that their bytes differ and each can be looked up
    // separately in the received message.
    const QString picture = ComposerTest::MakeFile(u"logo.png"_qs, PngBytes());
    const QString paper = ComposerTest::MakeFile(u"paper.png"_qs, PngBytes(Qt::yellow));

    // An ASSERT inside the handler leaves only the handler. This flag is set on its last line, so
    // the check after OnLetterComposer notices a run that ended early.
    bool designed = false;
    // The handler is registered before the command that opens the dialog. The same order is kept
    // inside it: each nested handler comes just before the click whose dialog it answers.
    ComposerTest::OnNextModal([&](QWidget* dialog) {
        ASSERT_EQ(dialog->objectName(), u"102"_qs);
        ASSERT_TRUE(RunEventsUntil([dialog] { return dialog->property("ready").toBool(); }, 60000));
        auto* tabs = dialog->findChild<QTabWidget*>();
        // Body: a background colour.
        ComposerTest::OnNextModal([](QWidget* modal) {
            auto* colors = qobject_cast<QColorDialog*>(modal);
            ASSERT_NE(colors, nullptr);
            colors->setCurrentColor(QColor(0xF0, 0xE8, 0xD0));
            colors->accept();
        });
        tabs->currentWidget()->findChild<QPushButton*>(u"1009"_qs)->click();
        // Body: a background picture.
        ComposerTest::OnNextModal([paper](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(files, nullptr);
            DialogTest::TypeFileName(files, paper);
            // QFileDialog declares accept as protected, so the call goes through QDialog, where it
            // is public; being virtual, it still runs the file dialog's version.
            static_cast<QDialog*>(files)->accept();
        });
        tabs->currentWidget()->findChild<QPushButton*>(u"1007"_qs)->click();
        // Top: a picture.
        tabs->setCurrentIndex(1);
        // After the page switch the editor may be absent or not yet editable, so both are polled
        // before it is used.
        ASSERT_TRUE(RunEventsUntil([dialog] { return ShownEditor(dialog) && ShownEditor(dialog)->GetDesignMode(); }, 30000));
        ComposerTest::OnNextModal([picture](QWidget* modal) {
            auto* box = qobject_cast<HtmlAddressDialog*>(modal);
            ASSERT_NE(box, nullptr);
            box->SetAddress(QUrl::fromLocalFile(picture).toString());
            box->accept();
        });
        ShownEditor(dialog)->setFocus();
        tabs->currentWidget()->findChild<QPushButton*>(u"1024"_qs)->click();
        // The condition never holds, so this just runs events for 400 ms, giving the inserted
        // picture time to arrive before the page is changed.
        RunEventsUntil([] { return false; }, 400);
        // Common: the subject.
        tabs->setCurrentIndex(5);
        tabs->currentWidget()->findChild<QCheckBox*>(u"1047"_qs)->click();
        // The composer already carries "Own subject"; the header check below expects this text to
        // have taken its place.
        QTest::keyClicks(tabs->currentWidget()->findChild<QLineEdit*>(u"1046"_qs), u"Template subject"_qs);
        ComposerTest::Screenshot(dialog, u"letter_composer_from_composer"_qs);
        dialog->findChild<QPushButton*>(u"1"_qs)->click();
        designed = true;
    });
    composer->OnLetterComposer();
    ASSERT_TRUE(designed);
    composer->OnCommand(ComposerCommand::Send);

    // Waits up to 15 seconds for one message more than before. The list starts with the older
    // messages, so the new one is at its end.
    const std::vector<std::string> all = SendingSmtp().DeliveredMessages(delivered + 1, 15000);
    ASSERT_EQ(all.size(), delivered + 1);
    const std::string& message = all.back();
    std::vector<ParsedPart> parts;
    std::string defects, headers;
    ASSERT_TRUE(ParseWithPython(message, parts, defects, headers)) << defects;
    EXPECT_EQ(defects, "") << message;
    EXPECT_NE(headers.find("Subject: Template subject"), std::string::npos) << headers;
    const ParsedPart* html = nullptr;
    std::vector<QByteArray> images;
    for (const ParsedPart& part : parts) {
        if (part.contentType == "text/html")
            html = &part;
        else if (part.contentType == "image/png")
            images.push_back(QByteArray::fromStdString(part.payload));
    }
    ASSERT_TRUE(html) << message;
    EXPECT_NE(html->payload.find("TemplateTable"), std::string::npos) << html->payload;
    EXPECT_NE(html->payload.find("Dear friends"), std::string::npos);
    // The top picture has to be referenced through src and the paper through background, both as
    // cid links to parts of the message rather than as local file paths.
    EXPECT_NE(html->payload.find("src=\"cid:"), std::string::npos) << html->payload;
    EXPECT_NE(html->payload.find("background=\"cid:"), std::string::npos) << html->payload;
    // Exactly two image parts are allowed, so a picture attached twice fails as surely as a
    // missing one.
    ASSERT_EQ(images.size(), 2u) << message;
    EXPECT_NE(std::find(images.begin(), images.end(), PngBytes()), images.end());
    EXPECT_NE(std::find(images.begin(), images.end(), PngBytes(Qt::yellow)), images.end());
    EXPECT_EQ(ComposerTest::Presenter().Unscripted(), 0);
    // The composer was created without a parent, so the test has to dispose of it; deleteLater
    // leaves that to the event loop.
    composer->deleteLater();
}

} // namespace

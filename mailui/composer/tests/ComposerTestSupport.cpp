/*
 * Brings the program's surroundings into a known state for the composer tests and acts inside
 * dialogs that block the caller. Prepare does the lasting work once per program and installs the
 * one shared presenter, while accounts and signatures are replaced whenever a test sets them.
 * Steps on modal dialogs run from a timer, so they have to be arranged before the command that
 * opens the dialog.
 */
#include "ComposerTestSupport.h"

#include "HtmlTestApp.h"
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "foundation/html/HtmlAddressDialog.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/ComposerCommands.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace ComposerTest {

// Created at the first call and kept until the program ends, because DialogService holds its
// address. Its record of shown boxes is shared by the tests, which therefore compare counts.
ScriptedDialogPresenter& Presenter()
{
    static ScriptedDialogPresenter presenter;
    return presenter;
}

void Prepare()
{
    static bool prepared = false;
    if (prepared)
        return;
    // Set before the work is done, so a failure below is reported by the first test and not
    // repeated by the others.
    prepared = true;
    // Comes first, since widgets need the application object to exist.
    HtmlTest::EnsureApplication();
    QApplication::setApplicationDisplayName(QStringLiteral("Calvoro 5.2"));
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY u"\\Confirmations"));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
    const QString install = QString::fromStdString(TestHome::Root()) + u"/install"_qs;
    const QString modules = install + u"/COM_modules"_qs;
    QDir().mkpath(modules);
    // Copies the built modules to the names expected under the install folder. QFile::copy does
    // not overwrite, so a file that is already there counts as done.
    for (const auto& [built, name] : {std::pair{QStringLiteral(TESSELIN_MODULE), u"/Tesselin.dll"_qs},
                                      std::pair{QStringLiteral(CORVANE_MODULE), u"/Corvane.dll"_qs},
                                      std::pair{QStringLiteral(MISSIVAR_MODULE), u"/Missivar.dll"_qs}})
        ASSERT_TRUE(QFile::exists(modules + name) || QFile::copy(built, modules + name));
    ASSERT_TRUE(WriteRegString(u"PATH", install, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    // The first question of every composer: not asked in these tests.
    WriteRegInt(u"_Setup_Email_dont_check_for_cv_def_sender", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    DialogService::SetPresenter(&Presenter());
}

void SetAccounts(int count, const QString& signatureName)
{
    // Empties slots 0 to 9 so that accounts of an earlier test do not remain beside the new ones.
    for (int account = 0; account < 10; ++account)
        EmailAccountSettings().DeleteAccountSettings(account);
    for (int account = 0; account < count; ++account) {
        EmailAccountSettings settings;
        settings.sShortName = QStringLiteral("Account %1").arg(account + 1);
        settings.sEmail = QStringLiteral("user%1@example.org").arg(account + 1);
        settings.sUserName = QStringLiteral("User %1").arg(account + 1);
        settings.sPOP3server = QStringLiteral("localhost");
        settings.sSMTPserver = QStringLiteral("smtp.example.org");
        settings.Signature_Name = signatureName;
        ASSERT_TRUE(settings.SaveAccountSettings(account));
        // The signature editor writes the account's signature; the settings do not.
        ASSERT_TRUE(WriteRegString(Wide(EmailAccountSettings::ValueName(account, "Signature_Name")), signatureName,
                                   EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER));
    }
    // Reload has to follow the saving, as the shared list would otherwise still hold the previous
    // accounts.
    ASSERT_EQ(TheAccountList().Reload(), count);
}

void SetSignatures(const std::vector<std::pair<QString, QString>>& signatures)
{
    // Blanks the first 100 name and content pairs, so a shorter new list does not leave old
    // signatures behind it.
    for (int index = 0; index < 100; ++index)
        for (const QString& name : {QStringLiteral("_Setup_email_signature_%1").arg(index),
                                    QStringLiteral("_Setup_email_signature_%1_content").arg(index)})
            WriteRegString(Wide(name), QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    for (size_t index = 0; index < signatures.size(); ++index) {
        WriteRegString(Wide(QStringLiteral("_Setup_email_signature_%1").arg(index)), signatures[index].first,
                       CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(Wide(QStringLiteral("_Setup_email_signature_%1_content").arg(index)), signatures[index].second,
                       CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
}

// Returns at once and looks for a modal dialog every 20 ms. The dialog's own event loop keeps the
// timer running while the command that opened it is blocked.
void OnNextModal(const std::function<void(QWidget*)>& action)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The action is copied into the handler, so the caller's function object may be gone by the
    // time it runs.
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the action, which may run events itself and would otherwise be
            // started again by the next tick. deleteLater is used because the timer is still
            // emitting its signal here.
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

// Each call uses a new folder, so equal names in one test do not overwrite each other. The bytes
// are on disk when the path is returned, as the file closes with the function.
QString MakeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = HtmlTest::NewFolder() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

void InsertPicture(CSendEmailDlg* composer, const QString& path)
{
    OnNextModal([path](QWidget* dialog) {
        auto* box = qobject_cast<HtmlAddressDialog*>(dialog);
        ASSERT_NE(box, nullptr);
        box->SetAddress(QUrl::fromLocalFile(path).toString());
        box->accept();
    });
    composer->OnCommand(ComposerCommand::Picture);
}

void Screenshot(QWidget* window, const QString& name)
{
    HtmlTest::SaveScreenshot(window, name);
}

} // namespace ComposerTest

// A mailto link opened on the desktop reaches the running program's composer: the reading
// page makes the program the handler, xdg-open (no desktop environment set) runs the
// installed Launch with the link, and Launch hands it to the main window of this process.
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/extras/MailtoHandler.h"
#include "platform/DialogService.h"
#include "settings/mail/CSetupEmailReading.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
const QString kMailto = QStringLiteral("x-scheme-handler/mailto");

void WriteFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    if (executable) {
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString DefaultHandler()
{
    QProcess process;
    process.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), kMailto});
    EXPECT_TRUE(process.waitForFinished(15000));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString MimeAppsList()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

// The reading page with the handler box set as given, applied.
void ApplyHandler(bool on)
{
    CSetupEmailReading page;
    page.show();
    auto* handler = page.findChild<QAbstractButton*>(QString::number(CSetupEmailReading::ID_MAILTO_HANDLER));
    auto* keepSent = page.findChild<QAbstractButton*>(QString::number(CSetupEmailReading::ID_KEEP_SENT));
    auto* apply = page.findChild<QAbstractButton*>(QString::number(CSetupEmailReading::ID_APPLY));
    ASSERT_TRUE(handler && keepSent && apply);
    if (handler->isChecked() != on)
        handler->click();
    keepSent->click();
    QApplication::processEvents();
    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    QApplication::processEvents();
}
} // namespace

TEST(MailtoLaunch, ALinkOpenedOnTheDesktopComesUpInTheComposer)
{
    DialogTest::Prepare();
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"SEND_MAIL_IN_PLAIN_TEXT", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"UseWAB", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"_Setup_email_signatures_add_to_all_outgoing", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
    EmailAccountSettings account;
    account.sShortName = u"Mine"_qs;
    account.sEmail = u"me@example.org"_qs;
    account.sSMTPserver = u"smtp.example.org"_qs;
    account.sPOP3server = u"localhost"_qs;
    ASSERT_TRUE(account.SaveAccountSettings(0));
    ASSERT_EQ(TheAccountList().Reload(), 1);

    // The installation: Launch as built, and a main program that only notes how it was
    // started (the main window is this test's own).
    const QString root = QString::fromStdString(TestHome::Root());
    const QString install = root + u"/install"_qs;
    QDir().mkpath(install);
    ASSERT_TRUE(QFile::copy(QStringLiteral(LAUNCH_PROGRAM), install + u"/Launch"_qs));
    ASSERT_TRUE(QFile::setPermissions(install + u"/Launch"_qs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    WriteFile(install + u"/calvoro"_qs, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/started.txt\"\n", true);
    ASSERT_TRUE(WriteRegString(u"PATH", install, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));

    // Another mail program is the desktop's handler.
    const QString applications =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/applications"_qs;
    WriteFile(applications + u"/othermail.desktop"_qs,
              "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/true %u\nMimeType=x-scheme-handler/mailto;\n");
    WriteFile(MimeAppsList(), "[Default Applications]\nx-scheme-handler/mailto=othermail.desktop\n");
    ASSERT_EQ(DefaultHandler(), u"othermail.desktop"_qs);

    CPropertyAPPLICATION mainWindow(CQuillonApp::WindowTitle());
    mainWindow.SetTrayAvailable(true);
    mainWindow.OnInitDialog();

    ApplyHandler(true);
    EXPECT_EQ(DefaultHandler(), MailtoDesktopEntryName());
    EXPECT_TRUE(IsDefaultMailtoHandler());

    // The composer comes up modal: it is read and closed from inside its own loop.
    QString to;
    QString subject;
    bool closed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* composer = qobject_cast<CSendEmailDlg*>(widget);
            if (composer == nullptr || !composer->isVisible() || closed)
                continue;
            to = composer->m_strTo;
            subject = composer->SubjectEdit()->text();
            presenter.AnswerNextBox(IDYES);
            composer->reject();
            closed = true;
        }
    });
    watch.start(50);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION"})
        environment.remove(QString::fromLatin1(name));
    // xdg-open asks the desktop's handlers only when a display is named; Launch needs none.
    environment.insert(u"DISPLAY"_qs, u":0"_qs);
    QProcess open;
    open.setProcessEnvironment(environment);
    open.start(u"xdg-open"_qs, {u"mailto:a@example.test?subject=Hi"_qs});
    ASSERT_TRUE(RunEventsUntil([&] { return closed; }, 60000))
        << open.readAllStandardError().toStdString() << ReadFile(install + u"/started.txt"_qs).toStdString();
    watch.stop();
    ASSERT_TRUE(RunEventsUntil([&] { return open.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(open.exitCode(), 0) << open.readAllStandardError().toStdString();
    EXPECT_EQ(to, u"a@example.test"_qs);
    EXPECT_EQ(subject, u"Hi"_qs);
    // Launch started (or woke) the main program as the autostart entry does.
    EXPECT_EQ(ReadFile(install + u"/started.txt"_qs), QByteArray("--start2\n"));

    ApplyHandler(false);
    EXPECT_EQ(DefaultHandler(), u"othermail.desktop"_qs);
    EXPECT_TRUE(ReadFile(MimeAppsList()).contains("x-scheme-handler/mailto=othermail.desktop"));
    // What the desktop was told lives in the test's own home.
    for (const QString& path : {MimeAppsList(), MailtoDesktopEntryPath()})
        EXPECT_TRUE(path.startsWith(root)) << path.toStdString();
    DialogService::SetPresenter(nullptr);
}

// The composer sending a tracked HTML message separately to 100 recipients through exim on
// loopback, with an empty sent folder and with one that holds 3000 older copies, and the
// reply page of a 5 MB HTML message with 50 inline pictures.
#include "bench/WebEngineBench.h"
#include "HtmlMessageMaker.h"

#include "foundation/DataFolders.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/MailFolders.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/ComposerCommands.h"
#include "mailui/sending/CEmailReplyBody.h"
#include "testsupport/SmtpTestServer.h"
#include "testsupport/TestCertificates.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <string>

namespace {
constexpr int kRecipients = 100;

// Stores the settings, the server list and one account in slot 0. It succeeds only if the reloaded
// account list holds exactly that one account.
bool Prepare(int smtpPort)
{
    if (!CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY) || !CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY))
        return false;
    WriteRegInt(u"_Setup_Email_dont_check_for_cv_def_sender", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"SEND_MAIL_IN_PLAIN_TEXT", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"Track_mail_sel", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"CVO_Track_separate_type", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"_Setup_email_signatures_add_to_all_outgoing", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    QFile list(QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat2"));
    if (!list.open(QIODevice::WriteOnly))
        return false;
    // The host is under .test, a top-level domain reserved for testing, so the name belongs to no
    // public server.
    list.write("[COMMON]\r\nCVO_SERVER=tracker.test\r\n");
    list.close();
    EmailAccountSettings account;
    account.sShortName = QStringLiteral("Bench");
    account.sEmail = QStringLiteral("bench@localhost");
    account.sSMTPserver = QStringLiteral("localhost");
    account.iSMTPPort = smtpPort;
    account.sPOP3server = QStringLiteral("localhost");
    return account.SaveAccountSettings(0) && TheAccountList().Reload() == 1;
}

// Older copies in the sent folder, so that work that grows with the folder shows.
bool FillSentFolder(int count)
{
    // Each save is given the same batch, and FinishSavingToFolder completes it once at the end
    // instead of once per message. An empty result from a save counts as a failure and returns
    // before that final step.
    FolderSaveBatch older;
    for (int i = 0; i < count; ++i) {
        const std::string text = "From: bench@localhost\r\nTo: old" + std::to_string(i) + "@localhost\r\nSubject: Older " +
                                 std::to_string(i) + "\r\n\r\nAn older letter.\r\n";
        if (SaveMessageToFolder(text, {}, 0, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, QStringLiteral("bench@localhost"),
                                QStringLiteral("Bench"), QString::fromLatin1(kSentFolder), 0, &older)
                .isEmpty())
            return false;
    }
    return FinishSavingToFolder(older, QString::fromLatin1(kSentFolder)) == TRUE;
}

// Messages per second; negative when the messages did not all arrive.
double SendSeparately(SmtpTestServer& server)
{
    QStringList to;
    // Gives r0@localhost to r99@localhost, joined with semicolons into a single To field.
    for (int i = 0; i < kRecipients; ++i)
        to << QStringLiteral("r%1@localhost").arg(i);
    auto* composer = new CSendEmailDlg(CSendEmailDlg::NEW_MESSAGE, nullptr, FALSE);
    composer->m_strTo = to.join(QStringLiteral("; "));
    composer->m_strSubject = QStringLiteral("Tracked");
    composer->m_strBody = QStringLiteral("A tracked letter to every reader.");
    composer->show();
    QElapsedTimer wait;
    wait.start();
    // The editor becomes ready only while events are processed, so the loop keeps them running and
    // gives up after 60 seconds. This wait is outside the measured time.
    while (!composer->IsEditorReady() && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (!composer->IsEditorReady())
        return -1;
    // The one-or-separate question is answered as stored.
    QTimer answer;
    // A modal dialog opened by the Send command holds up OnCommand in its own event loop, where
    // this timer still fires. Every 10 ms it accepts whichever modal widget is active, so the
    // command can go on without a user.
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            QMetaObject::invokeMethod(modal, "accept");
    });
    answer.start();
    // The server still holds the messages of an earlier call. If the first call delivered 100, the
    // second starts from 100 and expects 200.
    const size_t before = server.DeliveredMessages().size();
    QElapsedTimer clock;
    clock.start();
    composer->OnCommand(ComposerCommand::Send);
    // The clock stops when the command returns; the wait for delivery below only checks the result
    // and does not lower the rate.
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    answer.stop();
    // The totals must be equal, so a surplus message fails the run just as a missing one does.
    const bool all = server.DeliveredMessages(before + kRecipients, 60000).size() == before + kRecipients;
    delete composer;
    // 100 recipients in 8 seconds give 12.5 messages per second.
    return all ? kRecipients / seconds : -1;
}

// Builds a multipart/related message in memory and times only the creation of the reply object and
// PrepareBody. Returns -1 if preparation fails or the written page is too small.
double ReplyBodyMs()
{
    const QByteArray html = MakeHtmlMessage(5 * 1024 * 1024).toUtf8();
    // The delimiter "--rel" must match the boundary named in sRawHeader below; changing only one
    // of them would leave the parts unseparated.
    std::string body = "--rel\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    body += html.toStdString() + "\r\n";
    // The 50 parts carry the same small picture and differ only in their Content-ID, from part0 to
    // part49.
    for (int i = 0; i < 50; ++i)
        body += "--rel\r\nContent-Type: image/png\r\nContent-ID: <part" + std::to_string(i) +
                "@example>\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8/5+hHgAHggJ/PchI7wAAAABJRU5ErkJggg==\r\n";
    // The two trailing hyphens mark the end of the multipart body.
    body += "--rel--\r\n";
    MAILDETAILS message;
    message.sRawHeader = "From: Ann <ann@example.org>\r\nTo: bench@localhost\r\nSubject: Newsletter\r\n"
                         "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"rel\"";
    message.SetBody(body.c_str());
    message.sFrom = QStringLiteral("Ann <ann@example.org>");
    message.sSenderName = QStringLiteral("Ann");
    message.sSubject = QStringLiteral("Newsletter");
    message.sDateText = QStringLiteral("Mon, 14 Dec 2026 10:00:00 +0000");
    QString path, folder, charset, plain;
    QStringList attachments;
    QElapsedTimer clock;
    clock.start();
    CEmailReplyBody reply;
    if (!reply.PrepareBody(path, attachments, folder, charset, plain, QStringLiteral("bench@localhost"), message,
                           CEmailReplyBody::REPLY))
        return -1;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    // Guards against timing an empty or cut-off page: for 5,000,000 bytes of HTML the file must
    // exceed 2,500,000. A missing file has size 0 and gives -1 too.
    return QFile(path).size() > html.size() / 2 ? ms : -1;
}
} // namespace

int main(int argc, char** argv)
{
    TestHome::Enter();
    // Qt WebEngine's application-wide settings must be in place before QApplication is
    // constructed, so this call stays ahead of it.
    PrepareWebEngineBench();
    QApplication app(argc, argv);
    TestCertificates certificates;
    if (!certificates.Create(TestHome::Root() + "/certs"))
        return 1;
    SmtpTestServer server;
    if (!server.Start(certificates)) {
        std::fprintf(stderr, "bench sending: exim did not start: %s\n", server.LogText().c_str());
        return 1;
    }
    if (!Prepare(server.Port()) || !RegisterComModule(TRUE, QStringLiteral(MISSIVAR_MODULE))
        || !RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE)) || !RegisterComModule(TRUE, QStringLiteral(TESSELIN_MODULE))) {
        std::fprintf(stderr, "bench sending: cannot prepare the settings and modules\n");
        return 1;
    }
    // Measured before FillSentFolder adds its copies, since both sends use the same account and
    // sent folder.
    const double rate = SendSeparately(server);
    // A failed fill gives -1, the same as a failed send, so it also reaches the exit code.
    const double rateFullSent = FillSentFolder(3000) ? SendSeparately(server) : -1;
    const double reply = ReplyBodyMs();
    std::printf("bench send_separate_100: %.1f msg/s (target >= 10)\n", rate);
    std::printf("bench send_separate_100_sent_3000: %.1f msg/s (target >= 10)\n", rateFullSent);
    std::printf("bench reply_body_5mb: %.0f ms (target <= 1500)\n", reply);
    // Only failures make the exit code 1; a missed target shows in the printed figures alone.
    return rate < 0 || rateFullSent < 0 || reply < 0 ? 1 : 0;
}

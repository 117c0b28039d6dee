// The composer sending through exim started by this program (STARTTLS and AUTH), with the
// real editor, the installed modules and a library installed as "CVOnline.dll" that
// records what it is asked to track. Python's email package reads what arrived.
#include "ComposerTestSupport.h"
#include "PythonMimeParser.h"
#include "SendingServers.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/GuiDialogPresenter.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "foundation/html/HtmlAddressDialog.h"
#include "foundation/HostMessages.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mail/smtp/ShowSmtpError.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/smtp/WaitProgressInfo.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/MailFolders.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/ComposerCommands.h"
#include "mailui/composer/extras/OnlineBridge.h"
#include "mailui/sending/ActiveSend.h"
#include "mailui/sending/CWaitForEmail.h"
#include "mailui/sending/SendAnimation.h"
#include "platform/ComRuntime.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/WideText.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
// The longest wait, in milliseconds, for the HTML editor to report that it is ready.
constexpr int kLoadMs = 30000;
void SetMain(LPCWSTR name, const QString& value)
{
    WriteRegString(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

QString OnlineCalls()
{
    // The fixture library keeps the log itself, so it is fetched through an exported function of
    // the loaded module. A module or export that cannot be had reads as an empty log, which the
    // callers count as no calls.
    void* function = nullptr;
    if (FAILED(CoGetModuleExport(Wide(OnlineLibraryPath()), "OnlineFixtureCalls", &function)) || !function)
        return QString();
    char buffer[65536];
    reinterpret_cast<void (*)(char*, int)>(function)(buffer, int(sizeof buffer));
    return QString::fromUtf8(buffer);
}

// Keeps the tracking calls out of everything the library logged. The log may hold calls of earlier
// tests, so a test compares with the count SetUp took or skips that many entries.
QStringList TrackCalls()
{
    QStringList calls;
    for (const QString& line : OnlineCalls().split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(QStringLiteral("AddEmailToTrack|")))
            calls << line;
    return calls;
}

// Counts the message files in the folder and not the entries of its index, so it also shows a copy
// that the index missed.
int SentCopies()
{
    int count = 0;
    qint64 size = 0;
    CountMessageFiles(count, size, QString::fromLatin1(kSentFolder));
    return count;
}

QString HeaderOf(const std::string& message, const char* name)
{
    // Latin-1 gives one character per byte and cannot fail, whatever the message holds; text
    // outside ASCII is therefore not readable in the result.
    const QString text = QString::fromLatin1(message);
    const QRegularExpression field(QStringLiteral("^%1:[ \\t]*(.*)$").arg(QString::fromLatin1(name)),
                                   QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    // The header ends at the first blank line, looked for as CR LF and then as LF. Cutting there
    // keeps a body line such as "To: x" from being taken for a field. With no blank line left(-1)
    // returns the whole text.
    const QString header = text.left(text.indexOf(QStringLiteral("\r\n\r\n")) < 0 ? text.indexOf(QStringLiteral("\n\n"))
                                                                                   : text.indexOf(QStringLiteral("\r\n\r\n")));
    const QRegularExpressionMatch match = field.match(header);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// The id exim gave the message it received (the same in every recipient's copy).
QString EximId(const std::string& message)
{
    // The id is expected at the start of a folded line, after its leading white space. A message
    // without one gives an empty string.
    return QRegularExpression(QStringLiteral("\\n\\s+id (\\S+)")).match(QString::fromLatin1(message)).captured(1);
}

// Gives the same picture on every call, so a test can write it to a file and later compare the
// received part with a fresh call.
QByteArray PngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The message boxes the presenter recorded after its first from entries. The first sent
// copy of the program also shows the progress of the sent folder's new cache.
QStringList BoxesShownSince(qsizetype from)
{
    QStringList boxes;
    for (const QString& entry : ComposerTest::Presenter().Shown().mid(from))
        if (entry.startsWith(QStringLiteral("box|")))
            boxes << entry;
    return boxes;
}

// Sends from a real composer to a local SMTP server and looks at what came out of it: messages
// delivered, copies in the sent folder and calls to the tracking library. These three grow from
// test to test, so SetUp notes their counts and the tests check the increase.
class ComposerSend : public testing::Test {
protected:
    void SetUp() override
    {
        ComposerTest::Prepare();
        ComposerTest::SetAccounts(1);
        EmailAccountSettings account;
        ASSERT_TRUE(TheAccountList().GetAccount(0, account));
        account.sSMTPserver = QStringLiteral("localhost");
        account.iSMTPPort = SendingSmtp().Port();
        account.bUseSslForSmtp = TRUE;
        account.SMTPAuthentication_enable = TRUE;
        account.sLogin = QStringLiteral("sender");
        account.POP3_passwd = QStringLiteral("smtp-secret");
        // The settings are saved and the list is loaded again so that the composer finds the
        // changed account; the tests count on it being the single one.
        ASSERT_TRUE(account.SaveAccountSettings(0));
        ASSERT_EQ(TheAccountList().Reload(), 1);
        SetMain(u"_Setup_email_signatures_add_to_all_outgoing", QStringLiteral("0"));
        SetMain(u"EMAIL_BACKUP_CACHE", QString());
        SetMain(u"_Email_SEND_keep_cop", QStringLiteral("1"));
        // No tracking, plain-text mode off and one kept copy are the starting point; a test that
        // needs something else overwrites the value before it opens the composer.
        SetMain(u"Track_mail_sel", QStringLiteral("-1"));
        SetMain(u"SEND_MAIL_IN_PLAIN_TEXT", QStringLiteral("0"));
        const QString online = GetInstallFolderPath(QStringLiteral("CVOnline.dll"));
        // QFile::copy does not overwrite, so a library left by an earlier test is accepted as it
        // is.
        ASSERT_TRUE(QFile::exists(online) || QFile::copy(QStringLiteral(ONLINE_FIXTURE), online));
        // With the list in place GetOnlineServerAddress reads tracker.test from it and has no
        // reason to download one. The tracked picture link is later checked against that name.
        QFile list(QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat2"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[COMMON]\r\nCVO_SERVER=tracker.test\r\nMX_DOMAIN=mx.tracker.test\r\n");
        list.close();
        // The counts are taken last, when the preparation can no longer change them.
        m_delivered = SendingSmtp().DeliveredMessages().size();
        m_copies = SentCopies();
        m_tracked = TrackCalls().size();
    }
    void TearDown() override
    {
        // The pointer is a QPointer and turns null if the window has already deleted itself.
        if (composer)
            composer->deleteLater();
        // A message box that no test step had announced fails the test here.
        EXPECT_EQ(ComposerTest::Presenter().Unscripted(), 0);
    }

    // Fills the fields before show, because the window takes its contents from them as it opens.
    // The subject holds letters outside ASCII and a dash and euro sign outside Latin-1, so each
    // message sent through here also tests header encoding.
    CSendEmailDlg& Open(const QString& to, const QString& cc, const QString& bcc, const QString& body)
    {
        composer = new CSendEmailDlg(CSendEmailDlg::NEW_MESSAGE, nullptr, FALSE);
        composer->m_strTo = to;
        composer->m_strCc = cc;
        composer->m_strBcc = bcc;
        composer->m_strBody = body;
        composer->m_strSubject = QStringLiteral("Grüße – Überprüfung €");
        composer->resize(900, 600);
        composer->show();
        if (composer->IsHtmlMode()) {
            // A script or picture can go into the HTML editor only once its page has loaded;
            // plain-text mode has nothing to wait for.
            EXPECT_TRUE(RunEventsUntil([this] { return composer->IsEditorReady(); }, kLoadMs));
        }
        return *composer;
    }

    // A script that fails is reported as a test failure and the test goes on with whatever value
    // the result holds.
    QVariant Script(const QString& script)
    {
        QVariant result;
        EXPECT_EQ(composer->Editor()->RunScript(script, &result), S_OK) << script.toStdString();
        return result;
    }

    // The messages that arrived since the test began, oldest first.
    std::vector<std::string> NewMessages(size_t count)
    {
        // Asks for the old count plus the expected one and gives the server up to 15 seconds.
        // Fewer may come back, so callers assert the size before they index.
        std::vector<std::string> all = SendingSmtp().DeliveredMessages(m_delivered + count, 15000);
        // The minimum keeps the start inside the list if it is shorter than the count taken in
        // SetUp.
        return std::vector<std::string>(all.begin() + std::ptrdiff_t(std::min(m_delivered, all.size())), all.end());
    }

    QPointer<CSendEmailDlg> composer;
    size_t m_delivered = 0;
    int m_copies = 0;
    qsizetype m_tracked = 0;
};
} // namespace

TEST_F(ComposerSend, HtmlMessageWithPictureAndAttachmentReachesToCcAndBcc)
{
    Open(QStringLiteral("to@example.org"), QStringLiteral("cc@example.org"), QStringLiteral("bcc@example.org"),
         QString());
    // The empty string at the end is the script's value; without it the assigned HTML would be
    // returned.
    Script(QStringLiteral("document.body.innerHTML = '<div>alpha <b>strong</b> <i>gamma</i></div>'; ''"));
    const QString picture = ComposerTest::MakeFile(QStringLiteral("smile face.png"), PngBytes());
    ComposerTest::InsertPicture(composer, picture);
    QByteArray attachment(40000, 0);
    // Because 7 is odd, each block of 256 bytes runs through every byte value, zero, CR and LF
    // included, and i / 256 shifts the pattern from block to block: byte 0 is 0, byte 256 is 1. A
    // lost, changed or moved byte therefore shows.
    for (int i = 0; i < attachment.size(); ++i)
        attachment[i] = char((i * 7 + i / 256) & 0xFF);
    const QString attachmentPath = ComposerTest::MakeFile(QStringLiteral("data.bin"), attachment);
    composer->AddAttachment(attachmentPath);

    composer->OnCommand(ComposerCommand::Send);

    EXPECT_FALSE(composer->isVisible());
    // One message for three recipients: exim puts one copy per recipient into its folder.
    const std::vector<std::string> messages = NewMessages(3);
    ASSERT_EQ(messages.size(), 3u);
    const std::string& message = messages[0];
    QString envelope;
    for (const std::string& copy : messages) {
        // Equal ids show that the server took one message and made the three copies itself, rather
        // than receiving three messages.
        EXPECT_EQ(EximId(copy), EximId(message));
        envelope += HeaderOf(copy, "Envelope-to") + u' ';
    }
    std::vector<ParsedPart> parts;
    std::string defects, headers;
    ASSERT_TRUE(ParseWithPython(message, parts, defects, headers)) << defects;
    EXPECT_EQ(defects, "") << message;
    // The leading line feed ties the search to the start of a line. The hidden recipient must be
    // missing from the header and yet be found in the envelope, which is checked next.
    EXPECT_EQ(headers.find("\nBcc:"), std::string::npos) << headers;
    for (const char* address : {"to@example.org", "cc@example.org", "bcc@example.org"})
        EXPECT_TRUE(envelope.contains(QString::fromLatin1(address))) << envelope.toStdString();
    EXPECT_NE(headers.find("Grüße – Überprüfung €"), std::string::npos) << headers;
    const ParsedPart* html = nullptr;
    const ParsedPart* image = nullptr;
    const ParsedPart* file = nullptr;
    for (const ParsedPart& part : parts) {
        if (part.contentType == "text/html")
            html = &part;
        else if (part.contentType == "image/png")
            image = &part;
        else if (part.fileName == "data.bin")
            file = &part;
    }
    ASSERT_TRUE(html && image && file) << message;
    EXPECT_NE(html->payload.find("<b>strong</b>"), std::string::npos);
    EXPECT_NE(html->payload.find("<i>gamma</i>"), std::string::npos);
    // The part's header has the id in angle brackets while the cid: link in the HTML has it
    // without, so they are removed before comparing.
    QString contentId = QString::fromStdString(image->contentId);
    contentId.remove(u'<').remove(u'>');
    EXPECT_TRUE(contentId.startsWith(QStringLiteral("cv_emoticon"))) << image->contentId;
    EXPECT_NE(html->payload.find("src=\"cid:" + contentId.toStdString() + "\""), std::string::npos) << html->payload;
    // A path on the sender's disk must not travel in the message; the picture link has to be the
    // cid: form.
    EXPECT_EQ(html->payload.find("file:"), std::string::npos);
    EXPECT_EQ(QByteArray::fromStdString(image->payload), PngBytes());
    EXPECT_EQ(QByteArray::fromStdString(file->payload), attachment);
    // Three recipients share one message, so the sent folder gains a single copy.
    EXPECT_EQ(SentCopies(), m_copies + 1);
    // The editor still shows the picture from disk.
    EXPECT_TRUE(Script(QStringLiteral("document.querySelector('img').getAttribute('src')")).toString().startsWith(
        QStringLiteral("file:")));
    EXPECT_EQ(TrackCalls().size(), m_tracked);
}

TEST_F(ComposerSend, TwoPicturesOfOneNameTravelAsTwoParts)
{
    Open(QStringLiteral("twins@example.org"), QString(), QString(), QString());
    QImage blue(6, 6, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray blueBytes;
    QBuffer buffer(&blueBytes);
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "PNG");
    const QString first = ComposerTest::MakeFile(QStringLiteral("same.png"), PngBytes());
    const QString second = ComposerTest::MakeFile(QStringLiteral("same.png"), blueBytes);
    // The test needs two files of the same name in different places; with equal paths it would
    // prove nothing.
    ASSERT_NE(first, second);
    ComposerTest::InsertPicture(composer, first);
    ComposerTest::InsertPicture(composer, second);
    composer->OnCommand(ComposerCommand::Send);
    const std::vector<std::string> messages = NewMessages(1);
    ASSERT_EQ(messages.size(), 1u);
    std::vector<ParsedPart> parts;
    std::string defects, headers;
    ASSERT_TRUE(ParseWithPython(messages[0], parts, defects, headers)) << defects;
    std::string html;
    QStringList ids;
    QList<QByteArray> payloads;
    for (const ParsedPart& part : parts) {
        if (part.contentType == "text/html")
            html = part.payload;
        if (part.contentType == "image/png") {
            ids << QString::fromStdString(part.contentId).remove(u'<').remove(u'>');
            payloads << QByteArray::fromStdString(part.payload);
        }
    }
    ASSERT_EQ(ids.size(), 2) << messages[0];
    // Both parts come from a file called same.png, so an id made from the name alone would collide
    // and one link would show the wrong picture.
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_TRUE(payloads.contains(PngBytes()));
    EXPECT_TRUE(payloads.contains(blueBytes));
    for (const QString& id : ids)
        EXPECT_NE(html.find("cid:" + id.toStdString()), std::string::npos) << html;
    EXPECT_EQ(html.find("file:"), std::string::npos) << html;
}

TEST_F(ComposerSend, SeparateModeSendsOneTrackedMessagePerAddress)
{
    SetMain(u"Track_mail_sel", QStringLiteral("1"));
    SetMain(u"CVO_enable_extra_notify2", QStringLiteral("1"));
    SetMain(u"CVO_extra_notify_by_tray_icon2", QStringLiteral("1"));
    SetMain(u"CVO_Track_separate_type", QStringLiteral("1"));
    Open(QStringLiteral("one@example.org"), QStringLiteral("two@example.org"), QStringLiteral("three@example.org"),
         QStringLiteral("tracked text"));
    // Send runs to its end inside OnCommand, so the answer to the dialog it opens has to be
    // arranged beforehand.
    ComposerTest::OnNextModal([](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "accept"); });
    composer->OnCommand(ComposerCommand::Send);

    EXPECT_FALSE(composer->isVisible());
    const std::vector<std::string> messages = NewMessages(3);
    ASSERT_EQ(messages.size(), 3u);
    QStringList ids;
    const char* const addresses[] = {"one@example.org", "two@example.org", "three@example.org"};
    QStringList recipients;
    for (const std::string& message : messages) {
        recipients << HeaderOf(message, "To");
        // In separate mode each address stands alone in To, even the ones typed as Cc and Bcc.
        EXPECT_TRUE(HeaderOf(message, "Cc").isEmpty());
        std::vector<ParsedPart> parts;
        std::string defects, headers;
        ASSERT_TRUE(ParseWithPython(message, parts, defects, headers)) << defects;
        EXPECT_EQ(defects, "");
        for (const ParsedPart& part : parts) {
            if (part.contentType != "text/html")
                continue;
            // The pattern wants the comment line directly before the picture and img=1, the hidden
            // form. The ampersand may also be written as an entity, since the HTML has been
            // through the editor.
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("<!-- Track your messages with CVOnline: [^>]* -->\\r?\\n<img src=\"http://tracker\\.test/CVOnline/mailwatch/mailwatch\\.php\\?srmid=([0-9-]+)&(?:amp;)?img=1\""))
                    .match(QString::fromStdString(part.payload));
            EXPECT_TRUE(match.hasMatch()) << part.payload;
            ids << match.captured(1);
        }
    }
    // The address may arrive bare or in angle brackets; the two counts together must be one, so
    // nobody is left out or served twice.
    for (const char* address : addresses)
        EXPECT_EQ(recipients.count(QStringLiteral("<%1>").arg(QString::fromLatin1(address))) +
                      recipients.count(QString::fromLatin1(address)), 1)
            << recipients.join(u',').toStdString();
    // Three ids left after removing duplicates means that no two messages share one.
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(SentCopies(), m_copies + 3);
    // The send itself lists its copies in the sent folder's index, with nothing left for
    // the next load to finish.
    const QString sentFolder = QString::fromLatin1(kSentFolder);
    EXPECT_FALSE(QFile::exists(GetMailFolderPath(sentFolder) + u'/' + QLatin1String(kChangeJournalFileName)));
    // A new cache object reads the index from disk, so the check does not depend on what the
    // sending code still has in memory.
    CEmailFolderCache sent;
    ASSERT_TRUE(sent.SetFolder(sentFolder) && sent.Load(FALSE));
    EXPECT_EQ(sent.GetCount(), m_copies + 3);
    for (const QString& id : std::as_const(ids))
        EXPECT_NE(sent.FindByTrackingKey(id), nullptr) << id.toStdString();
    // Skips the calls logged before this test.
    const QStringList calls = TrackCalls().mid(m_tracked);
    ASSERT_EQ(calls.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QStringList fields = calls[i].split(u'|');
        ASSERT_EQ(fields.size(), 9);
        EXPECT_EQ(fields[1], QStringLiteral("user1@example.org"));
        // The calls come in sending order: To first, then Cc, then Bcc.
        EXPECT_EQ(fields[2], QString::fromLatin1(addresses[i]));
        EXPECT_FALSE(fields[4].isEmpty());
        EXPECT_EQ(fields[5], QStringLiteral("1"));
        // The id reported to the library has to be one that was found in a delivered message, or a
        // picture request could not be matched to it.
        EXPECT_TRUE(ids.contains(fields[7]));
        EXPECT_EQ(fields[8], QStringLiteral("1"));
    }
}

TEST_F(ComposerSend, RefusedSecondAddressStopsTheRestAndShowsTheServersAnswer)
{
    SetMain(u"Track_mail_sel", QStringLiteral("0"));
    SetMain(u"CVO_enable_extra_notify2", QStringLiteral("0"));
    SetMain(u"CVO_Track_separate_type", QStringLiteral("1"));
    // The refused address stands in the middle so that both sides show: the one before it has gone
    // out, the one after it must not be tried.
    Open(QStringLiteral("first@example.org; %1; third@example.org").arg(QString::fromLatin1(RefusedRecipient())), QString(),
         QString(), QStringLiteral("footer text"));
    ComposerTest::OnNextModal([](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "accept"); });
    ComposerTest::Presenter().AnswerNextBox(IDOK);
    // Taken before the send so that boxes recorded earlier are left out of the count.
    const qsizetype shown = ComposerTest::Presenter().Shown().size();
    composer->OnCommand(ComposerCommand::Send);

    const QStringList boxes = BoxesShownSince(shown);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Unable to send this message!"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Last response from server:"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("550"))) << boxes[0].toStdString();
    const std::vector<std::string> messages = NewMessages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(HeaderOf(messages[0], "To").contains(QStringLiteral("first@example.org")));
    EXPECT_NE(messages[0].find("has notified the sender"), std::string::npos);
    // Nothing more arrives for the third address.
    EXPECT_EQ(SendingSmtp().DeliveredMessages(m_delivered + 2, 1500).size(), m_delivered + 1);
    // What was accepted before the refusal counts as sent: one delivery, one copy and one tracking
    // call.
    EXPECT_EQ(SentCopies(), m_copies + 1);
    EXPECT_EQ(TrackCalls().size(), m_tracked + 1);
    // After a failure the window is there to be corrected and sent again: visible, its fields
    // enabled, its caption restored.
    EXPECT_TRUE(composer->isVisible());
    EXPECT_TRUE(composer->SubjectEdit()->isEnabled());
    EXPECT_FALSE(composer->IsSending());
    EXPECT_EQ(composer->windowTitle(), QStringLiteral("Quick send a message..."));
}

TEST_F(ComposerSend, PolishPlainBodyUnderLatin1ArrivesIntact)
{
    SetMain(u"SEND_MAIL_IN_PLAIN_TEXT", QStringLiteral("1"));
    // Some of these Polish letters are not in Latin-1, so the message has to go out as UTF-8,
    // which the Content-Type check below confirms.
    const QString body = QStringLiteral("Zażółć gęślą jaźń\r\nŁódź");
    Open(QStringLiteral("pl@example.org"), QString(), QString(), body);
    ASSERT_FALSE(composer->IsHtmlMode());
    // While the message goes out the window neither closes nor sends a second time.
    bool triedDuringSend = false;
    QTimer meddler;
    // An interval of 0 fires whenever events are handled, which happens inside the running send
    // and gives the test its chance to interfere.
    meddler.setInterval(0);
    QObject::connect(&meddler, &QTimer::timeout, [&] {
        if (!composer || !composer->IsSending() || triedDuringSend)
            return;
        // Set before the calls below, which may handle events themselves and bring the timer back
        // in here.
        triedDuringSend = true;
        composer->close();
        EXPECT_TRUE(composer->isVisible());
        composer->OnCommand(ComposerCommand::Send);
    });
    meddler.start();
    composer->OnCommand(ComposerCommand::Send);
    meddler.stop();
    // Without this the test would pass even if the timer had never met a running send.
    EXPECT_TRUE(triedDuringSend);
    EXPECT_FALSE(composer->isVisible());
    const std::vector<std::string> messages = NewMessages(1);
    ASSERT_EQ(messages.size(), 1u);
    // Waits a second for one message more than expected; an unchanged count shows that the second
    // Send did nothing.
    EXPECT_EQ(SendingSmtp().DeliveredMessages(m_delivered + 2, 1000).size(), m_delivered + 1);
    std::vector<ParsedPart> parts;
    std::string defects, headers;
    ASSERT_TRUE(ParseWithPython(messages[0], parts, defects, headers)) << defects;
    EXPECT_EQ(defects, "");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(HeaderOf(messages[0], "Content-Type").contains(QStringLiteral("utf-8"), Qt::CaseInsensitive));
    // The parser's text has LF line ends and may end in a line break, so the expected text is
    // converted and the received one trimmed.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromStdString(parts[0].payload)).trimmed(),
              QString(body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
        << messages[0];
    EXPECT_EQ(TrackCalls().size(), m_tracked);
}

TEST_F(ComposerSend, ShutDownEndsARunningSendQuietly)
{
    SetMain(u"SEND_MAIL_IN_PLAIN_TEXT", QStringLiteral("1"));
    Open(QStringLiteral("late1@example.org; late2@example.org"), QString(), QString(), QStringLiteral("bye"));
    // -1 means that the timer has not acted yet; afterwards it holds the number of sends that
    // CancelAll reports.
    int cancelled = -1;
    QTimer shutdown;
    shutdown.setInterval(0);
    QObject::connect(&shutdown, &QTimer::timeout, [&] {
        if (cancelled >= 0 || !composer || !composer->IsSending())
            return;
        // The flag is raised before the cancel so that the send already finds it set while it
        // comes to its end.
        SetShuttingDown(TRUE);
        cancelled = ActiveSend::CancelAll();
    });
    shutdown.start();
    const qsizetype shown = ComposerTest::Presenter().Shown().size();
    composer->OnCommand(ComposerCommand::Send);
    shutdown.stop();
    // The flag is global and would otherwise stay set for the tests that follow.
    SetShuttingDown(FALSE);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(ActiveSend::Count(), 0);
    // At shut-down nobody is there to answer, so the broken send must end without a box, and the
    // window goes as well.
    EXPECT_TRUE(BoxesShownSince(shown).isEmpty());
    EXPECT_FALSE(composer->isVisible());
    EXPECT_FALSE(composer->IsSending());
}

TEST_F(ComposerSend, CancelAfterTheServerTookTheMessageKeepsItAsSent)
{
    SetMain(u"Track_mail_sel", QStringLiteral("1"));
    SetMain(u"CVO_enable_extra_notify2", QStringLiteral("0"));
    SetMain(u"CVO_Track_separate_type", QStringLiteral("1"));
    Open(QStringLiteral("early@example.org; later@example.org"), QString(), QString(), QStringLiteral("cut short"));
    ComposerTest::OnNextModal([](QWidget* dialog) { QMetaObject::invokeMethod(dialog, "accept"); });
    // Cancel once exim has the first message, before the second is sent.
    bool cancelled = false;
    QTimer canceller;
    canceller.setInterval(0);
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        // A delivered message beyond the starting count is the sign that the first one is with the
        // server.
        if (cancelled || SendingSmtp().DeliveredMessages().size() <= m_delivered)
            return;
        // The progress window belongs to the send and is not handed out, so it is searched for
        // among the top-level windows; its button is clicked as a user would.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<CWaitForEmail*>(window); progress && progress->isVisible()) {
                progress->CancelButton()->click();
                cancelled = true;
            }
    });
    canceller.start();
    const qsizetype shown = ComposerTest::Presenter().Shown().size();
    composer->OnCommand(ComposerCommand::Send);
    canceller.stop();
    // The results below mean something only if the cancel came while the progress window was open.
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(BoxesShownSince(shown).isEmpty());
    EXPECT_EQ(SendingSmtp().DeliveredMessages(m_delivered + 2, 1500).size(), m_delivered + 1);
    // Cancelling cannot call back the first message, so its copy and its tracking call stay, while
    // the second address gets nothing.
    EXPECT_EQ(SentCopies(), m_copies + 1);
    EXPECT_EQ(TrackCalls().size(), m_tracked + 1);
    EXPECT_TRUE(composer->isVisible());
    EXPECT_FALSE(composer->IsSending());
}

TEST_F(ComposerSend, AttachmentGoneBeforeSendingSendsNothing)
{
    SetMain(u"SEND_MAIL_IN_PLAIN_TEXT", QStringLiteral("1"));
    Open(QStringLiteral("gone@example.org"), QString(), QString(), QStringLiteral("see the file"));
    const QString path = ComposerTest::MakeFile(QStringLiteral("report.txt"), "figures");
    composer->AddAttachment(path);
    // Removed after it was attached, so the composer accepted it and the loss shows first while
    // sending.
    ASSERT_TRUE(QFile::remove(path));
    // Two answers for two boxes: one names the missing file, the next says that the message was
    // not sent.
    ComposerTest::Presenter().AnswerNextBox(IDOK);
    ComposerTest::Presenter().AnswerNextBox(IDOK);
    const qsizetype shown = ComposerTest::Presenter().Shown().size();
    composer->OnCommand(ComposerCommand::Send);
    const QStringList boxes = BoxesShownSince(shown);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].contains(path)) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("Unable to send this message!")));
    // Waits a while for one message and expects none, since a message without its attachment must
    // not leave.
    EXPECT_EQ(SendingSmtp().DeliveredMessages(m_delivered + 1, 1500).size(), m_delivered);
    EXPECT_EQ(SentCopies(), m_copies);
    EXPECT_TRUE(composer->isVisible());
    EXPECT_TRUE(composer->SubjectEdit()->isEnabled());
}

TEST_F(ComposerSend, EmptyToRowAndAccountWithoutServerStopBeforeSending)
{
    SetMain(u"SEND_MAIL_IN_PLAIN_TEXT", QStringLiteral("1"));
    // An address in Cc alone is not enough; the To row has to be filled.
    Open(QString(), QStringLiteral("cc@example.org"), QString(), QStringLiteral("x"));
    ComposerTest::Presenter().AnswerNextBox(IDOK);
    qsizetype shown = ComposerTest::Presenter().Shown().size();
    composer->OnCommand(ComposerCommand::Send);
    QStringList boxes = BoxesShownSince(shown);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Enter valid e-mail address!")));
    EXPECT_TRUE(composer->isVisible());

    EmailAccountSettings account;
    ASSERT_TRUE(TheAccountList().GetAccount(0, account));
    // The second half takes the server name away and fills the To row, so the first check passes
    // and the missing server is what stops the send.
    account.sSMTPserver.clear();
    ASSERT_TRUE(account.SaveAccountSettings(0));
    ASSERT_EQ(TheAccountList().Reload(), 1);
    composer->RecipientRow(CSendEmailDlg::TO_ROW)->setEditText(QStringLiteral("to@example.org"));
    ComposerTest::Presenter().AnswerNextBox(IDOK);
    shown = ComposerTest::Presenter().Shown().size();
    composer->OnCommand(ComposerCommand::Send);
    boxes = BoxesShownSince(shown);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("don't have defined SMTP server")));
    EXPECT_EQ(SendingSmtp().DeliveredMessages(m_delivered + 1, 500).size(), m_delivered);
}

TEST_F(ComposerSend, ComposerOpensOnAMailtoText)
{
    SetMain(u"SEND_MAIL_IN_PLAIN_TEXT", QStringLiteral("1"));
    // Built by hand and not through Open, which would fill in subject and body and hide what the
    // mailto text supplies.
    composer = new CSendEmailDlg(CSendEmailDlg::NEW_MESSAGE, nullptr, FALSE);
    // The scheme is in capitals to show that case does not matter. %C3%A9 has to come out as one
    // é, %20 as a blank, and both %0D%0A and %0A as one line break.
    composer->m_strTo = QStringLiteral("MAILTO:Chris@Example.org?Subject=Caf%C3%A9%20menu&cc=pat@example.org&body=line%201%0D%0Aline%202%0A");
    composer->show();
    EXPECT_EQ(composer->RecipientRow(CSendEmailDlg::TO_ROW)->currentText(), QStringLiteral("Chris@Example.org"));
    EXPECT_EQ(composer->RecipientRow(CSendEmailDlg::CC_ROW)->currentText(), QStringLiteral("pat@example.org"));
    EXPECT_EQ(composer->SubjectEdit()->text(), QStringLiteral("Café menu"));
    EXPECT_EQ(composer->BodyEdit()->toPlainText(), QStringLiteral("line 1\nline 2\n"));
    EXPECT_EQ(composer->windowTitle(), QStringLiteral("Chris@Example.org"));
}

TEST(SendProgress, CancelClosesBeforeSendingAndAbortsWhileSending)
{
    ComposerTest::Prepare();
    CWaitForEmail before(TRUE, nullptr);
    before.show();
    EXPECT_TRUE(before.Animation()->IsPlaying());
    before.CancelButton()->click();
    EXPECT_FALSE(before.isVisible());
    // Closing before the send starts is not a cancelled send, so the mark stays unset.
    EXPECT_FALSE(before.IsCancelled());

    CWaitForEmail sending(TRUE, nullptr);
    sending.show();
    sending.SetSendingState(QStringLiteral("to@example.org"));
    // A negative percentage must show as 0 on the bar.
    WAIT_PROGRESS_INFO info{QStringLiteral("Sending data..."), -20};
    // SendMessage returns once the window has handled the message, so the local info is still
    // alive and the labels can be read straight away. The answer 0 means carry on.
    EXPECT_EQ(SendMessage(sending.Handle(), WM_WAIT_PROGRESS, WPARAM(&info), 0), 0);
    EXPECT_EQ(sending.LowerLine()->text(), QStringLiteral("Sending data..."));
    EXPECT_EQ(sending.Bar()->value(), 0);
    info.percent = 60;
    SendMessage(sending.Handle(), WM_WAIT_PROGRESS, WPARAM(&info), 0);
    EXPECT_EQ(sending.Bar()->value(), 60);
    EXPECT_EQ(sending.UpperLine()->text(), QStringLiteral("Sending message..."));
    EXPECT_EQ(sending.windowTitle(), QStringLiteral("to@example.org"));
    ComposerTest::Screenshot(&sending, QStringLiteral("send_progress"));
    bool told = false;
    QObject::connect(&sending, &CWaitForEmail::CancelRequested, [&told] { told = true; });
    sending.CancelButton()->click();
    // While sending, the click leaves the window open and only asks for the end, because the
    // running dialogue still uses it.
    EXPECT_TRUE(sending.isVisible());
    EXPECT_TRUE(told);
    EXPECT_EQ(sending.UpperLine()->text(), QStringLiteral("ABORTING..."));
    // The next progress message brings the cancel back to the sender as a non-zero answer.
    EXPECT_NE(SendMessage(sending.Handle(), WM_WAIT_PROGRESS, WPARAM(&info), 0), 0);
    ComposerTest::Screenshot(&sending, QStringLiteral("send_progress_aborting"));
}

TEST(SendProgress, ErrorBoxAsTheUserSeesIt)
{
    ComposerTest::Prepare();
    GuiDialogPresenter real;
    // The real presenter replaces the scripted one so that an actual box appears and can be
    // captured.
    DialogService::SetPresenter(&real);
    bool captured = false;
    ComposerTest::OnNextModal([&captured](QWidget* box) {
        ComposerTest::Screenshot(box, QStringLiteral("send_error_box"));
        captured = true;
        // The box is modal, so ShowSmtpError would not return if nothing closed it.
        box->close();
    });
    SmtpSession session;
    // The refused recipient makes SendMail return 0, and the session then holds the server's
    // answer that the error box shows.
    ASSERT_EQ(session.SendMail(nullptr, nullptr, EmailAddressPair(QStringLiteral("user1@example.org")),
                               QString::fromLatin1(RefusedRecipient()), QString(), QString(), QStringLiteral("s"),
                               QStringLiteral("b"), QStringLiteral("localhost"), 0, TRUE, QStringLiteral("sender"),
                               QStringLiteral("smtp-secret"), {}, {}, FALSE, TRUE, QStringLiteral("utf-8"),
                               SendingSmtp().Port(), 0, FALSE, TRUE, QString()),
              0);
    ShowSmtpError(session, QStringLiteral("Unable to send this message!"), QString(),
                  QStringLiteral("Don't show me this message again."), 0);
    // Put back before the local presenter goes out of scope, or the service would keep a pointer
    // to a destroyed object.
    DialogService::SetPresenter(&ComposerTest::Presenter());
    EXPECT_TRUE(captured);
}

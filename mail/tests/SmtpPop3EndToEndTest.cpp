// A message built and sent through exim, handed to a dovecot user and fetched back with the
// POP3 client: subject, text and attachment come back as they went in.
#include "mail/store/CEmailHelperClient.h"
#include "mail/accounts/CPop3Connection.h"
#include "mail/smtp/SmtpSession.h"
#include "modules/mailhelper/IEmailHelper.h"
#include "platform/CodePage.h"
#include "platform/ComRuntime.h"
#include "modules/clients/ComModuleClients.h"

#include "PythonMimeParser.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/DovecotServer.h"
#include "testsupport/SmtpTestServer.h"
#include "testsupport/TestCertificates.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

TestCertificates g_certificates;
SmtpTestServer* g_smtp = nullptr;
DovecotServer* g_dovecot = nullptr;

class Servers : public testing::Environment {
public:
    void SetUp() override
    {
        TrustTestCertificates(g_certificates);
        StartTestSmtp(g_certificates, true, g_smtp);
        StartTestDovecot(g_certificates, g_dovecot);
    }
    void TearDown() override
    {
        delete g_dovecot;
        delete g_smtp;
    }
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Servers);

BSTR Bstr(const std::string& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(QString::fromLatin1(text).utf16()), UINT(text.size()));
}

// The mail helper module saves the message's attachments into folder; their count, -1 on
// failure.
int SaveAttachments(const CEmailRawMessage& message, const QString& folder)
{
    IEmailHelper* helper = nullptr;
    int count = -1;
    if (CreateEmailHelperObject(IID_IEmailHelper, reinterpret_cast<void**>(&helper))) {
        INT found = 0;
        SAFEARRAY* list = nullptr;
        if (SUCCEEDED(helper->ExtractAttachmentsFromMINEMessage(&found, Bstr(folder.toStdString()),
                                                                Bstr(message.GetBody()), Bstr(message.GetHeader()),
                                                                TRUE, 0, nullptr, &list)))
            count = found;
        if (list)
            SafeArrayDestroy(list);
        helper->Release();
    }
    CoUninitialize();
    return count;
}

} // namespace

TEST(SmtpPop3EndToEnd, SentMessageComesBackWhole)
{
    // Every byte value, so that nothing on the way may treat the attachment as text.
    QByteArray attachment(70000, 0);
    for (int i = 0; i < attachment.size(); ++i)
        attachment[i] = char((i * 31 + i / 256) & 0xFF);
    const QString attachmentPath = QString::fromStdString(TestHome::Root()) + QStringLiteral("/figures.bin");
    {
        QFile file(attachmentPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(attachment);
    }
    // The subject holds characters outside the message's charset, the text only inside it.
    const QString subject = QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln \u2013 5 \u20ac");
    const QString body = QStringLiteral("Hallo Alice,\r\nanbei die Zahlen f\u00fcr M\u00e4rz.\r\n.Punkt am Anfang\r\n");
    const QStringList attachments{attachmentPath};

    SmtpSession session;
    ASSERT_EQ(session.SendMail(&attachments, nullptr, EmailAddressPair("sender@localhost", "Sender"),
                               "alice@localhost", "", "", subject, body, "localhost", 0, TRUE, "sender",
                               "smtp-secret", {}, {}, FALSE, FALSE, "iso-8859-1", g_smtp->Port(), 0, TRUE, TRUE,
                               QString()),
              1)
        << session.GetFailedStep().toStdString() << " " << session.GetErrorText().toStdString() << " "
        << session.GetLastServerReply().toStdString() << g_smtp->LogText();
    const std::vector<std::string> delivered = g_smtp->DeliveredMessages(1, 30000);
    ASSERT_EQ(delivered.size(), 1u);
    // exim's Maildir file, with its own line ends, as the user's mail.
    g_dovecot->Deliver("alice", delivered.front());

    CPop3Connection pop(10000);
    EmailAccountSettings account;
    account.sPOP3server = "localhost";
    account.iPort = g_dovecot->Pop3Port();
    account.bUseSslForPop3 = POP3_SECURITY_STLS;
    account.sLogin = "alice";
    account.POP3_passwd = "pop-secret";
    ASSERT_TRUE(pop.ConnectAndLogin(account)) << pop.GetServerReply().toStdString();
    int count = 0;
    ASSERT_TRUE(pop.Stat(&count, nullptr));
    ASSERT_EQ(count, 1);
    CEmailRawMessage fetched;
    ASSERT_TRUE(pop.Retrieve(1, fetched));
    EXPECT_TRUE(pop.Disconnect(TRUE, FALSE));

    // Behind the server's trace lines, the text is what was sent, byte for byte (the reply's
    // last line end ends the POP3 answer).
    const std::string& text = fetched.GetText();
    const size_t start = text.find("MIME-Version:");
    ASSERT_NE(start, std::string::npos) << text;
    EXPECT_EQ(text.substr(start), session.GetSentText() + "\r\n");

    // Read back as the program reads a received message.
    CEmailHelperClient helper;
    ASSERT_TRUE(helper.IsAvailable());
    EXPECT_EQ(helper.DecodeHeaderText(fetched.GetSubject()), subject);
    EXPECT_EQ(helper.BodyToPlainText(fetched.GetHeader(), fetched.GetBody()).trimmed(), body.trimmed());
    EXPECT_EQ(helper.CountAttachments(fetched.GetHeader(), fetched.GetBody(), true), 1);
    const QString saved = QString::fromStdString(TestHome::Root()) + QStringLiteral("/saved");
    ASSERT_TRUE(QDir().mkpath(saved));
    EXPECT_EQ(SaveAttachments(fetched, saved), 1);
    QFile savedFile(saved + QStringLiteral("/figures.bin"));
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(savedFile.readAll(), attachment);

    // And by an independent parser.

    std::vector<ParsedPart> parts;
    std::string defects, headers;
    ASSERT_TRUE(ParseWithPython(text, parts, defects, headers));
    EXPECT_EQ(defects, "");
    EXPECT_NE(headers.find("Subject: " + subject.toStdString() + "\n"), std::string::npos) << headers;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].contentType, "text/plain");
    // The encoding and the format add line ends after the text, nothing else.
    const std::string sentBody = ToSystemCodePage(body);
    EXPECT_EQ(parts[0].payload.substr(0, sentBody.size()), sentBody);
    EXPECT_EQ(parts[0].payload.find_first_not_of("\r\n", sentBody.size()), std::string::npos) << parts[0].payload;
    EXPECT_EQ(parts[1].fileName, "figures.bin");
    EXPECT_EQ(parts[1].payload, attachment.toStdString());
}

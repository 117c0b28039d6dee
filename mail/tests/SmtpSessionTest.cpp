#include "mail/smtp/MimeMessageBuilder.h"
#include "mail/smtp/SmtpSession.h"

#include "PythonMimeParser.h"
#include "platform/SecurityStatus.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/SmtpTestServer.h"
#include "testsupport/TestCertificates.h"
#include "testsupport/TestHome.h"
#include "testsupport/TlsTestPeer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <set>

namespace {

TestCertificates g_certificates;
SmtpTestServer* g_smtp = nullptr;

class SmtpServer : public testing::Environment {
public:
    void SetUp() override
    {
        TrustTestCertificates(g_certificates);
        StartTestSmtp(g_certificates, false, g_smtp);
    }
    void TearDown() override { delete g_smtp; }
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new SmtpServer);

// The delivered text without the lines the server put in front, with CR LF line ends.
std::string DeliveredBody(const std::string& delivered)
{
    std::string text;
    for (size_t i = 0; i < delivered.size(); ++i) {
        if (delivered[i] == '\n' && (i == 0 || delivered[i - 1] != '\r'))
            text += '\r';
        text += delivered[i];
    }
    const size_t start = text.find("MIME-Version:") != std::string::npos ? text.find("MIME-Version:") : 0;
    return text.substr(start);
}

} // namespace

// Plain, STARTTLS and TLS from the first byte, with AUTH LOGIN and with CRAM-MD5: what
// arrives is what was built. The TLS port takes no plain text, so a send through it can
// only succeed over TLS started before the greeting.
TEST(SmtpSession, DeliversThroughTheRealServer)
{
    struct Case {
        const char* name;
        BOOL tls;
        BOOL authenticate;
        BOOL cram;
        bool tlsPort;
    } cases[] = {
        {"plain", FALSE, FALSE, FALSE, false},
        {"starttls without login", TRUE, FALSE, FALSE, false},
        {"starttls login", TRUE, TRUE, FALSE, false},
        {"starttls cram-md5", TRUE, TRUE, TRUE, false},
        {"implicit tls without login", TRUE, FALSE, FALSE, true},
        {"implicit tls login", TRUE, TRUE, FALSE, true},
        {"implicit tls cram-md5", TRUE, TRUE, TRUE, true},
    };
    size_t delivered = g_smtp->DeliveredMessages().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSession session;
        const QString body = QStringLiteral("First line\r\n.dot line\r\n..two dots\r\nCase ") + c.name + "\r\n";
        ASSERT_EQ(session.SendMail(nullptr, nullptr, EmailAddressPair("sender@localhost", "Sender"),
                                   "anna@localhost; bob@localhost", "", "", QStringLiteral("Test ") + c.name, body,
                                   "localhost", 0, c.authenticate, "sender", "smtp-secret", {}, {}, FALSE, FALSE,
                                   "us-ascii", c.tlsPort ? g_smtp->TlsPort() : g_smtp->Port(), 0, c.cram, c.tls,
                                   QString()),
                  1)
            << session.GetFailedStep().toStdString() << " " << session.GetErrorText().toStdString() << " "
            << session.GetLastServerReply().toStdString() << g_smtp->LogText();
        // One copy per recipient.
        const std::vector<std::string> messages = g_smtp->DeliveredMessages(delivered + 2, 30000);
        ASSERT_EQ(messages.size(), delivered + 2);
        delivered = messages.size();
        // exim names the protocol in its trace line: "smtps", "esmtps" or "esmtpsa" over TLS.
        const std::string trace = messages.back().substr(0, messages.back().find("MIME-Version:"));
        EXPECT_EQ(trace.find("smtps") != std::string::npos, bool(c.tls)) << trace;
        const std::string arrived = DeliveredBody(messages.back());
        const std::string sent = session.GetSentText();
        EXPECT_EQ(arrived.substr(0, sent.size()), sent);
        // The data ends with an empty line before the final dot.
        EXPECT_EQ(arrived.substr(sent.size()), "\r\n\r\n");
        std::vector<ParsedPart> parts;
        std::string defects, headers;
        ASSERT_TRUE(ParseWithPython(arrived, parts, defects, headers));
        ASSERT_EQ(parts.size(), 1u);
        // Dots that begin lines arrive as they were written; the format adds a line end.
        EXPECT_EQ(parts[0].payload, body.toStdString() + "\r\n");
    }
    const std::string log = g_smtp->LogText();
    EXPECT_NE(log.find("A=cram"), std::string::npos) << log;
    EXPECT_NE(log.find("A=login"), std::string::npos);
}

TEST(SmtpSession, WrongPasswordNamesTheStep)
{
    SmtpSession session;
    EXPECT_EQ(session.Deliver("Subject: x\r\n\r\nbody", {"anna@localhost"}, EmailAddressPair("sender@localhost"),
                              "localhost", 0, TRUE, "sender", "wrong", g_smtp->Port(), FALSE, TRUE),
              0);
    EXPECT_EQ(session.GetFailedStep(), "AUTH");
    EXPECT_TRUE(session.GetLastServerReply().startsWith(u"535")) << session.GetLastServerReply().toStdString();
    EXPECT_TRUE(session.GetErrorText().isEmpty());
}

TEST(SmtpSession, LineBreakInEnvelopeIsRefusedBeforeConnecting)
{
    SmtpSession session;
    EXPECT_EQ(session.Deliver("Subject: x\r\n\r\nbody", {"anna@localhost>\r\nRCPT TO:<evil@localhost"},
                              EmailAddressPair("sender@localhost"), "localhost", 0, FALSE, "", "", g_smtp->Port(),
                              FALSE, FALSE),
              0);
    EXPECT_EQ(session.GetFailedStep(), "envelope");
}

namespace {

// The hostile name as it must arrive: every control character a blank.
std::string Arrived(const QString& name)
{
    QString text = name;
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return text.toStdString();
}

// Without blanks: inside a display name Python's reader folds runs of blanks of a decoded
// encoded word into one, and keeps a blank for the folding between two adjacent words
// (which RFC 2047 says to drop). Addresses and the rest of each name still compare exactly.
std::string Folded(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ')
            out += c;
    return out;
}

// The field's addresses, display names with their blanks folded.
std::vector<std::pair<std::string, std::string>> AddressesOf(const std::vector<ParsedField>& fields,
                                                             const std::string& name)
{
    for (const ParsedField& field : fields)
        if (field.name == name) {
            std::vector<std::pair<std::string, std::string>> addresses = field.addresses;
            for (auto& address : addresses)
                address.first = Folded(address.first);
            return addresses;
        }
    return {};
}

} // namespace

// Names and a file name made to break out of their fields, sent through exim: Python's
// email package (default policy) reads exactly the fields and addresses that were meant,
// each name whole, no defect, and the message went to exactly its recipients.
TEST(SmtpSession, HostileNamesStayInsideTheirFields)
{
    const QString hostileNames[] = {
        QStringLiteral("Hi\r\nBcc: victim@example.com"),
        QStringLiteral("Doe, John"),
        QStringLiteral("\"quoted\" <victim@example.com>, other@example.com"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("=?utf-8?q?victim@example.com?="),
        QStringLiteral("tab\there (comment) ; group: x@y;"),
        QStringLiteral("Zo\u00eb, <victim@example.com>\r\nBcc: victim@example.com"),
        QStringLiteral("\u0141\u00f3d\u017a \"x\" \r\nX-Evil: 1"),
    };
    const std::vector<std::string> expectedFields = {"MIME-Version", "Content-Type", "Date",
                                                     "Disposition-Notification-To", "Subject", "To", "Cc", "From",
                                                     "Reply-To", "X-Priority", "X-mailer"};
    size_t delivered = g_smtp->DeliveredMessages().size();
    int round = 0;
    for (const QString& name : hostileNames) {
        SCOPED_TRACE(name.toStdString());
        const std::string intended = Folded(Arrived(name));
        // An ASCII name also names an attached file: it goes into two quoted parameters.
        // (Other names go there as encoded words, which cannot break out either.)
        const bool asFile = !name.contains(u"=?") && std::all_of(name.cbegin(), name.cend(), [](QChar c) {
            return c.unicode() < 0x80;
        });
        const QString fileName = QString(name).replace(u'/', u'_').remove(u'\r').remove(u'\n');
        QStringList attachments;
        if (asFile) {
            const QString folder = QString::fromStdString(TestHome::Root()) + QStringLiteral("/hostile%1").arg(++round);
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile file(folder + u'/' + fileName);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("attached");
            file.close();
            attachments << file.fileName();
        }
        SmtpSession session;
        ASSERT_EQ(session.SendMailToAddresses(asFile ? &attachments : nullptr, nullptr, EmailAddressPair("sender@localhost", name),
                                              {name, "anna@localhost"}, {name, "bob@localhost"},
                                              {name, "carol@localhost"}, name, QStringLiteral("Body\r\n"),
                                              "localhost", 0, FALSE, "", "", EmailAddressPair("reply@localhost", name),
                                              EmailAddressPair("from@localhost", name), FALSE, FALSE, "iso-8859-2",
                                              g_smtp->Port(), 0, FALSE, FALSE, "notify@localhost"),
                  1)
            << session.GetFailedStep().toStdString() << " " << session.GetErrorText().toStdString();
        const std::vector<std::string> messages = g_smtp->DeliveredMessages(delivered + 3, 30000);
        ASSERT_EQ(messages.size(), delivered + 3);
        std::multiset<std::string> envelope;
        for (size_t i = delivered; i < messages.size(); ++i) {
            const size_t at = messages[i].find("Envelope-to: ");
            ASSERT_NE(at, std::string::npos);
            envelope.insert(messages[i].substr(at + 13, messages[i].find('\n', at) - at - 13));
        }
        delivered = messages.size();
        EXPECT_EQ(envelope, (std::multiset<std::string>{"anna@localhost", "bob@localhost", "carol@localhost"}));

        std::vector<ParsedField> fields;
        std::string defects;
        ASSERT_TRUE(ReadFieldsWithPython(DeliveredBody(messages.back()), fields, defects));
        EXPECT_EQ(defects, "");
        std::vector<std::string> names;
        for (const ParsedField& field : fields)
            names.push_back(field.name);
        EXPECT_EQ(names, expectedFields);
        using Addresses = std::vector<std::pair<std::string, std::string>>;
        EXPECT_EQ(AddressesOf(fields, "To"), (Addresses{{intended, "anna@localhost"}}));
        EXPECT_EQ(AddressesOf(fields, "Cc"), (Addresses{{intended, "bob@localhost"}}));
        EXPECT_EQ(AddressesOf(fields, "From"), (Addresses{{intended, "from@localhost"}}));
        EXPECT_EQ(AddressesOf(fields, "Reply-To"), (Addresses{{intended, "reply@localhost"}}));
        EXPECT_EQ(AddressesOf(fields, "Disposition-Notification-To"), (Addresses{{"", "notify@localhost"}}));
        for (const ParsedField& field : fields) {
            if (field.name == "Subject") {
                EXPECT_EQ(Folded(field.text), intended);
            }
        }

        std::vector<ParsedPart> parts;
        std::string headers;
        ASSERT_TRUE(ParseWithPython(DeliveredBody(messages.back()), parts, defects, headers));
        EXPECT_EQ(defects, "");
        ASSERT_EQ(parts.size(), asFile ? 2u : 1u);
        if (asFile) {
            EXPECT_EQ(parts[1].fileName, Arrived(fileName));
            EXPECT_EQ(parts[1].payload, "attached");
        }
    }
}

// A server on the TLS port whose certificate does not hold: the send ends at the handshake
// with the certificate's reason, and nothing is tried in the clear.
TEST(SmtpSession, ABadCertificateOnTheTlsPortEndsTheSendWithItsReason)
{
    struct Case {
        const char* name;
        const char* host;
        std::string trusted; // the trust store for the case; empty: the test authority
        int status;
    } cases[] = {
        {"another host name", "127.1", "", SEC_E_WRONG_PRINCIPAL},
        {"untrusted authority", "localhost", g_certificates.UntrustedCert(), SEC_E_UNTRUSTED_ROOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.trusted.empty())
            setenv("SSL_CERT_FILE", c.trusted.c_str(), 1);
        SmtpSession session;
        EXPECT_EQ(session.SendMail(nullptr, nullptr, EmailAddressPair("sender@localhost"), "anna@localhost", "", "",
                                   "Subject", "Body", c.host, 0, FALSE, "", "", {}, {}, FALSE, FALSE, "us-ascii",
                                   g_smtp->TlsPort(), 0, FALSE, TRUE, QString()),
                  0);
        setenv("SSL_CERT_FILE", g_certificates.CaFile().c_str(), 1);
        EXPECT_EQ(session.GetFailedStep(), "TLS");
        EXPECT_EQ(session.GetErrorText(), GetSystemErrorText(c.status));
        EXPECT_TRUE(session.GetLastServerReply().isEmpty());
    }
}

namespace {

// Reads one command line from the client.
std::string ReadLine(TlsTestPeer& peer, std::string& pending)
{
    while (pending.find("\r\n") == std::string::npos) {
        const std::string more = peer.ReadRaw();
        if (more.empty())
            return std::string();
        pending += more;
    }
    const size_t end = pending.find("\r\n") + 2;
    std::string line = pending.substr(0, end);
    pending.erase(0, end);
    return line;
}

struct Step {
    std::string command; // the start of the line the client must send ("" for the greeting)
    std::vector<std::string> reply; // written one write after another
};

// A peer that answers a script; at the first unexpected line it stops. "<data>" reads the
// data up to its end marker; "<drop>" as the only reply closes the connection.
void RunScript(TlsTestPeer& peer, const std::vector<Step>& script, std::vector<std::string>& seen)
{
    std::string pending;
    for (const Step& step : script) {
        if (step.command == "<data>") {
            while (pending.find("\r\n.\r\n") == std::string::npos) {
                const std::string more = peer.ReadRaw();
                if (more.empty())
                    return;
                pending += more;
            }
            seen.push_back("<data>");
            pending.erase(0, pending.find("\r\n.\r\n") + 5);
        } else if (!step.command.empty()) {
            const std::string line = ReadLine(peer, pending);
            seen.push_back(line);
            if (line.compare(0, step.command.size(), step.command) != 0)
                return;
        }
        for (const std::string& part : step.reply) {
            if (part == "<drop>") {
                peer.CloseConnection();
                return;
            }
            peer.SendRaw(part);
        }
    }
    const std::string last = ReadLine(peer, pending);
    if (!last.empty())
        seen.push_back(last);
}

} // namespace

// Faults a real server does not produce: replies cut into pieces, refusals at each step,
// a connection dropped during the data.
TEST(SmtpSession, ScriptedPeerFaults)
{
    const Step greeting{"", {"220 peer ESMTP\r\n"}};
    const Step ehloSplit{"EHLO", {"250-peer\r\n250-AU", "TH LOGIN\r", "\n250 HELP\r\n"}};
    const Step auth{"AUTH LOGIN", {"334 VXNlcm5hbWU6\r\n"}};
    const Step user{"dXNlcg==", {"334 UGFzc3dvcmQ6\r\n"}};
    const Step password{"cGFzcw==", {"235 ok\r\n"}};
    const Step mail{"MAIL FROM: <s@peer>", {"250 ok\r\n"}};
    const Step rcpt1{"RCPT to: <a@peer>", {"250 ok\r\n"}};
    const Step rcpt2{"RCPT to: <b@peer>", {"250 ok\r\n"}};
    const Step data{"DATA", {"354 go\r\n"}};
    struct Case {
        const char* name;
        std::vector<Step> script;
        int result;
        const char* failedStep;
        const char* lastCommand;
    } cases[] = {
        {"split replies", {greeting, ehloSplit, auth, user, password, mail, rcpt1, rcpt2, data, {"<data>", {"250 qu", "eued\r\n"}}}, 1, "", "QUIT"},
        {"refused greeting", {{"", {"554 go away\r\n"}}}, 0, "greeting", ""},
        {"refused login", {greeting, ehloSplit, auth, user, {"cGFzcw==", {"535 no\r\n"}}}, 0, "AUTH", "QUIT"},
        {"refused sender", {greeting, ehloSplit, auth, user, password, {"MAIL FROM", {"550 no\r\n"}}}, 0, "MAIL FROM", "QUIT"},
        {"second recipient refused", {greeting, ehloSplit, auth, user, password, mail, rcpt1, {"RCPT to: <b@peer>", {"550 no such user\r\n"}}}, 0, "RCPT TO", "QUIT"},
        {"refused data", {greeting, ehloSplit, auth, user, password, mail, rcpt1, rcpt2, {"DATA", {"554 no\r\n"}}}, 0, "DATA", "QUIT"},
        {"refused message", {greeting, ehloSplit, auth, user, password, mail, rcpt1, rcpt2, data, {"<data>", {"552 too big\r\n"}}}, 0, "end of data", "QUIT"},
        {"dropped during data", {greeting, ehloSplit, auth, user, password, mail, rcpt1, rcpt2, data, {"<data>", {"<drop>"}}}, 0, "end of data", ""},
        {"dropped after data command", {greeting, ehloSplit, auth, user, password, mail, rcpt1, rcpt2, {"DATA", {"<drop>"}}}, 0, "DATA", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsTestPeer peer(g_certificates.ServerCert(), g_certificates.ServerKey());
        std::vector<std::string> seen;
        peer.Serve([&](TlsTestPeer& p) { RunScript(p, c.script, seen); });
        SmtpSession session;
        QString message = QStringLiteral("Subject: x\r\n\r\n") + QString(5000, u'a') + "\r\n.line\r\n";
        const int result = session.Deliver(message, {"a@peer", "b@peer"}, EmailAddressPair("s@peer"), "127.0.0.1",
                                           0, TRUE, "user", "pass", peer.Port(), FALSE, FALSE);
        peer.Join();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(session.GetFailedStep().toStdString(), c.failedStep);
        if (c.result == 0 && std::string(c.lastCommand) == "QUIT") {
            EXPECT_FALSE(session.GetLastServerReply().isEmpty());
        }
        if (std::string(c.lastCommand).size()) {
            EXPECT_EQ(seen.empty() ? "" : seen.back().substr(0, 4), c.lastCommand);
        }
    }
}

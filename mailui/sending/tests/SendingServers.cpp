/*
 * Starts one SMTP server and one Dovecot server before the first test and deletes them after the
 * last. The accessors dereference plain pointers, so they may be called only between SetUp and
 * TearDown.
 */
#include "SendingServers.h"

#include "testsupport/MailTestServers.h"

#include <gtest/gtest.h>

namespace {
SmtpTestServer* g_smtp = nullptr;
DovecotServer* g_dovecot = nullptr;

class Servers : public testing::Environment {
public:
    void SetUp() override
    {
        TrustTestCertificates(m_certificates);
        g_smtp = new SmtpTestServer;
        g_smtp->SetUser("sender", "smtp-secret");
        g_smtp->SetRequireAuth(true);
        g_smtp->SetRefusedRecipient(RefusedRecipient());
        // A failed start leaves SetUp here, so g_dovecot stays null.
        ASSERT_TRUE(g_smtp->Start(m_certificates)) << g_smtp->LogText();
        StartTestDovecot(m_certificates, g_dovecot);
    }
    void TearDown() override
    {
        delete g_dovecot;
        delete g_smtp;
    }

private:
    TestCertificates m_certificates;
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Servers);
} // namespace

SmtpTestServer& SendingSmtp()
{
    return *g_smtp;
}

DovecotServer& SendingDovecot()
{
    return *g_dovecot;
}

const char* RefusedRecipient()
{
    return "refused@example.net";
}

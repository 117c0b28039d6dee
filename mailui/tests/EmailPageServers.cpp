/*
 * Starts a Dovecot and an SMTP server once for the whole test program and hands out references to
 * them. The accessors dereference pointers that SetUp fills, so they may be called from tests but
 * not from static initializers.
 */
#include "mailui/tests/EmailPageServers.h"

#include "mail/tests/StoreTestInstall.h"
#include "mailui/tests/EmailPageFixture.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/TestCertificates.h"

#include <gtest/gtest.h>

namespace {
TestCertificates g_certificates;
DovecotServer* g_dovecot = nullptr;
SmtpTestServer* g_smtp = nullptr;

class Servers : public testing::Environment {
public:
    void SetUp() override
    {
        EmailPageFixture::Prepare();
        StoreTestInstall::Prepare();
        // The certificates are trusted before either server starts using them.
        TrustTestCertificates(g_certificates);
        g_dovecot = new DovecotServer;
        g_dovecot->AddUser("alice", "pop-secret");
        g_dovecot->AddUser("bob", "pop-secret");
        // On failure SetUp returns here with g_smtp still null; TearDown can delete it all the
        // same.
        ASSERT_TRUE(g_dovecot->Start(g_certificates)) << g_dovecot->LogText();
        StartTestSmtp(g_certificates, false, g_smtp);
    }
    void TearDown() override
    {
        delete g_smtp;
        delete g_dovecot;
    }
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Servers);
} // namespace

DovecotServer& EmailPageServers::Dovecot()
{
    return *g_dovecot;
}

SmtpTestServer& EmailPageServers::Smtp()
{
    return *g_smtp;
}

const TestCertificates& EmailPageServers::Certificates()
{
    return g_certificates;
}

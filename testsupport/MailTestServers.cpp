/*
 * Prepares certificates and servers for mail tests, reporting failures through fatal googletest
 * assertions. These leave only the helper itself, so the calling test goes on unless it checks for
 * them. Certificates have to be created before a server is started with them.
 */
#include "testsupport/MailTestServers.h"

#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

void TrustTestCertificates(TestCertificates& certificates)
{
    ASSERT_TRUE(certificates.Create(TestHome::Root() + "/certs"));
    setenv("SSL_CERT_FILE", certificates.CaFile().c_str(), 1);
}

void StartTestDovecot(const TestCertificates& certificates, DovecotServer*& server,
                      std::initializer_list<const char*> users)
{
    // Assigned before the start is checked, so the caller holds the server, and must delete it,
    // even when starting failed.
    server = new DovecotServer;
    for (const char* user : users)
        server->AddUser(user, "pop-secret");
    ASSERT_TRUE(server->Start(certificates)) << server->LogText();
}

void StartTestSmtp(const TestCertificates& certificates, bool requireAuth, SmtpTestServer*& server)
{
    server = new SmtpTestServer;
    server->SetUser("sender", "smtp-secret");
    server->SetRequireAuth(requireAuth);
    ASSERT_TRUE(server->Start(certificates)) << server->LogText();
}

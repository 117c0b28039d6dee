#pragma once
// Set-up shared by the test programs that talk to the real mail servers: each program
// makes its throwaway certificates once, trusts them, and starts the servers it needs.
#include "testsupport/DovecotServer.h"
#include "testsupport/SmtpTestServer.h"
#include "testsupport/TestCertificates.h"

#include <initializer_list>

// Makes the certificates in the test home and points the standard OpenSSL variable
// SSL_CERT_FILE at their authority, so the program trusts nothing else.
void TrustTestCertificates(TestCertificates& certificates);
// Dovecot with these users (password "pop-secret" each) on free loopback ports.
void StartTestDovecot(const TestCertificates& certificates, DovecotServer*& server,
                      std::initializer_list<const char*> users = {"alice"});
// Exim with the user "sender" (password "smtp-secret") on free loopback ports.
void StartTestSmtp(const TestCertificates& certificates, bool requireAuth, SmtpTestServer*& server);

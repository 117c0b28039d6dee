#pragma once
// The servers of the e-mail page's tests against real peers: dovecot with the users "alice"
// and "bob" (password "pop-secret") and exim without authentication, started once per test
// program before its first test, after the page's settings and the store's modules are ready.
#include "testsupport/DovecotServer.h"
#include "testsupport/SmtpTestServer.h"
#include "testsupport/TestCertificates.h"

namespace EmailPageServers {
DovecotServer& Dovecot();
SmtpTestServer& Smtp();
// The certificates the servers use, trusted by the program.
const TestCertificates& Certificates();
} // namespace EmailPageServers

#pragma once
// The real servers of the sending window tests, started once for the program: exim with
// AUTH (user "sender", password "smtp-secret") that refuses RefusedRecipient(), and dovecot
// with the user "alice" (password "pop-secret").
#include "testsupport/DovecotServer.h"
#include "testsupport/SmtpTestServer.h"

SmtpTestServer& SendingSmtp();
DovecotServer& SendingDovecot();
const char* RefusedRecipient();

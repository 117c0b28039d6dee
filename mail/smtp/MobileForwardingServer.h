#pragma once
// The server through which texts are forwarded to the user's mobile device, as the mobile
// devices settings store it: host, port, TLS, the login (its password kept protected) and
// the "from" address.
#include "mail/smtp/SmtpSession.h"

#include <QString>

struct MobileForwardingServer {
    QString server;
    QString from;
    BOOL authenticate = FALSE;
    QString user;
    QString password;
    int port = 25;
    BOOL tls = FALSE;

    // A stored password that does not unprotect is one an older version kept in plain text:
    // it is used as it is.
    static MobileForwardingServer Read();

    // One message to the address, plain text in the language file's charset, from the
    // settings' own address (answers go to replyTo when given); 1 when the server took it.
    int Send(SmtpSession& session, const QString& to, const QString& subject, const QString& body,
             const EmailAddressPair& replyTo = {}) const;
};

// The charset of plain texts the program writes: the language file's line 1319, by default
// "iso-8859-1".
QString LanguageCharset();

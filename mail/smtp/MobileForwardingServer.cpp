/*
 * Loads the mobile forwarding settings from the current user's main registry key and sends one
 * plain text message through them. Read fills a fresh object, with defaults for port, TLS and the
 * login switch. Send passes the fields to the caller's SmtpSession and leaves the object
 * unchanged, while LanguageCharset supplies the charset label for the text.
 */
#include "mail/smtp/MobileForwardingServer.h"

#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "platform/DataProtection.h"

namespace {
constexpr int kLangCharset = 1319;

QString MainString(const char16_t* name)
{
    return GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}
} // namespace

MobileForwardingServer MobileForwardingServer::Read()
{
    MobileForwardingServer settings;
    settings.server = MainString(u"_FORWARD_TO_MOBILE_SMTPserver");
    settings.from = MainString(u"_FORWARD_TO_MOBILE_from");
    settings.authenticate = ReadRegInt(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    settings.user = MainString(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_user");
    const QString stored = MainString(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_password");
    if (!UnprotectSecretFromBase64(stored, settings.password))
        settings.password = stored;
    settings.port = int(ReadRegDword(u"_FORWARD_TO_MOBILE_SMTPport", 25, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    settings.tls = ReadRegDword(u"_FORWARD_TO_MOBILE_SMTPssl", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
    return settings;
}

int MobileForwardingServer::Send(SmtpSession& session, const QString& to, const QString& subject,
                                 const QString& body, const EmailAddressPair& replyTo) const
{
    // Cc, Bcc and both file lists are empty. The 0 for the status window makes the session report
    // to its own window. After replyTo come an empty from, no HTML, plain text only, charset,
    // port, normal priority, CRAM-MD5 allowed, TLS and no notification address.
    return session.SendMail(nullptr, nullptr, EmailAddressPair(from), to, QString(), QString(), subject, body, server, 0,
                            authenticate, user, password, replyTo, {}, FALSE, TRUE, LanguageCharset(), port, 0, TRUE, tls,
                            QString());
}

QString LanguageCharset()
{
    const QString charset = LangLine(kLangCharset);
    return charset.isEmpty() ? QStringLiteral("iso-8859-1") : charset;
}

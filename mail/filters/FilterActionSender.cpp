/*
 * Turns a forward or reply match into SMTP mails. A forward finds its target, takes the plain or
 * original body, cuts the excerpt, adds the heading lines and splits the result before sending the
 * parts one by one. A reply goes out as a single mail with the account's own server settings. Both
 * check for an "@" in the address before opening a session and log a failed send with the
 * session's error.
 */
#include "mail/filters/FilterActionSender.h"

#include "foundation/RegistryAccess.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/filters/ForwardingRelayOptions.h"
#include "mail/filters/MobileDevice.h"
#include "mail/smtp/MobileForwardingServer.h"
#include "mail/smtp/SmtpSession.h"
#include "foundation/LangLine.h"
#include "mail/accounts/ApplicationServices.h"
#include "platform/WideText.h"

#include <QStringList>

#include <algorithm>

namespace {

// A maxLength of 0 means that the text is not cut.
struct ForwardTarget {
    QString address;
    int maxLength = 0;
};

QString MainString(const char16_t* name, const char16_t* key = CALVORO_MAIN_KEY)
{
    return GetRegString(name, key, HKEY_CURRENT_USER);
}

// The name must match exactly, and the first device with it wins. A name that is no longer stored
// falls back to the default address instead of failing.
ForwardTarget FindForwardTarget(const QString& deviceName)
{
    if (!deviceName.isEmpty()) {
        for (const MobileDevice& device : ReadStoredMobileDevices()) {
            if (device.friendlyName == deviceName)
                return {device.email, device.maxChars};
        }
    }
    // A missing length value reads as 0, which SplitForwardedText takes as no limit.
    return {MainString(u"_FORWARD_TO_MOBILE_to"),
            int(ReadRegInt(u"_FORWARD_TO_MOBILE_max_message_lenght", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER))};
}

void LogFailure(const QString& what, const SmtpSession& session)
{
    // All three places are filled in one pass, so a "%1" inside an error text is kept as it is.
    QString line = QStringLiteral("%1: %2 %3").arg(what, session.GetFailedStep(), session.GetErrorText());
    if (!session.GetLastServerReply().isEmpty())
        line += u' ' + session.GetLastServerReply().trimmed();
    AddActivityLogLine(Wide(line));
}
} // namespace

QString ExcerptForwardedText(const QString& body, BOOL excerpt, int before, int after, const QString& find,
                             BOOL caseSensitive, BOOL allOccurrences)
{
    if (!excerpt || find.isEmpty())
        return body;
    // A stored length of 0 still gives 5 characters of context.
    const qsizetype ahead = std::clamp(before, 5, 9999);
    const qsizetype behind = std::clamp(after, 5, 9999);
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QStringList pieces;
    qsizetype pieceStart = -1;
    qsizetype pieceEnd = -1;
    // The search goes on behind the end of each hit, so hits do not overlap. The early return for
    // an empty search text is what guarantees that this loop advances.
    for (qsizetype at = body.indexOf(find, 0, cs); at >= 0; at = body.indexOf(find, at + find.size(), cs)) {
        const qsizetype start = std::max<qsizetype>(0, at - ahead);
        const qsizetype end = std::min(body.size(), at + find.size() + behind);
        // With a 4-character text, 10 characters on each side and hits at 20, 40 and 70 in a body
        // of 100, the windows are 10..34, 30..54 and 60..84. The first two join to 10..54 and the
        // third becomes a piece of its own.
        if (pieceStart >= 0 && start <= pieceEnd) {
            pieceEnd = std::max(pieceEnd, end);
        } else {
            if (pieceStart >= 0)
                pieces << body.mid(pieceStart, pieceEnd - pieceStart);
            pieceStart = start;
            pieceEnd = end;
        }
        if (!allOccurrences)
            break;
    }
    if (pieceStart < 0)
        return body;
    // The loop stores a window only when a separate one follows, so the last one is still open
    // here.
    pieces << body.mid(pieceStart, pieceEnd - pieceStart);
    return pieces.join(QStringLiteral("\n...\n"));
}

// 250 characters with a limit of 100 give parts of 100, 100 and 50; with maxParts 2 the last 50
// are dropped. An empty text gives one empty part, so a mail is still sent.
QStringList SplitForwardedText(const QString& text, int maxLength, BOOL split, int maxParts)
{
    if (maxLength <= 0 || text.size() <= maxLength)
        return {text};
    if (!split)
        return {text.left(maxLength)};
    QStringList parts;
    for (qsizetype at = 0; at < text.size(); at += maxLength) {
        if (maxParts > 0 && parts.size() >= maxParts)
            break;
        parts << text.mid(at, maxLength);
    }
    return parts;
}

BOOL ForwardFilteredMessage(const MAILDETAILS& record, CEmailHelperClient& helper)
{
    const ForwardTarget target = FindForwardTarget(record.sMobileDevice);
    if (!target.address.contains(u'@')) {
        AddActivityLogLine(reinterpret_cast<LPCWSTR>(
            (LangLine(571) + QStringLiteral(": no address of the mobile device is set")).utf16()));
        return FALSE;
    }
    const ForwardingRelayOptions options = ForwardingRelayOptions::Read();
    MAILDETAILS copy = record;
    // Latin-1 turns each byte into one character, so the original body is taken over without
    // decoding its charset or markup.
    const QString body = record.bKeepFormatting ? QString::fromLatin1(copy.Body.GetText().c_str())
                                                : helper.BodyToPlainText(record.sRawHeader, copy.Body.GetText());
    // The rule's forwarding details travel in the match's reserved fields.
    const QString text = options.Text(record.sFrom, record.sSubject, record.sDateText,
                                      ExcerptForwardedText(body, record.nReserved2, record.nReserved3,
                                                           record.nReserved4, record.sReserved1, record.nReserved5,
                                                           record.nReserved6));
    // The split comes after the heading lines were added, so they count towards the device's
    // limit; the "(1/3)" numbering goes into the subject and does not.
    const QStringList parts = SplitForwardedText(text, target.maxLength, record.bForwardWholeSplit, record.nMaxParts);

    const MobileForwardingServer forwarding = MobileForwardingServer::Read();
    const QString baseSubject = options.Subject(record.sSubject);
    // Relay mode answers the original sender; the forward itself stays the user's own mail.
    const EmailAddressPair replyTo =
        options.relay ? EmailAddressPair(GetSenderAddress(record, helper), record.sSenderName) : EmailAddressPair();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // The subject is inserted last because chained arg() calls would also replace a "%1"
        // inside text that is already in place.
        const QString subject =
            parts.size() > 1 ? QStringLiteral("(%1/%2) %3").arg(i + 1).arg(parts.size()).arg(baseSubject) : baseSubject;
        SmtpSession session;
        // Each part has its own session, and the first failure ends the loop. Earlier parts may
        // have been sent by then, so FALSE does not mean that nothing went out.
        if (forwarding.Send(session, target.address, subject, parts[i], replyTo) != 1) {
            LogFailure(LangLine(571), session);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL ReplyToFilteredMessage(const MAILDETAILS& record, const EmailAccountSettings& account,
                            CEmailHelperClient& helper)
{
    const QString to = GetSenderAddress(record, helper);
    if (!to.contains(u'@'))
        return FALSE;
    QString subject = record.sSubject;
    // The test ignores case, so "RE: Offer" stays as it is and "Offer" becomes "Re: Offer".
    if (!subject.startsWith(QStringLiteral("Re:"), Qt::CaseInsensitive))
        subject = QStringLiteral("Re: ") + subject;
    // User and password are switched together, so a custom SMTP login is not mixed with the
    // mailbox login.
    const bool custom = account.SMTPAuthentication_useCustom != 0;
    const QString user = custom ? account.SMTPAuthentication_user : account.sLogin;
    const QString password = custom ? account.SMTP_passwd : account.POP3_passwd;
    const EmailAddressPair sender(account.sEmail, account.sUserName);
    SmtpSession session;
    if (session.SendMail(nullptr, nullptr, sender, to, QString(), QString(), subject, record.sReserved2,
                         account.sSMTPserver, 0, account.SMTPAuthentication_enable, user, password, {}, sender, FALSE,
                         TRUE, LanguageCharset(), account.iSMTPPort, 0, account.bSMTPUseCRAM_MD5_OK,
                         account.bUseSslForSmtp, QString()) != 1) {
        LogFailure(LangLine(1189), session);
        return FALSE;
    }
    return TRUE;
}

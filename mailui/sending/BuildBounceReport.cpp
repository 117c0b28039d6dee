#include "mailui/sending/BuildBounceReport.h"

#include "mail/accounts/CEmailRawMessage.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mail/smtp/MimeMessageBuilder.h"
#include "mail/store/CEmailHelperClient.h"

namespace {
const QString kReportHead = QStringLiteral(
    "%1\r\nContent-Type: Multipart/report;\r\n\treport-type=\"delivery-status\";\r\n\tboundary=\"%2\"\r\n"
    "From: MAILER-DAEMON@%3 (Mail Delivery Subsystem)\r\nAuto-Submitted: auto-generated (failure)\r\nTo: %4\r\n"
    "Subject: Undelivered mail: User unknown\r\nStatus: RO\r\n\r\n\r\n--%2\r\nContent-Description: Notification\r\n"
    "Content-Type: Text/Plain\r\n\r\nThis is an automatically generated Delivery Status Notification.\r\n\r\n"
    "The original message was received at %5\r\nfrom %6-smtpd\r\n\r\nI'm sorry to inform you that the message you "
    "have sent\r\ncould not be delivered to one or more destinations.\r\n\r\n");
const QString kReportErrors = QStringLiteral(
    "----- The following addresses had permanent delivery errors -----\r\n<%1>: (unrecoverable error)\r\n\r\n"
    "----- Transcript of session follows -----\r\nmail.local: unknown name: %2\r\n550 <%1>: User unknown in virtual "
    "mailbox table\r\n\r\n--%3\r\nContent-Description: Delivery error report\r\nContent-Disposition: inline\r\n"
    "Content-Type: Message/delivery-status\r\n\r\nReporting-MTA: dns; mx1.%4\r\nReceived-From-MTA: dns; %5-smtpd\r\n"
    "Arrival-Date: %6\r\nFinal-Recipient: rfc822; <%1>\r\nX-Actual-Recipient: rfc822; %1\r\n\r\nAction: failed\r\n"
    "Status: 5.1.1\r\nLast-Attempt-Date: %6\r\nDiagnostic-Code: smtp; 550 <%1>: User unknown in virtual mailbox "
    "table\r\n--%3--");

QString OneLine(QString text)
{
    return text.remove(u'\r').remove(u'\n');
}
} // namespace

BOOL BuildBounceReport(const MAILDETAILS& source, QString& report, QString& senderDomain, QStringList& recipients)
{
    CEmailRawMessage raw;
    const std::string header = source.sRawHeader + "\r\n";
    if (!raw.SetText(header.c_str()))
        return FALSE;
    CEmailHelperClient helper;
    const QString senderAddress = OneLine(helper.GetBareAddress(source.sFrom));
    recipients.append(senderAddress);
    const QString dateLine = FormatDateHeader();
    const QString dateText = QString(dateLine).remove(QStringLiteral("Date: "));
    const qsizetype at = source.sFrom.indexOf(u'@');
    senderDomain = OneLine(at < 0 ? source.sFrom : source.sFrom.mid(at + 1).remove(u'>'));
    const QString ownAddress = OneLine(helper.GetBareAddress(raw.GetTo()));
    const qsizetype ownAt = ownAddress.indexOf(u'@');
    const QString localPart = ownAt < 0 ? ownAddress : ownAddress.left(ownAt);
    QString ownDomain = ownAt > 0 ? ownAddress.mid(ownAt + 1) : QString();
    if (ownDomain.size() < 3)
        ownDomain = senderDomain;
    const QString boundary = QStringLiteral("------------Boundary-00=_%1_WE199000000000")
                                 .arg(senderDomain.toUpper().remove(u'.').remove(u'@'));
    // One pass each, so no value is read as a pattern.
    report = kReportHead.arg(dateLine, boundary, senderDomain, OneLine(source.sFromRaw), dateText, ownDomain) +
             kReportErrors.arg(ownAddress, localPart, boundary, ownDomain, senderDomain, dateText);
    return TRUE;
}

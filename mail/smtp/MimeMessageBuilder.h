#pragma once
// Builds the complete text of an outgoing message (RFC 5322 header and MIME body) as wide
// text, and collects its envelope recipients. The SMTP session converts the text to the
// system code page when it sends it.
#include "mail/smtp/EmailAddressPair.h"
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// message and recipients (appended To, Cc, Bcc) are the results. To, Cc and Bcc are
// name/address lists (names and addresses alternate; one element is a bare address).
// priority: -1 low, 1 high, else normal. Display names go out as quoted strings or RFC 2047
// words; charset is the one for those words and the subject, while each text is labelled
// with the charset of its bytes (the system code page, or UTF-8 for what the page cannot
// hold). Inline pictures get generated Content-IDs, and the HTML body's
// "cid:cv_emoticon<file name>" references are changed to name them. FALSE, after telling
// the user, when a file cannot be opened or an address cannot stand in its field as it is
// (a blank, a control character or one of <>,;:"()\); the message is then not built.
BOOL BuildMimeMessage(QString& message, QStringList& recipients, const QStringList* attachments,
                      const QStringList* inlineFiles, const EmailAddressPair& sender, const QString& subject,
                      const QString& body, const QStringList& to, const QStringList& cc, const QStringList& bcc,
                      const EmailAddressPair& replyTo, const EmailAddressPair& from, BOOL html, BOOL plainTextOnly,
                      const QString& charset, int priority, const QString& notificationAddress, BOOL leaveOutBcc);

// The value of a To, Cc or Bcc field; its addresses are appended to recipients when given.
void FormatAddressList(QString& value, const QStringList& list, QStringList* recipients, const QString& charset);
// Leaves the text as it is ("7bit") or turns it into quoted-printable ("quoted-printable")
// when a line is longer than 75 characters or a character is outside ASCII.
void ChooseTransferEncoding(QString& text, QString& encoding);
// The registered media type of the file's extension; "application/unknown" when none.
QString GetContentTypeForFile(const QString& fileName);
// "X-Priority: n\r\n".
QString FormatPriorityHeader(int priority);
// "Date: Wed, 16 Dec 2026 13:44:22 +0100" for now in the local zone (no line end).
QString FormatDateHeader();
QString FormatDateHeaderAt(int64_t secondsSinceEpoch);
// "Calvoro 5.2 [U2]".
QString GetMailerVersionText();

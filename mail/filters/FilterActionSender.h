#pragma once
// Carrying out the forward and reply rules of the mail filters over SMTP. Forward sends
// the message's text to the rule's mobile device (the named extra device, else the
// default one) through the forwarding server, cut or split as the rule says; reply
// answers the sender from the account through the account's own server with the rule's
// text. Failures are written to the activity log; TRUE when the server took the mail.
#include "mail/accounts/EmailAccountSettings.h"
#include "mail/accounts/MAILDETAILS.h"

class CEmailHelperClient;

BOOL ForwardFilteredMessage(const MAILDETAILS& record, CEmailHelperClient& helper);
BOOL ReplyToFilteredMessage(const MAILDETAILS& record, const EmailAccountSettings& account,
                            CEmailHelperClient& helper);

// The part of a message's body that a forward rule sends. With the excerpt on and its text
// found: `before` characters before and `after` characters after the first occurrence, or
// after every occurrence with allOccurrences (windows that meet are joined, separate ones
// set apart by a line "..."); lengths outside 5..9999 are taken as the nearest limit.
// Otherwise, and when the text is empty or not in the body, the whole body.
QString ExcerptForwardedText(const QString& body, BOOL excerpt, int before, int after, const QString& find,
                             BOOL caseSensitive, BOOL allOccurrences);

// The forwarded text cut into parts of at most maxLength characters (0: no limit): one
// part without splitting, else up to maxParts parts (0: as many as needed).
QStringList SplitForwardedText(const QString& text, int maxLength, BOOL split, int maxParts);

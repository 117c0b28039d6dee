#pragma once
// Carrying out the forward and reply rules of the mail filters over SMTP. Forward sends
// the message's text to the rule's mobile device (the named extra device, else the
// default one) through the forwarding server, cut or split as the rule says; reply
// answers the sender from the account through the account's own server with the rule's
// text. Failures are written to the activity log; TRUE when the server took the mail.
#include "mail/EmailAccountSettings.h"
#include "mail/MAILDETAILS.h"

class CEmailHelperClient;

BOOL ForwardFilteredMessage(const MAILDETAILS& record, CEmailHelperClient& helper);
BOOL ReplyToFilteredMessage(const MAILDETAILS& record, const EmailAccountSettings& account,
                            CEmailHelperClient& helper);

// The forwarded text cut into parts of at most maxLength characters (0: no limit): one
// part without splitting, else up to maxParts parts (0: as many as needed).
QStringList SplitForwardedText(const QString& text, int maxLength, BOOL split, int maxParts);

#pragma once
// The plain-text body of an answer made from a received message: the whole text quoted
// line by line under the sender's name (reply), under an "Original Message" block
// (forward), or as it is (re-edit).
#include <QString>

// mode: 1 forward, 2 reply, 3 re-edit. header and body are the message's raw bytes, one
// character per byte.
QString BuildQuotedPlainText(const QString& rawBody, const QString& rawHeader, int mode, const QString& sender,
                             const QString& recipient, const QString& date, const QString& subject);

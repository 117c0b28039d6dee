#pragma once
// The action logs of the mail engine ("__read_messages.log", "__forwarded_messages.log"...
// in the "Temp Files" folder): one message key per line, newest first, in the system code
// page. They remember per message that an action was already taken.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

class MAILDETAILS;

// The logs of the marks the e-mail page sets, and the length every writer keeps them within.
inline const QString kReadMessagesLog = QStringLiteral("__read_messages.log");
inline const QString kForwardedMessagesLog = QStringLiteral("__forwarded_messages.log");
inline const QString kRepliedMessagesLog = QStringLiteral("__replied_messages.log");
inline const QString kBouncedMessagesLog = QStringLiteral("__bounced_messages.log");
inline const QString kBounceFailedMessagesLog = QStringLiteral("__bounced_err_messages.log");
inline const QString kReadReceiptMessagesLog = QStringLiteral("__notify_disp_messages.log");
constexpr int kMessageLogLength = 50000;

enum MessageLogOperation {
    MessageLogTest = 0,
    MessageLogAdd = 1,
    MessageLogRemove = 2,
};

// The Message-ID in lower case without CR and LF, blanks trimmed, then leading '<' and
// trailing '>' trimmed; when that leaves nothing, from + date + subject as they are.
QString MakeMessageLogKey(const QString& messageId, const QString& from, const QString& date,
                          const QString& subject);

// Keys are compared whole, line by line, with case; CR and LF are taken out of the key.
// Test: whether the key is in the log. Add: puts the key first unless it is there
// already, keeping the log within maxLength characters (TRUE either way). Remove: takes
// out every line that is the key. FALSE when the log cannot be read and written, for an empty key
// (which names no message) and for any other operation. The log is rewritten whole
// through a temporary file, under one lock for all logs of the process.
BOOL UpdateMessageLog(const QString& key, int operation, const QString& logName, int maxLength);
// Adds several keys in one rewrite of the log, as many Add calls in their order would
// (the last key ends up first); TRUE when the log holds them all afterwards.
BOOL AddToMessageLog(const QStringList& keys, const QString& logName, int maxLength);
// The same for a server message, keyed by its Message-ID, else its From, date and Subject.
BOOL UpdateMessageLog(const MAILDETAILS& details, int operation, const QString& logName, int maxLength);

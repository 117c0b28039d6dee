#pragma once
// The delivery-failure report that the e-mail page sends back when the user bounces a
// message: a "User unknown" report as a mail server would write it, for the message's
// sender. Every value taken from the message loses its CR and LF, so none can start a
// header line of its own.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

class MAILDETAILS;

// The report (dated now) in report, the sender's domain in senderDomain, and the sender's
// address appended to recipients. FALSE when the message's header cannot be read.
BOOL BuildBounceReport(const MAILDETAILS& source, QString& report, QString& senderDomain, QStringList& recipients);

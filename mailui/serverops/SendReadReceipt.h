#pragma once
// The read receipt the reader offers when it opens a received message whose sender asked
// to be told (Disposition-Notification-To). The question comes once per message, whatever
// the answer; a Yes sends a short plain-text notice from the message's account.
#include "mail/accounts/EmailAccountSettings.h"

class MAILDETAILS;
class QWidget;

void SendReadReceipt(const MAILDETAILS& record, QWidget* parent, const EmailAccountSettings& account);

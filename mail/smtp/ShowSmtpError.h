#pragma once
// The error box of a failed SMTP dialogue: the caller's text followed by what the session
// knows of the failure (the socket's error, the server's last answer).
#include <QString>

class SmtpSession;

// Shows the box through the dialog service (so any thread may call it) and waits for it.
// With a don't-show value name and a check-box text the check box is bound to that value
// under the confirmations key; otherwise the check-box text shows with the box disabled.
// Above 0, autoCloseSeconds closes the box by itself.
void ShowSmtpError(const SmtpSession& session, const QString& text, const QString& dontShowValue,
                   const QString& checkText, int autoCloseSeconds);

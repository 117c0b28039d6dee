#pragma once
// The mail check's error box for a server that failed: the text, what the socket layer
// knows of the failure, a hint, and a box that closes itself after a minute, so that one
// failing server never holds up the checks of every other account.
#include <QString>

// socketError: the socket layer's last error (0 when there is none). With addSocketError
// its text is appended (for a refused login or no error, the line that suggests a wrong
// name, password or port). With allowDontShow, while the e-mail page is hidden, the box
// offers "don't show again" bound to "_Setup_Email_Network_DONOT_ShowErrors". While the
// page is visible the box shows only when "_Setup_Email_Network_ShowForeErrors" is set.
void ShowNetworkError(const QString& text, int socketError, bool addSocketError, bool allowDontShow);

// Seconds after which the box closes by itself.
constexpr int kNetworkErrorBoxSeconds = 60;

#pragma once
// The access lock of the program: whether the user must give the access password before a
// window with his data is shown, by "_Setup_Security_AskForPassword":
//   0 never; 1 once per unlock; 2 every time; 3 as 1, and locked again after
//   "_Setup_Security_CoIleBlokowac" idle minutes (timer 11 of the main window).
// An unknown mode asks every time, so a damaged setting never locks the user out.
#include "platform/WindowMessages.h"

class QTimer;
class QWidget;

constexpr int SECURITY_MODE_NONE = 0;
constexpr int SECURITY_MODE_ONCE = 1;
constexpr int SECURITY_MODE_ALWAYS = 2;
constexpr int SECURITY_MODE_AUTOLOCK = 3;

// TRUE when the caller may show the data; asks with the access-password dialog when the
// mode wants it (parent may be null).
BOOL AskSecurityPassword(QWidget* parent);
// (Re)starts the main window's lock timer (its timer 11): the idle period of mode 3 (TRUE),
// else 10 minutes (FALSE).
BOOL RearmLockTimer();
// The main window's lock timer while the window exists; null before and after.
void SetLockTimer(QTimer* timer);
// The period RearmLockTimer sets, in milliseconds.
UINT LockTimerPeriodMs();

// TRUE after a right password in this run, until the program locks again.
BOOL IsSecurityUnlocked();
void SetSecurityUnlocked(BOOL unlocked);

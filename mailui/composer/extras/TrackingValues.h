#pragma once
// The stored choices about tracking tags in sent messages, read with their defaults (a
// stored value out of range counts as missing), and the addresses a first-read notice can
// go to.
#include "platform/WinTypes.h"

#include <QString>

#include <vector>

// Tracking modes ("Track_mail_sel").
constexpr int TRACK_ASK = -2;
constexpr int TRACK_NONE = -1;
constexpr int TRACK_FOOTER = 0;
constexpr int TRACK_HIDDEN = 1;

// "Track_mail_sel": -2 to 1, else -1.
int ReadTrackMode();
// A main-key number that must lie in [low, high]; defaultValue otherwise.
int ReadTrackingValue(LPCWSTR valueName, int defaultValue, int low, int high);
void WriteTrackingValue(LPCWSTR valueName, int value);
QString ReadTrackingText(LPCWSTR valueName);
void WriteTrackingText(LPCWSTR valueName, const QString& text);

struct NotificationAddress {
    QString address;
    // The tracking menu's command of its item: 110 + account, 200 + device, 300.
    UINT command;
};
// Every account's address in account order, then the first 100 extra mobile devices'
// addresses,
// then "_FORWARD_TO_MOBILE_to" when set; empty addresses are left out.
std::vector<NotificationAddress> NotificationAddresses();

#pragma once
// The user's extra mobile devices: named addresses that forwarding filters and the general
// rules refer to by name. Kept in the "MobileDevices" key as "<i>_Mobile_device_..." values
// and held in memory for the whole run.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

struct MobileDevice {
    static constexpr int kMaxDevices = 1000;

    QString friendlyName;
    QString email;
    // 0: no limit.
    int maxChars = 0;
};

// The program's device list, in stored order. Windows change it on the GUI thread only;
// the mail check reads the stored copy (ReadStoredMobileDevices).
std::vector<MobileDevice>& MobileDevices();
// The stored devices in order: indexes 0..999 up to the first index that has none of the
// three values. An entry without a name or an address is left out, and the ones after it
// are kept, so one damaged entry never loses the rest at the next save.
std::vector<MobileDevice> ReadStoredMobileDevices();
// Refills the list from the registry, creating the key when it is missing.
void LoadMobileDevices();
// Replaces the stored devices by the program's list (its first 1000) in one step, so a
// reader sees the old list or the new one; FALSE when the key could not be written.
BOOL SaveMobileDevices();
// The friendly names, in list order.
QStringList MobileDeviceNames();

#pragma once
// The user's extra mobile devices: named addresses that forwarding filters and the general
// rules refer to by name. Kept in the "MobileDevices" key as "<i>_Mobile_device_..." values
// and held in memory for the whole run.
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

// The program's device list, in stored order.
std::vector<MobileDevice>& MobileDevices();
// Refills the list from the registry (creating the key when it is missing); the list ends
// at the first device without a name or an address.
void LoadMobileDevices();
// The friendly names, in list order.
QStringList MobileDeviceNames();

#include "mail/filters/MobileDevice.h"

#include "foundation/RegistryAccess.h"
#include "platform/WideText.h"

namespace {
constexpr const char16_t* kDevicesKey = CALVORO_MAIN_KEY u"\\MobileDevices";

QString ReadDeviceValue(int index, const char* suffix)
{
    const QString name = QStringLiteral("%1_Mobile_device_%2").arg(index).arg(QLatin1String(suffix));
    return GetRegString(Wide(name), kDevicesKey, HKEY_CURRENT_USER);
}
} // namespace

std::vector<MobileDevice>& MobileDevices()
{
    static std::vector<MobileDevice> devices;
    return devices;
}

void LoadMobileDevices()
{
    std::vector<MobileDevice>& devices = MobileDevices();
    devices.clear();
    CreateRegKey(HKEY_CURRENT_USER, kDevicesKey);
    for (int i = 0; i < MobileDevice::kMaxDevices; ++i) {
        MobileDevice device;
        device.friendlyName = ReadDeviceValue(i, "friendly_name");
        device.email = ReadDeviceValue(i, "email");
        if (device.friendlyName.isEmpty() || device.email.isEmpty())
            break;
        device.maxChars = ReadDeviceValue(i, "max_char").toInt();
        devices.push_back(std::move(device));
    }
}

QStringList MobileDeviceNames()
{
    QStringList names;
    for (const MobileDevice& device : MobileDevices())
        names << device.friendlyName;
    return names;
}

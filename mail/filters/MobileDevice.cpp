/*
 * Carries the device list between memory and the registry, three values per device under its list
 * index. Loading replaces the list in memory by the stored one; saving writes the key anew from
 * memory, which also closes gaps in the numbering. The shared list has no lock, whereas
 * ReadStoredMobileDevices builds a list of its own and touches no shared state.
 */
#include "mail/filters/MobileDevice.h"

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "platform/WideText.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr const char16_t* kDevicesKey = CALVORO_MAIN_KEY u"\\MobileDevices";

std::u16string ValueName(int index, const char* field)
{
    return QStringLiteral("%1_Mobile_device_%2").arg(index).arg(QLatin1String(field)).toStdU16String();
}

RegValueRecord TextValue(int index, const char* field, const QString& text)
{
    RegValueRecord record;
    record.name = ValueName(index, field);
    record.type = REG_SZ;
    // REG_SZ data is UTF-16 with its terminating NUL.
    record.data.resize(size_t(text.size() + 1) * sizeof(char16_t));
    // For "ab" the buffer has 6 bytes: 4 are copied here and the last 2 are the NUL.
    std::memcpy(record.data.data(), text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return record;
}
} // namespace

std::vector<MobileDevice>& MobileDevices()
{
    static std::vector<MobileDevice> devices;
    return devices;
}

std::vector<MobileDevice> ReadStoredMobileDevices()
{
    std::vector<MobileDevice> devices;
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, kDevicesKey, KEY_QUERY_VALUE))
        return devices;
    for (int i = 0; i < MobileDevice::kMaxDevices; ++i) {
        MobileDevice device;
        const bool hasName = key.ReadString(ValueName(i, "friendly_name").c_str(), device.friendlyName);
        const bool hasEmail = key.ReadString(ValueName(i, "email").c_str(), device.email);
        QString maxChars;
        const bool hasMax = key.ReadString(ValueName(i, "max_char").c_str(), maxChars);
        if (!hasName && !hasEmail && !hasMax)
            break;
        // If index 1 lacks its address, indexes 0 and 2 are still returned, and they become 0 and
        // 1 at the next save.
        if (device.friendlyName.isEmpty() || device.email.isEmpty())
            continue;
        // Missing or non-numeric text converts to 0, which means no limit.
        device.maxChars = maxChars.toInt();
        devices.push_back(std::move(device));
    }
    return devices;
}

void LoadMobileDevices()
{
    CreateRegKey(HKEY_CURRENT_USER, kDevicesKey);
    MobileDevices() = ReadStoredMobileDevices();
}

BOOL SaveMobileDevices()
{
    CreateRegKey(HKEY_CURRENT_USER, kDevicesKey);
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, kDevicesKey, KEY_ALL_ACCESS))
        return FALSE;
    const std::vector<MobileDevice>& devices = MobileDevices();
    // The reader stops at the same limit, so entries beyond it would not be read back.
    const int count = std::min(int(devices.size()), MobileDevice::kMaxDevices);
    std::vector<RegValueRecord> values;
    values.reserve(size_t(count) * 3);
    for (int i = 0; i < count; ++i) {
        const MobileDevice& device = devices[size_t(i)];
        values.push_back(TextValue(i, "friendly_name", device.friendlyName));
        values.push_back(TextValue(i, "email", device.email));
        values.push_back(TextValue(i, "max_char", QString::number(device.maxChars)));
    }
    // Values of devices since removed from the list must go too; left behind, they would return at
    // the next load.
    return RegReplaceKeyContents(key.Handle(), values) == ERROR_SUCCESS;
}

QStringList MobileDeviceNames()
{
    QStringList names;
    for (const MobileDevice& device : MobileDevices())
        names << device.friendlyName;
    return names;
}

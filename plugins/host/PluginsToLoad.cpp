/*
 * Tests, writes and deletes named values under the current user's PLUGINS_KEY. A key handle opened
 * here is closed before its function returns.
 */
#include "plugins/host/PluginsToLoad.h"

#include "foundation/RegistryAccess.h"
#include "platform/Registry.h"
#include "plugins/host/CPluginCollection.h"

namespace {
// Points into the buffer of text, so it holds only while that string lives unchanged.
LPCWSTR WideName(const QString& text)
{
    return reinterpret_cast<LPCWSTR>(text.utf16());
}
} // namespace

BOOL HasPluginsValue(const QString& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, CPluginCollection::PLUGINS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    // With no type, data or size asked for, the result tells only whether the value exists.
    const LONG result = RegQueryValueExW(key, WideName(name), nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL WritePluginsValue(const QString& name, const QString& data)
{
    // The key is made at start; it is made again should it have gone since.
    if (!CreateRegKey(HKEY_CURRENT_USER, CPluginCollection::PLUGINS_KEY))
        return FALSE;
    return WriteRegString(WideName(name), data, CPluginCollection::PLUGINS_KEY, HKEY_CURRENT_USER);
}

BOOL DeletePluginsValue(const QString& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, CPluginCollection::PLUGINS_KEY, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return FALSE;
    const LONG result = RegDeleteValueW(key, WideName(name));
    RegCloseKey(key);
    // A value that was never there counts as deleted, while a key that cannot be opened gives
    // FALSE above.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? TRUE : FALSE;
}

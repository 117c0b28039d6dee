#pragma once
// Text and number values for the registry tests and their second process, through the
// registry calls alone. Numbers are kept as decimal text, as the program keeps them.
#include "platform/Registry.h"

#include <QString>

#include <optional>
#include <string>

// The product key under HKEY_CURRENT_USER.
inline constexpr LPCWSTR kProductKey = u"Software\\VelmoHarnellSoft\\Calvoro";

inline bool CreateTestKey(HKEY root, LPCWSTR subKey)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Writes into an existing key only, as the program does.
inline bool WriteTestText(HKEY root, LPCWSTR subKey, LPCWSTR name, const QString& value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return false;
    const DWORD bytes = DWORD((value.size() + 1) * sizeof(char16_t));
    const LONG rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.utf16()), bytes);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

inline std::optional<QString> ReadTestText(HKEY root, LPCWSTR subKey, LPCWSTR name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    std::u16string buffer(32, u'\0');
    LONG rc = ERROR_MORE_DATA;
    DWORD size = 0;
    // Another process may make the value longer between the two reads.
    while (rc == ERROR_MORE_DATA) {
        size = DWORD(buffer.size() * sizeof(char16_t));
        rc = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer.data()), &size);
        if (rc == ERROR_MORE_DATA)
            buffer.assign(size / sizeof(char16_t) + 1, u'\0');
    }
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return std::nullopt;
    buffer.resize(size / sizeof(char16_t));
    while (!buffer.empty() && buffer.back() == u'\0')
        buffer.pop_back();
    return QString::fromStdU16String(buffer);
}

inline int ReadTestNumber(LPCWSTR name, int defaultValue)
{
    const std::optional<QString> text = ReadTestText(HKEY_CURRENT_USER, kProductKey, name);
    bool ok = false;
    const int value = text ? text->toInt(&ok) : 0;
    return ok ? value : defaultValue;
}

inline bool WriteTestNumber(LPCWSTR name, int value)
{
    return WriteTestText(HKEY_CURRENT_USER, kProductKey, name, QString::number(value));
}

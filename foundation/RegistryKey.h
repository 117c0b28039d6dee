#pragma once
// One open registry key with typed, size-limited reads and defaults. A key belongs to one
// thread at a time; every operation gives FALSE (or the default) when no key is open.
#include "platform/Registry.h"

#include <QString>

class CRegistryKey {
public:
    CRegistryKey() = default;
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    BOOL Open(HKEY root, LPCWSTR subKey, REGSAM access);
    BOOL Close();
    bool IsOpen() const { return m_hKey != nullptr; }
    HKEY Handle() const { return m_hKey; }

    BOOL QueryValue(LPCWSTR name, void* buffer, DWORD cbBuffer);
    BOOL ReadDword(LPCWSTR name, DWORD* value);
    DWORD GetDword(LPCWSTR name, DWORD defaultValue);
    BOOL ReadData(LPCWSTR name, void* buffer, DWORD cbBuffer);
    int GetInt(LPCWSTR name, int defaultValue);
    BOOL ReadString(LPCWSTR name, QString& out);
    QString GetString(LPCWSTR name);

    BOOL WriteDword(LPCWSTR name, DWORD value);
    BOOL WriteInt(LPCWSTR name, int value);
    BOOL WriteString(LPCWSTR name, LPCWSTR value);
    BOOL SetValue(LPCWSTR name, const void* data, DWORD type, DWORD cb);
    BOOL DeleteValue(LPCWSTR name);
    BOOL Flush();

private:
    HKEY m_hKey = nullptr;
};

/*
 * Holds one registry handle from Open until Close, the next Open or destruction. The typed reads
 * pass through QueryValue and the typed writes through SetValue, which both refuse to work without
 * an open key. Numbers exist in two forms, binary DWORD and decimal text, so GetDword belongs with
 * WriteDword and GetInt with WriteInt.
 */
#include "foundation/RegistryKey.h"

#include "platform/WideText.h"

#include <cstring>
#include <string>

namespace {
// Reads stop at these sizes; a longer value is treated as unreadable.
constexpr DWORD kIntTextBytes = 49;
constexpr int kIntBufferChars = 50;
constexpr DWORD kStringBytes = 5000;
} // namespace

CRegistryKey::~CRegistryKey()
{
    Close();
}

BOOL CRegistryKey::Open(HKEY root, LPCWSTR subKey, REGSAM access)
{
    // Closing first keeps a reopened object from leaking its old handle, and after a failed open
    // the object is closed rather than still on the previous key.
    Close();
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, access, &opened) != ERROR_SUCCESS)
        return FALSE;
    m_hKey = opened;
    return TRUE;
}

BOOL CRegistryKey::Close()
{
    if (!m_hKey)
        return FALSE;
    RegCloseKey(m_hKey);
    m_hKey = nullptr;
    return TRUE;
}

BOOL CRegistryKey::QueryValue(LPCWSTR name, void* buffer, DWORD cbBuffer)
{
    if (!m_hKey)
        return FALSE;
    // The stored type and length are not passed back, so callers must know the expected form and
    // prepare the buffer for a shorter value.
    DWORD size = cbBuffer;
    return RegQueryValueExW(m_hKey, name, nullptr, nullptr, static_cast<LPBYTE>(buffer), &size) ==
           ERROR_SUCCESS;
}

BOOL CRegistryKey::ReadDword(LPCWSTR name, DWORD* value)
{
    return QueryValue(name, value, sizeof(DWORD));
}

DWORD CRegistryKey::GetDword(LPCWSTR name, DWORD defaultValue)
{
    DWORD value = 0;
    return ReadDword(name, &value) ? value : defaultValue;
}

BOOL CRegistryKey::ReadData(LPCWSTR name, void* buffer, DWORD cbBuffer)
{
    if (!m_hKey)
        return FALSE;
    // Since the length read is not reported, zeroing is what gives the bytes behind a short value
    // a defined content.
    std::memset(buffer, 0, cbBuffer);
    return QueryValue(name, buffer, cbBuffer);
}

int CRegistryKey::GetInt(LPCWSTR name, int defaultValue)
{
    // At most 49 bytes land in 50 zeroed units (100 bytes), so the text is terminated even when
    // the stored value has no NUL.
    WCHAR text[kIntBufferChars] = {};
    if (!QueryValue(name, text, kIntTextBytes))
        return defaultValue;
    return WideToInt(text);
}

BOOL CRegistryKey::ReadString(LPCWSTR name, QString& out)
{
    // One unit more than the read limit keeps the text terminated.
    std::u16string buffer(kStringBytes / sizeof(WCHAR) + 1, u'\0');
    if (!QueryValue(name, buffer.data(), kStringBytes)) {
        // A failed read empties out, whereas ReadRegString leaves its output untouched.
        out.clear();
        return FALSE;
    }
    out = QString::fromUtf16(buffer.c_str());
    return TRUE;
}

QString CRegistryKey::GetString(LPCWSTR name)
{
    QString text;
    ReadString(name, text);
    return text;
}

BOOL CRegistryKey::WriteDword(LPCWSTR name, DWORD value)
{
    return SetValue(name, &value, REG_DWORD, sizeof(value));
}

BOOL CRegistryKey::WriteInt(LPCWSTR name, int value)
{
    const std::u16string text = QString::number(value).toStdU16String();
    return WriteString(name, text.c_str());
}

BOOL CRegistryKey::WriteString(LPCWSTR name, LPCWSTR value)
{
    // The size is in bytes and includes the NUL: "12" takes (2 + 1) * 2 = 6.
    const DWORD bytes = DWORD((WideLength(value) + 1) * sizeof(WCHAR));
    return SetValue(name, value ? value : u"", REG_SZ, bytes);
}

BOOL CRegistryKey::SetValue(LPCWSTR name, const void* data, DWORD type, DWORD cb)
{
    if (!m_hKey)
        return FALSE;
    return RegSetValueExW(m_hKey, name, 0, type, static_cast<const BYTE*>(data), cb) == ERROR_SUCCESS;
}

BOOL CRegistryKey::DeleteValue(LPCWSTR name)
{
    if (!m_hKey)
        return FALSE;
    return RegDeleteValueW(m_hKey, name) == ERROR_SUCCESS;
}

BOOL CRegistryKey::Flush()
{
    if (!m_hKey)
        return FALSE;
    return RegFlushKey(m_hKey) == ERROR_SUCCESS;
}

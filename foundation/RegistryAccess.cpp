/*
 * Reads and writes single registry values without holding a key between calls; the local
 * CRegistryKey closes its key on every return path. Integer reads are built on ReadRegString and
 * integer writes on WriteRegString, so both sides agree on decimal text. The DWORD pair uses the
 * binary form instead, and a value has to be read by the form that wrote it.
 */
#include "foundation/RegistryAccess.h"

#include "foundation/RegistryKey.h"
#include "platform/WideText.h"

#include <string>

namespace {
// The first read is small; a longer value is read again into a buffer of its size.
constexpr DWORD kFirstReadBytes = 50;
// A value that keeps growing between reads (another process writing) is given up on.
constexpr int kMaxReadAttempts = 8;

QString TextOf(const std::string& bytes, DWORD size)
{
    // The size is in bytes and the stored text may lack a NUL, so the scan is bounded by the whole
    // units read; an odd last byte falls away in the division.
    const auto* units = reinterpret_cast<const char16_t*>(bytes.data());
    const size_t count = size / sizeof(char16_t);
    return QString::fromUtf16(units, qsizetype(WideLengthBounded(units, count)));
}
} // namespace

BOOL ReadRegString(LPCWSTR valueName, QString& out, LPCWSTR subKey, HKEY root)
{
    CRegistryKey key;
    if (!key.Open(root, subKey, KEY_READ))
        return FALSE;
    std::string buffer(kFirstReadBytes, '\0');
    for (int attempt = 0; attempt < kMaxReadAttempts; ++attempt) {
        // The query overwrites size, so it must be set to the full capacity again before each
        // attempt.
        DWORD size = DWORD(buffer.size());
        const LONG rc = RegQueryValueExW(key.Handle(), valueName, nullptr, nullptr,
                                         reinterpret_cast<LPBYTE>(buffer.data()), &size);
        if (rc == ERROR_SUCCESS) {
            out = TextOf(buffer, size);
            return TRUE;
        }
        if (rc != ERROR_MORE_DATA)
            return FALSE;
        // After ERROR_MORE_DATA size holds the bytes needed. Doubling leaves slack for a value
        // that grows meanwhile: 60 bytes needed gives a buffer of 122.
        buffer.assign(size_t(size) * 2 + 2, '\0');
    }
    return FALSE;
}

QString GetRegString(LPCWSTR valueName, LPCWSTR subKey, HKEY root)
{
    QString text;
    // The result is ignored on purpose of the signature: a missing value and a stored empty one
    // both give empty text.
    ReadRegString(valueName, text, subKey, root);
    return text;
}

LONG ReadRegInt(LPCWSTR valueName, LONG defaultValue, LPCWSTR subKey, HKEY root)
{
    QString text;
    // The default covers only a value that cannot be read; text that is present goes to WideToInt
    // whatever it holds.
    if (!ReadRegString(valueName, text, subKey, root))
        return defaultValue;
    return WideToInt(Wide(text));
}

LONG GetRegInt(LPCWSTR valueName, LPCWSTR subKey, HKEY root)
{
    return ReadRegInt(valueName, 0, subKey, root);
}

BOOL WriteRegString(LPCWSTR valueName, const QString& value, LPCWSTR subKey, HKEY root)
{
    CRegistryKey key;
    if (!key.Open(root, subKey, KEY_WRITE))
        return FALSE;
    return key.WriteString(valueName, Wide(value));
}

BOOL WriteRegInt(LPCWSTR valueName, int value, LPCWSTR subKey, HKEY root)
{
    return WriteRegString(valueName, QString::number(value), subKey, root);
}

DWORD ReadRegDword(LPCWSTR valueName, DWORD defaultValue, LPCWSTR subKey, HKEY root)
{
    CRegistryKey key;
    if (!key.Open(root, subKey, KEY_READ))
        return defaultValue;
    return key.GetDword(valueName, defaultValue);
}

BOOL WriteRegDword(LPCWSTR valueName, DWORD value, LPCWSTR subKey, HKEY root)
{
    CRegistryKey key;
    if (!key.Open(root, subKey, KEY_WRITE))
        return FALSE;
    return key.WriteDword(valueName, value);
}

BOOL CreateRegKey(HKEY root, LPCWSTR subKey, LPWSTR keyClass)
{
    HKEY created = nullptr;
    // An existing key is opened and also counts as success. The handle serves only to be closed
    // again.
    if (RegCreateKeyExW(root, subKey, 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &created, nullptr) != ERROR_SUCCESS)
        return FALSE;
    RegCloseKey(created);
    return TRUE;
}

BOOL DeleteRegKey(HKEY root, LPCWSTR subKey)
{
    return RegDeleteKeyW(root, subKey) == ERROR_SUCCESS;
}

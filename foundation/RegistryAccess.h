#pragma once
// One-call registry helpers: each opens its key, does one thing and closes it again.
// Root and sub-key are always given; writes never create a key. Numbers are stored as
// decimal text, except the few values that are written as REG_DWORD.
#include "platform/Registry.h"

#include <QString>

// The product key under HKEY_CURRENT_USER that every deliverable shares.
#define CALVORO_MAIN_KEY u"Software\\VelmoHarnellSoft\\Calvoro"

BOOL ReadRegString(LPCWSTR valueName, QString& out, LPCWSTR subKey, HKEY root);
QString GetRegString(LPCWSTR valueName, LPCWSTR subKey, HKEY root);
LONG ReadRegInt(LPCWSTR valueName, LONG defaultValue, LPCWSTR subKey, HKEY root);
LONG GetRegInt(LPCWSTR valueName, LPCWSTR subKey, HKEY root);
BOOL WriteRegString(LPCWSTR valueName, const QString& value, LPCWSTR subKey, HKEY root);
BOOL WriteRegInt(LPCWSTR valueName, int value, LPCWSTR subKey, HKEY root);
DWORD ReadRegDword(LPCWSTR valueName, DWORD defaultValue, LPCWSTR subKey, HKEY root);
BOOL WriteRegDword(LPCWSTR valueName, DWORD value, LPCWSTR subKey, HKEY root);
BOOL CreateRegKey(HKEY root, LPCWSTR subKey, LPWSTR keyClass = nullptr);
BOOL DeleteRegKey(HKEY root, LPCWSTR subKey);

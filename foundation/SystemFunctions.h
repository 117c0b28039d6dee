#pragma once
// The remaining system functions the program once bound at run time: sounds, address
// canonicalisation, the system test and the access-list calls of the elevated helper.
#include "platform/WinTypes.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_FILENAME = 0x00020000;
// Plays a sound file (SND_FILENAME) with the first sound player of the desktop found on
// the PATH: pw-play, paplay, then aplay (alsa-utils). The file goes to the player as one
// argument, never through a shell. With SND_ASYNC the call returns once the player runs,
// else when it has finished. FALSE for a missing file, no player, or a player that failed.
BOOL PlaySoundDyn(LPCWSTR sound, LPVOID module, DWORD flags);

constexpr DWORD ICU_ENCODE_SPACES_ONLY = 0x04000000;
constexpr DWORD ICU_NO_META = 0x08000000;
constexpr DWORD ICU_DECODE = 0x10000000;
constexpr DWORD ICU_NO_ENCODE = 0x20000000;
// ICU_DECODE turns %-escapes into characters (UTF-8 when the bytes are UTF-8, else the
// system code page); without ICU_NO_ENCODE, unsafe characters are %-escaped (only blanks
// with ICU_ENCODE_SPACES_ONLY); without ICU_NO_META, "." and ".." parts of the path are
// resolved. *length: the buffer's characters on entry, the text's length without its NUL
// on success; when the buffer is too small, FALSE and the characters needed, NUL included.
BOOL InternetCanonicalizeUrlDyn(LPCWSTR url, LPWSTR buffer, LPDWORD length, DWORD flags);

// The program runs on a system that has everything the old NT 5 test stood for.
BOOL IsWinNT5OrLater();

// The helper's access-list calls. Linux files carry an owner and mode bits, not access
// lists: the helper hands files to the user by ownership instead, so these report the
// missing function as the bound calls did: ERROR_INVALID_FUNCTION, or FALSE for the
// descriptor calls (callers then use the system's default security).
using PSECURITY_DESCRIPTOR = void*;
using PACL = void*;
using PSID = void*;
LONG GetNamedSecurityInfoDyn(LPCSTR objectName, int objectType, DWORD securityInfo, PSID* owner, PSID* group,
                             PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor);
LONG SetEntriesInAclDyn(ULONG count, LPVOID entries, PACL oldAcl, PACL* newAcl);
LONG SetNamedSecurityInfoDyn(LPSTR objectName, int objectType, DWORD securityInfo, PSID owner, PSID group,
                             PACL dacl, PACL sacl);
BOOL InitializeSecurityDescriptorDyn(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
BOOL SetSecurityDescriptorDaclDyn(PSECURITY_DESCRIPTOR descriptor, BOOL daclPresent, PACL dacl, BOOL defaulted);

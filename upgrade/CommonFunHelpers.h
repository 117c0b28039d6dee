#pragma once
// Upgrade's calls into the common functions module, each a whole module call sequence: the
// object is created (its registration repaired once when that fails), used and released.
#include "platform/Guid.h"
#include "platform/WinTypes.h"

#include <string>

namespace LiveUpdate {

// CoInitialize and the object; when it cannot be created, registers the install folder's
// "COM_modules/Tesselin.dll" again and tries once more. The caller calls CoUninitialize.
BOOL CreateCommonFunObject(REFIID iid, void** out);
// Replaces the bytes by their unpacked form (one zlib stream); FALSE, bytes unchanged,
// when they do not unpack or the module cannot be had.
BOOL DecompressText(std::string& text);

} // namespace LiveUpdate

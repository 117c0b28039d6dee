#pragma once
// New identifiers for records and layers: random (version 4) GUIDs from the kernel's
// random source.
#include "platform/Guid.h"
#include "platform/HResult.h"

// S_OK with a fresh GUID; E_POINTER without a target, E_FAIL when no random bytes came.
HRESULT CoCreateGuid(GUID* guid);

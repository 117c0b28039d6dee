#pragma once
// The options sheet the engine opens: filled from the engine, shown modally; on OK it has
// applied itself to the engine and answers true.
#include "platform/WinTypes.h"

class CSpellEngine;

class ISpellOptionsSheet {
public:
    virtual ~ISpellOptionsSheet() = default;
    virtual bool ShowModal(CSpellEngine& engine, HWND parent) = 0;
};

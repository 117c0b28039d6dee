#pragma once
// The spelling dialog's document form: checks an HTML document with the module's engine.
// The HTML check installs itself here; until one is installed, documents are refused with
// E_NOTIMPL.
#include "platform/HResult.h"
#include "platform/WinTypes.h"

class CSpellEngine;
class IHTMLDocument2;

class IHtmlSpellCheck {
public:
    virtual ~IHtmlSpellCheck() = default;
    // Runs the dialog modally over the document, owned by owner.
    virtual HRESULT Run(CSpellEngine& engine, IHTMLDocument2* document, HWND owner) = 0;

    static void Install(IHtmlSpellCheck* check);
    static IHtmlSpellCheck* Installed();
};

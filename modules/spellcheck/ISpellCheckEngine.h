#pragma once
// The spell checker module "Orthane.dll": the class SpellCheckEngine with its interface
// ISpellCheckEngine. Clients include only this header and create one object per task.
//
// Ownership: SetLanguage and ConvertDictionary free every BSTR they receive; [out] BSTRs
// and VARIANTs are the caller's to free. Window handles travel as 32-bit numbers.
#include "platform/Bstr.h"
#include "platform/Unknown.h"
#include "platform/Variant.h"

constexpr GUID LIBID_ORTHANELib = MakeGuid("364D35BF-D8E0-45BF-BA3E-C7C8B901A4E7");
constexpr CLSID CLSID_SpellCheckEngine = MakeGuid("4E68186E-CED3-4BD7-BC1C-9266C695E83D");

class ISpellCheckEngine : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("942BCA65-C70B-400F-90E0-7428342DB1B2");

    // Checks the text of the edit window a_lHwnd (this process's plain-text editor) in the
    // spelling dialog owned by a_lHwndParent; every change is written at once.
    virtual HRESULT SpellCheckEditCtrl(LONG a_lHwnd, LONG a_lHwndParent) = 0;
    // The same for an HTML document (it must answer IHTMLDocument2).
    virtual HRESULT SpellCheckHtmlCtrl(IUnknown* a_lpUnknown, LONG a_lHwndParent) = 0;
    virtual HRESULT ShowSetup(LONG a_lHwndParent) = 0;
    // Builds the dictionary bstrDest from the word list bstrSrc (one word a line).
    virtual HRESULT ConvertDictionary(BSTR bstrSrc, BSTR bstrDest, BSTR bstrSourceEncoding, BSTR bstrTargetEncoding,
                                      BSTR bstrAuthor, BSTR bstrLanguage, BSTR bstrLocale, LONG lSkipNonAplha) = 0;
    virtual HRESULT GetListOfAvailableLanguages(VARIANT* a_vaList, BSTR* a_bstrDefaultLang) = 0;
    virtual HRESULT SetLanguage(BSTR a_bstrLanguage, LONG a_lHwndParent) = 0;
    // Drops the loaded dictionaries.
    virtual HRESULT FreeMemory() = 0;
    // Always 2.
    virtual HRESULT get_Version(LONG* pVal) = 0;

protected:
    ~ISpellCheckEngine() = default;
};

constexpr IID IID_ISpellCheckEngine = ISpellCheckEngine::Id;

#pragma once
// The module's one creatable class. It holds nothing itself: every method works on the
// module's engine (COrthaneApp) under its busy flag.
#include "modules/spellcheck/ISpellCheckEngine.h"
#include "platform/ComObject.h"

class SpellCheckEngine : public ComObject<ISpellCheckEngine> {
public:
    explicit SpellCheckEngine(ComModule& module)
        : ComObject(module)
    {
    }

    HRESULT SpellCheckEditCtrl(LONG a_lHwnd, LONG a_lHwndParent) override;
    HRESULT SpellCheckHtmlCtrl(IUnknown* a_lpUnknown, LONG a_lHwndParent) override;
    HRESULT ShowSetup(LONG a_lHwndParent) override;
    HRESULT ConvertDictionary(BSTR bstrSrc, BSTR bstrDest, BSTR bstrSourceEncoding, BSTR bstrTargetEncoding,
                              BSTR bstrAuthor, BSTR bstrLanguage, BSTR bstrLocale, LONG lSkipNonAplha) override;
    HRESULT GetListOfAvailableLanguages(VARIANT* a_vaList, BSTR* a_bstrDefaultLang) override;
    HRESULT SetLanguage(BSTR a_bstrLanguage, LONG a_lHwndParent) override;
    HRESULT FreeMemory() override;
    HRESULT get_Version(LONG* pVal) override;
};

/*
 * Implements the module's COM interface as a thin layer over one shared engine. The two check
 * calls, the setup dialog, the conversion and the language change first enter the busy scope and
 * give E_FAIL when a task is already running, so no two of them use the engine at once.
 * Dictionaries are loaded when a check or the setup first needs them; changing the language,
 * converting or freeing memory drops them, and the next check loads them again.
 */
#include "modules/spellcheck/SpellCheckEngine.h"

#include "foundation/BstrConversion.h"
#include "foundation/html/document/IHTMLDocument2.h"
#include "modules/spellcheck/COrthaneApp.h"
#include "modules/spellcheck/CSpellCheckDlg.h"
#include "modules/spellcheck/CSpellCheckHtmlDlg.h"
#include "modules/spellcheck/DictionaryCatalogue.h"
#include "modules/spellcheck/DictionaryConverter.h"
#include "modules/spellcheck/core/CSpellEngine.h"
#include "modules/spellcheck/html/SpellHtmlText.h"
#include "platform/Messaging.h"
#include "platform/VariantStringList.h"

#include <QPlainTextEdit>

namespace {
// Loads the dictionaries when they are not; false after the engine-initialisation box. A
// language whose main dictionary is missing counts as not loaded, so that its words are
// not all reported and the next task tries again.
bool EnsureEngineLoaded(HWND owner)
{
    CSpellEngine& engine = COrthaneApp::Engine();
    if (engine.IsLoaded())
        return true;
    if (engine.LoadDictionaries() == CSpellEngine::kLoaded)
        return true;
    engine.FreeDictionaries();
    COrthaneApp::ShowEngineInitError(owner);
    return false;
}
} // namespace

HRESULT SpellCheckEngine::SpellCheckEditCtrl(LONG a_lHwnd, LONG a_lHwndParent)
{
    const COrthaneApp::BusyScope busy;
    if (!busy.Entered())
        return E_FAIL;
    const HWND window = HWND(a_lHwnd);
    // A number that is no window and a window of another kind both end as E_UNEXPECTED.
    auto* edit = IsWindow(window) ? qobject_cast<QPlainTextEdit*>(WindowObject(window)) : nullptr;
    if (!edit)
        return E_UNEXPECTED;
    const HWND parent = HWND(a_lHwndParent);
    if (!COrthaneApp::EnsureDictionaryAvailable(nullptr, parent))
        return E_FAIL;
    // S_OK follows even when loading failed, since the error box has been shown by then.
    if (EnsureEngineLoaded(parent))
        RunSpellCheckOnEdit(COrthaneApp::Engine(), edit, parent);
    return S_OK;
}

HRESULT SpellCheckEngine::SpellCheckHtmlCtrl(IUnknown* a_lpUnknown, LONG a_lHwndParent)
{
    const COrthaneApp::BusyScope busy;
    if (!busy.Entered())
        return E_FAIL;
    if (!a_lpUnknown)
        return E_INVALIDARG;
    IHTMLDocument2* document = nullptr;
    // Success with a null pointer is refused too. Past this test the document holds a reference,
    // so failures below set the result and leave through the one Release.
    if (FAILED(a_lpUnknown->QueryInterface(IHTMLDocument2::Id, reinterpret_cast<void**>(&document))) || !document)
        return E_UNEXPECTED;
    const HWND parent = HWND(a_lHwndParent);
    HRESULT result = S_OK;
    if (!COrthaneApp::EnsureDictionaryAvailable(nullptr, parent))
        result = E_FAIL;
    else if (EnsureEngineLoaded(parent))
        RunSpellCheckOnDocument(COrthaneApp::Engine(), document, parent);
    document->Release();
    return result;
}

HRESULT SpellCheckEngine::ShowSetup(LONG a_lHwndParent)
{
    const COrthaneApp::BusyScope busy;
    if (!busy.Entered())
        return E_FAIL;
    // The result is ignored: the options open even when no dictionary could be loaded.
    EnsureEngineLoaded(HWND(a_lHwndParent));
    COrthaneApp::Engine().ShowOptionsDialog(HWND(a_lHwndParent));
    return S_OK;
}

HRESULT SpellCheckEngine::ConvertDictionary(BSTR bstrSrc, BSTR bstrDest, BSTR bstrSourceEncoding,
                                            BSTR bstrTargetEncoding, BSTR bstrAuthor, BSTR bstrLanguage,
                                            BSTR bstrLocale, LONG lSkipNonAplha)
{
    // Every text is taken over at once, so each is freed on every way out.
    DictionaryConversion conversion;
    conversion.source = TakeBstrText(bstrSrc);
    conversion.destination = TakeBstrText(bstrDest);
    conversion.sourceEncoding = TakeBstrText(bstrSourceEncoding);
    conversion.targetEncoding = TakeBstrText(bstrTargetEncoding);
    conversion.author = TakeBstrText(bstrAuthor);
    conversion.language = TakeBstrText(bstrLanguage);
    conversion.locale = TakeBstrText(bstrLocale);
    conversion.skipNonAlpha = lSkipNonAplha != 0;
    const COrthaneApp::BusyScope busy;
    if (!busy.Entered())
        return E_FAIL;
    CSpellEngine& engine = COrthaneApp::Engine();
    engine.FreeDictionaries();
    DictionaryConverter converter;
    const HRESULT result = converter.Convert(conversion);
    // The next check loads the language's own dictionaries again.
    engine.FreeDictionaries();
    return result;
}

HRESULT SpellCheckEngine::GetListOfAvailableLanguages(VARIANT* a_vaList, BSTR* a_bstrDefaultLang)
{
    QStringList languages;
    // The list decides, not the returned BOOL: an empty one gives E_FAIL and leaves both outputs
    // untouched.
    DictionaryCatalogue::GetAvailableLanguages(languages);
    if (!languages.isEmpty())
        StringArrayToVariant(a_vaList, languages);
    CSpellEngine& engine = COrthaneApp::Engine();
    // Without loaded dictionaries the options are read first, so that the default reported is the
    // stored language.
    if (!engine.IsLoaded())
        engine.LoadOptions();
    const QString language = engine.GetOptions()->GetLanguage();
    if (!languages.isEmpty() && !language.isEmpty() && a_bstrDefaultLang)
        *a_bstrDefaultLang = QStringToBstr(language);
    return languages.isEmpty() ? E_FAIL : S_OK;
}

HRESULT SpellCheckEngine::SetLanguage(BSTR a_bstrLanguage, LONG a_lHwndParent)
{
    // Taken before any test, so the string is freed even when the call is refused.
    const QString language = TakeBstrText(a_bstrLanguage);
    const COrthaneApp::BusyScope busy;
    if (!busy.Entered())
        return E_FAIL;
    if (language.isEmpty())
        return E_INVALIDARG;
    // The files are secured before the option changes, so a failed download leaves the old
    // language in force.
    if (!COrthaneApp::EnsureDictionaryAvailable(&language, HWND(a_lHwndParent)))
        return E_FAIL;
    CSpellEngine& engine = COrthaneApp::Engine();
    CSpellOptions* options = engine.GetOptions();
    // Choosing the current language again keeps the loaded dictionaries and the cache.
    if (options->GetLanguage() != language) {
        options->SetLanguage(language);
        engine.SaveOptions();
        engine.FreeDictionaries();
        // A new language starts with an empty cache of visible texts.
        SpellHtmlText::Cache().Clear();
    }
    return S_OK;
}

HRESULT SpellCheckEngine::FreeMemory()
{
    // Looks at the flag without taking it: the dictionaries must not vanish under a task that is
    // still using them.
    if (COrthaneApp::IsBusy())
        return E_UNEXPECTED;
    COrthaneApp::Engine().FreeDictionaries();
    return S_OK;
}

HRESULT SpellCheckEngine::get_Version(LONG* pVal)
{
    if (!pVal)
        return E_UNEXPECTED;
    *pVal = 2;
    return S_OK;
}

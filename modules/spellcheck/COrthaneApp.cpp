/*
 * Holds the module's shared spell engine, its busy flag and its message boxes. The engine is built
 * on first use and is given the dictionary catalogue and an adapter that opens the options sheet,
 * so the engine reaches both through interfaces. A task holds a BusyScope while it runs and must
 * ask Entered before going on.
 */
#include "modules/spellcheck/COrthaneApp.h"

#include "foundation/HostLanguageText.h"
#include "modules/spellcheck/CPrShtSpellOptions.h"
#include "modules/spellcheck/DictionaryCatalogue.h"
#include "modules/spellcheck/core/CSpellEngine.h"
#include "modules/spellcheck/core/ISpellOptionsSheet.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"

#include <QWidget>

namespace {
int g_busy = 0;

DictionaryCatalogueSource& Catalogue()
{
    static DictionaryCatalogueSource catalogue;
    return catalogue;
}

class OptionsSheet : public ISpellOptionsSheet {
public:
    bool ShowModal(CSpellEngine& engine, HWND parent) override
    {
        return ShowSpellOptionsSheet(engine, qobject_cast<QWidget*>(WindowObject(parent)));
    }
};
} // namespace

CSpellEngine& COrthaneApp::Engine()
{
    // Both objects handed to the engine are complete before it is, so they are also destroyed
    // after it and its pointers hold for its whole life.
    static OptionsSheet sheet;
    static CSpellEngine engine(&Catalogue(), &sheet);
    return engine;
}

QString COrthaneApp::Name()
{
    // Kept from the first call on, whereas SpellMessageBox asks for the same line each time.
    static const QString name = HostLanguageText::Get(1806);
    return name;
}

COrthaneApp::BusyScope::BusyScope()
    : m_entered(g_busy == 0)
{
    // A refused scope remembers that it did not enter, so its destructor leaves the flag to the
    // outer scope that set it.
    if (!m_entered) {
        DialogService::MessageBox(HostLanguageText::Get(1847), Name(), MB_OK);
        return;
    }
    g_busy = 1;
}

COrthaneApp::BusyScope::~BusyScope()
{
    if (m_entered)
        g_busy = 0;
}

bool COrthaneApp::IsBusy()
{
    return g_busy != 0;
}

int COrthaneApp::SpellMessageBox(HWND /*owner*/, const QString& text, UINT type, bool withLanguage)
{
    // The dialog service owns its boxes itself.
    QString caption = HostLanguageText::Get(1806);
    const CFPSDictionary* main = Engine().GetMainDictionary();
    if (withLanguage && main)
        caption = u" %1  [%2]"_qs.arg(caption, QString::fromLatin1(main->m_strLanguage.c_str()));
    return DialogService::MessageBox(text, caption, type);
}

BOOL COrthaneApp::EnsureDictionaryAvailable(const QString* language, HWND parent)
{
    CSpellEngine& engine = Engine();
    // Comes before the language is read, so that a null language means the one in the freshly
    // loaded options.
    engine.LoadOptions();
    const QString wanted = language ? *language : engine.GetOptions()->GetLanguage();
    if (wanted.isEmpty())
        return FALSE;
    return DictionaryCatalogue::EnsureLanguageDictionary(wanted, parent);
}

void COrthaneApp::ShowEngineInitError(HWND owner)
{
    SpellMessageBox(owner, HostLanguageText::Get(1836), MB_ICONWARNING, false);
}

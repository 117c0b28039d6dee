/*
 * Puts the three option pages into one modal sheet and moves their values to and from the spell
 * engine. ShowSpellOptionsSheet sets the order: load from the engine, run the sheet, and save only
 * after OK, so Cancel changes nothing in the engine. Until then the edits live in the pages alone.
 */
#include "modules/spellcheck/CPrShtSpellOptions.h"

#include "foundation/CBusyCursor.h"
#include "foundation/HostLanguageText.h"
#include "modules/spellcheck/CPrPgeSpellOptions_Common.h"
#include "modules/spellcheck/CPrPgeSpellOptions_General.h"
#include "modules/spellcheck/CPrPgeSpellOptions_User.h"
#include "modules/spellcheck/core/CSpellEngine.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The tab titles are asked for once and kept.
const QStringList& TabTitles()
{
    // The order matches the indexes used in the constructor: general, user, common.
    static const QStringList titles{HostLanguageText::Get(86), HostLanguageText::Get(1828),
                                    HostLanguageText::Get(1818)};
    return titles;
}
} // namespace

CPrShtSpellOptions::CPrShtSpellOptions(CSpellEngine& engine, QWidget* parent)
    : CResizableSheet(u"$86 Configuration"_qs, parent)
{
    setObjectName(u"SpellOptions"_qs);
    m_general = new CPrPgeSpellOptions_General(TabTitles().at(0), this);
    m_user = new CPrPgeSpellOptions_User(TabTitles().at(1), this);
    // The misspellings of the language current at opening, in its dictionary's page.
    m_common = new CPrPgeSpellOptions_Common(TabTitles().at(2), engine.GetOptions()->GetCommonListPath(), engine.Page(),
                                             this);
    AddPage(m_general);
    AddPage(m_user);
    AddPage(m_common);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(u"IDOK"_qs);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(u"IDCANCEL"_qs);
    buttons->button(QDialogButtonBox::Cancel)->setText(HostLanguageText::Get(51));
    SheetLayout()->addWidget(buttons);
    resize(420, 360);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrShtSpellOptions::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { EndDialog(IDCANCEL); });
}

void CPrShtSpellOptions::OnOk()
{
    // OK does not switch pages, so the active page is asked here whether it may be left; if it
    // refuses, the sheet stays open.
    if (auto* page = qobject_cast<CResizablePage*>(GetActivePage()); page && !page->OnKillActive())
        return;
    EndDialog(IDOK);
}

int CPrShtSpellOptions::DoModal()
{
    SetActivePage(0);
    // Copies the loaded values into the controls, so LoadFromEngine must have run before.
    m_general->Open();
    return CResizableSheet::DoModal();
}

void CPrShtSpellOptions::LoadFromEngine(CSpellEngine& engine)
{
    const CSpellOptions* options = engine.GetOptions();
    m_general->m_bIgnoreInternet = options->GetIgnoreInternet();
    m_general->m_bIgnoreWithDigits = options->GetIgnoreWithDigits();
    m_general->m_bIgnoreUpperCase = options->GetIgnoreUpperCase();
    m_general->m_strLanguage = options->GetLanguage();
    // Remembered so that SaveToEngine can tell whether the engine still uses the dictionary whose
    // words were shown. Without a loaded dictionary it is null, and the words are not saved.
    m_userDictionary = engine.IsLoaded() ? engine.GetUserDictionary() : nullptr;
    if (m_userDictionary)
        m_user->SetWords(engine.Page().ToUnicode(m_userDictionary->GetWordsAsText()));
}

void CPrShtSpellOptions::SaveToEngine(CSpellEngine& engine)
{
    CBusyCursor busy(parentWidget());
    CSpellOptions* options = engine.GetOptions();
    options->SetIgnoreInternet(m_general->m_bIgnoreInternet);
    options->SetIgnoreWithDigits(m_general->m_bIgnoreWithDigits);
    options->SetIgnoreUpperCase(m_general->m_bIgnoreUpperCase);
    // The pointers are compared before m_userDictionary is used, so a dictionary the engine has
    // since replaced is not touched.
    if (m_userDictionary && engine.GetUserDictionary() == m_userDictionary) {
        // Lines with a character the dictionary's page lacks cannot be its words.
        std::string words;
        for (const QString& line : m_user->Words().split(u'\n')) {
            std::string word;
            // Blank lines drop out too: "foo", " " and "bar" on three lines become "foo\nbar\n".
            if (engine.Page().FromUnicode(line.trimmed(), word) && !word.empty())
                words += word + "\n";
        }
        // The reload follows only a successful save, so it reads back the words just written.
        if (engine.ReplaceUserWords(words) && m_userDictionary->Save())
            m_userDictionary->Load(m_userDictionary->Path());
    }
    // A page that was never opened has no rows, and saving it would empty the file. The save comes
    // before the language change, while the options still name the list that belongs to the old
    // language.
    if (m_common->IsInitialised())
        m_common->SaveList(options->GetCommonListPath());
    if (m_general->m_strLanguage != options->GetLanguage())
        engine.ChangeLanguage(m_general->m_strLanguage);
    // Runs last, so the engine picks up both the saved pairs and a changed language.
    engine.LoadCommonMisspellings();
}

bool ShowSpellOptionsSheet(CSpellEngine& engine, QWidget* parent)
{
    CPrShtSpellOptions sheet(engine, parent);
    sheet.LoadFromEngine(engine);
    if (sheet.DoModal() != IDOK)
        return false;
    sheet.SaveToEngine(engine);
    return true;
}

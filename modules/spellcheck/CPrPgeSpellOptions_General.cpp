/*
 * Edits the three ignore rules and the language of the spell checker. The public fields are the
 * page's data: the sheet sets them before Open copies them into the controls, and the signal
 * handlers keep them current, so the sheet can read them back without asking the controls. Leaving
 * the page depends on the chosen language having a dictionary.
 */
#include "modules/spellcheck/CPrPgeSpellOptions_General.h"

#include "foundation/HostLanguageText.h"
#include "modules/spellcheck/DictionaryCatalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

CPrPgeSpellOptions_General::CPrPgeSpellOptions_General(const QString& caption, QWidget* parent)
    : CResizablePage(caption, parent)
{
    setObjectName(u"107"_qs);
    m_upperCase = new QCheckBox(u"$1822 Ignore words in UPPERCASE"_qs, this);
    m_upperCase->setObjectName(u"1025"_qs);
    m_digits = new QCheckBox(u"$1823 Ignore words with numbers"_qs, this);
    m_digits->setObjectName(u"1026"_qs);
    m_internet = new QCheckBox(u"$1824 Ignore internet and file addresses"_qs, this);
    m_internet->setObjectName(u"1027"_qs);
    auto* label = new QLabel(u"$1825 Language:"_qs, this);
    m_languages = new QComboBox(this);
    m_languages->setObjectName(u"1028"_qs);
    // This policy concerns text entered by a user in an editable box; addItems keeps the order it
    // is given, which is why Open sorts the names.
    m_languages->setInsertPolicy(QComboBox::InsertAlphabetically);
    label->setBuddy(m_languages);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_upperCase, 0, 0, 1, 2);
    grid->addWidget(m_digits, 1, 0, 1, 2);
    grid->addWidget(m_internet, 2, 0, 1, 2);
    grid->addWidget(label, 3, 0);
    grid->addWidget(m_languages, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    HostLanguageText::TranslateWindow(static_cast<QWidget*>(this));

    connect(m_upperCase, &QCheckBox::toggled, this, [this](bool on) { m_bIgnoreUpperCase = on ? TRUE : FALSE; });
    connect(m_digits, &QCheckBox::toggled, this, [this](bool on) { m_bIgnoreWithDigits = on ? TRUE : FALSE; });
    connect(m_internet, &QCheckBox::toggled, this, [this](bool on) { m_bIgnoreInternet = on ? TRUE : FALSE; });
    // textActivated fires only for a choice by the user, so filling the list or selecting an entry
    // in Open does not overwrite m_strLanguage.
    connect(m_languages, &QComboBox::textActivated, this, [this](const QString& text) { m_strLanguage = text; });
}

void CPrPgeSpellOptions_General::Open()
{
    m_upperCase->setChecked(m_bIgnoreUpperCase != 0);
    m_digits->setChecked(m_bIgnoreWithDigits != 0);
    m_internet->setChecked(m_bIgnoreInternet != 0);
    // Open runs at each activation, but the languages are fetched and added only the first time,
    // as adding them again would double the list.
    if (!m_opened) {
        m_opened = true;
        QStringList languages;
        DictionaryCatalogue::GetAvailableLanguages(languages);
        languages.removeDuplicates();
        std::sort(languages.begin(), languages.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        m_languages->addItems(languages);
    }
    // The first entry that starts with the language, in any case, as the list's own search.
    for (int i = 0; i < m_languages->count(); ++i) {
        // An empty language has to be excluded because every entry starts with the empty string. A
        // match also replaces the stored name with the full entry: "eng" would become "English" if
        // that is the first entry starting so.
        if (!m_strLanguage.isEmpty() && m_languages->itemText(i).startsWith(m_strLanguage, Qt::CaseInsensitive)) {
            m_languages->setCurrentIndex(i);
            m_strLanguage = m_languages->itemText(i);
            return;
        }
    }
    // Without a match nothing is selected, and m_strLanguage keeps its value.
    m_languages->setCurrentIndex(-1);
}

BOOL CPrPgeSpellOptions_General::OnSetActive()
{
    Open();
    return TRUE;
}

BOOL CPrPgeSpellOptions_General::OnKillActive()
{
    // A FALSE answer keeps the user on this page, and the sheet's OK handler asks the same
    // question before it closes.
    return DictionaryCatalogue::EnsureLanguageDictionary(m_strLanguage, 0);
}

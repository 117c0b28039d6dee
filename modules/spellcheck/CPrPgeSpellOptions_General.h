#pragma once
// The options sheet's first page: the three ignore rules and the language. Leaving it
// makes sure the chosen language's dictionary is there (offering a download); when it is
// not, the page stays.
#include "foundation/controls/CResizablePage.h"

class QCheckBox;
class QComboBox;

class CPrPgeSpellOptions_General : public CResizablePage {
    Q_OBJECT
public:
    explicit CPrPgeSpellOptions_General(const QString& caption, QWidget* parent = nullptr);

    // Fills the language list (once) and selects the current language in it.
    void Open();
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    BOOL m_bIgnoreInternet = TRUE;
    BOOL m_bIgnoreWithDigits = TRUE;
    BOOL m_bIgnoreUpperCase = TRUE;
    QString m_strLanguage;

private:
    QCheckBox* m_upperCase;
    QCheckBox* m_digits;
    QCheckBox* m_internet;
    QComboBox* m_languages;
    bool m_opened = false;
};

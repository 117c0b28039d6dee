#pragma once
// The spell checker's options sheet: ignore rules and language, the user dictionary's
// words and the common misspellings. It is filled from the engine; after OK it writes
// everything back into the engine (the caller then saves the options file).
#include "foundation/controls/CResizableSheet.h"

class CFPSDictionary;
class CPrPgeSpellOptions_Common;
class CPrPgeSpellOptions_General;
class CPrPgeSpellOptions_User;
class CSpellEngine;

class CPrShtSpellOptions : public CResizableSheet {
    Q_OBJECT
public:
    explicit CPrShtSpellOptions(CSpellEngine& engine, QWidget* parent = nullptr);

    virtual void LoadFromEngine(CSpellEngine& engine);
    virtual void SaveToEngine(CSpellEngine& engine);

    int DoModal() override;

    CPrPgeSpellOptions_General* General() const { return m_general; }
    CPrPgeSpellOptions_User* User() const { return m_user; }
    CPrPgeSpellOptions_Common* Common() const { return m_common; }

private:
    void OnOk();

    CPrPgeSpellOptions_General* m_general;
    CPrPgeSpellOptions_User* m_user;
    CPrPgeSpellOptions_Common* m_common;
    // The user dictionary shown on its page, and whether one was loaded at all.
    CFPSDictionary* m_userDictionary = nullptr;
};

// Shows the sheet over the engine; true after OK, when the engine has taken the values.
bool ShowSpellOptionsSheet(CSpellEngine& engine, QWidget* parent);

#pragma once
// The module's state, one per loaded module: the spell-check engine that every object and
// dialog uses (its dictionaries stay loaded between calls), the busy flag that refuses a
// second task while one runs (a modal dialog, a box or a download pumps messages), and
// the boxes the module shows.
#include "platform/WinTypes.h"

#include <QString>

class CSpellEngine;

class COrthaneApp {
public:
    static CSpellEngine& Engine();
    // The caption of the module's boxes: language line 1806 as the main window gave it
    // when the module first needed it (empty without a main window).
    static QString Name();

    // Set while a task runs. Enter refuses a second task with line 1847; the scope clears
    // the flag on every way out.
    class BusyScope {
    public:
        BusyScope();
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
        bool Entered() const { return m_entered; }

    private:
        bool m_entered;
    };
    static bool IsBusy();

    // A box captioned by line 1806; with language, " %s  [%s]" of it and the language of
    // the engine's main dictionary when one is loaded.
    static int SpellMessageBox(HWND owner, const QString& text, UINT type, bool withLanguage);
    // Reloads the options; a null language is theirs. FALSE for an empty language, else what
    // the catalogue's EnsureLanguageDictionary answers. The callers pass their caller's
    // window as the parent of a download's progress window.
    static BOOL EnsureDictionaryAvailable(const QString* language, HWND parent);
    static void ShowEngineInitError(HWND owner);
};

#pragma once
// The language table: the numbered texts of the user's language file, and the
// translation of text references in windows and menus.
//
// A language file is 8-bit text in the code page its language uses, lines ending in CR LF:
// four digits of line number, one separator character, the text. Lines of five characters
// or less and lines whose text begins with "/" or has "/" second are not taken; "\r",
// "\n" and "\t" in a text become CR, LF and four spaces; a later line replaces an earlier
// one with the same number; text after the last CR LF is not read.
//
// A text reference is "$<line> <fallback>" (a language line), "#<id> <fallback>" (a string
// resource, its second LF-separated part or else its first) or literal text. The first
// blank must be the third character or later, else the text is literal.
#include "platform/WinTypes.h"

#include <QHash>
#include <QString>

#include <functional>

class QMenu;
class QMenuBar;
class QWidget;
class QAction;

class CLang {
public:
    CLang() = default;
    virtual ~CLang() = default;
    CLang(const CLang&) = delete;
    CLang& operator=(const CLang&) = delete;

    // Empties the table, then reads the file; FALSE (and an empty table) when it cannot
    // be read.
    BOOL Load(const QString& path);
    // The text of a line; empty when missing. Lines above 9999 are never found.
    QString GetText(int id) const;
    // The same text held by the table; valid until the next Load.
    LPCWSTR GetTextPointer(int id) const;
    // The largest line number, computed once after each Load.
    int GetMaxId();
    int GetCount() const { return static_cast<int>(m_texts.size()); }

    // Translates the window's title and the texts of all its descendants, then gives the
    // tab-stop buttons unique accelerator letters. FALSE for a null window.
    BOOL TranslateWindow(QWidget* window);
    // Translates every item, sub-menus first. With keepShortcut the part of an item's
    // text from its TAB on stays when the new text has no TAB of its own.
    BOOL TranslateMenu(QMenu* menu, BOOL keepShortcut);
    BOOL TranslateMenu(QMenuBar* menuBar, BOOL keepShortcut);

private:
    void TranslateActions(const QList<QAction*>& actions, BOOL keepShortcut);

    QHash<QString, QString> m_texts;
    int m_maxId = 0;
};

// The code page of a language file, from the language its name gives ("Polski.lan" 1250,
// "Russian.lan" 1251...); 1252 for the rest.
UINT LanguageFileCodePage(const QString& path);

// What CLang::TranslateWindow does, with the language lines taken from lineText.
BOOL TranslateWindowTexts(QWidget* window, const std::function<QString(int)>& lineText);

// The program's one table and lookups in it.
CLang& GetAppLang();
LPCWSTR GetLangText(int id);

// 1 for a "$" reference, -1 for a "#" reference, 0 for literal text (rest = the text).
int ResolveTextRef(const QString& text, int& id, QString& rest);
// The part (0-based, LF-separated) of a string resource; part 0 when that part is empty.
QString LoadResStringPart(UINT id, int part);
// Literal text unchanged, "$" the language line (empty when missing), "#" the resource.
QString TranslateTextRef(const QString& text);

/*
 * Gives the letters module its own language table and looks up its texts by line number.
 * InitInstance has to run before Name, which returns the string stored by that call and is empty
 * until then. Lang creates the table on first use, and the text lookups and window translation
 * share it.
 */
#include "modules/letters/pagebase/CFoliosetApp.h"

#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/StringTable.h"

namespace {
constexpr int kApplicationNameLine = 1881;
QString g_name;

// The standard command texts ("prompt\ntitle") that the editing menu refers to by number.
struct CommandText {
    UINT id;
    const char16_t* text;
};
constexpr CommandText kCommandTexts[] = {
    {57643, u"Undo the last action\nUndo"},
    {57644, u"Redo the previously undone action\nRedo"},
    {57635, u"Cut the selection and put it on the Clipboard\nCut"},
    {57634, u"Copy the selection and put it on the Clipboard\nCopy"},
    {57637, u"Insert Clipboard contents\nPaste"},
    {57642, u"Select the entire document\nSelect All"},
    {65050, u"Make the selection bold\nBold"},
    {65051, u"Make the selection italic\nItalic"},
};
} // namespace

void CFoliosetApp::InitInstance()
{
    CLang& lang = Lang();
    // A table that already holds texts is kept, so calling again does not reload it; the name is
    // still read afresh.
    if (lang.GetCount() == 0) {
        QString path;
        if (ReadRegString(u"szLanguagePath", path, CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
            lang.Load(path.replace(u'\\', u'/'));
    }
    g_name = lang.GetText(kApplicationNameLine);
    // Only ids without a text are filled, so a string set earlier, such as a translation, is not
    // overwritten.
    for (const CommandText& command : kCommandTexts)
        if (LoadResString(command.id).isEmpty())
            SetStringResource(command.id, QString::fromUtf16(command.text));
}

QString CFoliosetApp::Name()
{
    return g_name;
}

CLang& CFoliosetApp::Lang()
{
    static CLang lang;
    return lang;
}

QString CFoliosetApp::Text(int line)
{
    return Lang().GetText(line);
}

QString CFoliosetApp::Text(int line, const QString& english)
{
    const QString text = Lang().GetText(line);
    return text.isEmpty() ? english : text;
}

BOOL CFoliosetApp::TranslateWindow(QWidget* window)
{
    return TranslateWindowTexts(window, [](int line) { return Lang().GetText(line); });
}

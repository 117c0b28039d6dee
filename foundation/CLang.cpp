/*
 * Loads a numbered text table from a language file and replaces the references found in window and
 * menu texts with the lines they name. Load decodes the bytes with a code page picked from the
 * file name and keys each line by its first four characters. ResolveTextRef parses a caption, and
 * the translators then take the new text from the table or from the string resources. Accelerator
 * letters are handed out last, since they are chosen from the translated captions. GetAppLang
 * holds the shared table, which must be loaded before its lookups find anything.
 */
#include "foundation/CLang.h"

#include "foundation/StringTable.h"
#include "platform/CodePage.h"
#include "platform/WideText.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {
// Texts longer than this were read cut from child windows.
constexpr qsizetype kMaxWindowText = 4999;

// WideToInt gets only a pointer, so the converted string has to stay alive in a local until it
// returns.
int WideAtoi(const QString& text)
{
    const std::u16string wide = text.toStdU16String();
    return WideToInt(wide.c_str());
}

QString ToQString(const WideString& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The widget's own text where it has one: the translatable child controls.
bool ChildText(QWidget* widget, QString& text)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
        text = label->text();
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        text = group->title();
    else
        return false;
    return true;
}

// Tests the same types in the same order as ChildText, so a text is written back to where it was
// read.
void SetChildText(QWidget* widget, const QString& text)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
}

// The cast in this test is what lets AssignAccelerators use a plain static_cast on the widgets
// that pass.
bool IsTabStopButton(QWidget* widget)
{
    return qobject_cast<QAbstractButton*>(widget) && (widget->focusPolicy() & Qt::TabFocus);
}

// Works in two passes, so that letters already marked in a later button are known before any are
// given out. With "Send" and "&Save", S is taken and the first becomes "S&end". Letters are
// compared in upper case, and a button whose letters and digits are all used stays unmarked.
void AssignAccelerators(const QList<QWidget*>& descendants)
{
    QList<QAbstractButton*> buttons;
    for (QWidget* widget : descendants)
        if (IsTabStopButton(widget))
            buttons.append(static_cast<QAbstractButton*>(widget));

    QSet<QChar> used;
    for (QAbstractButton* button : buttons) {
        QString text = button->text();
        // A doubled ampersand displays as a literal one and marks no letter, so it is removed
        // before the search.
        text.remove(QStringLiteral("&&"));
        const qsizetype at = text.indexOf(u'&');
        if (at >= 0 && at + 1 < text.size())
            used.insert(text.at(at + 1).toUpper());
    }
    for (QAbstractButton* button : buttons) {
        QString text = button->text();
        if (text.contains(u'&'))
            continue;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isLetterOrNumber() && !used.contains(c.toUpper())) {
                used.insert(c.toUpper());
                text.insert(i, u'&');
                button->setText(text);
                break;
            }
        }
    }
}
} // namespace

// Takes the first table word found anywhere in the lower-cased base name, so "sloven" covers both
// "Slovenian" and "Slovenski". A listed page that is not supported also falls back to 1252.
UINT LanguageFileCodePage(const QString& path)
{
    static const struct {
        const char* word;
        UINT codePage;
    } languages[] = {
        {"polski", 1250},    {"polish", 1250},     {"czech", 1250},     {"cesky", 1250},
        {"slovak", 1250},    {"slovensky", 1250},  {"hungarian", 1250}, {"magyar", 1250},
        {"sloven", 1250},    {"croatian", 1250},   {"hrvatski", 1250},  {"romanian", 1250},
        {"bosnian", 1250},   {"russian", 1251},    {"ukrainian", 1251}, {"bulgarian", 1251},
        {"belarusian", 1251}, {"serbian", 1251},   {"macedonian", 1251}, {"greek", 1253},
        {"turkish", 1254},   {"hebrew", 1255},     {"arabic", 1256},    {"lithuanian", 1257},
        {"latvian", 1257},   {"estonian", 1257},   {"vietnamese", 1258},
    };
    const QString name = QFileInfo(QString(path).replace(u'\\', u'/')).completeBaseName().toLower();
    for (const auto& language : languages)
        if (name.contains(QLatin1String(language.word)))
            return IsSupportedCodePage(language.codePage) ? language.codePage : 1252;
    return 1252;
}

BOOL CLang::Load(const QString& path)
{
    m_texts.clear();
    m_maxId = 0;
    QFile file(QString(path).replace(u'\\', u'/'));
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return FALSE;
    const QString content = ToQString(CodePageToWide(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                                                     LanguageFileCodePage(path)));
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = content.indexOf(QStringLiteral("\r\n"), start);
        if (end < 0)
            break;  // a last line without CR LF is not read
        QString line = content.mid(start, end - start);
        start = end + 2;
        // Index 5 is the first character of the text, after the number and the separator: "0012
        // /note" and "0012 x/" are both skipped.
        if (line.size() <= 5 || line.at(5) == u'/' || (line.size() > 6 && line.at(6) == u'/'))
            continue;
        // Escapes are expanded only after the content is split, so a line break written as an
        // escape stays inside its text.
        line.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
        line.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        line.replace(QStringLiteral("\\t"), QStringLiteral("    "));
        m_texts.insert(line.left(4), line.mid(5));
    }
    return TRUE;
}

QString CLang::GetText(int id) const
{
    // Builds the key as the file writes it: 7 is padded with blanks to four characters and then
    // becomes "0007".
    return m_texts.value(QString::asprintf("%4d", id).replace(u' ', u'0'));
}

LPCWSTR CLang::GetTextPointer(int id) const
{
    const auto found = m_texts.constFind(QString::asprintf("%4d", id).replace(u' ', u'0'));
    // The pointer leads into the string held by the table, so the caller must not free it. A
    // missing line gives an empty text, not null.
    return found == m_texts.constEnd() ? u"" : reinterpret_cast<LPCWSTR>(found->utf16());
}

int CLang::GetMaxId()
{
    // 0 doubles as the mark for "not computed yet", which is why Load resets it.
    if (m_maxId == 0) {
        for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it)
            m_maxId = std::max(m_maxId, WideAtoi(it.key()));
    }
    return m_maxId;
}

BOOL CLang::TranslateWindow(QWidget* window)
{
    return TranslateWindowTexts(window, [this](int id) { return GetText(id); });
}

BOOL TranslateWindowTexts(QWidget* window, const std::function<QString(int)>& lineText)
{
    if (!window)
        return FALSE;
    int id = 0;
    QString rest;
    if (ResolveTextRef(window->windowTitle(), id, rest) == 1)
        window->setWindowTitle(lineText(id));

    const QList<QWidget*> descendants = window->findChildren<QWidget*>();
    for (QWidget* child : descendants) {
        QString text;
        if (!ChildText(child, text) || text.isEmpty())
            continue;
        text = text.left(kMaxWindowText);
        switch (ResolveTextRef(text, id, rest)) {
        case 1: {
            const QString line = lineText(id);
            SetChildText(child, line.isEmpty() && !rest.isEmpty() ? rest : line);
            break;
        }
        case -1:
            SetChildText(child, LoadResStringPart(static_cast<UINT>(id), 1));
            break;
        default:
            break;
        }
    }
    AssignAccelerators(descendants);
    return TRUE;
}

// After the recursion into a sub-menu the loop carries on with the item that opens it, so that
// item's own caption is translated too.
void CLang::TranslateActions(const QList<QAction*>& actions, BOOL keepShortcut)
{
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        if (QMenu* sub = action->menu())
            TranslateActions(sub->actions(), keepShortcut);
        const QString text = action->text();
        QString shortcut;
        const qsizetype tab = text.indexOf(u'\t');
        // The TAB itself is included, so the piece can be appended to the new text as it stands.
        if (keepShortcut && tab >= 0)
            shortcut = text.mid(tab);
        int id = 0;
        QString rest;
        QString translated;
        switch (ResolveTextRef(text, id, rest)) {
        case 1:
            translated = GetText(id);
            break;
        case -1:
            translated = LoadResStringPart(static_cast<UINT>(id), 1);
            break;
        default:
            translated = text;
            break;
        }
        // A literal text still holds its own TAB and shortcut; this test keeps them from being
        // added twice.
        if (!translated.contains(u'\t') && !shortcut.isEmpty())
            translated += shortcut;
        action->setText(translated);
    }
}

BOOL CLang::TranslateMenu(QMenu* menu, BOOL keepShortcut)
{
    if (!menu)
        return FALSE;
    TranslateActions(menu->actions(), keepShortcut);
    return TRUE;
}

BOOL CLang::TranslateMenu(QMenuBar* menuBar, BOOL keepShortcut)
{
    if (!menuBar)
        return FALSE;
    TranslateActions(menuBar->actions(), keepShortcut);
    return TRUE;
}

// The local static is built on the first call, so the table exists even for callers that run
// during static initialization.
CLang& GetAppLang()
{
    static CLang lang;
    return lang;
}

LPCWSTR GetLangText(int id)
{
    return GetAppLang().GetTextPointer(id);
}

// In "$12 Close" the blank is at index 3, so id becomes 12 and rest "Close"; "$ 5" has it at index
// 1 and stays literal, as does "$12" with no blank. For literal text id is left untouched, so
// check the result before using it.
int ResolveTextRef(const QString& text, int& id, QString& rest)
{
    const bool language = text.startsWith(u'$');
    if (language || text.startsWith(u'#')) {
        const qsizetype space = text.indexOf(u' ');
        if (space >= 2) {
            id = WideAtoi(text.mid(1, space - 1));
            rest = text.mid(space + 1);
            return language ? 1 : -1;
        }
    }
    rest = text;
    return 0;
}

// For "Open file" LF "Open", part 1 is "Open"; for "Open file" alone it is the whole text. A part
// number out of range also gives part 0.
QString LoadResStringPart(UINT id, int part)
{
    const QStringList parts = LoadResString(id).split(u'\n');
    if (part >= 0 && part < parts.size() && !parts.at(part).isEmpty())
        return parts.at(part);
    return parts.value(0);
}

// The fallback in rest is not used here; only the child captions in TranslateWindowTexts use it.
QString TranslateTextRef(const QString& text)
{
    int id = 0;
    QString rest;
    switch (ResolveTextRef(text, id, rest)) {
    case 1:
        return GetAppLang().GetText(id);
    case -1:
        return LoadResStringPart(static_cast<UINT>(id), 1);
    default:
        return text;
    }
}

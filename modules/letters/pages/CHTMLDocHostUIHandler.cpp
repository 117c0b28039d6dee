/*
 * Gives the letter editor's web view a context menu of its own. Install places an event filter on
 * the view; a context-menu event then goes to ShowContextMenu, which opens the menu from
 * PrepareMenu and hands the chosen id to RunCommand. That calls the matching operation of the edit
 * control and posts an event to the owner. The menu is built from the two item tables on first use
 * and kept, with the states of cut, copy and paste renewed at each opening.
 */
#include "modules/letters/pages/CHTMLDocHostUIHandler.h"

#include "foundation/BCMenu.h"
#include "foundation/CLang.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "modules/letters/pagebase/CFoliosetApp.h"
#include "modules/letters/pages/LetterEditorEvent.h"
#include "modules/letters/pages/LetterMenuIcon.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QWebEngineView>

namespace {
// The id serves as the command for RunCommand, as the key for the icon and, in text form, as the
// action's object name. A separator has no text, so AddItems tests the id before it reads the
// text.
struct Item {
    int id; // 0: a separator
    const char16_t* text;
};
const Item kItems[] = {
    {CHTMLDocHostUIHandler::ID_UNDO, u"#57643 Undo\tCtrl+Z"},
    {CHTMLDocHostUIHandler::ID_REDO, u"#57644 Redo\tCtrl+Y"},
    {0, nullptr},
    {CHTMLDocHostUIHandler::ID_CUT, u"#57635 Cut\tCtrl+X"},
    {CHTMLDocHostUIHandler::ID_COPY, u"#57634 Copy\tCtrl+C"},
    {CHTMLDocHostUIHandler::ID_PASTE, u"#57637 Paste\tCtrl+V"},
    {CHTMLDocHostUIHandler::ID_PASTE_PLAIN, u"$1496 Paste plain text data\tShitf+Ctrl+V"},
    {0, nullptr},
    {CHTMLDocHostUIHandler::ID_SELECT_ALL, u"#57642 Select All\tCtrl+A"},
    {0, nullptr},
    {CHTMLDocHostUIHandler::ID_PICTURE, u"$1484 Picture"},
    {CHTMLDocHostUIHandler::ID_HYPERLINK, u"$1497 Hyperlink"},
    {CHTMLDocHostUIHandler::ID_LINE, u"$1501 Horizontal line"},
};
const Item kFormatItems[] = {
    {CHTMLDocHostUIHandler::ID_ITALIC, u"#65051 Italic\tCtrl+I"},
    {CHTMLDocHostUIHandler::ID_BOLD, u"#65050 Bold\tCtrl+B"},
    {CHTMLDocHostUIHandler::ID_UNDERLINE, u"$1498 Underline\tCtrl+U"},
    {CHTMLDocHostUIHandler::ID_STRIKE, u"$1499 Strike"},
    {CHTMLDocHostUIHandler::ID_REMOVE_FORMAT, u"$255 Remove fortmating"},
    {0, nullptr},
    {CHTMLDocHostUIHandler::ID_INDENT, u"$1493 Indend"},
    {CHTMLDocHostUIHandler::ID_OUTDENT, u"$1494 Outdend"},
    {CHTMLDocHostUIHandler::ID_SUPERSCRIPT, u"$257 Superscript"},
    {CHTMLDocHostUIHandler::ID_SUBSCRIPT, u"$256 Subscript"},
    {0, nullptr},
    {CHTMLDocHostUIHandler::ID_PARAGRAPH, u"$258 Insert paragraph"},
    {CHTMLDocHostUIHandler::ID_LINE_BREAK, u"$259 Insert line break\tShift+Enter"},
};

// N is deduced from the table, so a new row needs no count changed, only a case in RunCommand.
template <size_t N>
void AddItems(BCMenu* menu, const Item (&items)[N])
{
    for (const Item& item : items) {
        if (item.id == 0) {
            menu->AppendODMenu(QString(), MF_SEPARATOR, 0);
            continue;
        }
        QAction* action = menu->AppendODMenu(QString::fromUtf16(item.text), MF_STRING, UINT(item.id), LetterMenuIcon(item.id));
        action->setObjectName(QString::number(item.id));
    }
}
} // namespace

CHTMLDocHostUIHandler::CHTMLDocHostUIHandler(QObject* parent)
    : QObject(parent)
{
}

CHTMLDocHostUIHandler::~CHTMLDocHostUIHandler()
{
    // The view may outlive its owner's member.
    if (m_view)
        m_view->removeEventFilter(this);
    // The menu was created without a parent, so it is deleted here; the format submenu is its
    // child and goes with it.
    delete m_menu;
}

void CHTMLDocHostUIHandler::Install(QWebEngineView* view)
{
    m_view = view;
    view->installEventFilter(this);
}

bool CHTMLDocHostUIHandler::eventFilter(QObject* watched, QEvent* event)
{
    // E_NOTIMPL lets the view go on to the engine's own menu.
    if (event->type() == QEvent::ContextMenu && watched == m_view)
        return ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos()) == S_OK;
    return QObject::eventFilter(watched, event);
}

// m_editor must be set, as ShowContextMenu makes sure before it calls this. The findChild results
// are used without a test, so the ids looked up here have to stay in kItems.
QMenu* CHTMLDocHostUIHandler::PrepareMenu()
{
    if (!m_menu) {
        m_menu = new BCMenu;
        m_menu->setTitle(u"Context:"_qs);
        m_menu->setObjectName(u"365"_qs);
        AddItems(m_menu, kItems);
        auto* format = new BCMenu(m_menu);
        AddItems(format, kFormatItems);
        m_menu->AppendODMenu(u"$1684 Text format"_qs, MF_POPUP, 0, QIcon(), format);
        CFoliosetApp::Lang().TranslateMenu(m_menu, TRUE);
        // RunCommand has no case for this id, so the item is shown disabled from the start.
        m_menu->findChild<QAction*>(QString::number(ID_PASTE_PLAIN))->setEnabled(false);
    }
    // The selection and the clipboard change between openings, so these three are asked for each
    // time, outside the block that builds the menu.
    m_menu->findChild<QAction*>(QString::number(ID_CUT))->setEnabled(m_editor->CanCut());
    m_menu->findChild<QAction*>(QString::number(ID_COPY))->setEnabled(m_editor->CanCopy());
    m_menu->findChild<QAction*>(QString::number(ID_PASTE))->setEnabled(m_editor->CanPaste());
    return m_menu;
}

// S_OK makes eventFilter swallow the event, so with the menu switched off a right click shows
// nothing at all. Without an editor the result is E_NOTIMPL and the view handles the click itself.
// A menu dismissed without a choice still counts as handled.
HRESULT CHTMLDocHostUIHandler::ShowContextMenu(const QPoint& screenPoint)
{
    if (!m_menuEnabled)
        return S_OK;
    if (!m_editor)
        return E_NOTIMPL;
    QAction* chosen = PrepareMenu()->exec(screenPoint);
    if (chosen)
        RunCommand(chosen->data().toInt());
    return S_OK;
}

// Does nothing without an editor. An id without a case returns from the switch directly, so the
// owner hears only of commands that were passed to the editor.
void CHTMLDocHostUIHandler::RunCommand(int id)
{
    if (!m_editor)
        return;
    CHtmlEditCtrl2& editor = *m_editor;
    switch (id) {
    case ID_UNDO: editor.Undo(); break;
    case ID_REDO: editor.Redo(); break;
    case ID_CUT: editor.Cut(); break;
    case ID_COPY: editor.Copy(); break;
    case ID_PASTE: editor.Paste(); break;
    case ID_SELECT_ALL: editor.SelectAll(); break;
    case ID_PICTURE: editor.InsertImage(QString()); break;
    case ID_HYPERLINK: editor.CreateLink(QString()); break;
    case ID_LINE: editor.HorizontalLine(); break;
    case ID_ITALIC: editor.Italic(); break;
    case ID_BOLD: editor.Bold(); break;
    case ID_UNDERLINE: editor.Underline(); break;
    case ID_STRIKE: editor.StrikeThrough(); break;
    case ID_REMOVE_FORMAT: editor.RemoveFormat(); break;
    case ID_INDENT: editor.Indent(); break;
    case ID_OUTDENT: editor.Outdent(); break;
    case ID_SUPERSCRIPT: editor.Superscript(); break;
    case ID_SUBSCRIPT: editor.Subscript(); break;
    case ID_PARAGRAPH: editor.Paragraph(); break;
    case ID_LINE_BREAK: editor.LineBreakNormal(); break;
    default: return;
    }
    // The owner is told through the same kind of event as a mouse press in the editor. It is
    // posted, not sent, so the owner handles it after this call has returned, and the event queue
    // deletes it.
    if (m_owner)
        QCoreApplication::postEvent(m_owner, new LetterEditorEvent(LetterEditorEvent::DISPID_MOUSEDOWN));
}

#pragma once
// The context menu of the letter composer's editors: the module's editing menu (365) over
// the editor, nothing at all where the menu is switched off (the preview), and the
// engine's own menu while no editor is set. After a command the owner gets 0x464 with
// wParam -605.
#include "platform/WinTypes.h"

#include <QObject>
#include <QPointer>

#include "foundation/html/CHtmlEditCtrl2.h"
class BCMenu;
class QMenu;
class QPoint;
class QWebEngineView;

class CHTMLDocHostUIHandler : public QObject {
    Q_OBJECT
public:
    enum Command {
        ID_UNDO = 57643, ID_REDO = 57644, ID_CUT = 57635, ID_COPY = 57634, ID_PASTE = 57637, ID_PASTE_PLAIN = 32839,
        ID_SELECT_ALL = 57642, ID_PICTURE = 32853, ID_HYPERLINK = 32852, ID_LINE = 32851, ID_ITALIC = 1030,
        ID_BOLD = 1029, ID_UNDERLINE = 1031, ID_STRIKE = 32848, ID_REMOVE_FORMAT = 32788, ID_INDENT = 32832,
        ID_OUTDENT = 32833, ID_SUPERSCRIPT = 32836, ID_SUBSCRIPT = 32835, ID_PARAGRAPH = 32837, ID_LINE_BREAK = 32838,
    };

    explicit CHTMLDocHostUIHandler(QObject* parent = nullptr);
    ~CHTMLDocHostUIHandler() override;

    // Takes over the view's context menu.
    void Install(QWebEngineView* view);
    void SetMenuEnabled(bool enabled) { m_menuEnabled = enabled; }
    void SetOwner(QObject* owner) { m_owner = owner; }
    void SetEditor(CHtmlEditCtrl2* editor) { m_editor = editor; }

    // S_OK when handled here (a menu or none), E_NOTIMPL for the engine's own menu.
    HRESULT ShowContextMenu(const QPoint& screenPoint);
    // Menu 365's pop-up, translated, with Cut, Copy and Paste enabled as the editor allows.
    QMenu* PrepareMenu();
    // Runs a command of the menu on the editor and tells the owner.
    void RunCommand(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWebEngineView> m_view;
    QPointer<QObject> m_owner;
    QPointer<CHtmlEditCtrl2> m_editor;
    BCMenu* m_menu = nullptr;
    bool m_menuEnabled = true;
};

/*
 * Builds Qt menus out of numbered commands and runs them synchronously. The number travels in each
 * action's data, where searching, removing and tracking read it back through CommandOf; the
 * searches pass over separators and sub-menus. TrackPopupMenu opens the menu, runs a local event
 * loop until it hides, then returns the chosen number or posts it to the window.
 */
#include "foundation/BCMenu.h"

#include "foundation/BCMenuDrawnItem.h"
#include "platform/Messaging.h"

#include <QEventLoop>
#include <QPointer>
#include <QWidgetAction>

BCMenu::BCMenu(QWidget* parent)
    : QMenu(parent)
{
}

QAction* BCMenu::AppendODMenu(const QString& text, UINT flags, UINT id, const QIcon& icon, QMenu* popup)
{
    if (flags & MF_SEPARATOR)
        return addSeparator();
    QAction* action = nullptr;
    if ((flags & MF_POPUP) && popup) {
        popup->setTitle(text);
        popup->setIcon(icon);
        action = addMenu(popup);
    } else {
        action = addAction(icon, text);
        action->setData(id);
        // Checkable has to be set first, because Qt ignores setChecked on an action that is not
        // checkable.
        action->setCheckable((flags & MF_CHECKED) != 0);
        action->setChecked((flags & MF_CHECKED) != 0);
    }
    action->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
    return action;
}

QAction* BCMenu::InsertDrawnItem(int position, UINT id, UINT flags, QSize size, PaintItem paint)
{
    auto* action = new QWidgetAction(this);
    action->setData(id);
    action->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
    // The action takes ownership of the widget, so deleting the action deletes the painted row
    // with it.
    action->setDefaultWidget(new BCMenuDrawnItem(action, size, std::move(paint)));
    const QList<QAction*> items = actions();
    insertAction(position >= 0 && position < items.size() ? items.at(position) : nullptr, action);
    return action;
}

BOOL BCMenu::RemoveMenu(UINT id)
{
    BOOL removed = FALSE;
    // actions() returns its own list, so taking an action out of the menu does not disturb the
    // loop.
    for (QAction* action : actions()) {
        if (!action->isSeparator() && !action->menu() && CommandOf(action) == id) {
            removeAction(action);
            delete action;
            removed = TRUE;
        }
    }
    return removed;
}

QAction* BCMenu::FindCommand(UINT id) const
{
    for (QAction* action : actions()) {
        if (!action->isSeparator() && !action->menu() && CommandOf(action) == id)
            return action;
    }
    return nullptr;
}

UINT BCMenu::CommandOf(const QAction* action)
{
    return action ? action->data().toUInt() : 0;
}

UINT BCMenu::TrackPopupMenu(UINT flags, int x, int y, HWND window)
{
    // Stays 0 when the menu is dismissed, so a command numbered 0 cannot be told from no choice.
    UINT chosen = 0;
    QEventLoop loop;
    // Events handled in the nested loop may delete the menu; once that happens no member may be
    // touched.
    QPointer<BCMenu> self(this);
    const auto onTriggered = connect(this, &QMenu::triggered, this, [this, &chosen](QAction* action) {
        chosen = CommandOf(action);
        // Rows that paint themselves do not close the menu on their own.
        close();
    });
    const auto onHide = connect(this, &QMenu::aboutToHide, &loop, &QEventLoop::quit);
    popup(QPoint(x, y));
    // A menu that did not open will not send aboutToHide, and the loop would then have nothing to
    // end it.
    if (isVisible())
        loop.exec();
    if (!self)
        return 0;
    disconnect(onTriggered);
    disconnect(onHide);
    if (flags & TPM_RETURNCMD)
        return chosen;
    if (chosen == 0)
        return FALSE;
    PostMessage(window, WM_COMMAND, chosen, 0);
    return TRUE;
}

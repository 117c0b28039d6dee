#pragma once
// The pop-up menu that the program's menus are built on: commands identified by number,
// separators and sub-menus, items with pictures, items that draw themselves, and a
// synchronous TrackPopupMenu that gives the chosen command.
#include "platform/WindowMessages.h"

#include <QMenu>

#include <functional>

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

class BCMenu : public QMenu {
public:
    using PaintItem = std::function<void(QPainter& painter, const QRect& item)>;

    explicit BCMenu(QWidget* parent = nullptr);

    // Appends a command, a separator (MF_SEPARATOR) or, with MF_POPUP, the sub-menu; the
    // flags MF_CHECKED, MF_GRAYED and MF_DISABLED set the item's state.
    QAction* AppendODMenu(const QString& text, UINT flags, UINT id, const QIcon& icon = {}, QMenu* popup = nullptr);
    // Inserts at the position (appends when out of range) an item that paints itself at
    // the given size; a disabled one cannot be chosen.
    QAction* InsertDrawnItem(int position, UINT id, UINT flags, QSize size, PaintItem paint);
    // Removes (and deletes) every item with the command id.
    BOOL RemoveMenu(UINT id);
    QAction* FindCommand(UINT id) const;
    static UINT CommandOf(const QAction* action);

    // Shows the menu at the screen point and waits for the user. With TPM_RETURNCMD the
    // chosen command (0 for none); without it the choice is posted to the window as
    // WM_COMMAND and the result is TRUE when something was chosen.
    UINT TrackPopupMenu(UINT flags, int x, int y, HWND window);
};

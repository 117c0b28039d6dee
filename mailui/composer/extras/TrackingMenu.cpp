/*
 * Shows a popup menu of tracking choices and carries out the one picked. ShowTrackingMenu runs the
 * three steps in order: Build fills the menu from the mode and the stored notification values, the
 * popup gives back a command, and Apply turns that command into a new mode, a stored value or an
 * opened window. Build and Apply share the command numbers and both ask NotificationAddresses for
 * the address items.
 */
#include "mailui/composer/extras/TrackingMenu.h"

#include "foundation/BCMenu.h"
#include "foundation/IconHandle.h"
#include "foundation/LangLine.h"
#include "mailui/composer/extras/OnlineBridge.h"
#include "mailui/composer/extras/TrackingValues.h"
#include "modules/clients/ComModuleClients.h"

#include <QBitmap>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace {
constexpr UINT kMoreInfoIcon = 8009;

// A 16 x 16 picture of the program's icon with its magenta key made transparent.
QIcon KeyedIcon(UINT id)
{
    HICON icon = LoadIconResource(id);
    QImage image = GetIconImage(icon);
    // Destroyed before the null test, so that the early return does not leak the handle.
    DestroyIcon(icon);
    if (image.isNull())
        return QIcon();
    image = image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(image);
    // A pixmap's mask must have the pixmap's own size, so the key colour is looked for after the
    // scaling.
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(qRgb(255, 0, 255), Qt::MaskInColor)));
    return QIcon(pixmap);
}

UINT Checked(bool on)
{
    return on ? MF_CHECKED : MF_UNCHECKED;
}
} // namespace

TrackingMenu::TrackingMenu(int trackMode)
    : m_mode(trackMode)
{
}

void TrackingMenu::Build(BCMenu& menu) const
{
    const QString notifyAddress = ReadTrackingText(u"CVO_last_selected_email_to_notify2");
    // A missing or unusable value counts as 1 here and in the next line, so a new user has the
    // notice on and sent by tray icon.
    const bool notify = ReadTrackingValue(u"CVO_enable_extra_notify2", 1, 0, 1) != 0;
    const bool byTray = ReadTrackingValue(u"CVO_extra_notify_by_tray_icon2", 1, 0, 1) != 0;
    // Greys the choices of how to notify while the notice is off. Their check marks stay, so the
    // stored choice remains visible.
    const UINT notifyState = notify ? MF_ENABLED : MF_GRAYED;

    menu.AppendODMenu(LangLine(1580), Checked(m_mode == TRACK_ASK), ID_ASK);
    auto* tags = new BCMenu(&menu);
    tags->AppendODMenu(LangLine(1583), MF_GRAYED, ID_TITLE);
    tags->AppendODMenu(QString(), MF_SEPARATOR, 0);
    tags->AppendODMenu(LangLine(1584), Checked(m_mode == TRACK_FOOTER), ID_FOOTER);
    tags->AppendODMenu(LangLine(1585), Checked(m_mode == TRACK_HIDDEN), ID_HIDDEN);
    tags->AppendODMenu(QString(), MF_SEPARATOR, 0);
    tags->AppendODMenu(QString(), MF_SEPARATOR, 0);
    tags->AppendODMenu(LangLine(1660), Checked(notify), ID_NOTIFY);
    tags->AppendODMenu(LangLine(1661), Checked(byTray) | notifyState, ID_BY_TRAY);
    bool addressChecked = false;
    for (const NotificationAddress& item : NotificationAddresses()) {
        // At most one address gets the check, and none while the tray icon is chosen. If an
        // account and a device share the stored address, items 110 and 200 both match, but only
        // 110, the first in the list, is checked.
        const bool check = !byTray && !addressChecked && item.address == notifyAddress;
        addressChecked = addressChecked || check;
        tags->AppendODMenu(LangLine(1662) + QLatin1Char(' ') + item.address, Checked(check) | notifyState,
                           item.command);
    }
    QAction* tagsItem = menu.AppendODMenu(LangLine(1582), MF_POPUP, 0, {}, tags);
    // A sub-menu's own item takes no check from its flags.
    tagsItem->setCheckable(true);
    // Shows on the closed sub-menu that one of its two modes, 0 or 1, is active.
    tagsItem->setChecked(m_mode == TRACK_FOOTER || m_mode == TRACK_HIDDEN);
    menu.AppendODMenu(LangLine(1581), Checked(m_mode == TRACK_NONE), ID_NO_TAGS);
    menu.AppendODMenu(QString(), MF_SEPARATOR, 0);
    menu.AppendODMenu(LangLine(1586), MF_STRING, ID_TRACKED_LIST);
    menu.AppendODMenu(LangLine(1241), MF_STRING, ID_MORE_INFO, KeyedIcon(kMoreInfoIcon));
}

int TrackingMenu::Apply(UINT command, QWidget* owner)
{
    switch (command) {
    case ID_NO_TAGS:
        m_mode = TRACK_NONE;
        break;
    case ID_ASK:
        m_mode = TRACK_ASK;
        break;
    case ID_FOOTER:
        m_mode = TRACK_FOOTER;
        break;
    case ID_HIDDEN:
        m_mode = TRACK_HIDDEN;
        break;
    case ID_NOTIFY:
        // Flips the stored value, read with the same default as in Build: with nothing stored it
        // counts as 1, so the first choice writes 0.
        WriteTrackingValue(u"CVO_enable_extra_notify2",
                           ReadTrackingValue(u"CVO_enable_extra_notify2", 1, 0, 1) != 0 ? 0 : 1);
        break;
    case ID_BY_TRAY:
        WriteTrackingValue(u"CVO_extra_notify_by_tray_icon2", 1);
        break;
    case ID_TRACKED_LIST:
        OnlineShowTrackedEmails(TheOnlineLogin(), owner);
        break;
    case ID_MORE_INFO:
        OpenUrlViaCommonFun(LangLine(1595));
        break;
    default:
        // Addresses have no fixed command, so the list is read again and searched. A command of 0
        // from a dismissed menu matches no item and changes no notification value.
        for (const NotificationAddress& item : NotificationAddresses()) {
            if (item.command == command) {
                WriteTrackingText(u"CVO_last_selected_email_to_notify2", item.address);
                // Tray icon and address exclude each other: Build checks an address only when this
                // value is 0, and ID_BY_TRAY sets it back to 1.
                WriteTrackingValue(u"CVO_extra_notify_by_tray_icon2", 0);
                break;
            }
        }
        break;
    }
    // Reached after every command; those that are not about the mode write back the one given to
    // the constructor.
    WriteTrackingValue(u"Track_mail_sel", m_mode);
    return m_mode;
}

int ShowTrackingMenu(QWidget* button, int trackMode)
{
    TrackingMenu tracking(trackMode);
    BCMenu menu(button);
    tracking.Build(menu);
    // Without a button the menu opens at the screen position (0, 0).
    const QPoint below = button ? button->mapToGlobal(QPoint(0, button->height())) : QPoint();
    // TPM_RETURNCMD makes the call wait and return the chosen command, or 0, instead of sending it
    // to a window.
    const UINT command = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, below.x(), below.y(), 0);
    return tracking.Apply(command, button ? button->window() : nullptr);
}

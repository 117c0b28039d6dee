#pragma once
// The composer's "Message tracking" menu: the standing tracking mode for every message and
// the first-read notification, by tray icon or by e-mail to one of the user's addresses.
#include "platform/WinTypes.h"

class BCMenu;
class QWidget;

// Shows the menu below the left edge of the button, applies the choice and gives the new
// tracking mode; "Track_mail_sel" is written with it also when the menu is dismissed.
int ShowTrackingMenu(QWidget* button, int trackMode);

// The menu's contents and the effect of its commands, apart from showing it.
class TrackingMenu {
public:
    static constexpr UINT ID_NO_TAGS = 1;
    static constexpr UINT ID_ASK = 2;
    static constexpr UINT ID_TRACKED_LIST = 5;
    static constexpr UINT ID_MORE_INFO = 6;
    static constexpr UINT ID_TITLE = 100;
    static constexpr UINT ID_FOOTER = 101;
    static constexpr UINT ID_HIDDEN = 102;
    static constexpr UINT ID_NOTIFY = 105;
    static constexpr UINT ID_BY_TRAY = 106;

    explicit TrackingMenu(int trackMode);

    // Fills an empty menu from the stored notification choices.
    void Build(BCMenu& menu) const;
    // Applies a chosen command (0 for none) and writes "Track_mail_sel"; the tracked
    // messages list is opened for the owner window. Gives the new mode.
    int Apply(UINT command, QWidget* owner);

private:
    int m_mode;
};

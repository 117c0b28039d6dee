#pragma once
// What the tray needs of the main window: its state for the menu's grey items, showing and
// hiding it, and the commands of the tray menu that the window carries out itself.
#include "platform/WindowMessages.h"

class ITrayOwner {
public:
    virtual ~ITrayOwner() = default;
    // The window that owns the tray's icons and balloons.
    virtual HWND OwnerWindow() const = 0;
    virtual bool IsWindowShown() const = 0;
    // Access protection is on and the program is locked.
    virtual bool IsLocked() const = 0;
    virtual bool IsAboutPageHidden() const = 0;
    virtual bool IsMailCheckRunning() const = 0;
    virtual void ShowFromTray() = 0;
    virtual void HideWindow() = 0;
    // Pausing or resuming the background activity (the mail check waits while paused).
    virtual void SetBackgroundPaused(bool paused) = 0;
    // Lock (32776), exit (32771), About (32774), mail the author (32779), check now
    // (32782), customise (32783) and the external reader (33028).
    virtual void OnTrayCommand(UINT id) = 0;
    // Timer 5, every 12 hours: the background update and backup launches.
    virtual void RunBackgroundLaunches() = 0;
    // Timer 10 while not paused: the online service's read poll.
    virtual void StartOnlineReadPoll() = 0;
};

#pragma once
// The main window's side of the tray: answers the tray's questions from the window and
// carries out the tray menu's commands on it.
#include "shell/ITrayOwner.h"

class CPropertyAPPLICATION;

class CMainWindowTray : public ITrayOwner {
public:
    explicit CMainWindowTray(CPropertyAPPLICATION& window) : m_window(window) {}

    HWND OwnerWindow() const override;
    bool IsWindowShown() const override;
    bool IsLocked() const override;
    bool IsAboutPageHidden() const override;
    bool IsMailCheckRunning() const override;
    void ShowFromTray() override;
    void HideWindow() override;
    void SetBackgroundPaused(bool paused) override;
    void OnTrayCommand(UINT id) override;
    void RunBackgroundLaunches() override;
    void StartOnlineReadPoll() override;

private:
    CPropertyAPPLICATION& m_window;
};

#pragma once
// The calendar's page in the main window: a row of command buttons over the calendar's main
// window. It stays hidden until the host has placed it in its page, and Enter on it only
// beeps: the page is no dialog that a key could close.
#include "platform/WindowHandle.h"

#include <QWidget>

#include <array>

class CComplexCalendar;
class CTrackLookButton;
class QFrame;
class QGroupBox;

class CPluginDialog : public QWidget {
public:
    enum ControlId {
        idNewEvent = 8003,
        idNewTask = 8004,
        idEdit = 8005,
        idDelete = 8006,
        idDayView = 8007,
        idWeekView = 8008,
        idMultiWeekView = 8009,
        idMonthView = 8010,
        idPlaceholder = 8002,
        idSeparator = 1118,
        idMainWindow = 101,
    };
    static constexpr int BUTTON_ROW_HEIGHT = 44;

    CPluginDialog();
    ~CPluginDialog() override;

    HWND Handle() const { return m_window.Handle(); }
    // Makes the main window over the placeholder.
    void CreateMainWindow();
    CComplexCalendar* MainWindow() const { return m_mainWindow; }
    CTrackLookButton* Button(int id) const;
    // Until set, every attempt to show the page is refused.
    void AllowShowing() { m_bShowAllowed = true; }
    bool IsShowingAllowed() const { return m_bShowAllowed; }
    // A button's command, forwarded to the active view.
    void RunCommand(int id);
    // The view that became active (101-104): its button is drawn pressed.
    void OnActiveViewChanged(int viewCode);

    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The buttons by their anchors, the placeholder and the main window below them.
    void LayoutControls();
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    struct CommandButton {
        int id;
        const char* text;
        UINT icon;
        int width;
        int height;
        int left;
        int right;
    };
    static const std::array<CommandButton, 8> s_buttons;

    std::array<CTrackLookButton*, 8> m_buttons{};
    QFrame* m_separator;
    QGroupBox* m_placeholder;
    CComplexCalendar* m_mainWindow = nullptr;
    bool m_bShowAllowed = false;
    WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
};

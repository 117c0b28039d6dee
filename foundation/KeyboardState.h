#pragma once
// The state of the modifier keys for code that changes its behaviour while the user holds
// one down. Tests set the state; otherwise the window system is asked (from the GUI
// thread; other threads see no key held).
#include <optional>

class KeyboardState {
public:
    // Whether Shift is held down now; false without a window system.
    static bool IsShiftDown();
    // Replaces the window system's answer until called again with nullopt.
    static void SetShiftDown(std::optional<bool> down);
};

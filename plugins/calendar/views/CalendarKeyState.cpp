/*
 * Answers whether a key or button is down right now, from a replacement source if one is set,
 * otherwise from Qt, and for Esc from the last reported press or release.
 */
#include "plugins/calendar/views/CalendarKeyState.h"

#include <QGuiApplication>

namespace {
std::function<bool(CalendarKey)>& Source()
{
    // A static inside the function is built on first use, whatever the initialization order of
    // other files.
    static std::function<bool(CalendarKey)> source;
    return source;
}
bool g_escapeDown = false;
} // namespace

bool IsCalendarKeyDown(CalendarKey key)
{
    if (Source())
        return Source()(key);
    switch (key) {
    case CalendarKey::Control:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    case CalendarKey::Shift:
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    case CalendarKey::Escape:
        return g_escapeDown;
    case CalendarKey::RightButton:
        return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
    }
    return false;
}

void SetCalendarKeyStateSource(std::function<bool(CalendarKey)> source)
{
    Source() = std::move(source);
}

void NoteEscapeKey(bool down)
{
    g_escapeDown = down;
}

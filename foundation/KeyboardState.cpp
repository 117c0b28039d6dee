#include "foundation/KeyboardState.h"

#include <QGuiApplication>
#include <QThread>

#include <atomic>

namespace {
// -1: ask the window system; 0 or 1: the state that was set.
std::atomic<int> g_shiftDown{-1};
} // namespace

bool KeyboardState::IsShiftDown()
{
    const int set = g_shiftDown.load();
    if (set >= 0)
        return set != 0;
    // The window system is asked from the GUI thread only.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<const QGuiApplication*>(app) || QThread::currentThread() != app->thread())
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void KeyboardState::SetShiftDown(std::optional<bool> down)
{
    g_shiftDown.store(down ? int(*down) : -1);
}

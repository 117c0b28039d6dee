#pragma once
// The keys and buttons a drag looks at while it runs, asked at the moment (not from the
// event that is being handled). Tests replace the source to hold keys down.
#include <functional>

enum class CalendarKey { Control, Shift, Escape, RightButton };

bool IsCalendarKeyDown(CalendarKey key);
// Null returns to the real keyboard and mouse.
void SetCalendarKeyStateSource(std::function<bool(CalendarKey)> source);
// The views report Esc presses and releases here: the window system keeps no state of it.
void NoteEscapeKey(bool down);

#pragma once
// The process-wide queue through which any thread asks the main window to show a balloon
// tip; the main window's timer takes the requests one by one. The queue owns what it
// holds. Requests of kind 1 replace each other; requests of kind 0 all stay, up to
// MAX_QUEUED_BALLOONS, beyond which the oldest of them is dropped.
#include "foundation/CBalloonThreadInfo.h"

#include <memory>

constexpr size_t MAX_QUEUED_BALLOONS = 64;

void QueueBalloon(const QString& title, const QString& content, int kind, const POINT* anchor, int timeoutMs,
                  int icon, DWORD options, HWND parent, const QString& url);
// The oldest waiting request, or null. With keepReplaceable a first request of kind 1
// stays queued (the tray holds new-mail balloons back while a mail check runs).
std::unique_ptr<CBalloonThreadInfo> TakeQueuedBalloon(bool keepReplaceable = false);
// Deletes every waiting request (at exit).
void ClearBalloonQueue();

/*
 * Keeps balloon requests for the whole process in one deque behind one lock. QueueBalloon fills in
 * a request, then removes whatever it displaces and appends it under a single hold of the lock, so
 * other threads do not see a half-made change. TakeQueuedBalloon hands the front request and its
 * ownership to the caller.
 */
#include "foundation/BalloonQueue.h"

#include "foundation/CSafeCriticalSection.h"
#include "foundation/RegistryAccess.h"

#include <QLoggingCategory>

#include <algorithm>
#include <deque>

Q_LOGGING_CATEGORY(lcBalloons, "calvoro.balloons")

namespace {
struct Queue {
    CCriticalSection lock;
    std::deque<std::unique_ptr<CBalloonThreadInfo>> requests;
};

Queue& TheQueue()
{
    // Created on first use; C++ lets only one thread run this initialisation, so the first callers
    // may come from different threads.
    static Queue queue;
    return queue;
}
} // namespace

void QueueBalloon(const QString& title, const QString& content, int kind, const POINT* anchor, int timeoutMs,
                  int icon, DWORD options, HWND parent, const QString& url)
{
    auto request = std::make_unique<CBalloonThreadInfo>();
    request->x = anchor ? anchor->x : 0;
    request->y = anchor ? anchor->y : 0;
    request->icon = icon;
    request->options = options;
    request->parent = parent;
    request->timeoutMs = timeoutMs;
    request->url = url;
    request->title = title;
    request->content = content;
    request->kind = kind;

    // Position (0, 0) means no anchor, so a real anchor at that exact point is treated the same
    // way. These registry reads happen before the lock is taken and do not hold up other threads.
    if (request->x == 0 && request->y == 0
        && ReadRegInt(u"_SETUP_OGOLNE_BALLOON_DONT_USE_STANDARD_TRICKS", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER)
            != 0) {
        request->x = ReadRegInt(u"_SETUP_OGOLNE_BALLOON_cX", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        request->y = ReadRegInt(u"_SETUP_OGOLNE_BALLOON_cY", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }

    Queue& queue = TheQueue();
    CSafeCriticalSection guard(queue.lock, TRUE);
    auto& requests = queue.requests;
    if (kind == 1) {
        // At most one request of kind 1 waits at a time, so erasing the first match is enough. The
        // new one joins the back and does not inherit the old one's place.
        auto waiting = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r->kind == 1; });
        if (waiting != requests.end())
            requests.erase(waiting);
    } else if (kind == 0) {
        // Nobody may be emptying the queue (the main window's timer stopped): keep it bounded.
        const auto kindZero = std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r->kind == 0; });
        // Checked before the new request is added: with 64 waiting, the oldest goes and the count
        // returns to 64. Other kinds do not count towards the limit.
        if (static_cast<size_t>(kindZero) >= MAX_QUEUED_BALLOONS) {
            auto oldest = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r->kind == 0; });
            qCWarning(lcBalloons) << "balloon queue full, dropping" << (*oldest)->title;
            requests.erase(oldest);
        }
    }
    requests.push_back(std::move(request));
}

std::unique_ptr<CBalloonThreadInfo> TakeQueuedBalloon(bool keepReplaceable)
{
    Queue& queue = TheQueue();
    CSafeCriticalSection guard(queue.lock, TRUE);
    // Only the front is examined, so a kind 1 request held back here also holds back those queued
    // behind it.
    if (queue.requests.empty() || (keepReplaceable && queue.requests.front()->kind == 1))
        return nullptr;
    auto first = std::move(queue.requests.front());
    queue.requests.pop_front();
    return first;
}

void ClearBalloonQueue()
{
    Queue& queue = TheQueue();
    CSafeCriticalSection guard(queue.lock, TRUE);
    queue.requests.clear();
}

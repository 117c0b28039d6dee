/*
 * Carries messages between threads through one queue per thread. Posted messages go to a list that
 * DispatchAll works off from the owner's event loop. Sends go to a second list, and the sender
 * blocks until the owner has delivered its message through WindowTable and Complete has stored the
 * result; meanwhile it answers sends made to itself. One mutex guards the lists and flags. It is
 * released before a message is delivered or another queue is locked, because handlers may come
 * back into this queue.
 */
#include "platform/ThreadMessageQueue.h"

#include "platform/WindowTable.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <chrono>

namespace {
// Other threads may hold the queue longer than its thread lives, so the thread's end closes it
// here and does not wait for the last reference.
struct QueueHolder {
    std::shared_ptr<ThreadMessageQueue> queue;
    ~QueueHolder()
    {
        if (queue)
            queue->Close();
    }
};
} // namespace

std::shared_ptr<ThreadMessageQueue> ThreadMessageQueue::Current()
{
    thread_local QueueHolder holder;
    if (!holder.queue)
        holder.queue = std::make_shared<ThreadMessageQueue>();
    return holder.queue;
}

// The QObject belongs to the thread that constructs the queue, which is what makes WakeOwner's
// queued calls run there. It has no parent; Close deletes it.
ThreadMessageQueue::ThreadMessageQueue()
    : m_owner(std::this_thread::get_id())
    , m_dispatcher(new QObject)
{
}

ThreadMessageQueue::~ThreadMessageQueue()
{
    Close();
}

bool ThreadMessageQueue::Post(const MSG& message)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_posted.push_back(message);
    }
    m_changed.notify_all();
    // WakeOwner takes the same mutex, which is not recursive, so the lock above must be gone by
    // now.
    WakeOwner();
    return true;
}

LRESULT ThreadMessageQueue::Send(const MSG& message, const std::function<bool()>& giveUp)
{
    auto own = Current();
    auto request = std::make_shared<SendRequest>();
    request->message = message;
    request->sender = own;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return 0;
        m_sends.push_back(request);
        ++m_changes;
    }
    m_changed.notify_all();
    WakeOwner();
    bool gaveUp = false;
    own->WaitAnsweringSends(
        [&] {
            // An answer that is already there wins over giveUp. After giving up, the shared
            // request stays alive in the owner's list until it is handled.
            gaveUp = !request->done && giveUp && giveUp();
            return request->done || gaveUp;
        },
        INFINITE_WAIT);
    return gaveUp ? 0 : request->result;
}

void ThreadMessageQueue::Complete(SendRequest& request, LRESULT result)
{
    const auto sender = request.sender;
    request.result = result;
    {
        // done and the count change under the sender's lock, so a sender about to sleep either
        // sees the new count or gets the signal. result must be stored before done.
        std::lock_guard lock(sender->m_mutex);
        request.done = true;
        ++sender->m_changes;
    }
    sender->m_changed.notify_all();
}

bool ThreadMessageQueue::HasWaitingSends()
{
    std::lock_guard lock(m_mutex);
    return !m_sends.empty();
}

void ThreadMessageQueue::AnswerSends()
{
    for (;;) {
        // Taken out one at a time and delivered without the lock: the handler may call AnswerSends
        // again, which then goes on with the next request.
        std::shared_ptr<SendRequest> request;
        {
            std::lock_guard lock(m_mutex);
            if (m_sends.empty())
                return;
            request = m_sends.front();
            m_sends.pop_front();
        }
        Complete(*request, WindowTable::Instance().Deliver(request->message));
    }
}

bool ThreadMessageQueue::WaitAnsweringSends(const std::function<bool()>& condition, DWORD timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        AnswerSends();
        // Remembered before the condition runs, so an answer arriving between that check and the
        // sleep makes the count differ and ends the sleep at once.
        uint64_t seen = 0;
        {
            std::lock_guard lock(m_mutex);
            seen = m_changes;
        }
        // Outside the lock: a condition that posts to this thread's windows (a character
        // whose requests complete while it says goodbye) would otherwise lock itself out.
        if (condition())
            return true;
        if (timeoutMs != INFINITE_WAIT && Clock::now() >= deadline)
            return false;
        // Conditions on other threads' state do not signal this queue, so look again
        // after a short while; a send to this thread or an answer to its own looks at once.
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(10), [&] { return m_changes != seen || !m_sends.empty(); });
    }
}

bool ThreadMessageQueue::Peek(MSG* out, HWND window, UINT first, UINT last, bool remove)
{
    AnswerSends();
    std::lock_guard lock(m_mutex);
    const bool allMessages = first == 0 && last == 0;
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        const bool inRange = allMessages || (it->message >= first && it->message <= last);
        const bool forWindow = window == 0 || it->hwnd == window;
        // A filter of 10..20 passes over message 5 and leaves it queued, yet finds a WM_QUIT
        // behind it.
        if (it->message == WM_QUIT || (inRange && forWindow)) {
            if (out)
                *out = *it;
            if (remove)
                m_posted.erase(it);
            return true;
        }
    }
    return false;
}

void ThreadMessageQueue::DispatchAll()
{
    size_t pending = 0;
    {
        std::lock_guard lock(m_mutex);
        // Cleared before the work, so a post made during it can queue a new wake.
        m_wakePending = false;
        pending = m_posted.size();
    }
    AnswerSends();
    // Only what was queued on entry: a window that posts to itself must not starve the
    // rest of the event loop.
    for (; pending > 0; --pending) {
        MSG message;
        {
            std::lock_guard lock(m_mutex);
            // A handler may have taken messages itself through Peek, so fewer can be left than
            // were counted.
            if (m_posted.empty())
                return;
            message = m_posted.front();
            m_posted.pop_front();
        }
        if (message.message == WM_QUIT) {
            Quit(static_cast<int>(message.wParam));
            return;
        }
        WindowTable::Instance().Deliver(message);
    }
    bool more = false;
    {
        std::lock_guard lock(m_mutex);
        more = !m_posted.empty();
    }
    if (more)
        WakeOwner();
}

void ThreadMessageQueue::CancelSendsTo(HWND window)
{
    // Collected first, since Complete locks the sender's queue, and two threads each holding their
    // own lock while wanting the other's would block for good.
    std::vector<std::shared_ptr<SendRequest>> cancelled;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_sends.begin(); it != m_sends.end();) {
            if ((*it)->message.hwnd == window) {
                cancelled.push_back(*it);
                it = m_sends.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& request : cancelled)
        Complete(*request, 0);
}

void ThreadMessageQueue::PushLoop(QEventLoop* loop)
{
    std::lock_guard lock(m_mutex);
    m_loops.push_back(loop);
}

void ThreadMessageQueue::PopLoop(QEventLoop* loop)
{
    std::lock_guard lock(m_mutex);
    std::erase(m_loops, loop);
}

void ThreadMessageQueue::Quit(int code)
{
    std::vector<QEventLoop*> loops;
    {
        std::lock_guard lock(m_mutex);
        loops = m_loops;
    }
    if (!loops.empty()) {
        for (auto* loop : loops)
            loop->exit(code);
    } else if (QCoreApplication::instance()
               && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QCoreApplication::exit(code);
    } else {
        QThread::currentThread()->exit(code);
    }
}

void ThreadMessageQueue::WakeOwner()
{
    std::lock_guard lock(m_mutex);
    // Ten posts before the event loop gets round to them cause one queued call.
    if (m_wakePending || m_closed || !m_dispatcher)
        return;
    m_wakePending = true;
    // Posted under the lock so that Close cannot delete the dispatcher meanwhile.
    std::weak_ptr<ThreadMessageQueue> weak = weak_from_this();
    QMetaObject::invokeMethod(
        m_dispatcher,
        [weak] {
            if (auto queue = weak.lock())
                queue->DispatchAll();
        },
        Qt::QueuedConnection);
}

void ThreadMessageQueue::Close()
{
    std::deque<std::shared_ptr<SendRequest>> waiting;
    QObject* dispatcher = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        m_closed = true;
        waiting.swap(m_sends);
        m_posted.clear();
        dispatcher = m_dispatcher;
        m_dispatcher = nullptr;
    }
    // Senders would otherwise wait for an answer from a thread that no longer gives one.
    for (auto& request : waiting)
        Complete(*request, 0);
    delete dispatcher;
}

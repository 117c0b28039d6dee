#pragma once
// The message queue of one thread (internal to the messaging layer; clients use
// platform/Messaging.h). It holds the messages posted to the thread's windows and the
// sends from other threads that wait for an answer. A thread that waits for the answer to
// its own send keeps answering sends made to it, so two threads sending to each other
// never lock up. When the thread runs a Qt event loop, queued work is handed to it there.
#include "platform/WindowMessages.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QEventLoop;
class QObject;

class ThreadMessageQueue : public std::enable_shared_from_this<ThreadMessageQueue> {
public:
    struct SendRequest {
        MSG message;
        LRESULT result = 0;
        // Set after result, once the answer is there; read without the sender's lock.
        std::atomic<bool> done{false};
        std::shared_ptr<ThreadMessageQueue> sender;
    };

    // The queue of the calling thread, made on first use; closed when the thread ends.
    static std::shared_ptr<ThreadMessageQueue> Current();

    ThreadMessageQueue();
    ~ThreadMessageQueue();
    ThreadMessageQueue(const ThreadMessageQueue&) = delete;
    ThreadMessageQueue& operator=(const ThreadMessageQueue&) = delete;

    bool IsOwnedByCallingThread() const { return m_owner == std::this_thread::get_id(); }

    // From any thread. FALSE when the owning thread has ended.
    bool Post(const MSG& message);
    // From another thread: queues the send and waits (answering the caller's own incoming
    // sends meanwhile) until the owner has handled it or has ended (then 0), or until
    // giveUp, when given, holds (then 0; the send is still handled later).
    LRESULT Send(const MSG& message, const std::function<bool()>& giveUp = {});

    // On the owning thread: answers every waiting send.
    void AnswerSends();
    // Whether a send from another thread waits for an answer, without answering it.
    bool HasWaitingSends();
    // On the owning thread: answers sends, then takes the first posted message within the
    // filter (0 window and 0..0 range mean all). WM_QUIT always matches.
    bool Peek(MSG* out, HWND window, UINT first, UINT last, bool remove);
    // Waits until the condition holds or the time is up, answering sends meanwhile.
    // INFINITE_WAIT waits without limit. TRUE when the condition held. The condition runs
    // without the queue's lock, so it may post or send to this thread's own windows.
    bool WaitAnsweringSends(const std::function<bool()>& condition, DWORD timeoutMs);
    // Dispatches everything queued; stops after a WM_QUIT, which ends the thread's loops.
    void DispatchAll();
    // Answers the waiting sends to one window with 0 (the window is going away).
    void CancelSendsTo(HWND window);

    // Loops run by RunMessageLoop, which WM_QUIT ends.
    void PushLoop(QEventLoop* loop);
    void PopLoop(QEventLoop* loop);

    void Close();

    static constexpr DWORD INFINITE_WAIT = 0xFFFFFFFF;

private:
    void WakeOwner();
    void Complete(SendRequest& request, LRESULT result);
    void Quit(int code);

    const std::thread::id m_owner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<SendRequest>> m_sends;
    std::deque<MSG> m_posted;
    std::vector<QEventLoop*> m_loops;
    QObject* m_dispatcher = nullptr;
    // Counts what may end a wait: a send to this thread, an answer to one of its sends.
    uint64_t m_changes = 0;
    bool m_wakePending = false;
    bool m_closed = false;
};

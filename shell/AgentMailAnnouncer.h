#pragma once
// The main window's announcement of new mail by the animated character: made on demand,
// it plays a gesture and speaks at most once a minute, then hides, and goes away once its
// hide has finished. GUI thread only.
#include "platform/WindowMessages.h"

#include <cstdint>
#include <memory>

class CMsAgent;
struct MSAGENT_REQUEST_DONE;

class AgentMailAnnouncer {
public:
    // Request completions go to window as WM_AGENT_REQUEST_DONE.
    explicit AgentMailAnnouncer(HWND window);
    ~AgentMailAnnouncer();
    AgentMailAnnouncer(const AgentMailAnnouncer&) = delete;
    AgentMailAnnouncer& operator=(const AgentMailAnnouncer&) = delete;

    // WM_AGENT_ANNOUNCE_MAIL.
    void Announce(bool emailPageVisible);
    // WM_AGENT_REQUEST_DONE: wParam the finished request; the record is deleted here.
    void OnRequestDone(long requestId, MSAGENT_REQUEST_DONE* record, bool emailPageVisible);

    CMsAgent* Agent() const { return m_agent.get(); }
    long AnnounceRequest() const { return m_announceRequest; }
    long HideRequest() const { return m_hideRequest; }

private:
    // The character goes; the next announcement makes a new one.
    void Release();

    HWND m_window;
    std::unique_ptr<CMsAgent> m_agent;
    long m_announceRequest = -1;
    long m_hideRequest = -1;
    bool m_announcedOnce = false;
    int64_t m_lastAnnounceMs = 0;
};

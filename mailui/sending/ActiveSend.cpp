/*
 * Keeps one program-wide list of the sessions whose ActiveSend objects are alive: the constructor
 * adds the session's address, the destructor takes it out, and CancelAll and Count read the list.
 * The sessions stay owned by the callers.
 */
#include "mailui/sending/ActiveSend.h"

#include "mail/smtp/SmtpSession.h"

#include <algorithm>
#include <vector>

namespace {
// Touched on the window thread only.
std::vector<SmtpSession*>& Running()
{
    static std::vector<SmtpSession*> sessions;
    return sessions;
}
} // namespace

ActiveSend::ActiveSend(SmtpSession& session)
    : m_session(session)
{
    Running().push_back(&session);
}

ActiveSend::~ActiveSend()
{
    auto& running = Running();
    running.erase(std::remove(running.begin(), running.end(), &m_session), running.end());
}

int ActiveSend::CancelAll()
{
    for (SmtpSession* session : Running())
        session->Cancel();
    return int(Running().size());
}

int ActiveSend::Count()
{
    return int(Running().size());
}

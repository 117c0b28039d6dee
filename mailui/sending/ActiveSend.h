#pragma once
// The SMTP dialogues that run on the window thread. Each registers its session while it
// runs, so that the program's shut-down can end them at once, before it takes away what
// they use (their windows, their temporary files).
class SmtpSession;

class ActiveSend {
public:
    explicit ActiveSend(SmtpSession& session);
    ~ActiveSend();
    ActiveSend(const ActiveSend&) = delete;
    ActiveSend& operator=(const ActiveSend&) = delete;

    // Cancels every running dialogue; gives how many there were.
    static int CancelAll();
    static int Count();

private:
    SmtpSession& m_session;
};

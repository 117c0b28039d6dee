#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

// A plain TCP peer on a loopback port that plays one scripted conversation, for the faults
// a real POP3 server does not produce.
class ScriptedPop3Peer {
public:
    ScriptedPop3Peer();
    ~ScriptedPop3Peer();
    ScriptedPop3Peer(const ScriptedPop3Peer&) = delete;
    ScriptedPop3Peer& operator=(const ScriptedPop3Peer&) = delete;

    uint16_t Port() const { return m_port; }
    // Accepts one connection and runs the script on its own thread.
    void Serve(std::function<void(ScriptedPop3Peer&)> script);
    void Join();

    // false when the client is gone.
    bool Send(const std::string& bytes);
    // Sends the text again and again until the client is gone: a reply without an end.
    void SendEndlessly(const std::string& text);
    // The next line the client sent, without CR LF; "" when it closed.
    std::string ReadLine();
    void Close();
    // Every line the client sent.
    const std::string& Received() const { return m_received; }

private:
    int m_listener = -1;
    int m_connection = -1;
    uint16_t m_port = 0;
    std::string m_pending;
    std::string m_received;
    std::thread m_thread;
};

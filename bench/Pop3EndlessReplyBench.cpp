// Peak memory of the process while a POP3 LIST that never ends is read and fails: the
// server sends list lines without the final dot until the client gives up.
#include "mail/accounts/CPop3Connection.h"
#include "mail/tests/ScriptedPop3Peer.h"
#include "platform/WinSock.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The process's peak resident set (VmHWM) in kB.
long PeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main()
{
    ScriptedPop3Peer peer;
    peer.Serve([](ScriptedPop3Peer& p) {
        p.Send("+OK ready\r\n");
        p.ReadLine();
        p.Send("+OK\r\n");
        p.ReadLine();
        p.Send("+OK logged in\r\n");
        p.ReadLine();
        p.Send("+OK endless\r\n");
        std::string lines;
        for (int i = 0; i < 4096; ++i)
            lines += std::to_string(i + 1) + " 4096\r\n";
        p.SendEndlessly(lines);
    });
    CPop3Connection pop(30000);
    if (!pop.Connect(u"127.0.0.1", peer.Port(), POP3_SECURITY_NONE) || !pop.Login("user", "secret")) {
        std::fprintf(stderr, "no session with the peer\n");
        return 1;
    }
    const bool listed = pop.List();
    const int error = WSAGetLastError();
    const qsizetype kept = pop.GetServerReply().size();
    peer.Join();
    if (listed || error != WSAEMSGSIZE) {
        std::fprintf(stderr, "the endless LIST did not fail at the limit (error %d)\n", error);
        return 1;
    }
    std::printf("kept reply: %lld characters\n", static_cast<long long>(kept));
    std::printf("bench pop3_endless_reply_peak_mb: %.1f MB (target <= 300)\n", double(PeakKb()) / 1024.0);
    return 0;
}

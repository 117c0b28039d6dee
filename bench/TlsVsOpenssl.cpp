// 100 MB over loopback TLS read by our socket (1 KB and 64 KB reads) and by the openssl
// tool's client in the same run, from the same kind of server.
#include "foundation/CSslSocket.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestCertificates.h"
#include "testsupport/TlsTestPeer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A whole number of the server's 64 KB chunks, 1,600 of them, so the bytes sent come to exactly
// this total and the client can compare for equality.
constexpr size_t kTotal = 100u * 1024 * 1024;

// Gives the peer its script: handshake, the whole volume, then the closing alert. Callers start
// their client afterwards and join the peer when it is done.
void ServeVolume(TlsTestPeer& peer)
{
    peer.Serve([](TlsTestPeer& server) {
        if (!server.Handshake())
            return;
        server.Flush();
        const std::string chunk(64 * 1024, 'z');
        for (size_t sent = 0; sent < kTotal; sent += chunk.size()) {
            server.Write(chunk);
            // Flushing after each chunk keeps the volume from piling up in memory, and a failed
            // flush ends the script early.
            if (!server.Flush())
                return;
        }
        // Tells the client that the stream ended on purpose, which ends its read loop.
        server.SendCloseNotify();
    });
}

// The steady clock is not moved by changes to the system time.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The time runs from creating the socket to the end of the stream, so it includes the connection
// and handshake; closing and joining come after it.
double OurClient(const TestCertificates& certificates, int readSize)
{
    TlsTestPeer peer(certificates.ServerCert(), certificates.ServerKey());
    ServeVolume(peer);
    const auto start = std::chrono::steady_clock::now();
    CSslSocket socket;
    size_t received = 0;
    if (socket.Create() && socket.Connect(u"localhost", peer.Port())) {
        std::vector<char> buffer(static_cast<size_t>(readSize));
        int got;
        while ((got = socket.Receive(buffer.data(), readSize)) > 0)
            received += size_t(got);
    }
    const double seconds = Seconds(start);
    socket.Close();
    peer.Join();
    if (received != kTotal)
        std::fprintf(stderr, "our client received %zu of %zu bytes\n", received, kTotal);
    return seconds;
}

// The time also includes starting the tool and waiting for it to exit. With -quiet the tool prints
// no session details and does not stop when its input ends.
double OpensslClient(const TestCertificates& certificates)
{
    TlsTestPeer peer(certificates.ServerCert(), certificates.ServerKey());
    ServeVolume(peer);
    const auto start = std::chrono::steady_clock::now();
    ChildProcess::Run({"openssl", "s_client", "-quiet", "-connect", "127.0.0.1:" + std::to_string(peer.Port())},
                      "/dev/null");
    const double seconds = Seconds(start);
    peer.Join();
    return seconds;
}

} // namespace

int main()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "calvoro-bench-tls";
    TestCertificates certificates;
    if (!certificates.Create(folder.string())) {
        std::fprintf(stderr, "cannot make test certificates\n");
        return 1;
    }
    // Set before either client runs, so that both can find the test authority; the openssl process
    // inherits it.
    setenv("SSL_CERT_FILE", certificates.CaFile().c_str(), 1);
    const double openssl = OpensslClient(certificates);
    const double small = OurClient(certificates, 1024);
    const double large = OurClient(certificates, 64 * 1024);
    std::filesystem::remove_all(folder);
    std::printf("bench tls_vs_openssl_1k: %.2f ratio (target <= 1.5)\n", small / openssl);
    std::printf("bench tls_vs_openssl_64k: %.2f ratio (target <= 1.5)\n", large / openssl);
    // The larger ratio counts: with 0.5 s for openssl, 0.6 s and 0.7 s give 1.20 and 1.40, and
    // this line shows 1.40.
    std::printf("bench tls_vs_openssl: %.2f ratio (target <= 1.5)\n", std::max(small, large) / openssl);
    return 0;
}

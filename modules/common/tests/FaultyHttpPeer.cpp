/*
 * Runs a small Python server as a child process, with its script and logs in a temporary folder.
 * Start has to succeed before Url gives a usable address. The script logs each complete request
 * head, and Received reads that log back.
 */
#include "FaultyHttpPeer.h"

#include "testsupport/LoopbackPort.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>

namespace {
// Each connection gets its own thread and one answer. The request is logged before the answer is
// sent, so a client that has its answer will find the request in Received; the lock keeps parallel
// entries from mixing.
const char kScript[] = R"(import socket, sys, threading
port, log = int(sys.argv[1]), sys.argv[2]
lock = threading.Lock()

def wait_for_close(c):
    while c.recv(4096):
        pass

def serve(c):
    request = b''
    while b'\r\n\r\n' not in request:
        more = c.recv(4096)
        if not more:
            return
        request += more
    with lock, open(log, 'ab') as f:
        f.write(request)
    path = request.split(b' ')[1]
    if path == b'/whole':
        c.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n' + b'w' * 1000)
        wait_for_close(c)
    elif path == b'/drop':
        c.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n' + b'w' * 500)
    elif path == b'/surplus':
        c.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n' + b's' * 2500)
        wait_for_close(c)
    elif path == b'/nolength':
        c.sendall(b'HTTP/1.0 200 OK\r\n\r\n' + b'n' * 1000)
    elif path == b'/huge':
        c.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\nabc')
        wait_for_close(c)
    else:
        wait_for_close(c)
    c.close()

server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', port))
server.listen(8)
while True:
    connection, _ = server.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
)";
} // namespace

FaultyHttpPeer::~FaultyHttpPeer()
{
    // The process stops first so that it no longer uses the folder being removed.
    m_process.Stop();
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

bool FaultyHttpPeer::Start()
{
    // mkdtemp replaces the X characters in place, hence a writable array.
    char folder[] = "/tmp/calvoro-httppeer-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    m_folder = folder;
    std::ofstream(m_folder + "/peer.py") << kScript;
    // Another program may take the port between the lookup and the script's bind, so up to five
    // ports are tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = FreeLoopbackPort();
        if (!m_process.Start({"python3", m_folder + "/peer.py", std::to_string(m_port), m_folder + "/requests.log"},
                             m_folder + "/console.log"))
            return false;
        if (WaitForLoopbackListener(m_port, 10000))
            return true;
        m_process.Stop();
    }
    return false;
}

std::string FaultyHttpPeer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string FaultyHttpPeer::Received() const
{
    // Before the first request there is no log, and the result is an empty string.
    std::ifstream in(m_folder + "/requests.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

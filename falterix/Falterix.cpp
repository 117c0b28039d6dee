// The crash-handler module. The program gives it the crash-file path and switches it on;
// from then on a fatal signal in any thread writes a short record (what happened, the
// process, the time and the call stack) to that file and lets the signal end the process.
// Everything done inside the handler is async-signal-safe: the path is kept in a fixed
// buffer beforehand and the record is written with write(2).
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr unsigned int FLAG_CATCH_SIGNALS = 0x1;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;
constexpr size_t kAltStackSize = 64 * 1024;

char g_crashFile[4096];
std::atomic<bool> g_armed{false};
std::atomic<bool> g_written{false};
alignas(16) char g_altStack[kAltStackSize];

void WriteText(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

void WriteNumber(int fd, long long value)
{
    char digits[24];
    int pos = sizeof digits;
    digits[--pos] = '\0';
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[--pos] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && pos > 1);
    if (negative)
        digits[--pos] = '-';
    WriteText(fd, digits + pos);
}

const char* SignalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "fatal signal";
    }
}

// Writes the record once per process; later faults (the abort after an unhandled
// exception, for one) keep the first record.
void WriteRecord(const char* what, int signalNumber)
{
    if (g_crashFile[0] == '\0' || g_written.exchange(true))
        return;
    const int fd = ::open(g_crashFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    WriteText(fd, "Calvoro crash report\n");
    WriteText(fd, "What: ");
    WriteText(fd, what);
    if (signalNumber != 0) {
        WriteText(fd, " ");
        WriteNumber(fd, signalNumber);
    }
    WriteText(fd, "\nProcess: ");
    WriteNumber(fd, ::getpid());
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    WriteText(fd, "\nTime (seconds since 1970 UTC): ");
    WriteNumber(fd, static_cast<long long>(now.tv_sec));
    WriteText(fd, "\nCall stack:\n");
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

void OnFatalSignal(int signalNumber)
{
    WriteRecord(SignalName(signalNumber), signalNumber);
    // The default action ends the process with the same signal once the handler returns.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

void Arm()
{
    // The first backtrace loads the unwinder; doing it here keeps it out of the handler.
    void* frame[1];
    ::backtrace(frame, 1);
    stack_t altStack = {};
    altStack.ss_sp = g_altStack;
    altStack.ss_size = sizeof g_altStack;
    ::sigaltstack(&altStack, nullptr);
    struct sigaction action = {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int signalNumber : kFatalSignals)
        ::sigaction(signalNumber, &action, nullptr);
    g_armed = true;
}

void Disarm()
{
    if (!g_armed.exchange(false))
        return;
    for (int signalNumber : kFatalSignals)
        ::signal(signalNumber, SIG_DFL);
}
} // namespace

extern "C" {
__attribute__((visibility("default"))) void SetFalterixFlags(unsigned int flags)
{
    if (flags & FLAG_CATCH_SIGNALS)
        Arm();
    else
        Disarm();
}

__attribute__((visibility("default"))) void SetFalterixFileName(const char* path)
{
    if (!path || std::strlen(path) >= sizeof g_crashFile) {
        g_crashFile[0] = '\0';
        return;
    }
    std::memcpy(g_crashFile, path, std::strlen(path) + 1);
}

__attribute__((visibility("default"))) void OnTerminate()
{
    WriteRecord("unhandled C++ exception (terminate)", 0);
}
}

// Stands in for the online library in tests: each export records its name, the session's
// login and password and the owner window, and the thread it ran on.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {
struct Session {
    char16_t** login;
    char16_t** password;
    uint32_t parent;
};

// The tracking record as the program hands it over.
struct TrackRecord {
    Session session;
    char16_t* sender;
    char16_t* recipient;
    char16_t* subject;
    char16_t* fileName;
    int32_t notificationType;
    char16_t* notificationAddress;
    char16_t* trackingKey;
    int32_t trackingType;
    int32_t reserved[3];
};

std::mutex g_lock;
std::string g_calls;

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += char(*text);
    return out;
}

void Record(const char* name, Session* session)
{
    std::ostringstream line;
    line << name << '|' << Narrow(*session->login) << '|' << Narrow(*session->password) << '|' << session->parent
         << '|' << std::this_thread::get_id() << '\n';
    std::lock_guard guard(g_lock);
    g_calls += line.str();
}
} // namespace

extern "C" {
__attribute__((visibility("default"))) void ShowControlPanel(Session* session)
{
    Record("ShowControlPanel", session);
}

__attribute__((visibility("default"))) void ShowTrackedEmails(Session* session)
{
    Record("ShowTrackedEmails", session);
}

__attribute__((visibility("default"))) void AddEmailToTrack(TrackRecord* track)
{
    std::ostringstream line;
    line << "AddEmailToTrack|" << Narrow(track->sender) << '|' << Narrow(track->recipient) << '|'
         << Narrow(track->subject) << '|' << Narrow(track->fileName) << '|' << track->notificationType << '|'
         << Narrow(track->notificationAddress) << '|' << Narrow(track->trackingKey) << '|' << track->trackingType
         << '\n';
    std::lock_guard guard(g_lock);
    g_calls += line.str();
}

// The calls so far, one line each, into the buffer (cut to its size).
__attribute__((visibility("default"))) void OnlineFixtureCalls(char* buffer, int size)
{
    std::lock_guard guard(g_lock);
    std::strncpy(buffer, g_calls.c_str(), size_t(size));
    buffer[size - 1] = '\0';
}
}

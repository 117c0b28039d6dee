/*
 * Runs a private dovecot in a temporary folder that holds its configuration, password file,
 * mailboxes and logs. Users are collected first, because Start() writes them into the files the
 * server reads and makes their Maildirs. Deliver() and ClearMailbox() then work on those Maildirs
 * directly through the file system, without talking to the server. When the test runs as root,
 * files are handed to an unprivileged mail user; otherwise everything belongs to the user running
 * the test.
 */
#include "testsupport/DovecotServer.h"

#include "testsupport/LoopbackPort.h"
#include "testsupport/TestCertificates.h"

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Mail processes never run as root; as root the mailboxes belong to "nobody".
const char* const kMailUser = "nobody";
const char* const kMailGroup = "nogroup";
} // namespace

DovecotServer::~DovecotServer()
{
    Stop();
}

void DovecotServer::AddUser(const std::string& user, const std::string& password)
{
    // A second call for the same user replaces the password.
    m_users[user] = password;
}

std::string DovecotServer::Maildir(const std::string& user) const
{
    return m_folder + "/mail/" + user + "/Maildir";
}

void DovecotServer::HandToMailUser(const std::string& path) const
{
    // Changing a file's owner takes root. Without it the mail processes run under this process's
    // own id and own the files already.
    if (geteuid() != 0)
        return;
    const passwd* owner = getpwnam(kMailUser);
    const group* group = getgrnam(kMailGroup);
    if (owner && group)
        [[maybe_unused]] int changed = chown(path.c_str(), owner->pw_uid, group->gr_gid);
}

bool DovecotServer::WriteConfiguration(const TestCertificates& certificates)
{
    for (const auto& [user, password] : m_users) {
        fs::create_directories(Maildir(user) + "/new");
        fs::create_directories(Maildir(user) + "/cur");
        fs::create_directories(Maildir(user) + "/tmp");
        // The iterator visits what lies below the user's folder but not the folder itself, which
        // is why that one is handed over separately afterwards.
        for (const auto& entry : fs::recursive_directory_iterator(m_folder + "/mail/" + user))
            HandToMailUser(entry.path().string());
        HandToMailUser(m_folder + "/mail/" + user);
    }
    std::ofstream users(m_folder + "/users");
    // A passwd-file line: name and password, then the remaining fields left empty, since the
    // static userdb below supplies ids and home.
    for (const auto& [user, password] : m_users)
        users << user << ":{PLAIN}" << password << "::::::\n";
    // Root names the mail user and group; any other user passes its own numeric ids, as it cannot
    // switch to another account.
    const std::string mailUid = geteuid() == 0 ? kMailUser : std::to_string(geteuid());
    const std::string mailGid = geteuid() == 0 ? kMailGroup : std::to_string(getegid());
    const std::string self = getpwuid(geteuid()) ? getpwuid(geteuid())->pw_name : "root";
    std::ofstream conf(m_folder + "/dovecot.conf");
    // Port 0 turns the IMAP listeners off, so only the two POP3 ports are opened. Plain-text
    // logins are allowed without TLS so that tests can log in on the unencrypted port. Without
    // root, the internal and login users are set to the current user, because dovecot could not
    // change to its default ones. The UIDL format joins message UID and UIDVALIDITY as eight hex
    // digits each.
    conf << "base_dir = " << m_folder << "/run\n"
         << "state_dir = " << m_folder << "/state\n"
         << "log_path = " << m_folder << "/dovecot.log\n"
         << "protocols = pop3\n"
         << "listen = 127.0.0.1\n"
         << "ssl = yes\n"
         << "ssl_cert = <" << certificates.ServerCert() << "\n"
         << "ssl_key = <" << certificates.ServerKey() << "\n"
         << "ssl_min_protocol = TLSv1.2\n"
         << "disable_plaintext_auth = no\n"
         << "auth_mechanisms = plain login cram-md5\n"
         << "first_valid_uid = 0\n"
         << (geteuid() == 0 ? "" : "default_internal_user = " + self + "\ndefault_login_user = " + self + "\n")
         << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " << m_folder << "/users\n}\n"
         << "userdb {\n  driver = static\n  args = uid=" << mailUid << " gid=" << mailGid
         << " home=" << m_folder << "/mail/%u\n}\n"
         << "mail_location = maildir:" << m_folder << "/mail/%u/Maildir\n"
         << "pop3_uidl_format = %08Xu%08Xv\n"
         << "service pop3-login {\n"
         << "  inet_listener pop3 {\n    port = " << m_pop3Port << "\n  }\n"
         << "  inet_listener pop3s {\n    port = " << m_pop3sPort << "\n    ssl = yes\n  }\n}\n"
         << "service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n"
         << "  inet_listener imaps {\n    port = 0\n  }\n}\n";
    return bool(conf) && bool(users);
}

bool DovecotServer::Start(const TestCertificates& certificates)
{
    std::string pattern = (fs::temp_directory_path() / "calvoro-dovecot-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data()))
        return false;
    m_folder = pattern;
    // The login and mail processes run as other users and must reach their folders.
    fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                  fs::perms::group_read | fs::perms::others_read);
    fs::create_directories(m_folder + "/mail");
    // The free ports are released again before dovecot binds them, so a start can lose the race
    // for one. Every attempt picks new ports and writes the configuration anew. A failed start
    // leaves the folder in place with its logs.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_pop3Port = FreeLoopbackPort();
        m_pop3sPort = FreeLoopbackPort();
        if (!WriteConfiguration(certificates))
            return false;
        // -F keeps dovecot in the foreground, so the process started here is the server itself and
        // Stop() can signal it.
        if (!m_process.Start({"dovecot", "-F", "-c", m_folder + "/dovecot.conf"}, m_folder + "/console.log"))
            return false;
        if (WaitForLoopbackListener(m_pop3Port, 10000) && WaitForLoopbackListener(m_pop3sPort, 2000))
            return true;
        m_process.Stop(); // a port was taken meanwhile by another test program: try others
    }
    return false;
}

void DovecotServer::Stop()
{
    // The server ends before its folder is removed, so it is not writing there meanwhile. Clearing
    // the name makes a second call, such as the destructor's, leave the file system alone.
    m_process.Stop();
    if (!m_folder.empty()) {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        m_folder.clear();
    }
}

std::string DovecotServer::Deliver(const std::string& user, const std::string& message)
{
    // Named as a delivery agent names it: arrival second, microsecond and process id, host,
    // then the size and the size with CR LF line ends, which the server takes instead of
    // reading the file. Arrivals are a minute or so apart, in delivery order, with scattered
    // microseconds and ids as in a real mailbox: names whose numbers all count up together
    // collide in the server's file name hash and make a large mailbox slow to open.
    ++m_delivered;
    // Adds one for each LF that has no CR before it: "a\nb\r\n" is 5 bytes, only the first LF
    // lacks its CR, so the result is 6.
    size_t withCrLf = message.size();
    for (size_t i = 0; i < message.size(); ++i)
        withCrLf += message[i] == '\n' && (i == 0 || message[i - 1] != '\r');
    // The random part stays below 60, so seconds strictly rise with each delivery: the first falls
    // in 1700000060 to 1700000119, the second starts at 1700000120 at the earliest.
    const uint64_t second = 1700000000 + 60 * uint64_t(m_delivered) + m_names() % 60;
    const unsigned microsecond = m_names() % 1000000;
    const unsigned pid = 1000 + m_names() % 4000000;
    const std::string name = std::to_string(second) + ".M" + std::to_string(microsecond) + "P" + std::to_string(pid) +
                             ".calvoro-test,S=" + std::to_string(message.size()) + ",W=" + std::to_string(withCrLf);
    const std::string temporary = Maildir(user) + "/tmp/" + name;
    const std::string final = Maildir(user) + "/new/" + name;
    {
        // The block closes the stream, so the whole message is written out before the file is
        // handed over and moved.
        std::ofstream out(temporary, std::ios::binary);
        out << message;
    }
    // Done while the file is still in tmp/, so that a message appearing in new/ already has the
    // right owner.
    HandToMailUser(temporary);
    // A rename within one file system is atomic: the server sees the complete message or none.
    fs::rename(temporary, final);
    return final;
}

void DovecotServer::ClearMailbox(const std::string& user)
{
    // The server moves messages from new/ to cur/ once it has seen them, so both are emptied. The
    // delivery counter keeps running, and later messages still get later names.
    for (const char* sub : {"/new", "/cur"})
        for (const auto& entry : fs::directory_iterator(Maildir(user) + sub))
            fs::remove(entry.path());
}

std::string DovecotServer::LogText() const
{
    std::stringstream text;
    for (const char* name : {"/console.log", "/dovecot.log"}) {
        std::ifstream in(m_folder + name);
        text << in.rdbuf();
    }
    return text.str();
}

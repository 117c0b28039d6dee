/*
 * Runs exim from a generated configuration in a temporary folder and reads back the mail it
 * delivers there. The setters only store values, which WriteConfiguration turns into text during
 * Start, so later changes do not reach a running server. Start prepares the folders, certificate
 * copies and ownership once, then makes up to three attempts to bring the server up.
 * DeliveredMessages polls the Maildir, as delivery happens in another process. Stop deletes the
 * folder, so mail and logs have to be read before it.
 */
#include "testsupport/SmtpTestServer.h"

#include "testsupport/LoopbackPort.h"
#include "testsupport/TestCertificates.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// (seconds, microseconds) from a Maildir file name; names that do not follow the pattern
// sort by what they have.
std::pair<long long, long long> DeliveryTimeOf(const std::string& name)
{
    // "1700000000.H98765P42.host" gives 1700000000 and 98765: the digits before the dot, then
    // those between H and P. A part without digits stays 0.
    long long seconds = 0, micros = 0;
    size_t i = 0;
    for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
        seconds = seconds * 10 + (name[i] - '0');
    if (i < name.size() && name[i] == '.')
        ++i;
    // Stopping at a dot keeps digits of a later part out: "17.H.5" gives 17 and 0, not 17 and 5.
    while (i < name.size() && !std::isdigit(static_cast<unsigned char>(name[i])) && name[i] != '.')
        ++i;
    for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
        micros = micros * 10 + (name[i] - '0');
    return {seconds, micros};
}
// exim never delivers as root; as root the delivery runs as "nobody".
const char* const kDeliveryUser = "nobody";
const char* const kDeliveryGroup = "nogroup";

// Quotes a value for an exim string expansion.
std::string Expanded(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // These characters have a meaning inside an expansion. A password a}b would close its eq
        // condition early; it is written as a\}b instead.
        if (c == '\\' || c == '$' || c == '}' || c == '{' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}
} // namespace

SmtpTestServer::~SmtpTestServer()
{
    Stop();
}

void SmtpTestServer::SetUser(const std::string& user, const std::string& password)
{
    m_user = user;
    m_password = password;
}

bool SmtpTestServer::WriteConfiguration()
{
    // Only root can switch to another user, so without root exim runs and delivers as the current
    // account.
    const bool root = geteuid() == 0;
    const std::string self = getpwuid(geteuid()) ? getpwuid(geteuid())->pw_name : "root";
    // Both values are placed inside the authenticators' conditions. LOGIN sends name and password
    // as $auth1 and $auth2, while PLAIN sends an authorization identity first, which moves them to
    // $auth2 and $auth3. CRAM-MD5 never transmits the password, so its entry supplies the secret
    // for the known user and forces failure for other names.
    const std::string user = Expanded(m_user);
    const std::string password = Expanded(m_password);
    std::ofstream conf(m_folder + "/exim.conf");
    // exim replaces %s in the log path with main, reject or panic, which gives the file names
    // LogText reads. The TLS port is listed twice: daemon_smtp_ports opens it, and
    // tls_on_connect_ports makes it start TLS without STARTTLS. In check_rcpt the first matching
    // verb decides, so the deny rules must stand before accept; a client that is not logged in and
    // names the refused recipient gets the authentication message.
    conf << "primary_hostname = localhost\n"
         << "exim_user = " << (root ? kDeliveryUser : self) << "\n"
         << "exim_group = " << (root ? kDeliveryGroup : std::to_string(getegid())) << "\n"
         << "never_users = \n"
         << "spool_directory = " << m_folder << "/spool\n"
         << "log_file_path = " << m_folder << "/log/%slog\n"
         << "pid_file_path = " << m_folder << "/exim.pid\n"
         << "local_interfaces = <; " << m_address << "\n"
         << "daemon_smtp_ports = " << m_port << " : " << m_tlsPort << "\n"
         << "tls_on_connect_ports = " << m_tlsPort << "\n"
         << "tls_advertise_hosts = *\n"
         << "tls_certificate = " << m_folder << "/tls/server.crt\n"
         << "tls_privatekey = " << m_folder << "/tls/server.key\n"
         << "auth_advertise_hosts = *\n"
         // No name look-ups: a client greeting with the server's own name would otherwise make
         // exim ask the system's DNS server about it, and a lost answer costs 5 s.
         << "host_lookup = \n"
         << "helo_lookup_domains = \n"
         << "rfc1413_hosts = \n"
         << "acl_smtp_rcpt = check_rcpt\n"
         << "acl_smtp_data = accept_data\n"
         << "queue_only = false\n"
         << "\nbegin acl\n"
         << "check_rcpt:\n"
         << (m_requireAuth ? "  deny message = authentication required\n       !authenticated = *\n" : "")
         << (m_refusedRecipient.empty() ? std::string()
                                        : "  deny message = no such mailbox here\n       recipients = " +
                                              m_refusedRecipient + "\n")
         << "  accept\n"
         << "accept_data:\n  accept\n"
         << "\nbegin routers\n"
         << "everyone:\n  driver = accept\n  transport = to_maildir\n"
         << "\nbegin transports\n"
         << "to_maildir:\n  driver = appendfile\n  directory = " << m_folder << "/maildir\n"
         << "  maildir_format\n  create_directory\n  delivery_date_add\n  envelope_to_add\n  return_path_add\n"
         << "  user = " << (root ? kDeliveryUser : self) << "\n"
         << "\nbegin authenticators\n"
         << "login:\n  driver = plaintext\n  public_name = LOGIN\n"
         << "  server_prompts = Username:: : Password::\n"
         << "  server_condition = ${if and {{eq{$auth1}{" << user << "}}{eq{$auth2}{" << password << "}}}}\n"
         << "  server_set_id = $auth1\n"
         << "plain:\n  driver = plaintext\n  public_name = PLAIN\n"
         << "  server_condition = ${if and {{eq{$auth2}{" << user << "}}{eq{$auth3}{" << password << "}}}}\n"
         << "  server_set_id = $auth2\n"
         << "cram:\n  driver = cram_md5\n  public_name = CRAM-MD5\n"
         << "  server_secret = ${if eq{$auth1}{" << user << "}{" << password << "}fail}\n"
         << "  server_set_id = $auth1\n";
    return bool(conf);
}

bool SmtpTestServer::Start(const TestCertificates& certificates)
{
    std::string pattern = (fs::temp_directory_path() / "calvoro-smtp-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return false;
    m_folder = pattern;
    // mkdtemp makes the folder accessible to its owner alone. When started as root, exim works as
    // another user, who could not reach the files below without these permissions.
    fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                  fs::perms::group_read | fs::perms::others_read);
    for (const char* sub : {"/spool", "/log", "/maildir", "/tls"})
        fs::create_directories(m_folder + sub);
    // exim reads its certificate as the unprivileged user, so it gets its own copy.
    fs::copy_file(certificates.ServerCert(), m_folder + "/tls/server.crt");
    fs::copy_file(certificates.ServerKey(), m_folder + "/tls/server.key");
    // The folders were just made by root, but the unprivileged user has to write the spool, logs
    // and mail and read the key.
    if (geteuid() == 0) {
        const passwd* owner = getpwnam(kDeliveryUser);
        const group* group = getgrnam(kDeliveryGroup);
        for (const char* sub : {"/spool", "/log", "/maildir", "/tls", "/tls/server.crt", "/tls/server.key"})
            if (owner && group)
                [[maybe_unused]] int changed = chown((m_folder + sub).c_str(), owner->pw_uid, group->gr_gid);
    }
    // A free port can be taken by another process before exim binds it, so an attempt that does
    // not come up is repeated with newly picked ports. A fixed port stays the same each time.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = m_fixedPort != 0 ? m_fixedPort : FreeLoopbackPort();
        // The two listeners need different ports; this also covers a pick that equals the fixed
        // port.
        do
            m_tlsPort = FreeLoopbackPort();
        while (m_tlsPort == m_port);
        // The ports are part of the configuration, so it is written again for each attempt.
        if (!WriteConfiguration())
            return false;
        // -bdf keeps the daemon in the foreground, so the process started here is the server
        // itself and Stop can end it. -odi makes the receiving process deliver at once instead of
        // in the background.
        if (!m_process.Start({"exim4", "-C", m_folder + "/exim.conf", "-bdf", "-odi"}, m_folder + "/console.log"))
            return false;
        if (WaitForListener(m_address.c_str(), m_port, 10000) && WaitForListener(m_address.c_str(), m_tlsPort, 10000))
            return true;
        // The failed server must be gone before the next one uses the same folder and perhaps the
        // same port. The folder itself stays, so the logs remain readable after the last attempt.
        m_process.Stop();
    }
    return false;
}

void SmtpTestServer::Stop()
{
    m_process.Stop();
    if (!m_folder.empty()) {
        // With an error code the removal reports file system errors without throwing, which
        // matters because the destructor calls Stop.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        m_folder.clear();
    }
}

std::vector<std::string> SmtpTestServer::DeliveredMessages(size_t minimum, int timeoutMs) const
{
    // The steady clock keeps the time limit right when the system time is changed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::vector<fs::path> files;
        // Maildir's third folder, tmp, is left out because it holds messages still being written.
        for (const char* sub : {"/new", "/cur"}) {
            // The folders may not exist before the first delivery; with an error code the iterator
            // is then empty instead of throwing.
            std::error_code missing;
            for (const auto& entry : fs::directory_iterator(Maildir() + sub, missing))
                files.push_back(entry.path());
        }
        // After the time limit whatever is there is returned, so the caller must check the count:
        // asking for 2 with one delivered waits the full time and returns 1. A minimum of 0
        // returns at once, even with an empty list.
        if (files.size() >= minimum || std::chrono::steady_clock::now() >= end) {
            // Maildir names start with the delivery time: seconds, a dot, then a letter and the
            // microseconds, not padded ("1700000000.H98765P42.host"), so compare them as numbers.
            std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
                return DeliveryTimeOf(a.filename().string()) < DeliveryTimeOf(b.filename().string());
            });
            std::vector<std::string> messages;
            for (const fs::path& file : files) {
                std::ifstream in(file, std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                messages.push_back(text.str());
            }
            return messages;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string SmtpTestServer::LogText() const
{
    std::stringstream text;
    for (const char* name : {"/console.log", "/log/mainlog", "/log/paniclog", "/log/rejectlog"}) {
        std::ifstream in(m_folder + name);
        text << in.rdbuf();
    }
    return text.str();
}

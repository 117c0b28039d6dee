/*
 * Launches a Python service on loopback ports and steers it over a separate control connection.
 * Start picks the ports, launches the script, waits for the listeners and then connects the
 * control socket. The account, seeding, fault and query methods all go through Command, which
 * sends one line of JSON and reads one line back. Stop closes the connection and ends the process
 * but leaves the folder to the destructor, so the log can still be read after Stop.
 */
#include "testsupport/OnlineTestService.h"

#include "testsupport/LoopbackPort.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

OnlineTestService::~OnlineTestService()
{
    Stop();
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder);
}

bool OnlineTestService::Start()
{
    // mkdtemp writes the chosen name into this array, which is why it is not a pointer to a
    // literal.
    char folder[] = "/tmp/calvoro-online-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    m_folder = folder;
    m_firstPort = FreeLoopbackPort();
    m_secondPort = FreeLoopbackPort();
    m_controlPort = FreeLoopbackPort();
    if (!m_process.Start({"python3", CALVORO_ONLINE_SERVICE_SCRIPT, "--control", std::to_string(m_controlPort),
                          std::to_string(m_firstPort), std::to_string(m_secondPort)},
                         m_folder + "/service.log"))
        return false;
    // The control port is waited for as well, because the connect below is tried only once.
    if (!WaitForLoopbackListener(m_controlPort, 10000) || !WaitForLoopbackListener(m_firstPort, 10000) ||
        !WaitForLoopbackListener(m_secondPort, 10000))
        return false;
    m_control = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_controlPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // When connect fails the descriptor stays in m_control, and Stop closes it.
    return connect(m_control, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

void OnlineTestService::Stop()
{
    // The value -1 means no connection. Resetting it keeps a second Stop from closing a descriptor
    // number that has since been given to something else.
    if (m_control >= 0) {
        close(m_control);
        m_control = -1;
    }
    m_process.Stop();
}

std::string OnlineTestService::LogText() const
{
    std::ifstream file(m_folder + "/service.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string OnlineTestService::UpdateList(uint16_t firstPort, uint16_t secondPort)
{
    // Ports 5001 and 5002 give the lines CV_PORT1=5001 and CV_PORT2=5002; lines end in CR LF
    // throughout.
    return "*****\r\n* This is Calvoro live update file - please do not modify or delete it *\r\n*****\r\n\r\n"
           "[COMMON]\r\nNO_OF_FILES=0\r\nCVO_SERVER=127.0.0.1\r\nCV_PORT1=" +
        std::to_string(firstPort) + "\r\nCV_PORT2=" + std::to_string(secondPort) + "\r\n[END]\r\n**|EOF|**\r\n";
}

QJsonObject OnlineTestService::Command(const QJsonObject& command)
{
    // Compact JSON has no line breaks of its own and escapes those inside strings, so the added
    // newline marks the end of the command.
    const QByteArray line = QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n';
    // MSG_NOSIGNAL turns a connection closed by the service into a send error; without it SIGPIPE
    // would end the test program. A partly sent line also counts as failure.
    if (m_control < 0 || send(m_control, line.constData(), size_t(line.size()), MSG_NOSIGNAL) != line.size())
        return {};
    QByteArray answer;
    char byte = 0;
    // Reading single bytes stops exactly at the newline and takes nothing of a later answer. If
    // the connection ends early, the incomplete text does not parse and the result is an empty
    // object.
    while (recv(m_control, &byte, 1, 0) == 1 && byte != '\n')
        answer += byte;
    return QJsonDocument::fromJson(answer).object();
}

bool OnlineTestService::AddAccount(const QString& login, const QString& password, bool active)
{
    // An empty answer has no "ok", which reads as false, so a lost connection and a refused
    // command look the same to the caller.
    return Command({{"cmd", "account"}, {"login", login}, {"password", password}, {"active", active}})["ok"].toBool();
}

bool OnlineTestService::SeedTracked(const QString& login, int count, bool read, bool longTexts)
{
    return Command({{"cmd", "seed"}, {"login", login}, {"count", count}, {"read", read}, {"long", longTexts}})["ok"]
        .toBool();
}

bool OnlineTestService::MarkRead(const QString& login, const QString& key, int times)
{
    return Command({{"cmd", "read"}, {"login", login}, {"key", key}, {"times", times}})["ok"].toBool();
}

bool OnlineTestService::SetPollInterval(int seconds)
{
    return Command({{"cmd", "poll"}, {"seconds", seconds}})["ok"].toBool();
}

bool OnlineTestService::AddFault(const QJsonObject& fault)
{
    return Command({{"cmd", "fault"}, {"fault", fault}})["ok"].toBool();
}

QStringList OnlineTestService::ConnectionLog()
{
    QStringList lines;
    for (const QJsonValue& line : Command({{"cmd", "log"}})["lines"].toArray())
        lines << line.toString();
    return lines;
}

QJsonArray OnlineTestService::Tracked(const QString& login)
{
    return Command({{"cmd", "tracked"}, {"login", login}})["records"].toArray();
}

QJsonArray OnlineTestService::CrashReports()
{
    return Command({{"cmd", "crashes"}})["reports"].toArray();
}

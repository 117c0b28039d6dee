#pragma once
// The online tracking service (online_service.py) on loopback for the online library's
// tests: two service ports, accounts, tracked messages with a read hook, crash reports, a
// log of every connection (port, request type, login; never a password) and faults for
// the next connections. Start once per test program; the destructor stops it.
#include "testsupport/ChildProcess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cstdint>
#include <string>

class OnlineTestService {
public:
    OnlineTestService() = default;
    ~OnlineTestService();
    OnlineTestService(const OnlineTestService&) = delete;
    OnlineTestService& operator=(const OnlineTestService&) = delete;

    // False with the reason in LogText() when the service did not come up.
    bool Start();
    void Stop();

    uint16_t FirstPort() const { return m_firstPort; }
    uint16_t SecondPort() const { return m_secondPort; }
    std::string LogText() const;

    // The update list's text with the [COMMON] section that names the service on these
    // ports of 127.0.0.1.
    static std::string UpdateList(uint16_t firstPort, uint16_t secondPort);

    bool AddAccount(const QString& login, const QString& password, bool active = true);
    // Tracked messages with short texts, or with texts as long as real ones.
    bool SeedTracked(const QString& login, int count, bool read, bool longTexts = false);
    bool MarkRead(const QString& login, const QString& key, int times = 1);
    bool SetPollInterval(int seconds);
    // The next service connection meets this fault ({"kind": "bytewise"}, {"raw": hex},
    // {"status": 8}, ...).
    bool AddFault(const QJsonObject& fault);
    QStringList ConnectionLog();
    // The tracked messages of an account as the service keeps them.
    QJsonArray Tracked(const QString& login);
    QJsonArray CrashReports();

private:
    QJsonObject Command(const QJsonObject& command);

    ChildProcess m_process;
    std::string m_folder;
    uint16_t m_firstPort = 0;
    uint16_t m_secondPort = 0;
    uint16_t m_controlPort = 0;
    int m_control = -1;
};

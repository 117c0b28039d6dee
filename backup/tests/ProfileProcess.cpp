/*
 * Gives each test profile its own pair of config and data folders and runs programs against them
 * as child processes. The separation rests on the environment: every start passes through Prepare,
 * which points the XDG variables at the profile's folders, so the test process's own settings stay
 * untouched. Runs that wait fold a crash, a timeout and a failed start into -1 and otherwise hand
 * back the exit code. Profile states are compared as lists of text lines, taken from the helper's
 * dump and reduced to their first difference.
 */
#include "ProfileProcess.h"

#include "testsupport/TestHome.h"

#include <QDir>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

ProfileProcess::ProfileProcess(const QString& name)
    : m_root(QString::fromStdString(TestHome::Root()) + QStringLiteral("/profiles/") + name)
{
    QDir().mkpath(m_root + QStringLiteral("/config"));
    QDir().mkpath(m_root + QStringLiteral("/data"));
}

QString ProfileProcess::DataFolder() const
{
    // The data folder ends in the logon name.
    const passwd* user = getpwuid(getuid());
    // getpwuid returns null when the user has no entry, and the path then ends at the slash. The
    // name must match what the child process uses, or tests would look in a different folder.
    return m_root + QStringLiteral("/data/VelmoSoftware/Calvoro/") + QString::fromLocal8Bit(user ? user->pw_name : "");
}

void ProfileProcess::Prepare(QProcess& process) const
{
    // Starts from the full system environment, because the child still needs things such as its
    // search paths. The offscreen platform lets the dialogs run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_root + QStringLiteral("/data"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    // Keeps error output apart from standard output, which the tests parse line by line.
    process.setProcessChannelMode(QProcess::SeparateChannels);
}

QProcess* ProfileProcess::Start(const QStringList& arguments) const
{
    auto* process = new QProcess;
    Prepare(*process);
    // Nobody reads this process's output, so it is discarded. With pipes, the output would pile up
    // until someone read it.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QStringLiteral(BACKUP_DRIVER), arguments);
    process->waitForStarted();
    return process;
}

int ProfileProcess::RunProgram(const QString& program, const QStringList& arguments, int timeoutMs) const
{
    QProcess process;
    Prepare(process);
    process.start(program, arguments);
    // When the time runs out the child is still running; the local QProcess kills it in its
    // destructor on return.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

int ProfileProcess::Run(const QStringList& arguments, QString* output, int timeoutMs) const
{
    QProcess process;
    Prepare(process);
    process.start(QStringLiteral(BACKUP_DRIVER), arguments);
    const bool ended = process.waitForFinished(timeoutMs);
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Error output is appended only on this path, so a failure message shows the cause while a
    // normal run's output holds nothing but what the helper printed.
    if (!ended || process.exitStatus() != QProcess::NormalExit) {
        if (output)
            *output += QString::fromLocal8Bit(process.readAllStandardError());
        return -1;
    }
    return process.exitCode();
}

QStringList ProfileProcess::Dump() const
{
    QString output;
    // The exit code is not looked at. A dump that fails shows up as missing or foreign lines when
    // the lists are compared.
    Run({QStringLiteral("dump")}, &output);
    QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    // The boxes the dump itself met are no part of the profile.
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("box|")); });
    return lines;
}

std::string FirstDifference(const QStringList& actual, const QStringList& expected)
{
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        if (actual.value(i) != expected.value(i))
            return QStringLiteral("line %1 of %2/%3: actual \"%4\", expected \"%5\"")
                .arg(i)
                .arg(actual.size())
                .arg(expected.size())
                .arg(actual.value(i).left(160), expected.value(i).left(160))
                .toStdString();
    }
    return {};
}

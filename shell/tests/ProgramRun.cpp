/*
 * Runs a child process for exactly as long as its object lives: the constructor starts it without
 * waiting, the destructor kills it. Tests follow it from outside, through its error text or the
 * values it stores.
 */
#include "shell/tests/ProgramRun.h"

#include "foundation/RegistryAccess.h"
#include "testsupport/EventLoopWait.h"

ProgramRun::ProgramRun(const QStringList& arguments, const QString& program, const QProcessEnvironment& extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.start();
}

ProgramRun::~ProgramRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// A read drains the pipe, so the text is kept in m_errors; otherwise a later search would miss
// earlier output.
QString ProgramRun::Errors()
{
    m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
    return m_errors;
}

bool ProgramRun::WaitForError(const QString& text, int timeoutMs)
{
    return RunEventsUntil([&] { return Errors().contains(text); }, timeoutMs);
}

QString MainValue(LPCWSTR name)
{
    return GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

bool MainWindowPublished()
{
    // A stored "0" counts as no window, just like an empty value.
    const QString hwnd = MainValue(u"HWND");
    return !hwnd.isEmpty() && hwnd != QStringLiteral("0");
}

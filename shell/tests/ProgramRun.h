#pragma once
// One real copy of the main program for a test: started with the test's environment (plus
// the given variables), its error stream collected, killed at the end if still running.
#include "platform/WinTypes.h"

#include <QProcess>
#include <QStringList>

class ProgramRun {
public:
    ProgramRun(const QStringList& arguments, const QString& program,
               const QProcessEnvironment& extra = QProcessEnvironment());
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    QProcess& Process() { return m_process; }
    // Everything the program wrote to its error stream so far.
    QString Errors();
    bool WaitForError(const QString& text, int timeoutMs);

private:
    QProcess m_process;
    QString m_errors;
};

// A value of the program's main key.
QString MainValue(LPCWSTR name);
// TRUE while a main window's handle is published in "HWND".
bool MainWindowPublished();

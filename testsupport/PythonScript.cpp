/*
 * Passes the script to python3 with -c, feeds it the input and hands back its standard output only
 * after a normal exit with code 0.
 */
#include "testsupport/PythonScript.h"

#include <QProcess>
#include <QStringList>

bool PythonScript::Run(const char* script, const std::string& input, QByteArray& output)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    if (!python.waitForStarted())
        return false;
    python.write(input.data(), qint64(input.size()));
    // Gives the script end of file; one that reads all its input would otherwise wait until the
    // timeout.
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return false;
    output = python.readAllStandardOutput();
    return true;
}

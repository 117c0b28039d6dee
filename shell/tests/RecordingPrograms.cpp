/*
 * Writes shell scripts that log their own start, and reads the log back. Script and test share
 * nothing but the record file, so a test waits by reading it again until enough lines are there.
 */
#include "shell/tests/RecordingPrograms.h"

#include "testsupport/EventLoopWait.h"

#include <QFile>

void WriteRecordingProgram(const QString& path, const QString& record)
{
    // Without the execute permission set at the end, the script could not be started by its path.
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // One write per start, so lines of programs started together never mix.
    script.write("#!/bin/sh\nline=\"$(basename \"$0\")\"\nfor a in \"$@\"; do line=\"$line $a\"; done\n"
                 "printf '%s\\n' \"$line\" >> '" +
                 record.toLocal8Bit() + "'\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList RecordedLines(const QString& record)
{
    QFile file(record);
    // A record that cannot be opened, as before the first start, gives no lines.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList WaitForRecordedLines(const QString& record, int count)
{
    RunEventsUntil([&] { return RecordedLines(record).size() >= count; }, 10000);
    return RecordedLines(record);
}

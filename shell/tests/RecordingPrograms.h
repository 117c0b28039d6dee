#pragma once
// Stand-ins for the programs the suite starts (helper programs, the browser, the sound
// player): each is a small shell script that appends one line to a record file per start,
// naming itself and its arguments, so a test can see what was started and how.
#include <QString>
#include <QStringList>

// Writes an executable script at path that appends "<its name> <arguments...>" to record.
void WriteRecordingProgram(const QString& path, const QString& record);
// The record's lines once it holds at least count of them (what it holds after 10 s
// otherwise).
QStringList WaitForRecordedLines(const QString& record, int count);
// The record's lines now.
QStringList RecordedLines(const QString& record);

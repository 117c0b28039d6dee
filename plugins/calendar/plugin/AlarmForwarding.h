#pragma once
// Handing due alarms to the main program, which mails them to the user's mobile device:
// the text sent, when a record's alarm is handed over, and the stamps that remember which
// alarm of each record was handed over last. The stamps live in a file of the calendar
// folder, so a new start of the program never forwards the same alarm twice.
#include "platform/Bstr.h"

#include <QHash>
#include <QString>

class CAlarmEvent;
class CAlarmEventHolder;

namespace AlarmForwarding {
// The message text for the record's due alarms; a positive maxLength limits the whole text
// by cutting the note.
QString MessageText(const CAlarmEvent& record, const QString& dueText, int maxLength);
// The product key's "_FORWARD_TO_MOBILE_max_message_lenght" (0 when missing).
int MaxMessageLength();
// Forwarding on, no answer awaited, and an alarm after the last one forwarded.
bool IsWanted(const CAlarmEvent& record);
// The main program's window published in "HWND", or 0 when there is none.
HWND HostWindow();
// Hands the record's due alarms to the host: true when it took them (the record is then
// pending and stamped). answerWindow gets the host's answer; ownerWindow owns its boxes.
bool Forward(CAlarmEvent& record, const QString& dueText, HWND answerWindow, HWND ownerWindow);
// The host's answer (WM_FORWARD_TO_MOBILE_DONE): frees the text; a code below 1000 is no
// answer; the first record whose identifier text it is stops waiting.
void OnAnswer(CAlarmEventHolder& store, BSTR idText, LPARAM code);
} // namespace AlarmForwarding

class ForwardedAlarmStamps {
public:
    static constexpr const char* FILE_NAME = "forwarded_alarms.txt";

    // The stamps in the calendar folder, read on first use.
    static ForwardedAlarmStamps& Instance();
    // Gives every record of the store the last alarm forwarded before.
    void ApplyTo(CAlarmEventHolder& store);
    // Keeps the record's last forwarded alarm (none: the stamp goes) and writes the file.
    bool Stamp(const CAlarmEvent& record);
    // Reads the file again (a new start of the program).
    void Reload();
    QString Path() const;

private:
    ForwardedAlarmStamps();
    bool Save() const;

    // Record identifier text -> the alarm index forwarded last.
    QHash<QString, int> m_stamps;
};

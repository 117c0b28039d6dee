#pragma once
// Turns a folder of "*.reminder" files of the program's older versions into records of a
// layer. Reminders that already rang were kept in the folder's "OLD_REMINDERS" sub-folder as
// plain records; they are joined back to their series so that a weekly reminder starts where
// it began, and files written twice are read once.
#include "plugins/calendar/import/CImportReport.h"

#include "platform/Guid.h"
#include "platform/WinTypes.h"

#include <QString>

class CAlarmEventHolder;
class CAlarmEvent;
class COldCvReminder;

class COldReminderImport {
public:
    // Files larger than this are no reminder.
    static constexpr qint64 kMaxFileSize = 1 << 20;

    COldReminderImport(CAlarmEventHolder& store, CImportReport& report) : m_store(store), m_report(report) {}

    // Every "*.reminder" file of the folder; FALSE only when the folder does not exist. A
    // file that fails is reported and the others are still read.
    BOOL ImportFolder(const QString& folder, const GUID& layer, BOOL archived);
    // One file into a new record of the layer. Archived reminders come without alarm and
    // recurrence.
    BOOL ImportFile(const QString& path, const GUID& layer, BOOL archived);
    // The same from a file's bytes; name is what a failure is reported under.
    BOOL ImportBytes(const QByteArray& bytes, const QString& name, const GUID& layer, BOOL archived);
    // The plain records that are past occurrences of a series of the layer become part of
    // it again: the series starts at the oldest of them, and each one joined counts as an
    // alarm done.
    void JoinArchive(const GUID& layer);
    void RemoveDuplicates(const GUID& layer);

    // The lead time of one alarm text: its leading number with a unit word after it.
    struct Lead {
        BYTE unit = 0;
        DWORD minutes = 0;
    };
    static Lead ParseLead(const QString& text);
    static Lead ChooseLead(const QString& first, const QString& second);

private:
    void Fill(CAlarmEvent& record, const COldCvReminder& reminder, BOOL archived);
    bool SetRecurrence(CAlarmEvent& record, const QString& kind);

    CAlarmEventHolder& m_store;
    CImportReport& m_report;
};

// Fuzz entry point for the reader of older reminder files: one file's bytes imported as a
// main-folder reminder (with alarm and recurrence) and as an archived one, then the
// questions the views and the alarm timer ask of the record.
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/fuzz/ImportedRecordQuestions.h"
#include "plugins/calendar/import/CImportReport.h"
#include "plugins/calendar/import/COldReminderImport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const GUID layer{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    CImportReport report;
    COldReminderImport import(store, report);
    import.ImportBytes(bytes, QStringLiteral("fuzz.reminder"), layer, FALSE);
    import.ImportBytes(bytes, QStringLiteral("fuzz.reminder"), layer, TRUE);
    import.JoinArchive(layer);
    import.RemoveDuplicates(layer);
    AskImportedRecords(store);
    store.Clear();
    return 0;
}

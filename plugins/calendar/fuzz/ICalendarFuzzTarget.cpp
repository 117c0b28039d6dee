// Fuzz entry point for the iCalendar reader: a file's bytes read into a layer, then the
// questions the views and the alarm timer ask of every record read.
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/fuzz/ImportedRecordQuestions.h"
#include "plugins/calendar/import/CICalendarReader.h"
#include "plugins/calendar/import/CImportReport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    const GUID layer{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    CImportReport report;
    CICalendarReader(store, report).ReadBytes(QByteArrayView(data, static_cast<qsizetype>(size)), layer, QStringLiteral("fuzz.ics"));
    AskImportedRecords(store);
    store.Clear();
    return 0;
}

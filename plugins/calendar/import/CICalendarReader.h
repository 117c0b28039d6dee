#pragma once
// Reads the events (VEVENT) and tasks (VTODO) of an iCalendar file into records of a layer.
//
// The file is outside input: it is read under explicit limits (file size, line length,
// value length, number of records, nesting), and a damaged part costs only that part. A
// record is added when its component ends, so the records read before a fault stay and a
// record cut off by the end of the file is reported, never half added. The bytes are
// unfolded first and decoded afterwards (a fold may fall inside a UTF-8 sequence): as UTF-8
// when they are well-formed UTF-8, otherwise in the system code page.
#include "plugins/calendar/import/CImportReport.h"

#include "platform/Guid.h"
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class CAlarmEventHolder;

class CICalendarReader {
public:
    static constexpr qint64 kMaxFileSize = 64LL << 20;
    static constexpr qsizetype kMaxLineLength = 1 << 20;
    static constexpr qsizetype kMaxTextLength = 1 << 16;
    static constexpr int kMaxRecords = 200000;
    static constexpr int kMaxNesting = 32;
    static constexpr size_t kMaxExceptions = 10000;

    CICalendarReader(CAlarmEventHolder& store, CImportReport& report) : m_store(store), m_report(report) {}

    // FALSE when the file cannot be read at all (reported).
    BOOL ReadFile(const QString& path, const GUID& layer);
    // The records of a file's bytes; what is skipped is reported under name.
    void ReadBytes(QByteArrayView bytes, const GUID& layer, const QString& name);

    // A CR LF or LF followed by a blank or a tab is removed with that blank or tab.
    static QByteArray Unfold(QByteArrayView bytes);
    // Well-formed UTF-8 (a byte-order mark dropped) as it is; other bytes in the system
    // code page.
    static QString Decode(const QByteArray& bytes);

private:
    CAlarmEventHolder& m_store;
    CImportReport& m_report;
};

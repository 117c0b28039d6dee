#pragma once
// One reminder of the program's older versions: a "*.reminder" file holding one record in
// the archive byte layout. Later versions appended fields, so what is read depends on the
// record's format version (1.0 to 1.6).
#include "platform/WinTypes.h"

#include <QString>

#include <cstdint>

class CArchive;

class COldCvReminder {
public:
    // The version the last writer wrote.
    static constexpr float kCurrentVersion = 1.6f;

    // Loads or stores the record. A load that fails part-way raises CArchiveException after
    // bringing the date fields read so far into range; a complete load brings them into
    // range as well.
    void Serialize(CArchive& archive);

    // Versions are stored as 32-bit floats: compared in that width, 1.3 is 1.3.
    bool IsAtLeast(float version) const { return m_fVersion >= version; }
    void ClampDate();

    float m_fVersion = kCurrentVersion;
    QString m_strNote;
    // SYSTEMTIME's fields.
    uint16_t m_wYear = 2000;
    uint16_t m_wMonth = 1;
    uint16_t m_wDayOfWeek = 0;
    uint16_t m_wDay = 1;
    uint16_t m_wHour = 0;
    uint16_t m_wMinute = 0;
    uint16_t m_wSecond = 0;
    uint16_t m_wMilliseconds = 0;
    int32_t m_nUnused4 = 0;
    int32_t m_bRepeat = 0;
    QString m_strUnused6;
    QString m_strRepeatKind;
    int32_t m_bAlarm = 0;
    QString m_strFirstLead;
    QString m_strSecondLead;
    int32_t m_nUnused11 = 0;
    int32_t m_nUnused12 = 0;
    QString m_strTitle = QStringLiteral("NO TITLE");
    int32_t m_bAllDay = 0;
    int32_t m_bDisabled = 0;
    int32_t m_bForward = 0;
    int32_t m_nUnused17 = 0;
    int32_t m_nUnused18 = 0;
    // Seconds since 1970-01-01 UTC; the current time for records older than 1.5.
    int32_t m_tmUntil = 0;
    int32_t m_bUntil = 0;
    int32_t m_nCategory = 18;

private:
    void Load(CArchive& archive);
    void Store(CArchive& archive) const;
};

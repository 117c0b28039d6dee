/*
 * Reads and writes one old reminder record through a CArchive. Serialize picks the direction; Load
 * and Store walk the same fields in the same order, so a change to one must be made in the other.
 * The version comes first and decides how many of the later fields follow. Fields a record lacks
 * keep the values they had before loading.
 */
#include "plugins/calendar/import/COldCvReminder.h"

#include "platform/CArchive.h"
#include "platform/CArchiveException.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"

namespace {
// The older versions wrote 8-bit strings; a text the system code page cannot hold goes in
// the wide form, which they read as well.
void WriteString(CArchive& archive, const QString& text)
{
    // Converting there and back shows whether the code page holds the whole text: a character it
    // lacks comes back changed, and the comparison fails.
    const std::string bytes = ToSystemCodePage(text);
    if (FromSystemCodePage(bytes) == text)
        archive.WriteAnsiString(bytes);
    else
        archive << text;
}
} // namespace

void COldCvReminder::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        Store(archive);
        return;
    }
    try {
        Load(archive);
    } catch (const CArchiveException&) {
        ClampDate();
        throw;
    }
    ClampDate();
}

void COldCvReminder::Load(CArchive& archive)
{
    // Set before reading, since only the 1.5 block below overwrites it.
    m_tmUntil = int32_t(Clock::NowSeconds());
    archive >> m_fVersion >> m_strNote;
    archive >> m_wYear >> m_wMonth >> m_wDayOfWeek >> m_wDay >> m_wHour >> m_wMinute >> m_wSecond >> m_wMilliseconds;
    archive >> m_nUnused4 >> m_bRepeat >> m_strUnused6 >> m_strRepeatKind >> m_bAlarm >> m_strFirstLead >> m_strSecondLead;
    archive >> m_nUnused11 >> m_nUnused12;
    if (IsAtLeast(1.1f))
        archive >> m_strTitle;
    if (IsAtLeast(1.2f))
        archive >> m_bAllDay;
    if (IsAtLeast(1.3f))
        archive >> m_bDisabled;
    if (IsAtLeast(1.4f))
        archive >> m_bForward >> m_nUnused17 >> m_nUnused18;
    if (IsAtLeast(1.5f))
        archive >> m_tmUntil >> m_bUntil;
    if (IsAtLeast(1.6f))
        archive >> m_nCategory;
}

void COldCvReminder::Store(CArchive& archive) const
{
    // The record's own version is written, not kCurrentVersion: one loaded as 1.2 is stored with
    // title and all-day flag but nothing later.
    archive << m_fVersion;
    WriteString(archive, m_strNote);
    archive << m_wYear << m_wMonth << m_wDayOfWeek << m_wDay << m_wHour << m_wMinute << m_wSecond << m_wMilliseconds;
    archive << m_nUnused4 << m_bRepeat;
    for (const QString* text : {&m_strUnused6, &m_strRepeatKind})
        WriteString(archive, *text);
    archive << m_bAlarm;
    for (const QString* text : {&m_strFirstLead, &m_strSecondLead})
        WriteString(archive, *text);
    archive << m_nUnused11 << m_nUnused12;
    if (IsAtLeast(1.1f))
        WriteString(archive, m_strTitle);
    if (IsAtLeast(1.2f))
        archive << m_bAllDay;
    if (IsAtLeast(1.3f))
        archive << m_bDisabled;
    if (IsAtLeast(1.4f))
        archive << m_bForward << m_nUnused17 << m_nUnused18;
    if (IsAtLeast(1.5f))
        archive << m_tmUntil << m_bUntil;
    if (IsAtLeast(1.6f))
        archive << m_nCategory;
}

void COldCvReminder::ClampDate()
{
    // The fields are unsigned, so most checks need only an upper limit. A month or day of 0 and a
    // date such as 31 February pass through; ImportBytes catches them when it builds the date.
    if (m_wYear < 1950 || m_wYear > 2090)
        m_wYear = 2090;
    if (m_wMonth > 12)
        m_wMonth = 12;
    if (m_wDayOfWeek > 8)
        m_wDayOfWeek = 7;
    if (m_wDay > 31)
        m_wDay = 31;
    if (m_wHour > 23)
        m_wHour = 23;
    // 60 is no valid minute or second either.
    if (m_wMinute > 59)
        m_wMinute = 0;
    if (m_wSecond > 59)
        m_wSecond = 0;
    if (m_wMilliseconds > 1000)
        m_wMilliseconds = 0;
}

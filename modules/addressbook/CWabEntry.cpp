/*
 * Writes and reads an entry's fields in one fixed order; the identifier is not in the record, so
 * Read leaves m_id alone.
 */
#include "modules/addressbook/CWabEntry.h"

#include "platform/CArchive.h"

void CWabEntry::Write(CArchive& archive) const
{
    archive << kRecordVersion << m_name << m_address << int32_t(m_type) << m_members;
}

void CWabEntry::Read(CArchive& archive)
{
    int32_t version = 0;
    int32_t type = 0;
    archive >> version >> m_name >> m_address >> type >> m_members;
    m_type = type;
}

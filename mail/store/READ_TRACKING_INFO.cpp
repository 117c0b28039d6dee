/*
 * Stores and loads the record behind one head word: 3 reads give 0x00030001, while an untracked
 * record, 0x7FFF0001, ends there in both directions.
 */
#include "mail/store/READ_TRACKING_INFO.h"

void READ_TRACKING_INFO::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const uint32_t head = (uint32_t(uint16_t(m_nReadCount)) << 16) | 1u;
        ar << head;
        if (!IsTracked())
            return;
        ar << m_sTrackingKey << m_dtFirstRead << m_dtLastRead;
        return;
    }
    uint32_t head = 0;
    ar >> head;
    m_nReadCount = int32_t(head >> 16);
    if (!IsTracked())
        return;
    ar >> m_sTrackingKey >> m_dtFirstRead >> m_dtLastRead;
}

#pragma once
// The read tracking of a sent message: how often the online service saw it read, under
// which key it was registered there, and when it was read first and last. Stored in the
// message file and in its index row.
#include "platform/CArchive.h"
#include "platform/COleDateTime.h"

#include <QString>

struct READ_TRACKING_INFO {
    static constexpr int32_t kNotTracked = 0x7FFF;

    // Used as a 16-bit value: kNotTracked, 0 for tracked and unread, else the read count.
    int32_t m_nReadCount = kNotTracked;
    QString m_sTrackingKey;
    COleDateTime m_dtFirstRead{0.0};
    COleDateTime m_dtLastRead{0.0};

    bool IsTracked() const { return m_nReadCount != kNotTracked; }
    // The head word carries the count in its high half and the record version (1) in its
    // low half; key and times follow only for a tracked message.
    void Serialize(CArchive& ar);
};

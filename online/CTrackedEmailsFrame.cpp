/*
 * Writes and reads a counted list of tracked messages between the base fields and the poll
 * interval. Deserialize replaces the old records, checks the buffer before and after each new one,
 * and keeps those completed before the data ran out or failed. The order of the fields in a record
 * must match in both methods, because a field is known only by its place.
 */
#include "online/CTrackedEmailsFrame.h"

#include <algorithm>

void CTrackedEmailsFrame::Serialize(CFieldBuffer& buffer)
{
    CFrame::Serialize(buffer);
    buffer.AddInt(static_cast<int32_t>(m_records.size()));
    for (const TrackedEmailRecord& record : m_records) {
        buffer.AddText(record.trackingKey);
        buffer.AddText(record.serverText);
        buffer.AddText(record.recipient);
        buffer.AddText(record.subject);
        buffer.AddText(record.fileName);
        buffer.AddText(record.sent);
        buffer.AddText(record.firstRead);
        buffer.AddText(record.lastRead);
        buffer.AddInt(record.timesRead);
        buffer.AddInt(record.trackingType);
    }
    buffer.AddInt(m_pollInterval);
}

void CTrackedEmailsFrame::Deserialize(CFieldBuffer& buffer)
{
    CFrame::Deserialize(buffer);
    m_records.clear();
    const int32_t count = buffer.ReadInt();
    // Room for what the data can hold at most: eight empty texts and two one-digit numbers.
    constexpr size_t kShortestRecord = 11;
    // The announced count alone must not decide the allocation: a count of 1000000 with 110 bytes
    // left reserves min(1000000, 110 / 11 + 1) = 11 places. A negative count reserves nothing and
    // skips the loop.
    if (count > 0)
        m_records.reserve(std::min<size_t>(size_t(count), buffer.Remaining() / kShortestRecord + 1));
    for (int32_t index = 0; index < count; ++index) {
        // A record is never made from fields that are not there.
        if (buffer.GetStatus() != CFieldBuffer::STATUS_OK || buffer.AtEnd())
            break;
        TrackedEmailRecord record;
        record.trackingKey = ReadTextOrEmpty(buffer);
        record.serverText = ReadTextOrEmpty(buffer);
        record.recipient = ReadTextOrEmpty(buffer);
        record.subject = ReadTextOrEmpty(buffer);
        record.fileName = ReadTextOrEmpty(buffer);
        record.sent = ReadTextOrEmpty(buffer);
        record.firstRead = ReadTextOrEmpty(buffer);
        record.lastRead = ReadTextOrEmpty(buffer);
        record.timesRead = buffer.ReadInt();
        record.trackingType = buffer.ReadInt();
        // A record whose fields failed partway is dropped whole; the ones before it stay.
        if (buffer.GetStatus() != CFieldBuffer::STATUS_OK)
            break;
        m_records.push_back(std::move(record));
    }
    // A list that names no interval keeps the default.
    const int32_t pollInterval = buffer.ReadInt();
    if (buffer.GetStatus() == CFieldBuffer::STATUS_OK)
        m_pollInterval = pollInterval;
}

/*
 * Writes and reads the base fields and then the ten tracking fields; nothing marks which field is
 * which, so both methods must keep the same order.
 */
#include "online/CTrackEmailFrame.h"

void CTrackEmailFrame::Serialize(CFieldBuffer& buffer)
{
    // Replaces any version the caller set, because the two reserved texts written below are read
    // back only above version 0.
    m_version = 1;
    CFrame::Serialize(buffer);
    buffer.AddText(m_sender);
    buffer.AddText(m_recipient);
    buffer.AddText(m_subject);
    buffer.AddText(m_fileName);
    buffer.AddInt(m_notificationType);
    buffer.AddText(m_notificationAddress);
    buffer.AddText(m_trackingKey);
    buffer.AddInt(m_trackingType);
    buffer.AddText(m_reserved1);
    buffer.AddText(m_reserved2);
}

void CTrackEmailFrame::Deserialize(CFieldBuffer& buffer)
{
    CFrame::Deserialize(buffer);
    m_sender = ReadTextOrEmpty(buffer);
    m_recipient = ReadTextOrEmpty(buffer);
    m_subject = ReadTextOrEmpty(buffer);
    m_fileName = ReadTextOrEmpty(buffer);
    m_notificationType = buffer.ReadInt();
    m_notificationAddress = ReadTextOrEmpty(buffer);
    m_trackingKey = ReadTextOrEmpty(buffer);
    m_trackingType = buffer.ReadInt();
    // At version 0 both texts keep the values they had.
    if (m_version > 0) {
        m_reserved1 = ReadTextOrEmpty(buffer);
        m_reserved2 = ReadTextOrEmpty(buffer);
    }
}

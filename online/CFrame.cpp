/*
 * Writes and reads the four base fields; both methods must keep the same order, since the wire
 * tells fields apart by position alone.
 */
#include "online/CFrame.h"

void CFrame::Serialize(CFieldBuffer& buffer)
{
    buffer.AddInt(m_status);
    buffer.AddText(m_message);
    buffer.AddInt(m_version);
    buffer.AddText(m_extra);
}

void CFrame::Deserialize(CFieldBuffer& buffer)
{
    m_status = buffer.ReadInt();
    m_message = ReadTextOrEmpty(buffer);
    m_version = buffer.ReadInt();
    m_extra = ReadTextOrEmpty(buffer);
}

std::string CFrame::ReadTextOrEmpty(CFieldBuffer& buffer)
{
    return buffer.ReadText().value_or(std::string());
}

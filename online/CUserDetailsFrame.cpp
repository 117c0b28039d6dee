/*
 * Writes and reads the base fields and then an account's six texts in a fixed order, with the
 * language group last.
 */
#include "online/CUserDetailsFrame.h"

void CUserDetailsFrame::Serialize(CFieldBuffer& buffer)
{
    m_version = 0;
    CFrame::Serialize(buffer);
    buffer.AddText(m_firstName);
    buffer.AddText(m_lastName);
    buffer.AddText(m_country);
    buffer.AddText(m_email);
    buffer.AddText(m_login);
    buffer.AddText(m_password);
    buffer.AddInt(1);
}

void CUserDetailsFrame::Deserialize(CFieldBuffer& buffer)
{
    CFrame::Deserialize(buffer);
    m_firstName = ReadTextOrEmpty(buffer);
    m_lastName = ReadTextOrEmpty(buffer);
    m_country = ReadTextOrEmpty(buffer);
    m_email = ReadTextOrEmpty(buffer);
    m_login = ReadTextOrEmpty(buffer);
    m_password = ReadTextOrEmpty(buffer);
    // A frame of version 0, such as Serialize writes, leaves m_languageGroup unchanged even when a
    // number follows.
    if (m_version > 0)
        m_languageGroup = buffer.ReadInt();
}

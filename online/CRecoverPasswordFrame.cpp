/*
 * Writes and reads the request's two fields in one shared order, without the base fields.
 */
#include "online/CRecoverPasswordFrame.h"

void CRecoverPasswordFrame::Serialize(CFieldBuffer& buffer)
{
    buffer.AddInt(m_byLogin);
    buffer.AddText(m_loginOrEmail);
}

void CRecoverPasswordFrame::Deserialize(CFieldBuffer& buffer)
{
    m_byLogin = buffer.ReadInt();
    m_loginOrEmail = ReadTextOrEmpty(buffer);
}

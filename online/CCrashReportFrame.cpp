/*
 * Writes and reads the three texts of a crash report in one fixed order, leaving out the base
 * fields.
 */
#include "online/CCrashReportFrame.h"

void CCrashReportFrame::Serialize(CFieldBuffer& buffer)
{
    buffer.AddText(m_email);
    buffer.AddText(m_description);
    buffer.AddText(m_report);
}

void CCrashReportFrame::Deserialize(CFieldBuffer& buffer)
{
    m_email = ReadTextOrEmpty(buffer);
    m_description = ReadTextOrEmpty(buffer);
    m_report = ReadTextOrEmpty(buffer);
}

/*
 * Writes the mode, the number of keys and then the keys, and reads them back in that order,
 * without the base fields.
 */
#include "online/CStopTrackingEmailsFrame.h"

void CStopTrackingEmailsFrame::Serialize(CFieldBuffer& buffer)
{
    buffer.AddInt(m_mode);
    buffer.AddInt(static_cast<int32_t>(m_trackingKeys.size()));
    for (const std::string& key : m_trackingKeys)
        buffer.AddText(key);
}

void CStopTrackingEmailsFrame::Deserialize(CFieldBuffer& buffer)
{
    m_mode = buffer.ReadInt();
    const int32_t count = buffer.ReadInt();
    m_trackingKeys.clear();
    // With a count of 5 and two keys present, two are kept; a negative count gives none.
    for (int32_t index = 0; index < count && !buffer.AtEnd(); ++index) {
        std::optional<std::string> key = buffer.ReadText();
        if (!key)
            break;
        m_trackingKeys.push_back(std::move(*key));
    }
}

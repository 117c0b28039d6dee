/*
 * Moves the replied or forwarded mark of a server message in two stages: the record changes under
 * the list lock, then both logs are updated from a copy.
 */
#include "mailui/reader/ServerMessageMarks.h"

#include "mail/accounts/EMAILDATA.h"
#include "mail/store/MessageLog.h"

#include <mutex>

BOOL MarkServerMessageAnswered(EMAILDATA& messages, int account, int index, const QString& uidl, BOOL replied)
{
    if (uidl.isEmpty() || account < 0 || account >= EMAILDATA::kLists || index < 0)
        return FALSE;
    MAILDETAILS marked;
    {
        std::lock_guard<CCriticalSection> lock(messages.Lock());
        auto& list = messages.lists[size_t(account)];
        if (size_t(index) >= list.size() || list[size_t(index)].sUid != uidl)
            return FALSE;
        MAILDETAILS& record = list[size_t(index)];
        record.bReplied = replied ? TRUE : FALSE;
        record.bForwarded = replied ? FALSE : TRUE;
        // Copied while the lock is held, since the record may move or vanish once it is released.
        marked.sMessageId = record.sMessageId;
        marked.sFrom = record.sFrom;
        marked.sDateText = record.sDateText;
        marked.sSubject = record.sSubject;
    }
    // A forward adds the message to the forwarded log and takes it out of the replied log; a reply
    // does the reverse.
    UpdateMessageLog(marked, replied ? MessageLogRemove : MessageLogAdd, kForwardedMessagesLog, kMessageLogLength);
    UpdateMessageLog(marked, replied ? MessageLogAdd : MessageLogRemove, kRepliedMessagesLog, kMessageLogLength);
    return TRUE;
}

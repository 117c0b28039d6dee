#pragma once
// The six state flags of a stored message, kept alike in the message file and in its index
// row, and their stored word: bit 0 spam, 1 read, 2 forwarded, 3 replied, 4 bounced,
// 5 bounce failed. A new message is read and nothing else.
#include "platform/WinTypes.h"

struct MessageFlags {
    enum Flag : int32_t {
        FlagSpam = 0x01,
        FlagRead = 0x02,
        FlagForwarded = 0x04,
        FlagReplied = 0x08,
        FlagBounced = 0x10,
        FlagBounceFailed = 0x20,
    };

    int32_t GetFlags() const
    {
        return (m_bSpam ? FlagSpam : 0) | (m_bRead ? FlagRead : 0) | (m_bForwarded ? FlagForwarded : 0) |
               (m_bReplied ? FlagReplied : 0) | (m_bBounced ? FlagBounced : 0) |
               (m_bBounceFailed ? FlagBounceFailed : 0);
    }
    void SetFlags(int32_t flags)
    {
        m_bSpam = flags & FlagSpam;
        m_bRead = flags & FlagRead;
        m_bForwarded = flags & FlagForwarded;
        m_bReplied = flags & FlagReplied;
        m_bBounced = flags & FlagBounced;
        m_bBounceFailed = flags & FlagBounceFailed;
    }

    BOOL m_bSpam = FALSE;
    BOOL m_bRead = TRUE;
    BOOL m_bForwarded = FALSE;
    BOOL m_bReplied = FALSE;
    BOOL m_bBounced = FALSE;
    BOOL m_bBounceFailed = FALSE;
};

#pragma once
// The item data of a message-list row: the message's index in its account's list and the
// account number. The index keeps all 32 bits, so mailboxes past 65,535 messages never
// give two rows the same key (delete and mark would then reach another record).
#include "platform/WinTypes.h"

#include <cstdint>

inline LPARAM MakeMessageRowKey(int account, int index)
{
    return LPARAM((uint64_t(uint32_t(index)) << 16) | uint64_t(uint16_t(account)));
}

inline int MessageRowAccount(LPARAM key)
{
    return int(uint64_t(key) & 0xFFFF);
}

inline int MessageRowIndex(LPARAM key)
{
    return int(uint32_t(uint64_t(key) >> 16));
}

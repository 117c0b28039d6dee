#pragma once
// The message counts per account slot that the new-mail tray icon cycles through. Each call
// takes the message-list lock itself.
#include "platform/WinTypes.h"

class INewMailCounts {
public:
    static constexpr int SLOTS = 100;
    virtual ~INewMailCounts() = default;
    // The slot's listed messages, or only the unread ones.
    virtual int SlotMessages(int slot, bool unreadOnly) = 0;
    // A check of that account is running right now.
    virtual bool IsSlotChecking(int slot) = 0;
    virtual COLORREF SlotBackground(int slot) = 0;
    virtual COLORREF SlotText(int slot) = 0;
};

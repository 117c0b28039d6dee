#pragma once
// The new-mail tray icon's view of the message lists and the accounts.
#include "shell/INewMailCounts.h"

class EmailDataMailCounts : public INewMailCounts {
public:
    int SlotMessages(int slot, bool unreadOnly) override;
    bool IsSlotChecking(int slot) override;
    COLORREF SlotBackground(int slot) override;
    COLORREF SlotText(int slot) override;
};

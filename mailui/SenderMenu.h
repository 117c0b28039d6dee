#pragma once
// The "Friends" menu of the message windows: add the sender to the white list or to the
// address book, open the white-list settings or the personal address book.
#include "foundation/BCMenu.h"

constexpr UINT SENDER_MENU_WHITE_LIST = 20;
constexpr UINT SENDER_MENU_ADDRESS_BOOK = 21;
constexpr UINT SENDER_MENU_WHITE_LIST_SETTINGS = 22;
constexpr UINT SENDER_MENU_PERSONAL_ADDRESS_BOOK = 23;

// Items 20 and 21 take their flags (MF_GRAYED and the like); withF5 shows the address
// book's key on item 23.
void BuildSenderMenu(BCMenu& menu, UINT whiteListFlags, UINT addressBookFlags, BOOL withF5);

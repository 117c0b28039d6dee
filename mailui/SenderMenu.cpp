/*
 * Appends two sender commands, a separator and two address-list commands to the caller's menu,
 * with their texts read from the language file.
 */
#include "mailui/SenderMenu.h"

#include "foundation/LangLine.h"

void BuildSenderMenu(BCMenu& menu, UINT whiteListFlags, UINT addressBookFlags, BOOL withF5)
{
    menu.AppendODMenu(LangLine(1868) + QStringLiteral("\tCtrl+F2"), MF_STRING | whiteListFlags, SENDER_MENU_WHITE_LIST);
    menu.AppendODMenu(LangLine(1869) + QStringLiteral("\tCtrl+F3"), MF_STRING | addressBookFlags,
                      SENDER_MENU_ADDRESS_BOOK);
    menu.AppendODMenu(QString(), MF_SEPARATOR, 0);
    menu.AppendODMenu(LangLine(1433), MF_STRING, SENDER_MENU_WHITE_LIST_SETTINGS);
    // The F5 here is label text only; nothing in this function binds the key.
    menu.AppendODMenu(LangLine(1723) + (withF5 ? QStringLiteral("\tF5") : QString()), MF_STRING,
                      SENDER_MENU_PERSONAL_ADDRESS_BOOK);
}

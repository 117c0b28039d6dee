/*
 * Keeps the user's tray menu as a list of command ids in the registry and turns it into menu
 * entries. AppendTrayMenuItems sees to it that a list is stored, reads the ids back through
 * ReadCommands and appends an entry for each, greyed or with a bitmap where the id asks for it.
 * Writers number the positions from 0 without gaps, because reading ends at the first missing one.
 * Two parallel tables tie an id to its language line and also decide which ids count as known.
 */
#include "settings/general/TrayMenuItems.h"

#include "foundation/BCManagedMenu.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "platform/WideText.h"

#include <iterator>

namespace {
// The known commands and, at the same places, the language lines of their texts.
constexpr UINT kCommands[] = {TrayMenu::ID_SEPARATOR,   TrayMenu::ID_EXIT,      TrayMenu::ID_ABOUT,
                              TrayMenu::ID_MAIL_AUTHOR, TrayMenu::ID_TELL_FRIENDS, TrayMenu::ID_CHECK_NOW,
                              TrayMenu::ID_CUSTOMIZE,   TrayMenu::ID_EXTERNAL_READER};
constexpr int kCommandLines[] = {911, 22, 57, 430, 475, 903, 906, 137};
static_assert(std::size(kCommands) == std::size(kCommandLines));

int IndexOfCommand(UINT id)
{
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        if (kCommands[i] == id)
            return int(i);
    }
    return -1;
}

constexpr UINT kDefaultCommands[] = {TrayMenu::ID_TELL_FRIENDS, TrayMenu::ID_MAIL_AUTHOR, TrayMenu::ID_ABOUT,
                                     TrayMenu::ID_CUSTOMIZE,    TrayMenu::ID_SEPARATOR,   TrayMenu::ID_EXIT};

QString PositionName(int position)
{
    return QStringLiteral("%1_ID").arg(position);
}

// The stored text at the position; false when the position is missing.
bool ReadPosition(CRegistryKey& key, int position, QString& value)
{
    if (!key.ReadString(Wide(PositionName(position)), value))
        return false;
    // Longer texts are cut to 49 characters before they are parsed.
    value = value.left(49);
    return true;
}

void WriteDefaultList()
{
    if (!CreateRegKey(HKEY_CURRENT_USER, TrayMenu::KeyName().c_str()))
        return;
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, TrayMenu::KeyName().c_str(), KEY_ALL_ACCESS))
        return;
    int position = 0;
    for (UINT id : kDefaultCommands)
        key.WriteString(Wide(PositionName(position++)), Wide(QString::number(id)));
    // Positions left from a longer list would otherwise extend the defaults.
    for (; position < TrayMenu::MAX_POSITIONS; ++position) {
        // Six defaults fill positions 0 to 5, so deleting starts at 6. It ends at the first delete
        // that fails; values beyond a gap are out of reach for ReadCommands anyway.
        if (!key.DeleteValue(Wide(PositionName(position))))
            break;
    }
}
} // namespace

namespace TrayMenu {
const std::u16string& KeyName()
{
    static const std::u16string name = std::u16string(CALVORO_MAIN_KEY) + u"\\TrayMenu";
    return name;
}

bool IsKnownCommand(UINT id)
{
    return IndexOfCommand(id) >= 0;
}

QString TextOfCommand(UINT id)
{
    const int index = IndexOfCommand(id);
    return index < 0 ? QString() : LangLine(kCommandLines[index]);
}

std::vector<UINT> ReadCommands()
{
    std::vector<UINT> ids;
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, KeyName().c_str(), KEY_QUERY_VALUE))
        return ids;
    QString value;
    for (int position = 0; position < MAX_POSITIONS && ReadPosition(key, position, value); ++position) {
        bool number = true;
        // An empty value skips the parsing and leaves number true. A value of blanks is not empty:
        // it trims to nothing, toUInt fails and the position is left out, but reading goes on with
        // the next one.
        const UINT id = value.isEmpty() ? ID_SEPARATOR : value.trimmed().toUInt(&number);
        if (number && IsKnownCommand(id))
            ids.push_back(id);
    }
    return ids;
}

BOOL WriteCommands(const std::vector<UINT>& ids)
{
    // Dropping the whole key first keeps the tail of a longer old list from showing up behind a
    // shorter new one.
    DeleteRegKey(HKEY_CURRENT_USER, KeyName().c_str());
    CRegistryKey key;
    if (!CreateRegKey(HKEY_CURRENT_USER, KeyName().c_str()) ||
        !key.Open(HKEY_CURRENT_USER, KeyName().c_str(), KEY_ALL_ACCESS))
        return FALSE;
    BOOL written = TRUE;
    int position = 0;
    for (UINT id : ids) {
        // An unknown id is stored as an empty text and so comes back from ReadCommands as a
        // separator.
        const QString value = IsKnownCommand(id) ? QString::number(id) : QString();
        // The write stands before "&& written" so that it still happens after an earlier one
        // failed; the result stays FALSE.
        written = key.WriteString(Wide(PositionName(position++)), Wide(value)) && written;
    }
    return written;
}
} // namespace TrayMenu

void AppendTrayMenuItems(BCManagedMenu& menu, const QPixmap& exitBitmap, bool mailCheckRunning, bool aboutPageHidden)
{
    {
        CRegistryKey key;
        // The defaults depend on the key, not on its values: a list saved empty leaves a key
        // without positions, and the menu then gets no entries from here.
        if (!key.Open(HKEY_CURRENT_USER, TrayMenu::KeyName().c_str(), KEY_QUERY_VALUE))
            WriteDefaultList();
    }
    for (UINT id : TrayMenu::ReadCommands()) {
        const QString text = TrayMenu::TextOfCommand(id);
        switch (id) {
        case TrayMenu::ID_SEPARATOR:
            menu.AppendItemW(MF_SEPARATOR, 0, QString());
            break;
        case TrayMenu::ID_EXIT:
            menu.AppendBitmapItemW(MF_STRING, id, text, exitBitmap);
            break;
        case TrayMenu::ID_CHECK_NOW:
            menu.AppendItemW(mailCheckRunning ? MF_GRAYED : MF_STRING, id, text);
            break;
        case TrayMenu::ID_ABOUT:
            menu.AppendItemW(aboutPageHidden ? MF_GRAYED : MF_STRING, id, text);
            break;
        default:
            menu.AppendItemW(MF_STRING, id, text);
            break;
        }
    }
}

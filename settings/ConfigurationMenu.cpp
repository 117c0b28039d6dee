/*
 * Fills the Configuration menu from constant tables and maps a command id to its settings
 * category. The id links the two halves: AddEntry stores it as the action's data, and
 * SettingsCategoryOfCommand looks the same number up in kCommandCategories. A new settings command
 * therefore needs both a menu entry and a row in that table.
 */
#include "settings/ConfigurationMenu.h"

#include "foundation/CLang.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <iterator>

namespace {
struct CommandCategory {
    UINT command;
    int category;
};

// The second number is a SettingsCategory value, so 33006 leads to 6, the e-mail accounts.
// Categories 2, 8 and 13 have no command here.
constexpr CommandCategory kCommandCategories[] = {
    {32996, 0}, {32998, 1}, {33001, 3},  {33003, 4},  {33019, 5},  {33006, 6},
    {33008, 7}, {33007, 9}, {33010, 10}, {33011, 11}, {33012, 12},
};

struct MenuEntry {
    UINT command; // 0 for a separator
    const char* text;
    Qt::Key key;
};

constexpr MenuEntry kCommonSettings[] = {
    {32996, "$96 General settings", Qt::Key_unknown},
    {33001, "$1203 Mobile devices", Qt::Key_unknown},
    {33003, "$1230 Microsoft Agent Characters", Qt::Key_unknown},
    {32998, "$1290 Appearance of application", Qt::Key_unknown},
};

constexpr MenuEntry kEmailSettings[] = {
    {33008, "$96 General settings", Qt::Key_unknown},
    {33007, "$100 E-mail filters", Qt::Key_unknown},
    {33010, "$751 Mail signatures", Qt::Key_unknown},
    {33011, "$986 Auto-responder", Qt::Key_unknown},
    {0, "", Qt::Key_unknown},
    {33006, "$1414 Manage e-mail accounts", Qt::Key_F7},
};

// Command 0 ends early with a separator, so its text and key are ignored; Qt::Key_unknown means no
// shortcut.
void AddEntry(QMenu* menu, const MenuEntry& entry)
{
    if (entry.command == 0) {
        menu->addSeparator();
        return;
    }
    QAction* action = menu->addAction(QString::fromUtf8(entry.text));
    action->setData(int(entry.command));
    if (entry.key != Qt::Key_unknown)
        action->setShortcut(QKeySequence(entry.key));
}

// N is deduced from the table, so rows can be added without keeping a count.
template <size_t N>
void AddSubMenu(QMenu* menu, const char* title, const MenuEntry (&entries)[N])
{
    QMenu* sub = menu->addMenu(QString::fromUtf8(title));
    for (const MenuEntry& entry : entries)
        AddEntry(sub, entry);
}
} // namespace

QMenu* CreateConfigurationMenu(QWidget* parent)
{
    auto* menu = new QMenu(QStringLiteral("$1093 Configuration"), parent);
    AddSubMenu(menu, "$88 Common settings", kCommonSettings);
    AddSubMenu(menu, "$90 E-mail checker settings", kEmailSettings);
    AddEntry(menu, {33019, "$89 Event reminder settings", Qt::Key_unknown});
    AddEntry(menu, {0, "", Qt::Key_unknown});
    AddEntry(menu, {33012, "$405 Plugins", Qt::Key_F6});
    // Translation comes after the last entry, since one added later would keep its "$" reference
    // text.
    menu->setTitle(TranslateTextRef(menu->title()));
    GetAppLang().TranslateMenu(menu, TRUE);
    return menu;
}

int SettingsCategoryOfCommand(UINT command)
{
    // An id without a row, 0 included, falls through to -1.
    for (const CommandCategory& entry : kCommandCategories) {
        if (entry.command == command)
            return entry.category;
    }
    return -1;
}

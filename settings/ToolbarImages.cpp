/*
 * Builds a toolbar's button list from a fixed table and finds a command's place among its
 * pictures. The list keeps separators while the position counts pictures only, so the two
 * numberings differ behind a separator.
 */
#include "settings/ToolbarImages.h"

#include <QStyle>

namespace {
struct ToolbarEntry {
    UINT command;
    QStyle::StandardPixmap picture;
};

// Plug-ins, minimise, accounts, filters, characters, help, tip, mail the author, find,
// backup, exit, signatures, a separator, reminders.
constexpr ToolbarEntry kSettingsToolbar[] = {
    {33012, QStyle::SP_DriveNetIcon},         {33027, QStyle::SP_TitleBarMinButton},
    {33006, QStyle::SP_DirHomeIcon},          {33007, QStyle::SP_FileDialogListView},
    {33003, QStyle::SP_MessageBoxInformation}, {9, QStyle::SP_DialogHelpButton},
    {33017, QStyle::SP_MessageBoxQuestion},   {33018, QStyle::SP_DialogYesButton},
    {33035, QStyle::SP_FileDialogContentsView}, {33033, QStyle::SP_DialogSaveButton},
    {33037, QStyle::SP_DialogCloseButton},    {33010, QStyle::SP_FileDialogDetailedView},
    {0, QStyle::SP_CustomBase},               {33019, QStyle::SP_FileDialogInfoView},
};
} // namespace

std::vector<ToolbarButton> LoadToolbar(UINT id, const QStyle* style)
{
    std::vector<ToolbarButton> buttons;
    // A null style also gives an empty list, since the pictures are drawn from it.
    if (id != TOOLBAR_SETTINGS || style == nullptr)
        return buttons;
    for (const ToolbarEntry& entry : kSettingsToolbar) {
        ToolbarButton button;
        button.command = entry.command;
        // A separator keeps its null picture; the SP_CustomBase in its row only fills the field
        // and is not looked up.
        if (entry.command != 0)
            button.picture = style->standardIcon(entry.picture).pixmap(16, 16);
        buttons.push_back(button);
    }
    return buttons;
}

int ToolbarCommandToIndex(const std::vector<ToolbarButton>& toolbar, UINT command)
{
    int index = 0;
    for (const ToolbarButton& button : toolbar) {
        // Skipped without counting: 33019 is element 13 of the settings list but gives 12. Asking
        // for command 0 therefore gives -1.
        if (button.command == 0)
            continue;
        if (button.command == command)
            return index;
        ++index;
    }
    return -1;
}

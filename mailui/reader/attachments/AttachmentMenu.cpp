/*
 * Builds the drop-down list of shown parts with two check-marked items for the default action, and
 * turns the command picked into work. Popup fills the menu, waits for the choice and passes it to
 * RunCommand, which either stores a new default action or opens or saves one part. A part's
 * command carries its index in m_parts, so the mapping holds when hidden inline parts leave gaps
 * in the menu.
 */
#include "mailui/reader/attachments/AttachmentMenu.h"

#include "mailui/reader/attachments/AttachmentFiles.h"
#include "mailui/reader/attachments/OpenAttachmentFile.h"
#include "mailui/reader/attachments/SaveAttachmentAs.h"

#include "foundation/BCMenu.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"

#include <QWidget>

namespace {
constexpr LPCWSTR kDefaultActionValue = u"email_reader_attachment_def_action_in_menu";
constexpr int kLangOpenAttachment = 894;
constexpr int kLangSaveAttachment = 895;
} // namespace

AttachmentMenu::AttachmentMenu(const ReaderAttachments& parts, const QString& folder, QWidget* parent)
    : m_parts(parts)
    , m_folder(folder)
    , m_parent(parent)
{
}

bool AttachmentMenu::OpensByDefault()
{
    return ReadRegInt(kDefaultActionValue, 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) == 1;
}

void AttachmentMenu::Fill(BCMenu& menu) const
{
    for (const int index : ShownAttachmentIndexes(m_parts))
        menu.AppendODMenu(m_parts[size_t(index)].fileName, MF_STRING, FIRST_PART_COMMAND + UINT(index));
    menu.AppendODMenu(QString(), MF_SEPARATOR, 0);
    const bool opens = OpensByDefault();
    // The two check marks are opposites, so exactly one of the items shows as the current action.
    menu.AppendODMenu(StripDots(LangLine(kLangOpenAttachment)), opens ? MF_CHECKED : MF_UNCHECKED, OPEN_COMMAND);
    menu.AppendODMenu(StripDots(LangLine(kLangSaveAttachment)), opens ? MF_UNCHECKED : MF_CHECKED, SAVE_COMMAND);
}

void AttachmentMenu::Popup(QWidget* button)
{
    BCMenu menu(button);
    Fill(menu);
    const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    // TPM_RETURNCMD makes the call return the chosen command; a dismissed menu gives 0, which
    // RunCommand ignores as below FIRST_PART_COMMAND.
    RunCommand(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, below.x(), below.y(), 0));
}

void AttachmentMenu::RunCommand(UINT command)
{
    if (command == SAVE_COMMAND || command == OPEN_COMMAND) {
        // SAVE_COMMAND is stored as "0" and OPEN_COMMAND as "1", the number OpensByDefault
        // compares with.
        WriteRegString(kDefaultActionValue, QString::number(command - SAVE_COMMAND), CALVORO_MAIN_KEY,
                       HKEY_CURRENT_USER);
        return;
    }
    if (command < FIRST_PART_COMMAND || command - FIRST_PART_COMMAND >= m_parts.size())
        return;
    // Command 12 means m_parts[2], whatever its position in the menu.
    const QString& fileName = m_parts[command - FIRST_PART_COMMAND].fileName;
    const QString path = AttachmentPath(m_folder, fileName);
    if (OpensByDefault())
        OpenAttachmentFile(path, m_parent);
    else
        SaveAttachmentAs(path, fileName, m_parent);
}

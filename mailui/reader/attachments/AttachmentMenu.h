#pragma once
// The drop-down of the reader's attachments button: one item per part the user sees, then
// the choice of what choosing a part does (open or save), kept in
// "email_reader_attachment_def_action_in_menu".
#include "mailui/reader/attachments/ReaderAttachment.h"

#include "platform/WinTypes.h"

#include <QString>

class BCMenu;
class QWidget;

class AttachmentMenu {
public:
    static constexpr UINT FIRST_PART_COMMAND = 10; // + the part's index
    static constexpr UINT SAVE_COMMAND = 10000;
    static constexpr UINT OPEN_COMMAND = 10001;

    // parts and folder are the reader's and must outlive the menu; parent owns the boxes
    // and dialogs the actions show.
    AttachmentMenu(const ReaderAttachments& parts, const QString& folder, QWidget* parent);

    // Drops the menu below the button and carries out the chosen command.
    void Popup(QWidget* button);
    // The items as the menu shows them.
    void Fill(BCMenu& menu) const;
    // A part command opens or saves that part (the default action); SAVE_COMMAND and
    // OPEN_COMMAND change the default action. Unknown commands do nothing.
    void RunCommand(UINT command);

    // The default action: true for open, false for save (also when the value is missing).
    static bool OpensByDefault();

private:
    const ReaderAttachments& m_parts;
    QString m_folder;
    QWidget* m_parent;
};

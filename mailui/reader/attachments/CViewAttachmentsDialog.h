#pragma once
// The attachments dialog of the reader: the parts of the shown message with their types
// and sizes, saving the selected one or all of them, opening one, the default action of a
// double click and whether pictures are appended to the HTML view.
#include "mailui/reader/attachments/ReaderAttachment.h"

#include "foundation/CResizableDialog.h"

#include <QString>
#include <QStringList>

class CListCtrlExtra;
class QCheckBox;
class QRadioButton;

class CViewAttachmentsDialog : public CResizableDialog {
    Q_OBJECT
public:
    // parts and folder are the reader's; the dialog does not change the parts.
    CViewAttachmentsDialog(const ReaderAttachments& parts, const QString& folder, QWidget* parent = nullptr);

    // Set when the user clicked the pictures check box: the HTML view needs a rebuild.
    bool PicturesOptionChanged() const { return m_picturesChanged; }

    CListCtrlExtra* List() const { return m_list; }

protected:
    void OnInitDialog() override;
    // The Close button, OK and a double click run the default action; the dialog ends
    // only by Cancel (Esc or the close box).
    void OnOK() override;

private:
    void BuildControls();
    void FillList();
    int SelectedPart() const;
    void OnSaveSelected();
    void OnSaveAll();
    void OnOpenSelected();
    void OnDefaultAction(bool open);
    void OnPicturesClicked(bool checked);

    const ReaderAttachments& m_parts;
    QString m_folder;
    QStringList m_paths; // one per part, in part order
    bool m_picturesChanged = false;

    CListCtrlExtra* m_list = nullptr;
    QRadioButton* m_save = nullptr;
    QRadioButton* m_open = nullptr;
    QCheckBox* m_pictures = nullptr;
};

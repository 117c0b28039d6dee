#pragma once
// "Message tracking" before a message goes out, when the standing choice is to ask: the
// kind of tracking tag, the first-read notification, an ordinary read receipt and, for
// several recipients, one message for all or one per recipient. The choices are stored on
// OK; the caller reads them from the members afterwards.
#include "foundation/CResizableDialog.h"

class CAutoSizeCheckBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

class CEmailTrackDlg : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int TAG_FOOTER = 0;
    static constexpr int TAG_HIDDEN = 1;
    static constexpr int TAG_NONE = 2;

    CEmailTrackDlg(BOOL moreThanOneRecipient, QWidget* parent = nullptr);

    // 0 no read receipt, 1 an ordinary one, 2 one that the online service handles.
    int GetReceiptMode() const;
    // Sets the enabled states from the tag choice and the check boxes.
    void UpdateControls();

    // Read when constructed, taken from the controls on OK.
    int m_nTagChoice;
    int m_nSeparate;
    BOOL m_bNotify;
    // 1 tray icon, 2 e-mail.
    int m_nNotifyType;
    QString m_strNotifyAddress;
    BOOL m_bReceipt;
    BOOL m_bIntegrate;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    int CheckedTag() const;
    void OnTagClicked(int tag);
    void OnNotifyKindClicked(QCheckBox* clicked, QCheckBox* other);

    BOOL m_moreThanOneRecipient;
    QRadioButton* m_tags[3];
    QCheckBox* m_receipt;
    CAutoSizeCheckBox* m_integrate;
    CAutoSizeCheckBox* m_notify;
    QCheckBox* m_byTray;
    QCheckBox* m_byEmail;
    QComboBox* m_address;
    QGroupBox* m_separateGroup;
    QRadioButton* m_together;
    QRadioButton* m_separately;
};

#pragma once
// Asks how a tracked message with several recipients goes out: one message with a common
// tag, or one per recipient. The choice is stored on OK.
#include "foundation/CResizableDialog.h"

class QRadioButton;

class CEmailTrackTypeDlg : public CResizableDialog {
    Q_OBJECT
public:
    explicit CEmailTrackTypeDlg(QWidget* parent = nullptr);

    // 0 one message, 1 one per recipient.
    int m_nSeparate;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    QRadioButton* m_together;
    QRadioButton* m_separately;
};

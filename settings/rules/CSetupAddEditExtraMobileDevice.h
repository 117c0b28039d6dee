#pragma once
// Adding or changing one extra mobile device: its address, the longest text it takes and
// the name filters know it by. OK is refused while the address has no "@", the name is
// empty or the length is no number.
#include "foundation/CResizableDialog.h"

class QLineEdit;

class CSetupAddEditExtraMobileDevice : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 244;
    static constexpr int ID_EMAIL = 1217;
    static constexpr int ID_MAX_CHARS = 1219;
    static constexpr int ID_FRIENDLY_NAME = 1315;

    explicit CSetupAddEditExtraMobileDevice(QWidget* parent = nullptr);

    // Filled by the caller before DoModal and read after IDOK.
    QString m_strEmail;
    int m_nMaxChars = 0;
    QString m_strFriendlyName;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    QLineEdit* m_email = nullptr;
    QLineEdit* m_maxChars = nullptr;
    QLineEdit* m_friendlyName = nullptr;
};

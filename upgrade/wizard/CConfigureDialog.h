#pragma once
// Upgrade's configuration: whether the main program starts background checks, the speed
// limit of background downloads (kb/s, 0 for none) and the proxy of all downloads. The one
// object of the run holds the limit, which the downloader reads for every download.
#include "foundation/CResizableDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace LiveUpdate {

class CConfigureDialog : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int ID_BACKGROUND_CHECK = 1009;
    static constexpr int ID_LIMIT_LABEL = 1010;
    static constexpr int ID_LIMIT = 1011;
    static constexpr int ID_USE_PROXY = 8025;
    static constexpr int ID_PROXY_SERVER = 1015;
    static constexpr int ID_PROXY_PORT = 1034;

    // Reads the stored limit ("UPGRADE_Max_kbs").
    explicit CConfigureDialog(QWidget* parent = nullptr);

    LONG Limit() const { return m_heldLimit; }
    // Shows the stored values and the limit held, modally.
    int DoModal() override;

    QCheckBox* BackgroundCheck() const { return m_backgroundCheck; }
    QSpinBox* LimitEdit() const { return m_limit; }
    QCheckBox* UseProxy() const { return m_useProxy; }
    QLineEdit* ProxyServer() const { return m_proxyServer; }
    QLineEdit* ProxyPort() const { return m_proxyPort; }

protected:
    void OnOK() override;

private:
    void Load();
    void UpdateEnabled();

    LONG m_heldLimit = 0;

    QCheckBox* m_backgroundCheck;
    QLabel* m_limitLabel;
    QSpinBox* m_limit;
    QCheckBox* m_useProxy;
    QLineEdit* m_proxyServer;
    QLineEdit* m_proxyPort;
};

} // namespace LiveUpdate

#pragma once
// The proxy page of the general settings: whether the suite's HTTP downloads go through a
// proxy, and its server and port. The three values are stored as typed; the downloads
// read them at their next start.
#include "settings/CSetupModalPage.h"

class QCheckBox;
class QLineEdit;

class CSetupProxy : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 237;
    static constexpr int ID_APPLY = 1046;
    static constexpr int ID_USE_PROXY = 8025;
    static constexpr int ID_SERVER = 1009;
    static constexpr int ID_PORT = 1034;

    explicit CSetupProxy(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override;

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    void EnableEdits();

    QCheckBox* m_useProxy = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_port = nullptr;
};

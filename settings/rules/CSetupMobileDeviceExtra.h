#pragma once
// The extra mobile devices: named addresses that forwarding filters and rules send to,
// each with the longest text it takes. Every change is saved at once, so the page has
// nothing to apply.
#include "settings/CSetupModalPage.h"

class QListWidget;

class CSetupMobileDeviceExtra : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 246;
    static constexpr int ID_LIST = 1314;
    static constexpr int ID_ADD = 1140;
    static constexpr int ID_EDIT = 1141;
    static constexpr int ID_DELETE = 1142;

    explicit CSetupMobileDeviceExtra(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override { return FALSE; }

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;

private:
    void FillList();
    // The selected line; -1 (after the alert beep) when none is.
    int SelectedDevice() const;
    void OnAdd();
    void OnEdit();
    void OnDelete();

    QListWidget* m_list = nullptr;
};

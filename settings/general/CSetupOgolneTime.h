#pragma once
// The time and date page: the 12-hour clock, the day of the month on the tray icon, and the
// date form of the message lists, each radio button showing the current time in its form.
// Applying refreshes the tray icon at once.
#include "settings/CSetupModalPage.h"

class QCheckBox;
class QRadioButton;

class CSetupOgolneTime : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 240;
    static constexpr int ID_APPLY = 1043;
    static constexpr int ID_12_HOURS = 1312;
    static constexpr int ID_DAY_ON_ICON = 1314;
    // The radio buttons of the date forms 0..5, in order.
    static constexpr int RADIO_IDS[6] = {1015, 1016, 1019, 1020, 1017, 1018};

    explicit CSetupOgolneTime(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override;
    QRadioButton* DateFormButton(int type) const { return m_dateForms[type]; }

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;

private:
    int SelectedDateForm() const;

    QCheckBox* m_twelveHours = nullptr;
    QCheckBox* m_dayOnIcon = nullptr;
    QRadioButton* m_dateForms[6] = {};
};

#pragma once
// The "Additional settings" of the mail filters: what the mail check does around a
// filter's deletion. Whether it asks first, whether it keeps a copy of the message in the
// spam folder, whether it writes a log line, and which sound it makes while deleting in
// the background. The mail check reads the values at each deletion.
#include "settings/CSetupModalPage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CSetupEmailFiltryDodatek : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 198;
    static constexpr int ID_APPLY = 1046;
    static constexpr int ID_CONFIRM = 1196;
    static constexpr int ID_KEEP_COPY = 1356;
    static constexpr int ID_LOG = 1068;
    static constexpr int ID_LOG_PATH = 1135;
    static constexpr int ID_LOG_BROWSE = 1134;
    static constexpr int ID_LOG_VIEW = 1247;
    static constexpr int ID_NO_SOUND = 1017;
    static constexpr int ID_BEEP = 1015;
    static constexpr int ID_WAVE = 1016;
    static constexpr int ID_WAVE_PATH = 1136;
    static constexpr int ID_WAVE_TEST = 1060;
    static constexpr int ID_WAVE_BROWSE = 1137;
    static constexpr int ID_WAVE_AUTO = 1058;

    explicit CSetupEmailFiltryDodatek(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override { return PostApplyCommand(); }

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    void SelectSound(int id);
    void EnableLogControls();
    void OnBrowseLog();
    void OnViewLog();
    void OnBrowseWave();
    void OnAutoWave();

    QCheckBox* m_confirm = nullptr;
    QCheckBox* m_keepCopy = nullptr;
    QCheckBox* m_log = nullptr;
    QLineEdit* m_logPath = nullptr;
    QPushButton* m_logBrowse = nullptr;
    QRadioButton* m_sounds[3] = {};
    QLineEdit* m_wavePath = nullptr;
    QPushButton* m_waveButtons[3] = {};
};

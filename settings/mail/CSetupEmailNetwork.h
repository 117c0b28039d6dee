#pragma once
// The "More settings" tab of reading and sending mail: how new mail is announced (a box
// that may close by itself, the tray icon, the balloon, bringing the main window up on the
// e-mail tab), which failed checks are reported, the network time-out of the mail servers,
// and the columns of the message lists. The mail check and the e-mail page read these
// values at their next use; the columns are switched at once, not by Apply.
#include "settings/CSetupModalPage.h"

class QCheckBox;
class QLineEdit;
class CTrackSelect2Button;

class CSetupEmailNetwork : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 165;
    static constexpr int ID_APPLY = 1046;
    static constexpr int ID_SHOW_BOX = 1225;
    static constexpr int ID_AUTO_CLOSE = 1226;
    static constexpr int ID_AUTO_CLOSE_TIME = 1122;
    static constexpr int ID_TRAY_ICON = 1252;
    static constexpr int ID_BALLOON = 1253;
    static constexpr int ID_RESTORE_WINDOW = 1251;
    static constexpr int ID_FOREGROUND_ERRORS = 1474;
    static constexpr int ID_BACKGROUND_ERRORS = 1124;
    static constexpr int ID_TIMEOUT = 1123;
    static constexpr int ID_COLUMNS = 1445;
    // The columns menu's commands start here.
    static constexpr int FIRST_COLUMN_COMMAND = 10;
    static constexpr int MIN_TIMEOUT = 10;
    static constexpr int MAX_TIMEOUT = 10000;

    explicit CSetupEmailNetwork(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override { return PostApplyCommand(); }

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    void EnableAutoClose();
    void OnColumnsMenu();

    QCheckBox* m_showBox = nullptr;
    QCheckBox* m_autoClose = nullptr;
    QLineEdit* m_autoCloseTime = nullptr;
    QCheckBox* m_trayIcon = nullptr;
    QCheckBox* m_balloon = nullptr;
    QCheckBox* m_restoreWindow = nullptr;
    QCheckBox* m_foregroundErrors = nullptr;
    QCheckBox* m_backgroundErrors = nullptr;
    QLineEdit* m_timeout = nullptr;
    CTrackSelect2Button* m_columns = nullptr;
};

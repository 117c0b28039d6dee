#pragma once
// The update and backup page: the automatic backup (on or off, every how many days, into
// which folder) and the background live update (on or off, bandwidth limit), with buttons
// that start the backup and update programs. The main window's timer and the two programs
// read what it stores.
#include "settings/CSetupModalPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class CTrackLookButton;

class CSetupOgolneUpgrade : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 221;
    static constexpr int ID_APPLY = 1043;
    static constexpr int ID_AUTO_BACKUP = 1186;
    static constexpr int ID_DAYS = 1272;
    static constexpr int ID_FOLDER = 1273;
    static constexpr int ID_BROWSE = 1134;
    static constexpr int ID_RUN_BACKUP = 1051;
    static constexpr int ID_BACKGROUND_UPDATE = 1184;
    static constexpr int ID_BANDWIDTH_LABEL = 1010;
    static constexpr int ID_BANDWIDTH = 1011;
    static constexpr int ID_RUN_UPGRADE = 1050;
    static constexpr int MAX_FOLDER = 309;

    explicit CSetupOgolneUpgrade(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override;

    // The backup folder always ends in the "CV_CONFIG" folder: appended when the text has
    // none, and whatever follows the first one dropped. Separators are written as "/";
    // an empty text stays empty.
    static QString NormaliseBackupFolder(const QString& text);

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableBackupControls();
    void EnableBandwidthControls();
    void NormaliseFolderField();
    void OnBrowse();

    QCheckBox* m_autoBackup = nullptr;
    QLineEdit* m_days = nullptr;
    QLineEdit* m_folder = nullptr;
    CTrackLookButton* m_browse = nullptr;
    QCheckBox* m_backgroundUpdate = nullptr;
    QLabel* m_bandwidthLabel = nullptr;
    QSpinBox* m_bandwidth = nullptr;
};

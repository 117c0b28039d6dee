#pragma once
// The first page of the general settings: starting with the desktop session (and after how
// long), hiding the main window after the start, automatic dialling, how web addresses are
// opened, muting the alert beeps, and the language file. Most values are read by the
// program at its next start; a new language needs a restart, which the page says.
#include "settings/CSetupModalPage.h"

#include <QMap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CSetupOgolne : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 193;
    static constexpr int ID_APPLY = 1043;
    static constexpr int ID_RUN_AT_START = 1183;
    static constexpr int ID_DELAY = 1188;
    static constexpr int ID_DELAY_SECONDS = 1308;
    static constexpr int ID_AUTO_DIAL = 1186;
    static constexpr int ID_HIDE = 1187;
    static constexpr int ID_SMART_URL = 1371;
    static constexpr int ID_MUTE = 1372;
    static constexpr int ID_LANGUAGE = 1017;
    static constexpr int ID_LANGUAGE_PATH = 1031;
    static constexpr int ID_LANGUAGE_AUTHOR = 1032;

    explicit CSetupOgolne(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override;

    // The installation's language folder ("PATH" + "/Languages", whatever its case on disk);
    // empty when there is none.
    static QString LanguageFolder();

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    void EnableDelayControls();
    void FillLanguageList();
    // Step of Apply: the chosen language file. FALSE when it cannot be read.
    bool ApplyLanguage();

    QCheckBox* m_runAtStart = nullptr;
    QCheckBox* m_delay = nullptr;
    QLineEdit* m_delaySeconds = nullptr;
    QCheckBox* m_autoDial = nullptr;
    QCheckBox* m_hide = nullptr;
    QCheckBox* m_smartUrl = nullptr;
    QCheckBox* m_mute = nullptr;
    QComboBox* m_language = nullptr;
    QLabel* m_languagePath = nullptr;
    QLabel* m_languageAuthor = nullptr;
    // Title (file name without ".lan") to file, for the files of the language folder.
    QMap<QString, QString> m_languageFiles;
    // Lower-cased title of the language in use when the page opened.
    QString m_openedTitle;
};

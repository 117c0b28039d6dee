#pragma once
// The first page of an account's "More settings": ports and their TLS switches, whether
// message bodies are downloaded and the message list cached, and the new-mail sound. The
// values are plain members that outlive the controls; the sheet moves the controls into
// them when the page is left or the sheet confirmed.
#include "platform/WinTypes.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CSetupEmailMoreSounds : public QWidget {
    Q_OBJECT
public:
    static constexpr int ID_POP3_PORT = 1013;
    static constexpr int ID_SMTP_PORT = 1014;
    static constexpr int ID_POP3_TLS = 1469;
    static constexpr int ID_SMTP_TLS = 1470;
    static constexpr int ID_DOWNLOAD_BODIES = 1046;
    static constexpr int ID_KEEP_CACHE = 1236;
    static constexpr int ID_BEEP = 1231;
    static constexpr int ID_NO_SOUND = 1326;
    static constexpr int ID_WAVE = 1325;
    static constexpr int ID_WAVE_PATH = 1273;
    static constexpr int ID_AUTO = 1059;
    static constexpr int ID_BROWSE = 1134;
    static constexpr int ID_TEST = 1060;
    static constexpr int SOUND_BEEP = 0;
    static constexpr int SOUND_NONE = 1;
    static constexpr int SOUND_WAVE = 2;

    explicit CSetupEmailMoreSounds(QWidget* parent = nullptr);

    // Puts the values into the controls.
    void ShowValues();
    // Takes the controls into the values; FALSE (after saying so, focus on the field) when
    // a port is not a number from 1 to 65535, and then nothing is taken.
    BOOL StoreValues();

    int nPop3Port = 110;
    // Non-zero is TLS; 2 is the plain start upgraded with STLS, kept while the box is ticked.
    int nPop3Security = 0;
    int nSmtpPort = 25;
    BOOL bSmtpTls = 0;
    BOOL bDownloadBodies = 0;
    BOOL bKeepCache = 1;
    int nSoundKind = SOUND_BEEP;
    QString sWavePath;

    // The new-mail sound the desktop suggests: the MailBeep entry of the settings store,
    // else the sound theme's "message-new-email"; empty when neither exists.
    static QString FindSystemMailSound();

private:
    void OnSoundKind(int kind);
    void OnPop3Tls();
    void UpdatePop3PortLabel();
    void OnAuto();
    void OnBrowse();
    void OnTest();

    QLineEdit* m_pop3Port = nullptr;
    QLineEdit* m_smtpPort = nullptr;
    QLabel* m_pop3PortLabel = nullptr;
    QCheckBox* m_pop3Tls = nullptr;
    QCheckBox* m_smtpTls = nullptr;
    QCheckBox* m_downloadBodies = nullptr;
    QCheckBox* m_keepCache = nullptr;
    QRadioButton* m_beep = nullptr;
    QRadioButton* m_noSound = nullptr;
    QRadioButton* m_wave = nullptr;
    QLineEdit* m_wavePath = nullptr;
    QWidget* m_auto = nullptr;
    QWidget* m_browse = nullptr;
    QWidget* m_test = nullptr;
};

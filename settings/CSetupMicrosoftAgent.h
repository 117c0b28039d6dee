#pragma once
// The animated character's basic page: which events it announces, think and whisper
// modes with the whisper hours, the character file, the language it speaks (stored at once
// from its menu), a test that shows the character greeting and speaking, and the
// character's own page. Everything but the language waits for Apply, which makes the new
// mode take effect at once.
#include "platform/WindowHandle.h"
#include "settings/CSetupModalPage.h"

#include <QTime>

#include <memory>

class CAutoSizeCheckBox;
class CMsAgent;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimeEdit;

class CSetupMicrosoftAgent : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 245;
    static constexpr int ID_APPLY = 1043;
    static constexpr int ID_THINK = 1318;
    static constexpr int ID_NEW_MAIL = 1319;
    static constexpr int ID_REMINDERS = 1320;
    static constexpr int ID_OTHERS = 1321;
    static constexpr int ID_WHISPER = 1323;
    static constexpr int ID_USE_FILE = 1349;
    static constexpr int ID_PATH = 1273;
    static constexpr int ID_BROWSE = 1134;
    static constexpr int ID_WHISPER_START = 1155;
    static constexpr int ID_WHISPER_END = 1156;
    static constexpr int ID_TEST = 1060;
    static constexpr int ID_LANGUAGE = 1324;
    static constexpr int ID_DEFAULT_CHARACTER = 1322;
    static constexpr int ID_MORE_INFO = 1317;
    // The language menu's commands are 10 + the language's place in the table.
    static constexpr int FIRST_LANGUAGE_COMMAND = 10;
    static constexpr UINT WM_TEST_REQUEST_DONE = WM_USER + 1;

    struct Language {
        const char* name;
        WORD id;
    };
    static const Language LANGUAGES[31];

    explicit CSetupMicrosoftAgent(QWidget* parent = nullptr);
    ~CSetupMicrosoftAgent() override;

    BOOL ApplyOnOk() override;
    QString GetExtraState() const override;

    QMenu* LanguageMenu() const { return m_languageMenu; }
    // The character of a running test; null between tests.
    CMsAgent* TestCharacter() const { return m_testAgent.get(); }

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    void ApplyDependencies();
    void OnLanguageCommand(int command);
    void OnTest();
    void OnChangeDefaultCharacter();
    void OnBrowse();
    void EnableTestButtons(bool enable);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    QCheckBox* m_newMail = nullptr;
    QCheckBox* m_reminders = nullptr;
    QCheckBox* m_others = nullptr;
    QCheckBox* m_think = nullptr;
    QCheckBox* m_whisper = nullptr;
    QTimeEdit* m_whisperStart = nullptr;
    QTimeEdit* m_whisperEnd = nullptr;
    CAutoSizeCheckBox* m_useFile = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_test = nullptr;
    QPushButton* m_language = nullptr;
    QPushButton* m_defaultCharacter = nullptr;
    QPushButton* m_moreInfo = nullptr;
    QMenu* m_languageMenu = nullptr;
    std::unique_ptr<CMsAgent> m_testAgent;
    std::unique_ptr<CMsAgent> m_propertiesAgent;
    long m_testSpeechId = 0;
    WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
};

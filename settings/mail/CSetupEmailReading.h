#pragma once
// The "Reading and sending mail" tab: the program's own reader and composer or the
// desktop's mail program, what the reader lets through of HTML mail, kept copies of sent
// mail, a text added to every outgoing subject, what happens with an external reader when
// new mail arrives, and whether the program handles the desktop's mailto links.
#include "settings/CSetupModalPage.h"

#include <QString>

class CParamsDialog;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class CSetupEmailReading : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 261;
    static constexpr int ID_APPLY = 1043;
    static constexpr int ID_MAILTO_HANDLER = 1231;
    static constexpr int ID_OWN_COMPOSER = 1229;
    static constexpr int ID_OWN_READER = 1228;
    static constexpr int ID_CLICKABLE_LINKS = 1230;
    static constexpr int ID_BLOCK_SCRIPTS = 1233;
    static constexpr int ID_BLOCK_IMAGES = 1232;
    static constexpr int ID_KEEP_SENT = 1356;
    static constexpr int ID_ADD_TO_SUBJECT = 1235;
    static constexpr int ID_SUBJECT_TEXT = 1443;
    static constexpr int ID_LAUNCH_READER = 1328;
    static constexpr int ID_ASK_READER = 1329;
    static constexpr int ID_NO_READER = 1330;
    static constexpr int ID_READER_PATH = 1273;
    static constexpr int ID_AUTO = 1058;
    static constexpr int ID_BROWSE = 1134;
    static constexpr int ID_PARAMETERS = 1060;
    static constexpr int ID_TEST = 1331;

    explicit CSetupEmailReading(QWidget* parent = nullptr);
    ~CSetupEmailReading() override;

    BOOL ApplyOnOk() override { return PostApplyCommand(); }

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    void CheckReaderType(int id);
    void OnAuto();
    void OnBrowse();
    void OnParameters();
    void OnTest();

    CParamsDialog* m_parameters = nullptr;
    QString m_subjectText;
    QCheckBox* m_mailtoHandler = nullptr;
    QCheckBox* m_ownComposer = nullptr;
    QCheckBox* m_ownReader = nullptr;
    QCheckBox* m_clickableLinks = nullptr;
    QCheckBox* m_blockScripts = nullptr;
    QCheckBox* m_blockImages = nullptr;
    QCheckBox* m_keepSent = nullptr;
    QCheckBox* m_addToSubject = nullptr;
    QLineEdit* m_subject = nullptr;
    QRadioButton* m_launchReader = nullptr;
    QRadioButton* m_askReader = nullptr;
    QRadioButton* m_noReader = nullptr;
    QLineEdit* m_readerPath = nullptr;
};

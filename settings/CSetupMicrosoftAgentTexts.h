#pragma once
// The character's own phrases: ten slots that replace the default phrases (language lines
// 1216 to 1225) while custom phrases are switched on. A phrase may hold alternatives
// separated by "|", of which the character says one; a phrase with a placeholder may not.
#include "settings/CSetupModalPage.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CSetupMicrosoftAgentTexts : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 278;
    static constexpr int ID_APPLY = 1043;
    static constexpr int ID_USE_CUSTOM = 1360;
    static constexpr int ID_LIST = 1044;
    static constexpr int ID_EDIT = 1009;
    static constexpr int ID_REPLACE = 1294;
    static constexpr int ID_MORE_INFO = 1361;
    static constexpr int ID_DEFAULTS = 1293;
    static constexpr int FIRST_PHRASE_LINE = 1216;
    static constexpr int PHRASE_COUNT = 10;

    explicit CSetupMicrosoftAgentTexts(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override;
    QString GetExtraState() const override;

    // TRUE when the character can say the phrase: "|" separates alternatives, which a
    // phrase with a "%s" or "%d" placeholder cannot have.
    static BOOL IsAcceptablePhrase(const QString& phrase);

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    void EnableControls();
    void FillWithDefaults();
    void ReplaceSelectedLine();

    QCheckBox* m_useCustom = nullptr;
    QListWidget* m_list = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_replace = nullptr;
    QPushButton* m_moreInfo = nullptr;
    QPushButton* m_defaults = nullptr;
};

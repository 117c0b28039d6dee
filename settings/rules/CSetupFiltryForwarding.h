#pragma once
// How messages are forwarded to mobile devices: relay mode (the forward keeps the
// message's subject and answers go to its sender), which fields of the original message
// the text names and how briefly, whether repeated blanks and tagged parts of the body are
// taken out, the subject used outside relay mode, and the three boxes of background
// sending (errors, the question before sending, the notice after it).
#include "settings/CSetupModalPage.h"

class QCheckBox;
class QLineEdit;

class CSetupFiltryForwarding : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 239;
    static constexpr int ID_APPLY = 1046;
    static constexpr int ID_RELAY = 1222;
    static constexpr int ID_INCLUDE_DATE = 8040;
    static constexpr int ID_INCLUDE_SUBJECT = 8043;
    static constexpr int ID_INCLUDE_FROM = 1218;
    static constexpr int ID_KEEP_SHORT = 1219;
    static constexpr int ID_REMOVE_SPACES = 1220;
    static constexpr int ID_PARSE_BODY = 1221;
    static constexpr int ID_OPENING_TAG = 1366;
    static constexpr int ID_CLOSING_TAG = 1035;
    static constexpr int ID_SUBJECT = 1009;
    static constexpr int ID_SHOW_ERRORS = 1124;
    static constexpr int ID_ASK_FIRST = 1196;
    static constexpr int ID_REPORT_SUCCESS = 1047;

    explicit CSetupFiltryForwarding(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override { return PostApplyCommand(); }

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    // The value as a check box: a "don't" value shows inverted.
    struct Option {
        int id;
        const char16_t* value;
        bool inverted;
    };
    static const Option kOptions[];
    static const Option kConfirmations[];

    void UpdateEnabling();
    QCheckBox* Check(int id) const;

    QLineEdit* m_openingTag = nullptr;
    QLineEdit* m_closingTag = nullptr;
    QLineEdit* m_subject = nullptr;
};

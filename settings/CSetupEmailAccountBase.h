#pragma once
// What the add-account page and an account's page share: the fields of an account laid
// out with the page's control ids, their validation, the "More settings" sheet with its
// two buttons, and the three example tray icons drawn in the account's colours.
#include "mail/accounts/EmailAccountSettings.h"
#include "settings/AccountFieldRules.h"
#include "settings/CSetupEmailMoreSettings.h"

#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

class CSetupEmailAccountBase {
public:
    static constexpr int ID_MORE_SETTINGS = 1323;
    static constexpr int ID_CHANGE_COLORS = 1353;
    static constexpr int ID_ICON_NOW = 1352;
    static constexpr int ID_ICON_TWO = 1355;
    static constexpr int ID_ICON_LARGE = 1356;
    static constexpr int kDefaultInterval = 120;

    CSetupEmailAccountBase();
    virtual ~CSetupEmailAccountBase();

    // The sheet's 15 account fields into the record.
    void StoreMoreSettings(EmailAccountSettings& account) const;
    // The sheet's values as one text: numbers separated, then the texts, each ended.
    QString GetMoreSettingsState() const;

    CSetupEmailMoreSettings m_sheet;

protected:
    // Builds the field group (id 8042) on page with the account's controls, the sheet's
    // buttons and the example icons; the caller adds it to its layout. The two switches
    // and eight texts whose changes count are then in m_trackedChecks and m_trackedTexts.
    QWidget* BuildAccountFields(QWidget* page, const AccountFieldIds& ids);
    // The page's caption strip (id 1029) in the caption font.
    static QWidget* BuildCaption(QWidget* page, const QString& text);
    void DrawExampleIcons(bool all);
    // The fields of the account record that the page shows.
    void ShowAccount(const EmailAccountSettings& account);
    void FillAccount(EmailAccountSettings& account) const;
    // Required fields and an address with '@'; says what is wrong and answers FALSE.
    BOOL ValidateFields();
    // Runs the sheet on a page; TRUE when it was confirmed (the icons are redrawn).
    BOOL RunSheet(int startPage);
    // Stops a running mail check and waits a moment for it to end.
    static void StopRunningMailCheck();
    // Writes "_Setup_Email_last_user_name" when the user name is not empty.
    void RememberUserName() const;

    AccountFieldIds m_ids{};
    int m_trackedChecks[2] = {};
    int m_trackedTexts[8] = {};
    AccountFieldRules* m_rules = nullptr;
    QWidget* m_page = nullptr;
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_shortName = nullptr;
    QLineEdit* m_interval = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_login = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_prompt = nullptr;
    QLineEdit* m_pop3 = nullptr;
    QLineEdit* m_smtp = nullptr;
    QLabel* m_icons[3] = {};
};

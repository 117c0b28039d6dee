#pragma once
// The white list of the mail filters: senders whose messages deleting and ignoring filters
// leave alone, one text of addresses separated by blanks. Addresses can be added from the
// address book, and a switch counts every contact of the book as listed.
#include "modules/clients/CWrapper_IMailAddressBook.h"
#include "settings/CSetupModalPage.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CSetupEmailFiltryWhiteList : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 316;
    static constexpr int ID_APPLY = 1046;
    static constexpr int ID_LIST = 1141;
    static constexpr int ID_FROM_BOOK = 1397;
    static constexpr int ID_WHOLE_BOOK = 1468;
    static constexpr int ID_RESOLVE_FIELD = 5555;

    explicit CSetupEmailFiltryWhiteList(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override { return PostApplyCommand(); }

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    void AddFromAddressBook();
    void OnWholeBookClicked();

    QPlainTextEdit* m_list = nullptr;
    QPushButton* m_fromBook = nullptr;
    QCheckBox* m_wholeBook = nullptr;
    // Where picked names are resolved to addresses; never shown.
    QLineEdit* m_resolveField = nullptr;
    CWrapper_IMailAddressBook m_addressBook;
};

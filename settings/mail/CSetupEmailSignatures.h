#pragma once
// The mail signatures page: the list of the user's signatures, added, edited and deleted
// through the signature editor and saved at once, and the two switches (Apply) that decide
// when the composer adds an account's signature by itself.
#include "mailui/composer/extras/EmailSignature.h"
#include "settings/CSetupModalPage.h"

class QCheckBox;
class QListWidget;

class CSetupEmailSignatures : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 317;
    static constexpr int ID_APPLY = 1043;
    static constexpr int ID_LIST = 1365;
    static constexpr int ID_ADD = 1288;
    static constexpr int ID_EDIT = 1141;
    static constexpr int ID_DELETE = 1142;
    static constexpr int ID_ADD_TO_ALL = 1407;
    static constexpr int ID_IN_REPLIES = 1408;

    explicit CSetupEmailSignatures(QWidget* parent = nullptr);

    BOOL ApplyOnOk() override { return PostApplyCommand(); }

protected:
    void OnInitDialog() override;
    BOOL OnApply() override;
    void OnCommand(int id) override;

private:
    void FillList();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    // The selected row; without a selection a beep and -1.
    int SelectedRow();
    // Saves the list; tells the user when it could not be saved whole.
    bool Save();

    EmailSignatureList m_signatures;
    QListWidget* m_list = nullptr;
    QCheckBox* m_addToAll = nullptr;
    QCheckBox* m_inReplies = nullptr;
};

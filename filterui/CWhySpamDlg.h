#pragma once
// Why a message was treated as spam: the user's filters that match it, with their use,
// and whether its sender is on the white list. A matching filter can be edited or deleted
// here, and the sender put on the white list or into the address book.
#include "foundation/CResizableDialog.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mail/filters/CSpamFilter.h"
#include "mail/filters/FILTER_MATCH.h"

#include <memory>
#include <vector>

class CListCtrlExtra;
class CTrackSelectButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CWhySpamDlg : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr UINT WM_FIT_COLUMNS = WM_USER + 1;
    static constexpr UINT ID_SENDER_MENU = 1511;

    CWhySpamDlg(const MAILDETAILS& record, QWidget* parent = nullptr);

    // Evaluates the message again and lists the filters that match it.
    void FillRuleList();
    void UpdateWhiteListState();
    void EditSelected();
    void DeleteSelected();
    void OnSenderCommand(UINT command);

    CListCtrlExtra* List() const { return m_list; }
    bool SenderIsWhiteListed() const { return m_whiteListed; }

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The filter number behind the selected row, -1 without one. When the collection
    // changed since the list was filled the numbers may name other filters: the list is
    // filled again and nothing is selected.
    int SelectedFilter();
    void FitColumns();
    void ShowSenderMenu();

    MAILDETAILS m_record;
    std::vector<FILTER_MATCH> m_matches;
    bool m_whiteListed = false;
    // The filters as they were listed; a change of the collection makes a new one.
    std::shared_ptr<const std::vector<CSpamFilter>> m_listedFilters;
    CListCtrlExtra* m_list;
    QLabel* m_icon;
    QPlainTextEdit* m_sentence;
    CTrackSelectButton* m_whiteList;
};

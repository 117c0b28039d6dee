#pragma once
// One tab of the e-mail page's account sheet: the all-accounts tab (account -1) or one
// account's. It owns the message list and tells the e-mail page when it is shown and what
// the user does in the list; all work on the messages is the e-mail page's.
#include "foundation/controls/CResizablePage.h"
#include "mailui/CListCtrlViewRich.h"

#include <array>

class EMAILDATA;
class MAILDETAILS;

class CEmailAccountPage : public CResizablePage {
    Q_OBJECT
public:
    // The list's notifications to the e-mail page (WM_MESSAGE_LIST_EVENT's lParam).
    static constexpr int EVENT_KEY = 0x100;
    static constexpr int EVENT_CLICK = 0x201;
    static constexpr int EVENT_RIGHT_CLICK = 0x204;
    static constexpr int EVENT_DOUBLE_CLICK = 0x206;
    // WM_ACCOUNT_STATUS codes a page sends.
    static constexpr int STATUS_ALL_ACCOUNTS = 101;
    static constexpr int STATUS_DELETE_KEY = 300;
    static constexpr int STATUS_BOUNCE_KEY = 301;

    CEmailAccountPage(int account, EMAILDATA* messages, QWidget* parent = nullptr);

    int Account() const { return m_account; }
    CListCtrlViewRich* List() const { return m_list; }
    // The model column of an optional column (0..8), -1 when it is not shown.
    int ColumnOf(int optionalColumn) const { return m_columnOf[size_t(optionalColumn)]; }

    BOOL OnSetActive() override;
    // The state score the first column sorts by.
    static int StateScore(const MAILDETAILS& record);
    static QString LayoutValueName(int account);
    static QString AutoSizeValueName(int account);

    // What a record column sorts by (the sort parameter of the state, size and date columns).
    struct SortSource {
        EMAILDATA* messages = nullptr;
        int (*field)(const MAILDETAILS& a, const MAILDETAILS& b) = nullptr;
    };

signals:
    // code as WM_ACCOUNT_STATUS's lParam.
    void AccountStatus(int code);
    void ListEvent(int event);
    void AddSenderToWhiteList();
    void AddSenderToAddressBook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InsertColumns();

    int m_account;
    EMAILDATA* m_messages;
    CListCtrlViewRich* m_list;
    std::array<int, 9> m_columnOf{};
    SortSource m_byState, m_bySize, m_byDate;
};

#pragma once
// The address book window over one container: its contacts and groups and, as a picker,
// the container's To, Cc and Bcc selections, which it edits in place. Without recipient
// lists (a viewer) it is the address book manager. Entries are created, edited, deleted
// and searched through the book's own dialogs; Analyze looks for entries that would make
// name resolution ambiguous.
#include "foundation/CResizableDialog.h"
#include "modules/addressbook/ContainerTables.h"

#include <QRect>
#include <QTimer>

#include <array>
#include <vector>

class CGradientStatic;
class CListCtrlExtra;
class QLabel;
class QPushButton;

class CAddressBookDlg : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    static constexpr int kButtonStateMs = 300;

    // selectors 0 makes a viewer; selectorFocus 0 To, 1 Cc, any other value Bcc.
    CAddressBookDlg(int containerId, int selectors, int selectorFocus, QWidget* owner = nullptr);
    ~CAddressBookDlg() override;

    // Ends at once with 0 when the container has no book.
    int DoModal() override;

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Keeps the lists' layouts for the next opening.
    void done(int result) override;

private:
    enum ListIndex { kContacts, kGroups, kTo, kCc, kBcc, kListCount };
    struct Anchor {
        QWidget* control;
        QRect base; // in pixels at the template's size
        int left, top, right, bottom; // percent of the growth of the client area
    };

    // Reads the book into the two lists and the selections into the recipient lists.
    void Fill();
    // Fits the columns of the lists whose auto-size value is on.
    void FitColumns();
    // The state of Properties and Delete: off while a recipient list has the focus.
    void UpdateButtonStates();
    void BuildControls(int selectorFocus);
    void Place(QWidget* control, int x, int y, int width, int height);
    void AddAnchor(QWidget* control, int left, int top, int right = -1, int bottom = -1);
    void LayOut();
    void SetUpEntryList(CListCtrlExtra* list, const QString& persistenceName, int secondColumnLine,
                        const QString& secondColumnText);
    void FillRecipientList(int list);
    void SizeRecipientColumns();
    void PostFitColumns();
    void SetActiveList(CListCtrlExtra* list);

    CWabSession* Book() const;
    Selection& SelectionOf(int list) const;
    std::vector<int> SelectedRows(const CListCtrlExtra* list) const;
    // The records behind the selected rows of the active list, in row order.
    std::vector<CWabEntry*> SelectedRecords() const;
    void SelectRecord(CListCtrlExtra* list, const QByteArray& id);

    void AddToSelection(int list);
    void RemoveFromSelection(int list);
    // Shows the entry's properties and reads it again; with refill the lists show the
    // change. TRUE when the entry was shown and read.
    bool ShowAndRefresh(const QByteArray& id, bool refill);
    void OnProperties();
    void OnNewEntry(bool group);
    void OnDelete();
    void OnRefresh();
    void OnFind();
    void OnAnalyze();
    void OnDoubleClick(int list);
    void OnContextMenu(int list, const QPoint& position);
    void OnRecipientMenuCommand(int list, int command);
    void OnEntryListMenuCommand(int list, int command);
    // Asks about the entries a check found; on Yes each is shown and read again. TRUE
    // when one of them was.
    bool AskToFix(int questionLine, const QString& question, const std::vector<QByteArray>& ids,
                  const QString& names, bool& anyFixed);

    const int m_containerId;
    const bool m_viewer;
    CGradientStatic* m_caption = nullptr;
    QLabel* m_icon = nullptr;
    std::array<CListCtrlExtra*, kListCount> m_lists{};
    std::array<QPushButton*, 3> m_addButtons{};
    std::array<QPushButton*, 3> m_removeButtons{};
    QLabel* m_contactsLabel = nullptr;
    QLabel* m_groupsLabel = nullptr;
    QLabel* m_recipientsLabel = nullptr;
    QLabel* m_contactsCounter = nullptr;
    QLabel* m_groupsCounter = nullptr;
    QPushButton* m_properties = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_ok = nullptr;
    // The list the row buttons work on: the contacts or groups list that had the focus last.
    CListCtrlExtra* m_active = nullptr;
    int m_selectorFocus = 0;
    std::vector<Anchor> m_anchors;
    QSize m_baseSize;
    QTimer m_buttonTimer;
    bool m_fitPosted = false;
};

#pragma once
// The first page of the mail filters settings: every filter of the program's collection in
// one sortable list, added, edited and deleted through the filter editor, and the switch
// that turns filtering on or off. There is nothing to apply: each change is saved at once,
// under the collection's lock and with its change counter moved, so the running mail check
// filters its messages again.
//
// The same class offers what other windows use without the page: a new filter made from a
// received message and an existing filter edited by its number, both on the working rule
// g_editFilter of the filter editor.
#include "settings/CSetupModalPage.h"

#include <QString>

#include <cstdint>
#include <vector>

class CListCtrlExtra;
class QCheckBox;
class QPoint;

class CSetupEmailFiltry : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 152;
    static constexpr int ID_ENABLE = 1045;
    static constexpr int ID_LIST = 1044;
    static constexpr int ID_ADD = 1061;
    static constexpr int ID_EDIT = 1063;
    static constexpr int ID_DELETE = 1062;
    static constexpr int ID_AUTO_SIZE = 1475;
    static constexpr int ID_DEFAULT_WIDTHS = 1476;
    static constexpr int DATE_COLUMN = 5;

    explicit CSetupEmailFiltry(QWidget* parent = nullptr);

    // Hands the page to the settings window, which shows it first in the filters category.
    static void Register();

    // The working rule for a new filter: no text, From, ignore, not case sensitive, never
    // used and no rating change, the other fields as a new filter has them.
    static void ResetEditedFilter();
    // Opens the editor for a new filter offering the message's sender or subject; on OK
    // the filter is added and saved. header and body hold the message's bytes, one per
    // character of the system code page. TRUE when a filter was added.
    static BOOL AddFilterFromMessage(const QString& from, const QString& subject, const QString& header,
                                     const QString& body, QWidget* parent = nullptr);
    // Opens the editor on filter index; on OK the edited fields are copied into the filter
    // as it is then (the mail check may have counted a use meanwhile) and the collection is
    // saved. FALSE on Cancel or for an index outside the collection.
    static BOOL EditSpamFilter(int index, QWidget* parent = nullptr);

    // The page keeps nothing to apply; Enter closes the settings window.
    BOOL ApplyOnOk() override { return FALSE; }

    void FillList();
    CListCtrlExtra* List() const { return m_list; }

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static int CompareLastUse(LPARAM item1, LPARAM item2, LPARAM sortRecord);
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void ShowContextMenu(const QPoint& at);
    void FitColumns();
    std::vector<int> SelectedRules() const;

    QCheckBox* m_enable = nullptr;
    CListCtrlExtra* m_list = nullptr;
    // Each listed rule's last use, by its number; the date column sorts by it.
    std::vector<int64_t> m_lastUse;
};

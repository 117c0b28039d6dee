#pragma once
// The report list of the suite: sorting by a click on a sortable heading (with its arrow),
// column order, widths and sort kept in the registry under a name the owner gives,
// proportional column widths, a tooltip on a heading that does not fit, a text painted
// while the list is empty, Ctrl+A and a fast way to empty a very long list. Rows carry the
// owner's item data, which the built-in comparers find them by, so it must be distinct.
#include "foundation/controls/ListCompare.h"
#include "foundation/controls/ListItemModel.h"
#include "platform/Registry.h"

#include <QPixmap>
#include <QTableView>
#include <QTimer>

#include <array>
#include <vector>

class CListHeaderCtrl;

class CListCtrlExtra : public QTableView {
    Q_OBJECT
public:
    static constexpr int MAX_COLUMNS = 100;
    static constexpr int SAVE_DELAY_MS = 200;
    // Column formats.
    static constexpr int LVCFMT_LEFT = 0;
    static constexpr int LVCFMT_RIGHT = 1;
    static constexpr int LVCFMT_CENTER = 2;
    static constexpr DWORD NO_FIXED_COLUMN = DWORD(-1);

    explicit CListCtrlExtra(QWidget* parent = nullptr);

    // Columns. A compare function (or none: the column does not sort) and its parameter
    // are kept for columns 0-99. width -1 sizes the column to its heading.
    int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1, PFNLVCOMPARE compare = nullptr, LPARAM compareParam = 0);
    BOOL DeleteColumn(int column);
    int GetColumnCount() const;
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // For each display position the column shown there.
    std::vector<int> GetColumnOrderArray() const;
    BOOL SetColumnOrderArray(const std::vector<int>& order);

    // Rows.
    int InsertItem(int row, const QString& text, int image = -1);
    BOOL SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    BOOL SetItemData(int row, LPARAM data);
    LPARAM GetItemData(int row) const;
    int GetItemCount() const;
    BOOL DeleteItem(int row);
    void DeleteAllItemsFast();
    int GetSelectedCount() const;
    void SetSingleSelection(bool single);

    // The small pictures of the rows; gives the previous ones. The heading arrows stay.
    std::vector<QPixmap> SetImageList(const std::vector<QPixmap>& images);
    void SetEmptyText(const QString& text);
    void SetHeaderTooltips(bool enabled);

    // Persistence under root\subKey: valueName (order), valueName_WIDTH, valueName_SORT.
    void InitPersistence(const QString& valueName, const QString& subKey, BOOL keepOrder, BOOL keepWidths,
                         HKEY root = HKEY_CURRENT_USER);
    // TRUE when at least one stored width was applied; otherwise the columns are sized
    // to their contents.
    BOOL RestoreColumnWidths();
    // fixedColumn: the column in the low word and its width in the high word, or -1.
    BOOL SetColumnProportions(const std::vector<int>& weights, DWORD fixedColumn);
    BOOL ResetColumnWidths();
    BOOL FitColumnsToWidth();
    // Sorts again by the current sort column, else by the stored one, else by the
    // defaults (direction 1 ascending, 0 descending, -1 no sort).
    void RestoreSort(int defaultColumn, int defaultDirection);
    void SortByColumn(int column);
    // Puts new rows where the current sort wants them: each after the rows it compares
    // equal to, as sorting again would. A few rows cost a search each instead of a sort of
    // the whole list. Without a sort they are appended.
    void InsertRowsSorted(std::vector<ListItemModel::NewRow>&& rows);
    void SaveState();
    // Sizes the columns to the client width by the weights (or the current widths).
    void ScaleColumns(const std::vector<int>* weights, DWORD fixedColumn);

    int GetSortColumn() const { return m_sortColumn; }
    // Non-zero when the column's last sort was ascending.
    BOOL GetSortDirection(int column) const;
    bool HasGridLines() const;
    CListHeaderCtrl* Header() const { return m_header; }
    ListItemModel* Model() const { return m_model; }

signals:
    // A click on a heading, for the owner, after the list sorted itself.
    void ColumnClick(int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnColumnClick(int column);
    void UpdateHeaderArrows(int column, bool ascending);
    void RestoreColumnOrder();
    void RememberWidths();
    std::vector<int> CurrentWidths() const;
    void ApplyWidths(const std::vector<int>& widths);
    void AutoSizeColumns();

    ListItemModel* m_model = nullptr;
    CListHeaderCtrl* m_header = nullptr;
    std::array<BOOL, MAX_COLUMNS> m_ascending{};
    std::array<LPARAM, MAX_COLUMNS> m_compareParams{};
    std::array<PFNLVCOMPARE, MAX_COLUMNS> m_compareFunctions{};
    bool m_persistenceSet = false;
    int m_sortColumn = -1;
    BOOL m_keepOrder = FALSE;
    BOOL m_keepWidths = FALSE;
    QString m_valueName;
    QString m_subKey;
    HKEY m_root = HKEY_CURRENT_USER;
    QString m_widthsValueName;
    DWORD m_fixedColumn = NO_FIXED_COLUMN;
    std::vector<int> m_defaultWeights;
    std::vector<int> m_rememberedWidths;
    QString m_emptyText;
    QTimer m_saveTimer;
};

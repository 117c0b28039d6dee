#pragma once
// What the event list and the task list share: a report list of the store's records with
// columns chosen by type (the "+" column opens the menu of types), rows drawn in the record's
// colours, the selection services of the main window, the Delete key, double click, the
// context menu, their column settings in the calendar's key, and printing the list over as
// many pages as it needs.
#include "plugins/calendar/views/CPrintableView.h"
#include "plugins/calendar/views/ICalendarViewParent.h"

#include "plugins/calendar/CalendarDateText.h"

#include "foundation/controls/ListCompare.h"
#include "platform/COleDateTime.h"
#include "platform/WindowHandle.h"

#include <QColor>
#include <QWidget>

#include <vector>

class BCMenu;
class CAlarmEvent;
class CListCtrlExtra;
class QPixmap;
class QStyleOptionViewItem;

class CRecordListPane : public QWidget, public CPrintableView {
public:
    static constexpr int kPlusColumn = 100;
    // Commands of the column menu: this base plus the type.
    static constexpr UINT ID_COLUMN_BASE = 1000;

    struct ColumnKind {
        int type;
        QString heading;
        int width;
        int hiDpiWidth;
        int format;
        PFNLVCOMPARE compare;
        LPARAM compareParam;
    };
    struct RowStyle {
        QColor background;
        QColor text;
        bool struckOut = false;
    };

    ~CRecordListPane() override;

    HWND Handle() const { return m_window.Handle(); }
    int ControlId() const { return m_nId; }
    CListCtrlExtra* List() const { return m_list; }

    void LoadListSettings();
    void SaveListSettings();
    // Refills the rows from the store; selected records that are listed again stay selected.
    void RebuildList();

    // Selection services.
    int GetSelectedCount() const { return int(m_arrSelection.size()); }
    // Null when the store no longer holds the record.
    CAlarmEvent* GetSelectedItem(int index) const;
    bool EnsureItemVisible(const CAlarmEvent* record);
    void SelectOnlyItem(CAlarmEvent* record);
    void AddItemToSelection(CAlarmEvent* record);
    bool IsItemSelected(const CAlarmEvent* record) const;

    // Columns: the types by display position; a type is shown at most once. A new column
    // goes just before "+" (at the end without one); width -1 is the type's default.
    std::vector<int> ColumnTypes() const;
    void AddColumn(int type, int width = -1);
    void ToggleColumn(int type);
    void BuildColumnMenu(BCMenu& menu) const;
    // The column menu at the screen point; the choice adds or removes that column.
    void ColumnMenu(QPoint screen);
    int DefaultWidth(int type) const;

    // The user's actions, as the list's mouse and keys call them (list client points).
    void BuildContextMenu(BCMenu& menu, CAlarmEvent* hit) const;
    void ContextMenu(QPoint point);
    void RunCommand(UINT command, CAlarmEvent* hit);
    void DeleteSelection();
    void EditRecord(CAlarmEvent* record);
    void NewRecord();
    // The record of the row, or null.
    CAlarmEvent* RecordAt(int row) const;
    int RowOf(const CAlarmEvent* record) const;
    // Recomputes the row's texts after its record changed.
    void UpdateRow(const CAlarmEvent* record);
    // The texts of the row's cells in column order (as the list shows them).
    QString CellText(const CAlarmEvent& record, int type) const { return ColumnText(record, type); }

    // Printing.
    void PrintPreview() override;
    void Print(BOOL askOptions) override;
    void BeginPrinting(QPainter& painter, QPrinter& printer) override;
    void PrintPage(QPainter& painter, QPrinter& printer) override;
    QWidget* PrintedWindow() override { return this; }
    bool AskPrintOptions();
    int RowsPerPage() const { return m_nRowsPerPage; }
    int PrintRowHeight() const { return m_nRowHeight; }
    int PrintMargin() const { return m_nMargin; }
    int PageCount() const { return m_nPageCount; }
    // The records printed, in list order: private ones only while they are to be printed.
    std::vector<const CAlarmEvent*> PrintedRecords() const;
    QString m_strPrintTitle;
    int m_bPrintPrivate = 1;

    // Draws one cell of a row (the list's delegate calls it).
    void PaintCell(QPainter& painter, const QStyleOptionViewItem& option, int row, int column) const;

protected:
    CRecordListPane(int controlId, const QString& section, const QString& listValueName, QWidget* parent);
    // The list and the settings; the derived pane calls it once its kinds can be asked for.
    void CreateList();

    virtual const std::vector<ColumnKind>& Kinds() const = 0;
    virtual std::vector<int> DefaultLayout() const = 0;
    virtual bool IsListed(const CAlarmEvent& record) const = 0;
    virtual QString ColumnText(const CAlarmEvent& record, int type) const = 0;
    virtual RowStyle RowStyleOf(const CAlarmEvent& record, bool selected) const = 0;
    // The picture at the cell's left (the text then starts 21 pixels further), or null.
    virtual const QPixmap* CellIcon(const CAlarmEvent& record, int type) const;
    virtual int DefaultSortColumn() const = 0;
    virtual bool IsTaskList() const = 0;
    // Values of the pane's own beside the columns.
    virtual void LoadOwnSettings() = 0;
    virtual void SaveOwnSettings() = 0;
    // Menu entries between Edit and the print sub-menu, and their commands.
    virtual void AddRecordCommands(BCMenu& menu, const CAlarmEvent* hit, bool single) const;
    virtual bool RunRecordCommand(UINT command, CAlarmEvent* hit);
    // A left click on a cell; true when it did something.
    virtual bool ClickCell(CAlarmEvent& record, int type);
    // The list below the pane's own controls.
    virtual void LayoutChildren(int width, int height) = 0;

    void Notify(int code);
    // The parent saves the calendar's settings (the layer files are left as they are).
    void SaveCalendarSettings();
    const ColumnKind* KindOf(int type) const;
    QString LanguageLine(int line) const;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    CListCtrlExtra* m_list = nullptr;
    // The clock's form and the time that row texts are made for, read once for all rows.
    CalendarDateText::ClockForm m_clockForm = CalendarDateText::CurrentClockForm();
    DATE m_dtNow = COleDateTime::GetCurrentTime().m_dt;

private:
    // Reads the clock and its form before row texts are made.
    void TakeNow();
    void RemoveAllColumns();
    int ColumnOfType(int type) const;
    void OnSelectionChanged();
    void SelectRow(int row, bool focus);
    bool ConfirmDelete() const;
    // The printed row of the list row: its cells in display order, without "+".
    void PrintRow(QPainter& painter, int top, const std::vector<int>& columns, const std::vector<int>& widths,
                  const CAlarmEvent* record) const;

    int m_nId;
    QString m_section;
    QString m_listValueName;
    std::vector<int> m_types; // by column
    std::vector<CAlarmEvent*> m_arrSelection;
    bool m_bRebuilding = false;
    // Printing geometry, in printer dots.
    int m_nRowsPerPage = 1;
    int m_nMargin = 0;
    int m_nRowHeight = 0;
    int m_nTitleHeight = 0;
    int m_nUsableWidth = 0;
    WindowHandle m_window{[](UINT, WPARAM, LPARAM) { return LRESULT(0); }};
};

#pragma once
// The calendar's list of tasks: coloured by state (green while due today and not yet late,
// red when late, black and struck out when completed), a "Done" cell that completes a task
// with a click, progress and priority set from the context menu, completed tasks hidden on
// request.
#include "plugins/calendar/panes/CRecordListPane.h"

#include <QPixmap>
#include <QStringList>

class QCheckBox;

class CTaskListCtrl : public CRecordListPane {
public:
    enum ColumnType {
        colDone = 1,
        colPriority = 2,
        colTitle = 3,
        colStart = 4,
        colDue = 5,
        colCompleted = 6,
        colPercent = 7,
        colCategory = 8,
    };
    // Commands of the Progress (0, 25 ... 100) and Priority (0-3) sub-menus.
    static constexpr UINT ID_PROGRESS_BASE = 2100;
    static constexpr UINT ID_PRIORITY_BASE = 2200;

    CTaskListCtrl(int controlId, QWidget* parent);

    QCheckBox* HideCompletedBox() const { return m_hideCompleted; }
    bool HidesCompleted() const { return m_bHideCompletedTasks; }
    RowStyle StyleOf(const CAlarmEvent& record) const { return RowStyleOf(record, false); }

protected:
    const std::vector<ColumnKind>& Kinds() const override { return m_kinds; }
    std::vector<int> DefaultLayout() const override;
    bool IsListed(const CAlarmEvent& record) const override;
    QString ColumnText(const CAlarmEvent& record, int type) const override;
    RowStyle RowStyleOf(const CAlarmEvent& record, bool selected) const override;
    const QPixmap* CellIcon(const CAlarmEvent& record, int type) const override;
    int DefaultSortColumn() const override { return 2; }
    bool IsTaskList() const override { return true; }
    void LoadOwnSettings() override;
    void SaveOwnSettings() override;
    void AddRecordCommands(BCMenu& menu, const CAlarmEvent* hit, bool single) const override;
    bool RunRecordCommand(UINT command, CAlarmEvent* hit) override;
    bool ClickCell(CAlarmEvent& record, int type) override;
    void LayoutChildren(int width, int height) override;

private:
    // The date and time, or the time alone when an occurrence of the record is today.
    QString MomentText(const CAlarmEvent& record, DATE moment) const;
    static int CompareCompleted(LPARAM item1, LPARAM item2, LPARAM sortRecord);

    QString m_strAllDay;
    // "None", "Low", "Medium", "High".
    QStringList m_priorityNames;
    std::vector<ColumnKind> m_kinds;
    bool m_bHideCompletedTasks = false;
    QCheckBox* m_hideCompleted;
    QPixmap m_notDone;
    QPixmap m_done;
    QColor m_clrBackground;
    QColor m_clrSelectedText{255, 255, 255};
    QColor m_clrRed{255, 0, 0};
    QColor m_clrGreen{0, 127, 0};
    QColor m_clrBlack{0, 0, 0};
};

#pragma once
// The calendar's list of events (never tasks) under a period filter and a case-sensitive
// search text; the Start and End columns show the occurrence that the period points at.
#include "plugins/calendar/panes/CRecordListPane.h"

class CCalendarWnd;
class QComboBox;
class QLabel;
class QLineEdit;

class CEventListCtrl : public CRecordListPane {
public:
    enum Period {
        allEvents = 0,
        todaysEvents = 1,
        next7Days = 2,
        next14Days = 3,
        next31Days = 4,
        thisMonth = 5,
        futureEvents = 6,
        selectedDay = 7,
    };
    enum ColumnType { colTitle = 1, colStart = 2, colEnd = 3, colCategory = 4, colLocation = 5, colStatus = 6 };

    CEventListCtrl(int controlId, QWidget* parent);

    // The view whose selected day the period "Currently Selected Day" lists; may be null.
    void SetLinkedView(CCalendarWnd* view) { m_pLinkedView = view; }
    int Period() const { return m_nShowEvents; }
    QComboBox* PeriodList() const { return m_period; }
    QLineEdit* SearchEdit() const { return m_search; }
    // The start of the occurrence that the Start and End columns show.
    DATE ShownOccurrence(const CAlarmEvent& record) const;

protected:
    const std::vector<ColumnKind>& Kinds() const override { return m_kinds; }
    std::vector<int> DefaultLayout() const override;
    bool IsListed(const CAlarmEvent& record) const override;
    QString ColumnText(const CAlarmEvent& record, int type) const override;
    RowStyle RowStyleOf(const CAlarmEvent& record, bool selected) const override;
    int DefaultSortColumn() const override { return 1; }
    bool IsTaskList() const override { return false; }
    void LoadOwnSettings() override;
    void SaveOwnSettings() override;
    void LayoutChildren(int width, int height) override;

private:
    bool OccursInPeriod(const CAlarmEvent& record) const;
    bool MatchesSearch(const CAlarmEvent& record) const;
    DATE LinkedDay() const;

    QString m_strAllDay;
    std::vector<ColumnKind> m_kinds;
    int m_nShowEvents = futureEvents;
    QString m_strCriteria;
    CCalendarWnd* m_pLinkedView = nullptr;
    QComboBox* m_period;
    QLabel* m_label;
    QLineEdit* m_search;
    QColor m_clrWindow;
    QColor m_clrText;
    QColor m_clrHighlight;
    QColor m_clrHighlightText;
};

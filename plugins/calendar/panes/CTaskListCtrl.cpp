/*
 * Supplies the task side of a record list pane: which records are listed, what each cell shows,
 * how a row is coloured, and what a click or a menu command changes. An edit is written straight
 * into the CAlarmEvent, then the row is refreshed, and only then is the parent notified, with one
 * code for completion and another for the menu commands. The hide-completed flag is shared by the
 * check box, the filter and the stored settings, so these must be kept in step.
 */
#include "plugins/calendar/panes/CTaskListCtrl.h"

#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/CalendarValues.h"

#include "foundation/BCMenu.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "platform/WideText.h"

#include <QCheckBox>

#include <cmath>

namespace {
const QString kSection = QStringLiteral("TASK_LIST");
constexpr int kProgressSteps[] = {0, 25, 50, 75, 100};

DATE Today()
{
    // m_dt counts days with the time of day as the fraction, so 46000.75 (18:00) becomes 46000,
    // the start of that day.
    return std::floor(COleDateTime::GetCurrentTime().m_dt);
}
} // namespace

CTaskListCtrl::CTaskListCtrl(int controlId, QWidget* parent)
    : CRecordListPane(controlId, kSection, QStringLiteral("_LIST_CTRL_MAIN_TASKS"), parent)
    , m_strAllDay(LanguageLine(2029))
    , m_priorityNames{LanguageLine(2012), LanguageLine(2013), LanguageLine(2014), LanguageLine(2015)}
    , m_hideCompleted(new QCheckBox(LanguageLine(721), this))
    , m_notDone(QStringLiteral(":/Calendar.dll/ICON/500"))
    , m_done(QStringLiteral(":/Calendar.dll/ICON/501"))
    , m_clrBackground(palette().color(QPalette::Base))
{
    const int left = CListCtrlExtra::LVCFMT_LEFT;
    // Percent is compared as a number, because as text "100" would come before "25". Done has a
    // comparison of its own, because ColumnText gives no text for that column. The plus column has
    // none.
    m_kinds = {
        {colDone, LanguageLine(726), 24, 31, left, &CTaskListCtrl::CompareCompleted, 0},
        {colPriority, LanguageLine(712), 24, 31, left, &CompareItemsText, 0},
        {colTitle, LanguageLine(1039), 100, 130, left, &CompareItemsText, 0},
        {colStart, LanguageLine(2004), 100, 130, left, &CompareItemsText, 0},
        {colDue, LanguageLine(714), 100, 130, left, &CompareItemsText, 0},
        {colCompleted, LanguageLine(2008), 100, 130, left, &CompareItemsText, 0},
        {colPercent, LanguageLine(2009), 40, 52, left, &CompareItemsNumber, 0},
        {colCategory, LanguageLine(2006), 100, 130, left, &CompareItemsText, 0},
        {kPlusColumn, QStringLiteral("+"), 16, 25, CListCtrlExtra::LVCFMT_CENTER, nullptr, 0},
    };
    m_hideCompleted->setObjectName(QStringLiteral("102"));
    CreateList();
    m_list->SetImageList({m_notDone, m_done});
    // IsListed reads the flag, so it has to change before RebuildList filters the records again.
    connect(m_hideCompleted, &QCheckBox::toggled, this, [this](bool checked) {
        m_bHideCompletedTasks = checked;
        RebuildList();
        SaveCalendarSettings();
    });
}

std::vector<int> CTaskListCtrl::DefaultLayout() const
{
    return {colDone, colPriority, colTitle, colStart, colDue};
}

void CTaskListCtrl::LayoutChildren(int width, int height)
{
    m_hideCompleted->setGeometry(5, 0, width - 5, 25);
    // The sides and the bottom edge lie 2 pixels outside the pane: at 300 by 200 the list runs
    // from x -2 to 302 and down to y 202.
    m_list->setGeometry(-2, 25, width + 4, height - 23);
}

void CTaskListCtrl::LoadOwnSettings()
{
    WCHAR buffer[16] = {};
    ReadCalendarValue(Wide(kSection), u"bHideCompletedTasks", u"", buffer, 16);
    // Text that is no number converts to 0, which leaves completed tasks shown.
    m_bHideCompletedTasks = QString::fromUtf16(buffer).trimmed().toInt() != 0;
    // Without the blocker setChecked could emit toggled, and the handler would rebuild the list
    // and save the settings in the middle of loading them.
    const QSignalBlocker quiet(m_hideCompleted);
    m_hideCompleted->setChecked(m_bHideCompletedTasks);
}

void CTaskListCtrl::SaveOwnSettings()
{
    WriteCalendarInt(Wide(kSection), u"bHideCompletedTasks", m_bHideCompletedTasks ? 1 : 0);
}

bool CTaskListCtrl::IsListed(const CAlarmEvent& record) const
{
    return record.m_bTask && !(m_bHideCompletedTasks && record.m_bCompleted);
}

QString CTaskListCtrl::MomentText(const CAlarmEvent& record, DATE moment) const
{
    // An all-day record returns before the test for today, so it keeps its date even on the day
    // itself.
    const QString date = CalendarDateText::FormatDateLocale(moment, "%x");
    if (record.m_bEventLastsAllDay)
        return QStringLiteral("%1 %2").arg(date, m_strAllDay);
    const QString time = CalendarDateText::FormatClockTime(moment, false, m_clockForm);
    // The question is whether the record occurs today, not whether moment falls on today. The day
    // comes from m_dtNow, not from a fresh reading of the clock.
    if (record.OccursOnDay(std::floor(m_dtNow)))
        return time;
    return QStringLiteral("%1 %2").arg(date, time);
}

QString CTaskListCtrl::ColumnText(const CAlarmEvent& record, int type) const
{
    switch (type) {
    case colPriority:
        // The four names cover 0 to 3; a record with a higher value gets an empty cell instead of
        // an index past the end.
        return record.m_iPriority < m_priorityNames.size() ? m_priorityNames[record.m_iPriority] : QString();
    case colTitle:
        return record.m_strTitle;
    case colStart:
        return MomentText(record, record.m_tmStart.m_dt);
    case colDue:
        return MomentText(record, record.m_tmEnd.m_dt);
    case colCompleted: {
        if (!record.m_bCompleted)
            return QStringLiteral("----");
        const DATE completed = record.m_tmCompleted.m_dt;
        const QString time = CalendarDateText::FormatClockTime(completed, false, m_clockForm);
        // Both moments are cut to their day first, so 46000.25 and 46000.75 count as the same day
        // and the time alone is enough.
        if (std::floor(completed) == std::floor(m_dtNow))
            return time;
        return QStringLiteral("%1 %2").arg(CalendarDateText::FormatDateLocale(completed, "%x"), time);
    }
    case colPercent:
        return QString::number(record.m_iCompletePercents);
    case colCategory:
        return record.GetCategoryText();
    default:
        return {};
    }
}

// Completion decides first. An open task starts out red and turns green only when its days include
// today; on its last day it goes back to red once the due minute has passed.
CRecordListPane::RowStyle CTaskListCtrl::RowStyleOf(const CAlarmEvent& record, bool selected) const
{
    RowStyle style{m_clrBackground, m_clrRed, false};
    if (record.m_bCompleted) {
        style.text = m_clrBlack;
        style.struckOut = true;
    } else {
        const DATE today = Today();
        if (record.CoversDay(today)) {
            style.text = m_clrGreen;
            if (record.EndsOnDay(today)) {
                const COleDateTime now = COleDateTime::GetCurrentTime();
                const int due = record.m_tmEnd.GetHour() * 60 + record.m_tmEnd.GetMinute();
                // Minutes since midnight are compared and seconds are ignored: due at 14:30 is
                // 870, so the row is still green at 14:30 and red at 14:31 (871).
                if (due < now.GetHour() * 60 + now.GetMinute())
                    style.text = m_clrRed;
            }
        }
    }
    // The state colour moves to the background, so a selected row still tells its state. This must
    // come after the state has been decided.
    if (selected) {
        style.background = style.text;
        style.text = m_clrSelectedText;
    }
    return style;
}

const QPixmap* CTaskListCtrl::CellIcon(const CAlarmEvent& record, int type) const
{
    if (type != colDone)
        return nullptr;
    return record.m_bCompleted ? &m_done : &m_notDone;
}

int CTaskListCtrl::CompareCompleted(LPARAM item1, LPARAM item2, LPARAM sortRecord)
{
    const auto* first = reinterpret_cast<const CAlarmEvent*>(item1);
    const auto* second = reinterpret_cast<const CAlarmEvent*>(item2);
    // Comparing with 0 first makes every nonzero flag count as 1. Open against completed gives 0 -
    // 1 = -1, so open tasks come first when ascending.
    const int order = int(first->m_bCompleted != 0) - int(second->m_bCompleted != 0);
    const auto* record = reinterpret_cast<const ListSortRecord*>(sortRecord);
    return record->ascending ? order : -order;
}

bool CTaskListCtrl::ClickCell(CAlarmEvent& record, int type)
{
    if (type != colDone)
        return false;
    // Reopening a task leaves the old m_tmCompleted in place; ColumnText looks at the flag first
    // and shows dashes.
    record.m_bCompleted = record.m_bCompleted ? FALSE : TRUE;
    if (record.m_bCompleted) {
        COleDateTime now = COleDateTime::GetCurrentTime();
        // The completion moment is kept to the whole minute: 14:05:37 is stored as 14:05:00.
        now.SetDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(), 0);
        record.m_tmCompleted = now;
    }
    UpdateRow(&record);
    Notify(CALN_ITEMS_CHANGED);
    return true;
}

void CTaskListCtrl::AddRecordCommands(BCMenu& menu, const CAlarmEvent* hit, bool single) const
{
    auto* progress = new BCMenu(&menu);
    // The command carries the percentage itself, so 75 becomes 2175. A tick needs an exact match:
    // a record at 40 percent ticks none of the steps.
    for (int percent : kProgressSteps)
        progress->AppendODMenu(QStringLiteral("%1%").arg(percent),
                               hit && hit->m_iCompletePercents == percent ? MF_CHECKED : MF_UNCHECKED,
                               ID_PROGRESS_BASE + UINT(percent));
    menu.AppendODMenu(LanguageLine(2010), MF_POPUP | (single ? MF_ENABLED : MF_GRAYED), 0, {}, progress);
    auto* priority = new BCMenu(&menu);
    // The level indexes m_priorityNames directly, so the loop must not run past its four names.
    for (int level = 0; level <= 3; ++level)
        priority->AppendODMenu(m_priorityNames[level], hit && hit->m_iPriority == level ? MF_CHECKED : MF_UNCHECKED,
                               ID_PRIORITY_BASE + UINT(level));
    menu.AppendODMenu(LanguageLine(712), MF_POPUP | (single ? MF_ENABLED : MF_GRAYED), 0, {}, priority);
}

bool CTaskListCtrl::RunRecordCommand(UINT command, CAlarmEvent* hit)
{
    // With no record under the command nothing changes, and false reports it as not handled.
    if (!hit)
        return false;
    if (command >= ID_PROGRESS_BASE && command <= ID_PROGRESS_BASE + 100)
        hit->m_iCompletePercents = BYTE(command - ID_PROGRESS_BASE);
    else if (command >= ID_PRIORITY_BASE && command <= ID_PRIORITY_BASE + 3)
        hit->m_iPriority = BYTE(command - ID_PRIORITY_BASE);
    else
        return false;
    UpdateRow(hit);
    // A record change: the main window saves the layer files, not only the settings.
    Notify(CALN_ITEMS_MODIFIED);
    return true;
}

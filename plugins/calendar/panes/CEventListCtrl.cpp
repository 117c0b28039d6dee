/*
 * Lists the calendar's records that are not tasks, narrowed by a period and a search text. The two
 * input fields write m_nShowEvents and m_strCriteria, then rebuild the list and save the settings.
 * IsListed decides whether a record gets a row, and ColumnText fills its cells. The period is used
 * twice, to filter and to choose which occurrence of a record the row shows, so a new period needs
 * a look at both OccursInPeriod and ShownOccurrence. Both count from m_dtNow or from the day of
 * the linked view.
 */
#include "plugins/calendar/panes/CEventListCtrl.h"

#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/CalendarValues.h"
#include "plugins/calendar/views/CCalendarWnd.h"

#include "foundation/controls/CListCtrlExtra.h"
#include "platform/WideText.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {
const QString kSection = QStringLiteral("EVENT_LIST");

QString DateText(DATE date)
{
    return CalendarDateText::FormatDateLocale(date, "%x");
}
} // namespace

CEventListCtrl::CEventListCtrl(int controlId, QWidget* parent)
    : CRecordListPane(controlId, kSection, QStringLiteral("_LIST_CTRL_MAIN_EVENTS"), parent)
    , m_strAllDay(LanguageLine(2029))
    , m_period(new QComboBox(this))
    , m_label(new QLabel(LanguageLine(1972), this))
    , m_search(new QLineEdit(this))
{
    // The date comparison gets the all-day wording because cells of these columns can end in it
    // instead of a time. The value refers to the text of m_strAllDay, which must therefore stay
    // unchanged while the column kinds are in use.
    const auto allDay = LPARAM(Wide(m_strAllDay));
    const int left = CListCtrlExtra::LVCFMT_LEFT;
    // The plus column has no comparison, and ColumnText gives it no text.
    m_kinds = {
        {colTitle, LanguageLine(1039), 100, 130, left, &CompareItemsText, 0},
        {colStart, LanguageLine(2004), 100, 130, left, &CompareItemsDate, allDay},
        {colEnd, LanguageLine(2005), 100, 130, left, &CompareItemsDate, allDay},
        {colCategory, LanguageLine(2006), 100, 130, left, &CompareItemsText, 0},
        {colLocation, LanguageLine(2007), 100, 130, left, &CompareItemsText, 0},
        {colStatus, LanguageLine(713), 100, 130, left, &CompareItemsText, 0},
        {kPlusColumn, QStringLiteral("+"), 16, 25, CListCtrlExtra::LVCFMT_CENTER, nullptr, 0},
    };
    const QPalette colours = palette();
    m_clrWindow = colours.color(QPalette::Base);
    m_clrText = colours.color(QPalette::ButtonText);
    m_clrHighlight = colours.color(QPalette::Highlight);
    m_clrHighlightText = colours.color(QPalette::HighlightedText);

    m_period->setObjectName(QStringLiteral("102"));
    // The position of an entry is used directly as m_nShowEvents, so the order here must match the
    // period constants. The loop supplies entries 2 to 4, for 7, 14 and 31 days.
    m_period->addItem(LanguageLine(1975));
    m_period->addItem(LanguageLine(1976));
    for (int days : {7, 14, 31})
        m_period->addItem(LanguageLine(1977).replace(QStringLiteral("%d"), QString::number(days)));
    m_period->addItem(LanguageLine(1978));
    m_period->addItem(LanguageLine(1979));
    m_period->addItem(LanguageLine(1980));
    m_period->setCurrentIndex(m_nShowEvents);
    m_label->setObjectName(QStringLiteral("103"));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_search->setObjectName(QStringLiteral("104"));
    // The list is created and the period preset before the signals are connected, so that building
    // the pane neither rebuilds a missing list nor saves settings.
    CreateList();
    connect(m_period, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_nShowEvents = index;
        RebuildList();
        SaveCalendarSettings();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_strCriteria = text;
        RebuildList();
        SaveCalendarSettings();
    });
}

std::vector<int> CEventListCtrl::DefaultLayout() const
{
    return {colTitle, colStart, colEnd, colCategory};
}

// The search box takes the rest of the top row: at a width of 600 it runs from 287 to 595, leaving
// 5 pixels. The list reaches two pixels past the left, right and bottom edges, where the pane cuts
// it off.
void CEventListCtrl::LayoutChildren(int width, int height)
{
    m_period->setGeometry(5, 5, 200, m_period->sizeHint().height());
    m_label->setGeometry(210, 8, 70, 20);
    m_search->setGeometry(287, 5, width - 292, 20);
    m_list->setGeometry(-2, 30, width + 4, height - 28);
}

void CEventListCtrl::LoadOwnSettings()
{
    WCHAR buffer[16] = {};
    ReadCalendarValue(Wide(kSection), u"nShowEvents", u"", buffer, 16);
    bool ok = false;
    const int period = QString::fromUtf16(buffer).trimmed().toInt(&ok);
    // A missing, unreadable or out-of-range value falls back to futureEvents, so that the index
    // always fits the combo box.
    m_nShowEvents = ok && period >= allEvents && period <= selectedDay ? period : futureEvents;
    // Without the blocker, setting the index would run the change handler, which rebuilds the list
    // and saves the settings while they are still being loaded.
    const QSignalBlocker quiet(m_period);
    m_period->setCurrentIndex(m_nShowEvents);
}

void CEventListCtrl::SaveOwnSettings()
{
    WriteCalendarInt(Wide(kSection), u"nShowEvents", m_nShowEvents);
    WriteCalendarValue(Wide(kSection), u"strCriteria", Wide(m_strCriteria));
}

// The whole part of a DATE is the day: 45000.75 becomes 45000, its midnight. There must be a
// linked view; the callers test for it first.
DATE CEventListCtrl::LinkedDay() const
{
    return std::floor(m_pLinkedView->GetDateTime(false).m_dt);
}

bool CEventListCtrl::OccursInPeriod(const CAlarmEvent& record) const
{
    const DATE today = std::floor(m_dtNow);
    // One covered day is enough. The first day is included, so seven days from today end at today
    // + 6.
    const auto coversAnyOf = [&](DATE first, int days) {
        for (int day = 0; day < days; ++day)
            if (record.CoversDay(first + day))
                return true;
        return false;
    };
    switch (m_nShowEvents) {
    case allEvents:
        return true;
    case todaysEvents:
        return record.CoversDay(today) != FALSE;
    case next7Days:
        return coversAnyOf(today, 7);
    case next14Days:
        return coversAnyOf(today, 14);
    case next31Days:
        return coversAnyOf(today, 31);
    case thisMonth: {
        // The month counts from its first day, so records of days already past are listed too.
        const COleDateTime now(today);
        const DATE first = COleDateTime(now.GetYear(), now.GetMonth(), 1, 0, 0, 0).m_dt;
        return coversAnyOf(first, QDate(now.GetYear(), now.GetMonth(), 1).daysInMonth());
    }
    case futureEvents:
        return record.OccursOnOrAfter(today) != FALSE;
    case selectedDay:
        // Without a linked view there is no selected day, and nothing is listed.
        return m_pLinkedView && record.CoversDay(LinkedDay());
    default:
        return false;
    }
}

// A plain, case-sensitive search for the whole text as typed: "Team" does not find "team". A hit
// in one field is enough; the status is not searched.
bool CEventListCtrl::MatchesSearch(const CAlarmEvent& record) const
{
    if (m_strCriteria.isEmpty())
        return true;
    for (const QString* text : {&record.m_strTitle, &record.m_strLocation, &record.m_strNote, &record.m_strURL})
        if (text->contains(m_strCriteria, Qt::CaseSensitive))
            return true;
    return record.GetCategoryText().contains(m_strCriteria, Qt::CaseSensitive);
}

bool CEventListCtrl::IsListed(const CAlarmEvent& record) const
{
    return !record.m_bTask && OccursInPeriod(record) && MatchesSearch(record);
}

// A series has a single row, so one date has to stand for it. The search starts from now, from the
// linked day, or for the current month from its first day: on 17 May that is 1 May. If no
// occurrence is found, the record's own start is shown.
DATE CEventListCtrl::ShownOccurrence(const CAlarmEvent& record) const
{
    DATE reference = m_dtNow;
    const bool now = m_nShowEvents != selectedDay && m_nShowEvents != thisMonth;
    if (m_nShowEvents == selectedDay && m_pLinkedView) {
        reference = LinkedDay();
    } else if (m_nShowEvents == thisMonth) {
        const COleDateTime today(std::floor(m_dtNow));
        reference = COleDateTime(today.GetYear(), today.GetMonth(), 1, 0, 0, 0).m_dt;
    }
    const DATE occurrence = record.FindOccurrence(reference, now ? TRUE : FALSE);
    return occurrence != 0 ? occurrence : record.m_tmStart.m_dt;
}

QString CEventListCtrl::ColumnText(const CAlarmEvent& record, int type) const
{
    switch (type) {
    case colTitle:
        return record.m_strTitle;
    case colStart: {
        const DATE start = ShownOccurrence(record);
        if (record.m_bEventLastsAllDay)
            return QStringLiteral("%1 %2").arg(DateText(start), m_strAllDay);
        return QStringLiteral("%1 %2").arg(DateText(start), CalendarDateText::FormatClockTime(start, false, m_clockForm));
    }
    case colEnd: {
        // The record's length is added to the occurrence shown. A record from 10.375 to 10.5 whose
        // occurrence starts at 17.375 ends at 17.5, three hours later.
        const COleDateTime end(ShownOccurrence(record) + (record.m_tmEnd.m_dt - record.m_tmStart.m_dt));
        if (record.m_bEventLastsAllDay)
            return QStringLiteral("%1 %2").arg(DateText(end.m_dt), m_strAllDay);
        return QStringLiteral("%1 %2:%3")
            .arg(DateText(end.m_dt))
            .arg(end.GetHour(), 2, 10, QLatin1Char('0'))
            .arg(end.GetMinute(), 2, 10, QLatin1Char('0'));
    }
    case colCategory:
        return record.GetCategoryText();
    case colLocation:
        return record.m_strLocation;
    case colStatus:
        return record.GetStatusText();
    default:
        return {};
    }
}

// The record plays no part in the style; the colours are those taken from the palette when the
// pane was built.
CRecordListPane::RowStyle CEventListCtrl::RowStyleOf(const CAlarmEvent&, bool selected) const
{
    return selected ? RowStyle{m_clrHighlight, m_clrHighlightText} : RowStyle{m_clrWindow, m_clrText};
}

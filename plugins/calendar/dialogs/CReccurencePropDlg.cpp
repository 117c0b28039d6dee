/*
 * Edits a record's recurrence: FillPage copies the working record into the controls on each
 * activation, ApplyDisplayRules shows and enables what fits the chosen unit, start date and
 * ending, and StorePage copies the controls back when the page is left or on OK. The start date is
 * only read here; it names the monthly choices and fixes one weekday. The exception list is kept
 * in ascending order without duplicates, each entry carrying its day as a number beside the text.
 */
#include "plugins/calendar/dialogs/CReccurencePropDlg.h"

#include "plugins/calendar/dialogs/CSpinButtonCtrl.h"
#include "plugins/calendar/dialogs/DigitsOnly.h"
#include "plugins/calendar/dialogs/NamedControl.h"

#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/views/CDateTimePicker.h"
#include "plugins/calendar/views/CalendarArithmetic.h"

#include "foundation/HostLanguageText.h"
#include "platform/DialogService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kLangRecurrence = 2070;
// Four consecutive lines, 1952 to 1955, in the order of Unit; FillPage adds the unit to this
// number.
constexpr int kLangDays = 1952;
constexpr int kLangOnDay = 2025;
constexpr int kLangLastWeekday = 2026;
constexpr int kLangNthWeekday = 2027;
constexpr int kLangShortMonths = 2105;
constexpr int kDaysInWeek = 7;
// Every month has at least 28 days, so only a later day can be absent from some months.
constexpr int kSafeDayOfMonth = 28;
// Rates and counts of nine digits are read without overflow.
constexpr int kCountDigits = 9;

// A language line with its "%d" and "%s" filled in.
QString Filled(int line, int number, const QString& name)
{
    // A placeholder the line lacks is simply not replaced, so callers pass 0 or an empty string
    // for it. The name goes in last, so nothing inside it is taken for the number's place.
    return HostLanguageText::Get(line)
        .replace(QStringLiteral("%d"), QString::number(number))
        .replace(QStringLiteral("%s"), name);
}

QLineEdit* DigitsEdit(int id, QWidget* parent)
{
    auto* edit = NamedControl<QLineEdit>(id, parent);
    AcceptDigitsOnly(edit, kCountDigits);
    edit->setMaximumWidth(70);
    return edit;
}

double DayOf(const COleDateTime& date)
{
    // The time is the fraction, so 45000.75 becomes 45000. Cutting towards zero also suits days
    // before 30 December 1899, where -1.25 is day -1 at 06:00 and rounding down would give day -2.
    return std::trunc(date.m_dt);
}
} // namespace

// Each spin control receives its edit when it is made, so m_rate and m_count have to stay declared
// before m_rateSpin and m_countSpin: members are initialised in the order of their declaration.
CReccurencePropDlg::CReccurencePropDlg(CAlarmEvent* record, QWidget* parent)
    : CResizablePage(HostLanguageText::Get(kLangRecurrence), parent)
    , m_pEvent(record)
    , m_repeat(NamedControl<QCheckBox>(idRepeat, QStringLiteral("$2071 Repeat every"), this))
    , m_rate(DigitsEdit(idRate, this))
    , m_rateSpin(NamedControl<CSpinButtonCtrl>(idRateSpin, m_rate, 1, kMaxSpin, this))
    , m_unit(NamedControl<QComboBox>(idUnit, this))
    , m_monthGroup(new QButtonGroup(this))
    , m_sameDay(NamedControl<QRadioButton>(idSameDay, this))
    , m_weekday(NamedControl<QRadioButton>(idWeekday, this))
    , m_lastDay(NamedControl<QRadioButton>(idLastDay, QStringLiteral("$2028 The last day of the month"), this))
    , m_endGroup(new QButtonGroup(this))
    , m_forever(NamedControl<QRadioButton>(idForever, QStringLiteral("$2072 Forever"), this))
    , m_times(NamedControl<QRadioButton>(idTimes, QStringLiteral("$2073 Number of times"), this))
    , m_count(DigitsEdit(idCount, this))
    , m_countSpin(NamedControl<CSpinButtonCtrl>(idCountSpin, m_count, 1, kMaxSpin, this))
    , m_until(NamedControl<QRadioButton>(idUntil, QStringLiteral("$2074 Until"), this))
    , m_untilDate(NamedControl<CDateTimePicker>(idUntilDate, this))
    , m_exceptionDate(NamedControl<CDateTimePicker>(idExceptionDate, this))
    , m_addException(NamedControl<QPushButton>(idAddException, QStringLiteral("$2076 Add Exception"), this))
    , m_deleteException(NamedControl<QPushButton>(idDeleteException, QStringLiteral("$2077 Delete Exception"), this))
    , m_exceptions(NamedControl<QListWidget>(idExceptions, this))
{
    setObjectName(QString::number(IDD));
    for (int day = 0; day < kDaysInWeek; ++day)
        m_weekdays[size_t(day)] = NamedControl<QCheckBox>(idSunday + day, this);
    // The radios all have the page as parent, and without groups Qt would let just one of the six
    // be checked. Two groups keep the monthly choice apart from the ending.
    for (QRadioButton* radio : {m_sameDay, m_weekday, m_lastDay})
        m_monthGroup->addButton(radio);
    for (QRadioButton* radio : {m_forever, m_times, m_until})
        m_endGroup->addButton(radio);

    auto* layout = new QVBoxLayout(this);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(m_repeat);
    rateRow->addWidget(m_rate);
    rateRow->addWidget(m_rateSpin);
    rateRow->addWidget(m_unit);
    rateRow->addStretch(1);
    layout->addLayout(rateRow);
    // Monday first on screen, Sunday last.
    auto* weekRow = new QHBoxLayout;
    for (int i = 1; i <= kDaysInWeek; ++i)
        weekRow->addWidget(m_weekdays[size_t(i % kDaysInWeek)]);
    weekRow->addStretch(1);
    layout->addLayout(weekRow);
    for (QRadioButton* radio : {m_sameDay, m_weekday, m_lastDay})
        layout->addWidget(radio);
    auto* endGrid = new QGridLayout;
    endGrid->addWidget(m_forever, 0, 0);
    endGrid->addWidget(m_times, 1, 0);
    endGrid->addWidget(m_count, 1, 1);
    endGrid->addWidget(m_countSpin, 1, 2);
    endGrid->addWidget(m_until, 2, 0);
    endGrid->addWidget(m_untilDate, 2, 1, 1, 3);
    endGrid->setColumnStretch(4, 1);
    layout->addLayout(endGrid);
    auto* exceptionsBox = new QGroupBox(QStringLiteral("$2075 Exceptions"), this);
    auto* exceptionsGrid = new QGridLayout(exceptionsBox);
    exceptionsGrid->addWidget(m_exceptionDate, 0, 0);
    exceptionsGrid->addWidget(m_addException, 1, 0);
    exceptionsGrid->addWidget(m_deleteException, 2, 0);
    exceptionsGrid->addWidget(m_exceptions, 0, 1, 4, 1);
    exceptionsGrid->setRowStretch(3, 1);
    layout->addWidget(exceptionsBox, 1);

    // The clicked and activated signals follow the user's actions and not setChecked or
    // setCurrentIndex, so FillPage can set these controls without their handlers running or a
    // warning appearing.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{m_repeat, m_forever, m_times, m_until})
        connect(button, &QAbstractButton::clicked, this, [this] { ApplyDisplayRules(); });
    connect(m_unit, &QComboBox::activated, this, [this] {
        ApplyDisplayRules();
        WarnAboutShortMonths();
    });
    connect(m_sameDay, &QAbstractButton::clicked, this, [this] { WarnAboutShortMonths(); });
    connect(m_addException, &QAbstractButton::clicked, this, [this] { AddException(); });
    connect(m_deleteException, &QAbstractButton::clicked, this, [this] { DeleteException(); });
    connect(m_exceptions, &QListWidget::itemSelectionChanged, this, [this] { ApplyDisplayRules(); });
    m_rate->installEventFilter(this);
    m_count->installEventFilter(this);
    HostLanguageText::TranslateWindow(this);
}

BOOL CReccurencePropDlg::OnSetActive()
{
    m_bShown = true;
    FillPage();
    return TRUE;
}

BOOL CReccurencePropDlg::OnKillActive()
{
    StorePage();
    return TRUE;
}

void CReccurencePropDlg::OnOK()
{
    // Repeats the store of OnKillActive for a page already left, from the same controls. A page
    // never shown has unfilled controls, which would overwrite the record's recurrence.
    if (m_bShown)
        StorePage();
}

void CReccurencePropDlg::FillPage()
{
    const CAlarmEvent& record = *m_pEvent;
    m_repeat->setChecked(record.m_bRepeatRateType != CAlarmEvent::repeatNone);
    m_unit->clear();
    for (int unit = unitDays; unit <= unitYears; ++unit)
        m_unit->addItem(HostLanguageText::Get(kLangDays + unit));
    const int unit = record.m_bRepeatRateType - 1;
    // The stored kind counts from 1, so 2 selects weeks; a kind outside the four units shows days.
    m_unit->setCurrentIndex(unit >= unitDays && unit <= unitYears ? unit : unitDays);
    m_rate->setText(QString::number(record.m_dwRepeatRate));

    const COleDateTime& start = record.m_tmStart;
    const int day = start.GetDay();
    const int weekday = start.GetDayOfWeek() - 1;
    const QString weekdayName = CalendarDateText::LocalWeekdayName(weekday, false);
    m_sameDay->setText(Filled(kLangOnDay, day, QString()));
    // True when the same weekday comes again in this month. On the 24th of a 31-day month 24 + 7 =
    // 31 still fits, and (24 + 6) / 7 = 4 names the fourth such weekday; on the 25th 32 exceeds 31
    // and the choice becomes the last one.
    const bool nthWeekday = day + kDaysInWeek <= CalendarArithmetic::MonthLength(start.GetMonth(), start.GetYear());
    m_bWeekdayMode = nthWeekday ? CAlarmEvent::sameWeekday : CAlarmEvent::lastWeekday;
    m_weekday->setText(nthWeekday ? Filled(kLangNthWeekday, (day + kDaysInWeek - 1) / kDaysInWeek, weekdayName)
                                  : Filled(kLangLastWeekday, 0, weekdayName));
    // An exclusive group does not let its checked button be cleared, so exclusivity is off while
    // the three are set from the record. A mode that matches none leaves all three clear, and
    // StorePage then keeps the record's mode.
    m_monthGroup->setExclusive(false);
    m_sameDay->setChecked(record.m_bRepeatEveryMonthType == CAlarmEvent::sameDay);
    m_weekday->setChecked(record.m_bRepeatEveryMonthType == CAlarmEvent::sameWeekday
                          || record.m_bRepeatEveryMonthType == CAlarmEvent::lastWeekday);
    m_lastDay->setChecked(record.m_bRepeatEveryMonthType == CAlarmEvent::lastDay);
    m_monthGroup->setExclusive(true);

    for (int i = 0; i < kDaysInWeek; ++i) {
        m_weekdays[size_t(i)]->setText(CalendarDateText::LocalWeekdayName(i, true));
        m_weekdays[size_t(i)]->setChecked(record.m_tblRepeatWeekDays[i] != 0);
    }
    const bool unlimited = record.m_dwRepeatCount == CAlarmEvent::kUnlimitedCount;
    // The unlimited marker is no count to show; 1 gives a usable start if the user changes to a
    // number of times.
    m_count->setText(unlimited ? QStringLiteral("1") : QString::number(record.m_dwRepeatCount));
    (record.m_bRepeatType != 0 ? m_until : unlimited ? m_forever : m_times)->setChecked(true);
    m_untilDate->SetValue(COleDateTime(DayOf(record.m_tmExpireDate)));

    m_exceptions->clear();
    for (const COleDateTime& exception : record.m_tmExceptions) {
        const double exceptionDay = DayOf(exception);
        bool listed = false;
        // Looking up the row as each date goes in sorts an unordered record and drops repeats of a
        // day, even with different times.
        const int row = ExceptionRow(exceptionDay, &listed);
        if (listed)
            continue;
        auto* item = new QListWidgetItem(CalendarDateText::FormatDateLocale(exceptionDay, "%x"));
        item->setData(Qt::UserRole, exceptionDay);
        m_exceptions->insertItem(row, item);
    }
    if (m_exceptions->count() > 0)
        m_exceptions->setCurrentRow(0);
    ApplyDisplayRules();
}

void CReccurencePropDlg::ApplyDisplayRules()
{
    const int unit = m_unit->currentIndex();
    for (QRadioButton* radio : {m_sameDay, m_weekday, m_lastDay})
        radio->setVisible(unit == unitMonths);
    for (QCheckBox* box : m_weekdays)
        box->setVisible(unit == unitWeeks);

    const bool repeats = m_repeat->isChecked();
    const COleDateTime& start = m_pEvent->m_tmStart;
    // The last-day choice is offered only when the start is the last day of its month, such as 30
    // April. Otherwise a checked choice passes to the same-day one, so a disabled button is not
    // left as the mode to store.
    if (start.GetDay() == CalendarArithmetic::MonthLength(start.GetMonth(), start.GetYear())) {
        m_lastDay->setEnabled(repeats);
    } else {
        m_lastDay->setEnabled(false);
        if (m_lastDay->isChecked())
            m_sameDay->setChecked(true);
    }

    for (QWidget* control : std::initializer_list<QWidget*>{m_unit, m_rate, m_sameDay, m_weekday, m_forever, m_times,
                                                            m_until, m_addException, m_exceptionDate})
        control->setEnabled(repeats);
    for (QCheckBox* box : m_weekdays)
        box->setEnabled(repeats);
    if (repeats) {
        // A weekly series always includes the start's own weekday.
        QCheckBox* own = m_weekdays[size_t(start.GetDayOfWeek() - 1)];
        own->setChecked(true);
        // This has to follow the loop that enables the boxes, which would unlock it again.
        own->setEnabled(false);
    }
    m_count->setEnabled(repeats && m_times->isChecked());
    m_untilDate->setEnabled(repeats && !m_forever->isChecked() && !m_times->isChecked());
    m_deleteException->setEnabled(repeats && !m_exceptions->selectedItems().isEmpty());
    // The arrows copy the state of their edits, so both edits have to be set before this.
    m_countSpin->setEnabled(m_count->isEnabled());
    m_rateSpin->setEnabled(m_rate->isEnabled());
}

void CReccurencePropDlg::WarnAboutShortMonths()
{
    const int day = m_pEvent->m_tmStart.GetDay();
    if (m_unit->currentIndex() != unitMonths || day <= kSafeDayOfMonth || !m_sameDay->isChecked())
        return;
    DialogService::MessageBox(Filled(kLangShortMonths, day, QString()), QString(), MB_OK | MB_ICONINFORMATION);
}

// Finds the first row whose day is not earlier, which relies on the ascending order. With days 10,
// 20 and 30 listed, 20 gives row 1 and listed, 25 gives row 2 and not listed. The exact comparison
// of doubles holds because callers pass whole days.
int CReccurencePropDlg::ExceptionRow(double day, bool* listed) const
{
    int row = 0;
    while (row < m_exceptions->count() && m_exceptions->item(row)->data(Qt::UserRole).toDouble() < day)
        ++row;
    *listed = row < m_exceptions->count() && m_exceptions->item(row)->data(Qt::UserRole).toDouble() == day;
    return row;
}

void CReccurencePropDlg::AddException()
{
    const double day = DayOf(m_exceptionDate->Value());
    bool listed = false;
    const int row = ExceptionRow(day, &listed);
    if (!listed) {
        auto* item = new QListWidgetItem(CalendarDateText::FormatDateLocale(day, "%x"));
        item->setData(Qt::UserRole, day);
        m_exceptions->insertItem(row, item);
    }
    m_exceptions->setCurrentRow(row);
    ApplyDisplayRules();
}

void CReccurencePropDlg::DeleteException()
{
    const int row = m_exceptions->currentRow();
    if (row < 0 || m_exceptions->selectedItems().isEmpty())
        return;
    // takeItem hands ownership to the caller, so the item has to be deleted here.
    delete m_exceptions->takeItem(row);
    // The selection stays at the same row or moves to the new last one: with rows 0 to 2, deleting
    // row 2 selects row 1.
    if (m_exceptions->count() > 0)
        m_exceptions->setCurrentRow(std::min(row, m_exceptions->count() - 1));
    ApplyDisplayRules();
}

void CReccurencePropDlg::StorePage()
{
    CAlarmEvent& record = *m_pEvent;
    // The reverse of FillPage: weeks has index 1 and is stored as 2.
    record.m_bRepeatRateType = m_repeat->isChecked() ? BYTE(m_unit->currentIndex() + 1) : BYTE(CAlarmEvent::repeatNone);
    record.m_dwRepeatRate = m_rate->text().toUInt();
    if (m_sameDay->isChecked())
        record.m_bRepeatEveryMonthType = CAlarmEvent::sameDay;
    else if (m_weekday->isChecked())
        record.m_bRepeatEveryMonthType = m_bWeekdayMode;
    else if (m_lastDay->isChecked())
        record.m_bRepeatEveryMonthType = CAlarmEvent::lastDay;
    for (int i = 0; i < kDaysInWeek; ++i)
        record.m_tblRepeatWeekDays[i] = m_weekdays[size_t(i)]->isChecked() ? 1 : 0;
    record.m_dwRepeatCount = m_count->text().toUInt();
    if (m_forever->isChecked()) {
        record.m_bRepeatType = 0;
        // Replaces the edit's number stored just above; this marker is what FillPage reads as
        // forever.
        record.m_dwRepeatCount = CAlarmEvent::kUnlimitedCount;
    } else if (m_times->isChecked()) {
        record.m_bRepeatType = 0;
    } else if (m_until->isChecked()) {
        record.m_bRepeatType = 1;
    }
    record.m_tmExpireDate = COleDateTime(DayOf(m_untilDate->Value()));
    record.m_tmExceptions.clear();
    for (int row = 0; row < m_exceptions->count(); ++row)
        record.m_tmExceptions.emplace_back(m_exceptions->item(row)->data(Qt::UserRole).toDouble());
}

bool CReccurencePropDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == m_rate || watched == m_count)) {
        auto* edit = static_cast<QLineEdit*>(watched);
        // Empty text converts to 0, so it becomes 1 just as a typed 0 does when the focus leaves.
        // The event is still passed on to the base class.
        if (edit->text().toLongLong() <= 0)
            edit->setText(QStringLiteral("1"));
    }
    return CResizablePage::eventFilter(watched, event);
}

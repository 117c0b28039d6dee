/*
 * Edits when a filter is to be ignored: between two times of day, on chosen weekdays, or both,
 * since the two conditions have separate switches. Members hold the values between showings;
 * OnInitDialog copies them to the controls and OnOK reads them back. The three update methods keep
 * the controls consistent while the user edits, and OnInitDialog also calls them once itself.
 * Weekdays are indexed from Sunday as 0 in the boxes, their ids and the bit mask alike.
 */
#include "filterui/CFilterTimeLimit.h"

#include "filterui/DialogButtons.h"
#include "foundation/LangLine.h"
#include "foundation/Utilities.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
constexpr int kLangFollowingDay = 1199;
// Control ids of the weekday boxes, Sunday first.
constexpr std::array<int, 7> kDayIds = {8048, 8042, 8043, 8044, 8045, 8046, 8047};

// Puts a time of day on a fixed date in January 2000, in local time. The dialog takes only the
// time back out of such a value, so the date never shows.
QDateTime OnFirstOfJanuary(int day, QTime time)
{
    return QDateTime(QDate(2000, 1, day), time, Qt::LocalTime);
}
} // namespace

// Until a caller sets other values, the hours run overnight, from 23:00 on the first day to 08:00
// on the second.
CFilterTimeLimit::CFilterTimeLimit(QWidget* parent)
    : CResizableDialog(parent), m_start(OnFirstOfJanuary(1, QTime(23, 0, 0))), m_end(OnFirstOfJanuary(2, QTime(8, 0, 0)))
{
    setWindowTitle(QStringLiteral("$1191 When to use this mail filter"));
    m_allTime = new QRadioButton(QStringLiteral("$1197 Use this rule all the time."), this);
    m_allTime->setObjectName(QStringLiteral("1015"));
    m_between = new QRadioButton(QStringLiteral("$1198 Do not use (ignore) this rule between those hours:"), this);
    m_between->setObjectName(QStringLiteral("1016"));
    m_startPicker = new QTimeEdit(this);
    m_startPicker->setObjectName(QStringLiteral("1155"));
    m_startPicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_endPicker = new QTimeEdit(this);
    m_endPicker->setObjectName(QStringLiteral("1156"));
    m_endPicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_followingDay = new QLabel(this);
    m_followingDay->setObjectName(QStringLiteral("1313"));
    m_weekdays = new QCheckBox(QStringLiteral("$1200 Do not use (ignore) this rule in those days of week:"), this);
    m_weekdays->setObjectName(QStringLiteral("8030"));

    auto* hours = new QHBoxLayout;
    hours->addWidget(m_startPicker);
    hours->addWidget(new QLabel(QStringLiteral("$247 and"), this));
    hours->addWidget(m_endPicker);
    hours->addWidget(m_followingDay, 1);
    auto* days = new QHBoxLayout;
    for (size_t day = 0; day < m_days.size(); ++day) {
        m_days[day] = new QCheckBox(this);
        m_days[day]->setObjectName(QString::number(kDayIds[day]));
    }
    // Monday first on screen, Sunday last, as the boxes' ids run.
    for (size_t day = 1; day <= m_days.size(); ++day)
        days->addWidget(m_days[day % m_days.size()]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_allTime);
    layout->addWidget(m_between);
    layout->addLayout(hours);
    layout->addWidget(m_weekdays);
    layout->addLayout(days);
    layout->addStretch(1);
    layout->addWidget(MakeOkCancelButtons(this));

    // One connection serves both radio buttons: they share a parent and exclude each other, so
    // choosing either one changes this one too.
    connect(m_allTime, &QRadioButton::toggled, this, &CFilterTimeLimit::UpdatePickers);
    connect(m_startPicker, &QTimeEdit::timeChanged, this, &CFilterTimeLimit::UpdateFollowingDay);
    connect(m_endPicker, &QTimeEdit::timeChanged, this, &CFilterTimeLimit::UpdateFollowingDay);
    connect(m_weekdays, &QCheckBox::toggled, this, &CFilterTimeLimit::UpdateWeekdays);
}

void CFilterTimeLimit::OnInitDialog()
{
    (m_ignoreBetweenHours ? m_between : m_allTime)->setChecked(true);
    m_startPicker->setTime(m_start.time());
    m_endPicker->setTime(m_end.time());
    for (size_t day = 0; day < m_days.size(); ++day) {
        // Bit 0 counted from kSunday is Sunday, so Monday is kSunday << 1 and Saturday kSunday <<
        // 6. The name function counts from 1, hence the day + 1 below.
        m_days[day]->setChecked((m_weekdayMask & (kSunday << day)) != 0);
        m_days[day]->setText(GetWeekdayName(int(day) + 1, TRUE, 0));
    }
    m_weekdays->setChecked(m_ignoreOnWeekdays);
    // These calls cannot be left to the signals. On the first showing no radio button is checked
    // yet, so checking the second one changes nothing on the first and sends no signal from it;
    // times and boxes that keep their value are silent too.
    UpdatePickers();
    UpdateFollowingDay();
    UpdateWeekdays();
}

void CFilterTimeLimit::UpdatePickers()
{
    const bool between = m_between->isChecked();
    m_startPicker->setEnabled(between);
    m_endPicker->setEnabled(between);
}

void CFilterTimeLimit::UpdateFollowingDay()
{
    // An end before the start means the span passes midnight: 23:00 to 08:00 shows the note, 08:00
    // to 17:00 clears it. Equal times clear it as well.
    m_followingDay->setText(m_endPicker->time() < m_startPicker->time() ? LangLine(kLangFollowingDay) : QString());
}

void CFilterTimeLimit::UpdateWeekdays()
{
    for (QCheckBox* day : m_days)
        day->setEnabled(m_weekdays->isChecked());
}

void CFilterTimeLimit::OnOK()
{
    // The mask is rebuilt from zero, otherwise days that were unchecked would keep their bits.
    // Boxes count even while disabled, so the chosen days are remembered when the weekday switch
    // is off.
    m_weekdayMask = 0;
    for (size_t day = 0; day < m_days.size(); ++day) {
        if (m_days[day]->isChecked())
            m_weekdayMask |= kSunday << day;
    }
    m_start = OnFirstOfJanuary(1, m_startPicker->time());
    m_end = OnFirstOfJanuary(1, m_endPicker->time());
    m_ignoreBetweenHours = m_allTime->isChecked() ? 0 : 1;
    m_ignoreOnWeekdays = m_weekdays->isChecked();
    CResizableDialog::OnOK();
}

/*
 * Fills the task page from the working record and stores it back, adding start and due boxes,
 * priority, cancellation and completion to what the base page supplies. The constructor only
 * builds, places and connects controls; OnInitDialog loads the values and StorePage writes them.
 * Clicks on the four check boxes run ApplyEnableRules, which works out the enabled states afresh
 * from the boxes, so it can be repeated without harm.
 */
#include "plugins/calendar/dialogs/CTaskPropDlg.h"

#include "plugins/calendar/dialogs/DigitsOnly.h"


#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/views/CDateTimePicker.h"

#include "foundation/HostLanguageText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace {
constexpr int kLangTask = 711;
constexpr int kLangBeforeTaskStarts = 2019;
// The texts of the priorities are consecutive lines, 2012 to 2015, in the order of the stored
// value.
constexpr int kLangPriorityNone = 2012;
constexpr int kPriorities = 4;
constexpr int kPercentStep = 10;
constexpr int kFullPercent = 100;
constexpr int kPercentDigits = 3;
} // namespace

CTaskPropDlg::CTaskPropDlg(CAlarmEvent* record, QWidget* parent)
    : CItemPropPage(record, HostLanguageText::Get(kLangTask), parent)
    , m_hasStart(NewCheckBox(idHasStart, QStringLiteral("$2004 Start")))
    , m_hasDue(NewCheckBox(idHasDue, QStringLiteral("$714 Due date")))
    , m_priority(NamedControl<QComboBox>(idPriority, this))
    , m_cancelled(NewCheckBox(idStatus, QStringLiteral("$1986 Cancelled")))
    , m_completed(NewCheckBox(idCompleted, QStringLiteral("$2008 Completed")))
    , m_completedDate(NewPicker(idCompletedDate, false))
    , m_completedTime(NewPicker(idCompletedTime, true))
    , m_percent(NamedControl<QComboBox>(idPercent, this))
{
    setObjectName(QString::number(IDD));
    m_bVisitNeedsUrl = false;
    AttachPicker(m_completedDate);
    AttachPicker(m_completedTime);
    m_percent->setEditable(true);
    // A typed percentage such as 35 is accepted without joining the list of tens.
    m_percent->setInsertPolicy(QComboBox::NoInsert);
    AcceptDigitsOnly(m_percent, kPercentDigits);

    m_grid->addWidget(m_hasStart, kStartRow, 0);
    m_grid->addWidget(m_hasDue, kStartRow + 1, 0);
    m_grid->addWidget(Label(QStringLiteral("$712 Priority"), m_priority), kPrivateRow, 2);
    m_grid->addWidget(m_priority, kPrivateRow, 3);
    m_grid->addWidget(Label(QStringLiteral("$385 Status"), m_cancelled), kOwnRow, 0);
    m_grid->addWidget(m_cancelled, kOwnRow, 1);
    m_grid->addWidget(m_completed, kOwnRow + 1, 0);
    m_grid->addWidget(m_completedDate, kOwnRow + 1, 1);
    m_grid->addWidget(m_completedTime, kOwnRow + 1, 2);
    m_grid->addWidget(m_percent, kOwnRow + 2, 1);
    m_grid->addWidget(Label(QStringLiteral("$2009 % Complete"), m_percent), kOwnRow + 2, 2);
    // The page's own rows are 8 to 10, so category and layer start at row 11.
    FinishLayout(kOwnRow + 3);

    // setChecked does not send clicked, so filling the boxes in OnInitDialog does not run the
    // rules; FinishFilling does that once the boxes are set.
    for (QCheckBox* box : {m_hasStart, m_hasDue, m_completed, m_cancelled})
        connect(box, &QCheckBox::clicked, this, [this] { ApplyEnableRules(); });
}

void CTaskPropDlg::OnInitDialog()
{
    FillPickers(m_startDate, m_startTime, m_pEvent->m_tmStart);
    FillPickers(m_endDate, m_endTime, m_pEvent->m_tmEnd);
    // For an open task the completion pickers keep the value they already show.
    if (m_pEvent->m_bCompleted)
        FillPickers(m_completedDate, m_completedTime, m_pEvent->m_tmCompleted);
    m_hasStart->setChecked(m_pEvent->m_bStart != 0);
    m_hasDue->setChecked(m_pEvent->m_bEnd != 0);
    FillTextsAndAlarm(kLangBeforeTaskStarts);
    m_priority->clear();
    for (int priority = 0; priority < kPriorities; ++priority)
        m_priority->addItem(HostLanguageText::Get(kLangPriorityNone + priority));
    m_priority->setCurrentIndex(m_pEvent->m_iPriority);
    m_cancelled->setChecked(m_pEvent->m_bStatus != 0);
    m_completed->setChecked(m_pEvent->m_bCompleted != 0);
    m_percent->clear();
    for (int percent = 0; percent <= kFullPercent; percent += kPercentStep)
        m_percent->addItem(QString::number(percent));
    // Set as text, since a stored 35 has no entry in the list to select.
    m_percent->setEditText(QString::number(m_pEvent->m_iCompletePercents));
    FinishFilling();
}

void CTaskPropDlg::StorePage()
{
    StoreCommonFields();
    // With nothing selected the index is -1, and the record keeps its priority instead of getting
    // 255.
    if (m_priority->currentIndex() >= 0)
        m_pEvent->m_iPriority = BYTE(m_priority->currentIndex());
    m_pEvent->m_bCompleted = m_completed->isChecked() ? TRUE : FALSE;
    m_pEvent->m_tmCompleted = PickedDateTime(m_completedDate, m_completedTime);
    // A percentage is stored whole: beyond 100 it would wrap in the record's byte.
    bool number = false;
    const int percent = m_percent->currentText().toInt(&number);
    // A typed 250 is stored as 100, and an empty field as 0.
    m_pEvent->m_iCompletePercents = BYTE(number ? std::clamp(percent, 0, kFullPercent) : 0);
    StoreAlarm();
    m_pEvent->m_bStatus = m_cancelled->isChecked() ? 1 : 0;
    StoreStartAndEnd();
    // Written after StoreStartAndEnd, so the boxes decide these flags whatever the setters used
    // there do to them.
    m_pEvent->m_bStart = m_hasStart->isChecked() ? TRUE : FALSE;
    m_pEvent->m_bEnd = m_hasDue->isChecked() ? TRUE : FALSE;
    StoreLayer();
}

void CTaskPropDlg::ApplyEnableRules()
{
    m_startDate->setEnabled(m_hasStart->isChecked());
    m_startTime->setEnabled(m_hasStart->isChecked());
    m_endDate->setEnabled(m_hasDue->isChecked());
    m_endTime->setEnabled(m_hasDue->isChecked());
    ApplyAlarmRules(m_cancelled->isChecked());
    m_completedDate->setEnabled(m_completed->isChecked());
    m_completedTime->setEnabled(m_completed->isChecked());
    m_percent->setEnabled(!m_completed->isChecked());
}

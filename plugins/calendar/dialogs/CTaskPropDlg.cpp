#include "plugins/calendar/dialogs/CTaskPropDlg.h"

#include "plugins/calendar/dialogs/CSpinButtonCtrl.h"

#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/views/CDateTimePicker.h"

#include "foundation/HostLanguageText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace {
constexpr int kLangTask = 711;
constexpr int kLangBeforeTaskStarts = 2019;
constexpr int kLangPriorityNone = 2012;
constexpr int kPriorities = 4;
constexpr int kPercentStep = 10;
constexpr int kFullPercent = 100;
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
    m_percent->setInsertPolicy(QComboBox::NoInsert);
    m_percent->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_percent));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label(QStringLiteral("$1039 Title"), m_title), 0, 0);
    grid->addWidget(m_title, 0, 1, 1, 4);
    grid->addWidget(Label(QStringLiteral("$2007 Location"), m_location), 1, 0);
    grid->addWidget(m_location, 1, 1, 1, 4);
    grid->addWidget(m_hasStart, 2, 0);
    grid->addWidget(m_startDate, 2, 1);
    grid->addWidget(m_startTime, 2, 2);
    grid->addWidget(m_hasDue, 3, 0);
    grid->addWidget(m_endDate, 3, 1);
    grid->addWidget(m_endTime, 3, 2);
    grid->addWidget(Label(QStringLiteral("$2043 Note"), m_note), 4, 0, Qt::AlignTop);
    grid->addWidget(m_note, 4, 1, 1, 4);
    grid->addWidget(Label(QStringLiteral("URL"), m_url), 5, 0);
    grid->addWidget(m_url, 5, 1, 1, 3);
    grid->addWidget(m_visitUrl, 5, 4);
    grid->addWidget(m_private, 6, 1);
    grid->addWidget(Label(QStringLiteral("$712 Priority"), m_priority), 6, 2);
    grid->addWidget(m_priority, 6, 3);
    auto* alarmRow = new QHBoxLayout;
    alarmRow->addWidget(m_leadTime);
    alarmRow->addWidget(m_leadSpin);
    alarmRow->addWidget(m_leadUnit);
    alarmRow->addWidget(m_alarmType, 1);
    alarmRow->addWidget(m_more);
    grid->addWidget(m_alarm, 7, 0);
    grid->addLayout(alarmRow, 7, 1, 1, 4);
    grid->addWidget(Label(QStringLiteral("$385 Status"), m_cancelled), 8, 0);
    grid->addWidget(m_cancelled, 8, 1);
    grid->addWidget(m_completed, 9, 0);
    grid->addWidget(m_completedDate, 9, 1);
    grid->addWidget(m_completedTime, 9, 2);
    grid->addWidget(m_percent, 10, 1);
    grid->addWidget(Label(QStringLiteral("$2009 % Complete"), m_percent), 10, 2);
    grid->addWidget(Label(QStringLiteral("$2006 Category"), m_category), 11, 0);
    grid->addWidget(m_category, 11, 1, 1, 2);
    grid->addWidget(Label(QStringLiteral("$1987 Layer"), m_layer), 12, 0);
    grid->addWidget(m_layer, 12, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);
    m_leadTime->setMaximumWidth(70);
    HostLanguageText::TranslateWindow(this);

    for (QCheckBox* box : {m_hasStart, m_hasDue, m_completed, m_cancelled})
        connect(box, &QCheckBox::clicked, this, [this] { ApplyEnableRules(); });
}

void CTaskPropDlg::OnInitDialog()
{
    FillPickers(m_startDate, m_startTime, m_pEvent->m_tmStart);
    FillPickers(m_endDate, m_endTime, m_pEvent->m_tmEnd);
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
    m_percent->setEditText(QString::number(m_pEvent->m_iCompletePercents));
    FinishFilling();
}

void CTaskPropDlg::StorePage()
{
    StoreCommonFields();
    if (m_priority->currentIndex() >= 0)
        m_pEvent->m_iPriority = BYTE(m_priority->currentIndex());
    m_pEvent->m_bCompleted = m_completed->isChecked() ? TRUE : FALSE;
    m_pEvent->m_tmCompleted = PickedDateTime(m_completedDate, m_completedTime);
    // A percentage is stored whole: beyond 100 it would wrap in the record's byte.
    bool number = false;
    const int percent = m_percent->currentText().toInt(&number);
    m_pEvent->m_iCompletePercents = BYTE(number ? std::clamp(percent, 0, kFullPercent) : 0);
    StoreAlarm();
    m_pEvent->m_bStatus = m_cancelled->isChecked() ? 1 : 0;
    StoreStartAndEnd();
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

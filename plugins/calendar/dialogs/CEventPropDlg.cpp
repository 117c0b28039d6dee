/*
 * Adds the all-day box and the status list to the shared item page and moves an event's fields
 * between record and controls. The constructor places the widgets, OnInitDialog fills them from
 * the record, and StorePage writes them back, with the base class handling the common fields,
 * alarm, times and layer.
 */
#include "plugins/calendar/dialogs/CEventPropDlg.h"


#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/views/CDateTimePicker.h"

#include "foundation/HostLanguageText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {
constexpr int kLangEvent = 2087;
constexpr int kLangBeforeEventStarts = 2017;
constexpr int kLangTentative = 1984;
} // namespace

CEventPropDlg::CEventPropDlg(CAlarmEvent* record, QWidget* parent)
    : CItemPropPage(record, HostLanguageText::Get(kLangEvent), parent)
    , m_allDay(NewCheckBox(idAllDay, QStringLiteral("$2044 This event lasts all day")))
    , m_status(NamedControl<QComboBox>(idStatus, this))
{
    setObjectName(QString::number(IDD));
    m_grid->addWidget(Label(QStringLiteral("$2004 Start"), m_startDate), kStartRow, 0);
    m_grid->addWidget(m_allDay, kStartRow, 3, 1, 2);
    m_grid->addWidget(Label(QStringLiteral("$2005 End"), m_endDate), kStartRow + 1, 0);
    m_grid->addWidget(Label(QStringLiteral("$385 Status"), m_status), kOwnRow, 0);
    m_grid->addWidget(m_status, kOwnRow, 1);
    // The category and layer rows go below the status row; the call comes last because it also
    // translates the page, own labels included.
    FinishLayout(kOwnRow + 1);

    connect(m_allDay, &QCheckBox::clicked, this, [this] { ApplyEnableRules(); });
    // Unlike clicked, this signal also fires while OnInitDialog fills the list, so the rules run
    // on half-filled controls; FinishFilling applies them once more at the end.
    connect(m_status, &QComboBox::currentIndexChanged, this, [this] { ApplyEnableRules(); });
}

void CEventPropDlg::OnInitDialog()
{
    FillPickers(m_startDate, m_startTime, m_pEvent->m_tmStart);
    FillPickers(m_endDate, m_endTime, m_pEvent->m_tmEnd);
    FillTextsAndAlarm(kLangBeforeEventStarts);
    m_allDay->setChecked(m_pEvent->m_bEventLastsAllDay != 0);
    m_status->clear();
    for (int status = statusTentative; status <= statusCancelled; ++status)
        m_status->addItem(HostLanguageText::Get(kLangTentative + status));
    m_status->setCurrentIndex(m_pEvent->m_bStatus);
    FinishFilling();
}

void CEventPropDlg::StorePage()
{
    StoreCommonFields();
    m_pEvent->m_bEventLastsAllDay = m_allDay->isChecked() ? TRUE : FALSE;
    StoreAlarm();
    // Without a selection the index is -1, and the record keeps its status.
    if (m_status->currentIndex() >= 0)
        m_pEvent->m_bStatus = BYTE(m_status->currentIndex());
    StoreStartAndEnd();
    StoreLayer();
}

void CEventPropDlg::ApplyEnableRules()
{
    // Only the controls are disabled; StorePage still takes the times they show.
    m_startTime->setEnabled(!m_allDay->isChecked());
    m_endTime->setEnabled(!m_allDay->isChecked());
    ApplyAlarmRules(m_status->currentIndex() == statusCancelled);
}

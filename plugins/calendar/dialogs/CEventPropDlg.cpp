#include "plugins/calendar/dialogs/CEventPropDlg.h"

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
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label(QStringLiteral("$1039 Title"), m_title), 0, 0);
    grid->addWidget(m_title, 0, 1, 1, 4);
    grid->addWidget(Label(QStringLiteral("$2007 Location"), m_location), 1, 0);
    grid->addWidget(m_location, 1, 1, 1, 4);
    grid->addWidget(Label(QStringLiteral("$2004 Start"), m_startDate), 2, 0);
    grid->addWidget(m_startDate, 2, 1);
    grid->addWidget(m_startTime, 2, 2);
    grid->addWidget(m_allDay, 2, 3, 1, 2);
    grid->addWidget(Label(QStringLiteral("$2005 End"), m_endDate), 3, 0);
    grid->addWidget(m_endDate, 3, 1);
    grid->addWidget(m_endTime, 3, 2);
    grid->addWidget(Label(QStringLiteral("$2043 Note"), m_note), 4, 0, Qt::AlignTop);
    grid->addWidget(m_note, 4, 1, 1, 4);
    grid->addWidget(Label(QStringLiteral("URL"), m_url), 5, 0);
    grid->addWidget(m_url, 5, 1, 1, 3);
    grid->addWidget(m_visitUrl, 5, 4);
    grid->addWidget(m_private, 6, 1);
    auto* alarmRow = new QHBoxLayout;
    alarmRow->addWidget(m_leadTime);
    alarmRow->addWidget(m_leadSpin);
    alarmRow->addWidget(m_leadUnit);
    alarmRow->addWidget(m_alarmType, 1);
    alarmRow->addWidget(m_more);
    grid->addWidget(m_alarm, 7, 0);
    grid->addLayout(alarmRow, 7, 1, 1, 4);
    grid->addWidget(Label(QStringLiteral("$385 Status"), m_status), 8, 0);
    grid->addWidget(m_status, 8, 1);
    grid->addWidget(Label(QStringLiteral("$2006 Category"), m_category), 9, 0);
    grid->addWidget(m_category, 9, 1, 1, 2);
    grid->addWidget(Label(QStringLiteral("$1987 Layer"), m_layer), 10, 0);
    grid->addWidget(m_layer, 10, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);
    m_leadTime->setMaximumWidth(70);
    HostLanguageText::TranslateWindow(this);

    connect(m_allDay, &QCheckBox::clicked, this, [this] { ApplyEnableRules(); });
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
    if (m_status->currentIndex() >= 0)
        m_pEvent->m_bStatus = BYTE(m_status->currentIndex());
    StoreStartAndEnd();
    StoreLayer();
}

void CEventPropDlg::ApplyEnableRules()
{
    m_startTime->setEnabled(!m_allDay->isChecked());
    m_endTime->setEnabled(!m_allDay->isChecked());
    ApplyAlarmRules(m_status->currentIndex() == statusCancelled);
}

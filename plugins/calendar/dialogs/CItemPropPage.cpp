/*
 * Holds the controls and record handling common to the pages that edit a calendar item. A derived
 * page completes the layout with FinishLayout, fills its controls on first activation through
 * OnInitDialog and the Fill methods, and writes them back in StorePage when the page is left,
 * confirmed or the More button is used. All edits go straight into the record behind m_pEvent,
 * which has to outlive the page's use of it. Picker changes come back as window messages through
 * m_window and move the end along with the start, but only once the ready timer has run out after
 * filling.
 */
#include "plugins/calendar/dialogs/CItemPropPage.h"

#include "plugins/calendar/dialogs/CSpinButtonCtrl.h"
#include "plugins/calendar/dialogs/DigitsOnly.h"

#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarDisplay.h"
#include "plugins/calendar/CalendarValues.h"
#include "plugins/calendar/views/CDateTimePicker.h"

#include "foundation/HostLanguageText.h"
#include "modules/clients/ComModuleClients.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>

namespace {
constexpr int kReadyMs = 500;
// Minutes fill the record's 32 bits with ten digits; more are cut at its highest value.
constexpr int kLeadTimeDigits = 10;
constexpr int kLangMinutes = 1950;
// Minutes in one lead-time unit: minutes, hours, days.
constexpr std::array<DWORD, 3> kUnitMinutes = {1, 60, 1440};
constexpr int kMinutesPerDay = 1440;

// A function-local static is built at first use, so the opener can be set from any start-up code.
// Until then it is empty, and ApplyAlarmRules keeps the More button disabled.
CItemPropPage::AlarmDialogOpener& Opener()
{
    static CItemPropPage::AlarmDialogOpener opener;
    return opener;
}

// The lead time in the record's unit, or in minutes when it is no whole number of that unit,
// so that confirming the page never changes it.
int ShownUnit(const CAlarmEvent& record)
{
    // A unit outside the table counts as minutes. For example, 120 minutes kept in hours show as 2
    // hours, but 90 leave a remainder of 30 and show as 90 minutes.
    const int unit = record.m_bAlarmTimeType < kUnitMinutes.size() ? record.m_bAlarmTimeType : 0;
    return record.m_dwAlarmMinutes % kUnitMinutes[size_t(unit)] == 0 ? unit : 0;
}
} // namespace

void CItemPropPage::SetAlarmDialogOpener(AlarmDialogOpener opener)
{
    Opener() = std::move(opener);
}

CItemPropPage::CItemPropPage(CAlarmEvent* record, const QString& caption, QWidget* parent)
    : CResizablePage(caption, parent)
    , m_pEvent(record)
    , m_title(NamedControl<QLineEdit>(idTitle, this))
    , m_location(NamedControl<QLineEdit>(idLocation, this))
    , m_note(NamedControl<QPlainTextEdit>(idNote, this))
    , m_url(NamedControl<QLineEdit>(idUrl, this))
    , m_visitUrl(NamedControl<QPushButton>(idVisitUrl, QStringLiteral("$2045 Visit URL"), this))
    , m_private(NewCheckBox(idPrivate, QStringLiteral("$2041 Private")))
    , m_alarm(NewCheckBox(idAlarm, QStringLiteral("$2088 Alarm")))
    , m_leadTime(NamedControl<QLineEdit>(idLeadTime, this))
    , m_leadSpin(NamedControl<CSpinButtonCtrl>(idLeadSpin, m_leadTime, 0, kMaxLeadTime, this))
    , m_leadUnit(NamedControl<QComboBox>(idLeadUnit, this))
    , m_alarmType(NamedControl<QComboBox>(idAlarmType, this))
    , m_more(NamedControl<QPushButton>(idMore, QStringLiteral("$165 More"), this))
    , m_category(NamedControl<QComboBox>(idCategory, this))
    , m_layer(NamedControl<QComboBox>(idLayer, this))
    , m_startDate(NewPicker(idStartDate, false))
    , m_startTime(NewPicker(idStartTime, true))
    , m_endDate(NewPicker(idEndDate, false))
    , m_endTime(NewPicker(idEndTime, true))
    , m_grid(new QGridLayout(this))
{
    m_window.SetObject(this);
    for (CDateTimePicker* picker : {m_startDate, m_startTime, m_endDate, m_endTime})
        AttachPicker(picker);
    m_note->setTabChangesFocus(true);
    m_leadUnit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_alarmType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_leadTime->setMaximumWidth(70);
    LayOutSharedRows();
    AcceptDigitsOnly(m_leadTime, kLeadTimeDigits);
    m_category->setEditable(true);
    // A typed category is not added to the list, yet StoreCommonFields still stores it, because it
    // reads the edit text.
    m_category->setInsertPolicy(QComboBox::NoInsert);
    m_readyTimer.setSingleShot(true);
    m_readyTimer.setInterval(kReadyMs);
    // Until this fires, OnPickerChanged ignores the pickers. Otherwise notices caused by filling
    // them would overwrite the record's own end with one derived from the start.
    connect(&m_readyTimer, &QTimer::timeout, this, [this] { m_bReady = true; });
    connect(m_url, &QLineEdit::textChanged, this, [this] { UpdateVisitUrl(); });
    connect(m_visitUrl, &QPushButton::clicked, this, [this] { OpenUrlViaCommonFun(m_url->text()); });
    connect(m_more, &QPushButton::clicked, this, [this] { OnMore(); });
    // The click leaves the record alone: the start is taken through SetStart when the page
    // is stored, which is what makes a moved alarm ring again.
    connect(m_alarm, &QCheckBox::clicked, this, [this] { ApplyEnableRules(); });
}

QCheckBox* CItemPropPage::NewCheckBox(int id, const QString& text)
{
    return NamedControl<QCheckBox>(id, text, this);
}

CDateTimePicker* CItemPropPage::NewPicker(int id, bool timeMode)
{
    auto* picker = NamedControl<CDateTimePicker>(id, this);
    picker->SetTimeMode(timeMode);
    return picker;
}

void CItemPropPage::AttachPicker(CDateTimePicker* picker)
{
    // The object name has to be the control id in decimal, since it comes back in the message and
    // OnPickerChanged compares it with idStartDate and idStartTime. A name that is no number would
    // turn into 0.
    picker->SetNotifyTarget(m_window.Handle(), picker->objectName().toInt());
}

// Places what the item pages share in a grid of five columns. The start and end rows get their
// pickers here but no labels; the derived page adds those, and FinishLayout adds category and
// layer below its own rows.
void CItemPropPage::LayOutSharedRows()
{
    m_grid->addWidget(Label(QStringLiteral("$1039 Title"), m_title), 0, 0);
    m_grid->addWidget(m_title, 0, 1, 1, 4);
    m_grid->addWidget(Label(QStringLiteral("$2007 Location"), m_location), 1, 0);
    m_grid->addWidget(m_location, 1, 1, 1, 4);
    m_grid->addWidget(m_startDate, kStartRow, 1);
    m_grid->addWidget(m_startTime, kStartRow, 2);
    m_grid->addWidget(m_endDate, kStartRow + 1, 1);
    m_grid->addWidget(m_endTime, kStartRow + 1, 2);
    m_grid->addWidget(Label(QStringLiteral("$2043 Note"), m_note), kNoteRow, 0, Qt::AlignTop);
    m_grid->addWidget(m_note, kNoteRow, 1, 1, 4);
    m_grid->addWidget(Label(QStringLiteral("URL"), m_url), kNoteRow + 1, 0);
    m_grid->addWidget(m_url, kNoteRow + 1, 1, 1, 3);
    m_grid->addWidget(m_visitUrl, kNoteRow + 1, 4);
    m_grid->addWidget(m_private, kPrivateRow, 1);
    auto* alarmRow = new QHBoxLayout;
    alarmRow->addWidget(m_leadTime);
    alarmRow->addWidget(m_leadSpin);
    alarmRow->addWidget(m_leadUnit);
    alarmRow->addWidget(m_alarmType, 1);
    alarmRow->addWidget(m_more);
    m_grid->addWidget(m_alarm, kPrivateRow + 1, 0);
    m_grid->addLayout(alarmRow, kPrivateRow + 1, 1, 1, 4);
    m_grid->setColumnStretch(3, 1);
    m_grid->setRowStretch(kNoteRow, 1);
}

void CItemPropPage::FinishLayout(int categoryRow)
{
    m_grid->addWidget(Label(QStringLiteral("$2006 Category"), m_category), categoryRow, 0);
    m_grid->addWidget(m_category, categoryRow, 1, 1, 2);
    m_grid->addWidget(Label(QStringLiteral("$1987 Layer"), m_layer), categoryRow + 1, 0);
    m_grid->addWidget(m_layer, categoryRow + 1, 1, 1, 2);
    // Comes after the last widget is added, so that the labels of the base and the derived page
    // both exist when the texts are translated.
    HostLanguageText::TranslateWindow(this);
}

QLabel* CItemPropPage::Label(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, this);
    label->setBuddy(buddy);
    return label;
}

BOOL CItemPropPage::OnSetActive()
{
    // Fills the controls only the first time. Coming back to the page must not run OnInitDialog
    // again, as it would reset the controls and the ready timer.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    return TRUE;
}

BOOL CItemPropPage::OnKillActive()
{
    // Leaving the page stores it without checking anything, so the record is up to date before
    // another page is shown.
    StorePage();
    return TRUE;
}

void CItemPropPage::OnOK()
{
    // A page that was never shown has unfilled controls; storing them would overwrite the record
    // with blanks.
    if (m_bInitialised)
        StorePage();
}

void CItemPropPage::FillPickers(CDateTimePicker* date, CDateTimePicker* time, const COleDateTime& value)
{
    // Both pickers get the full date and time; PickedDateTime later takes the day from one and the
    // clock time from the other.
    date->SetValue(value);
    time->SetValue(value);
}

void CItemPropPage::FillTextsAndAlarm(int firstAlarmTypeLine)
{
    m_title->setText(m_pEvent->m_strTitle);
    m_location->setText(m_pEvent->m_strLocation);
    m_note->setPlainText(m_pEvent->m_strNote);
    m_url->setText(m_pEvent->m_strURL);
    UpdateVisitUrl();
    m_private->setChecked(m_pEvent->m_bPrivate != 0);
    m_alarm->setChecked(m_pEvent->m_bAlarm != 0);
    m_leadUnit->clear();
    for (int line = kLangMinutes; line < kLangMinutes + int(kUnitMinutes.size()); ++line)
        m_leadUnit->addItem(HostLanguageText::Get(line));
    const int unit = ShownUnit(*m_pEvent);
    m_leadUnit->setCurrentIndex(unit);
    m_alarmType->clear();
    m_alarmType->addItem(HostLanguageText::Get(firstAlarmTypeLine));
    m_alarmType->addItem(HostLanguageText::Get(firstAlarmTypeLine + 1));
    m_alarmType->setCurrentIndex(m_pEvent->m_bAlarmType);
    // Divides without remainder, because ShownUnit falls back to minutes otherwise: 2880 minutes
    // in days show as 2.
    m_leadTime->setText(QString::number(m_pEvent->m_dwAlarmMinutes / kUnitMinutes[size_t(unit)]));
}

void CItemPropPage::FinishFilling()
{
    m_category->clear();
    m_category->addItems(CAlarmEvent::GetCategoryList());
    const QString category = m_pEvent->GetCategoryText();
    // A record may carry a category that the list lacks. It is added here so that it can be
    // selected; the match is case-sensitive, so "Work" and "work" are two entries.
    if (!category.isEmpty() && m_category->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        m_category->addItem(category);
    m_category->model()->sort(0);
    // Looked up only after sorting, which moves the rows.
    const int selected = m_category->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Adding items to an empty combo box selects the first one, so a record without a category
    // needs the explicit -1 and a cleared edit text. Otherwise storing the page would give it that
    // first category.
    m_category->setCurrentIndex(category.isEmpty() ? -1 : selected);
    if (category.isEmpty())
        m_category->setEditText(QString());

    m_layer->clear();
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    // Each entry carries its index in the store as item data, because after sorting by name the
    // row no longer matches it.
    for (int i = 0; i < store.GetLayerCount(); ++i)
        m_layer->addItem(store.GetLayer(i).m_strLayerName, i);
    m_layer->model()->sort(0);
    // When no entry carries the index, nothing is selected and StoreLayer leaves the record's
    // layer alone.
    m_layer->setCurrentIndex(m_layer->findData(store.FindLayerIndex(&m_pEvent->m_guidLayer)));

    // Runs last, when the check boxes and lists that the rules look at have their values. The
    // ready flag then goes down and the timer starts afresh, so the pickers stay ignored for
    // another 500 ms.
    ApplyEnableRules();
    m_bReady = false;
    m_readyTimer.start();
}

void CItemPropPage::StoreCommonFields()
{
    m_pEvent->m_strTitle = m_title->text();
    m_pEvent->m_strLocation = m_location->text();
    // The record keeps the platform's line ends in its notes.
    m_pEvent->m_strNote = m_note->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m_pEvent->m_strURL = m_url->text();
    m_pEvent->SetCategoryText(m_category->currentText());
    m_pEvent->m_bPrivate = m_private->isChecked() ? TRUE : FALSE;
    m_pEvent->m_bAlarm = m_alarm->isChecked() ? TRUE : FALSE;
}

void CItemPropPage::StoreAlarm()
{
    // An empty selection is -1, which would become 255 in a BYTE; it is stored as 0 instead.
    m_pEvent->m_bAlarmTimeType = BYTE(std::max(0, m_leadUnit->currentIndex()));
    m_pEvent->m_bAlarmType = BYTE(std::max(0, m_alarmType->currentIndex()));
    bool number = false;
    const qulonglong lead = m_leadTime->text().toULongLong(&number);
    // Empty or unreadable text counts as 0. The product is 64 bits wide: ten digits in days reach
    // at most 9999999999 * 1440, which fits, and the next line cuts it to the DWORD maximum of
    // 4294967295.
    const qulonglong minutes = (number ? lead : 0) * kUnitMinutes[std::min<size_t>(m_pEvent->m_bAlarmTimeType, 2)];
    m_pEvent->m_dwAlarmMinutes = DWORD(std::min<qulonglong>(minutes, std::numeric_limits<DWORD>::max()));
}

COleDateTime CItemPropPage::PickedDateTime(const CDateTimePicker* date, const CDateTimePicker* time)
{
    // Seconds are set to zero, so a stored time falls on a whole minute.
    return COleDateTime(date->GetYear(), date->GetMonth(), date->GetDay(), time->GetHour(), time->GetMinute(), 0);
}

void CItemPropPage::StoreStartAndEnd()
{
    m_pEvent->SetStart(PickedDateTime(m_startDate, m_startTime).m_dt);
    m_pEvent->SetEnd(PickedDateTime(m_endDate, m_endTime).m_dt);
    // Compares after both values are in the record. An end before the start is pulled up to it:
    // 10:00 to 09:00 on one day becomes 10:00 to 10:00, an item of no length.
    if (m_pEvent->m_tmEnd < m_pEvent->m_tmStart)
        m_pEvent->SetEnd(m_pEvent->m_tmStart.m_dt);
}

void CItemPropPage::StoreLayer()
{
    const QVariant data = m_layer->currentData();
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    // currentData is invalid when nothing is selected. The index dates from filling the list, so
    // it is also checked against the store's present count before GetLayer uses it.
    if (!data.isValid() || data.toInt() >= store.GetLayerCount())
        return;
    const int index = data.toInt();
    const CLayerInfo& layer = store.GetLayer(index);
    m_pEvent->m_guidLayer = layer.m_LayerGuid;
    // The record takes over the in-use flag of its new layer along with the GUID, so the two stay
    // in step.
    m_pEvent->m_bUseEvent = layer.m_bUseLayer ? 1 : 0;
    WriteRegInt(u"ADD_EDIT_LAST_LAYER", index, CALENDAR_KEY, HKEY_CURRENT_USER);
}

void CItemPropPage::ApplyAlarmRules(bool cancelled)
{
    m_alarm->setEnabled(!cancelled);
    // A cancelled item greys out the alarm controls but leaves the tick in place;
    // StoreCommonFields still stores it, and it applies again when the status changes back.
    const bool alarmOn = !cancelled && m_alarm->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{m_leadSpin, m_leadTime, m_leadUnit, m_alarmType})
        control->setEnabled(alarmOn);
    m_more->setEnabled(alarmOn && Opener() != nullptr);
}

void CItemPropPage::UpdateVisitUrl()
{
    // The button is disabled only when the page asks for a URL and the field is empty; with
    // m_bVisitNeedsUrl off it stays enabled.
    m_visitUrl->setEnabled(!m_bVisitNeedsUrl || !m_url->text().isEmpty());
}

void CItemPropPage::OnPickerChanged(int id)
{
    if (!m_bReady)
        return;
    if (id == idStartDate) {
        // The end date follows the start date outright, so an earlier span of several days is
        // given up.
        m_endDate->SetValue(m_startDate->Value());
    } else if (id == idStartTime) {
        const int length = DisplaySettings().iDefaultLenOfEvents;
        const int startMinute = m_startTime->GetHour() * 60 + m_startTime->GetMinute();
        // Dates count in days, so minutes are divided by 1440: the default 60 adds 1/24.
        m_endTime->SetValue(m_startTime->Value() + double(length) / kMinutesPerDay);
        // Start 23:30 with 60 minutes gives 1410 + 60 = 1470, past the 1440 of a day, so the end
        // date moves on by one. If the end already shows another day of the month it stays, which
        // keeps repeated changes of the start time from pushing it further.
        if (startMinute + length >= kMinutesPerDay && m_endDate->GetDay() == m_startDate->GetDay())
            m_endDate->AddSpan(1);
    }
}

void CItemPropPage::OnMore()
{
    // Stores first, so that the opened dialog works on the record with the page's current entries.
    StorePage();
    if (Opener())
        Opener()(this, *m_pEvent);
}

LRESULT CItemPropPage::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    // WM_COMMAND carries the notification code in the high word of wParam and the control id in
    // the low word. Other messages are ignored, and the result is 0 either way.
    if (message == WM_COMMAND && (wParam >> 16) == CBN_EDITCHANGE_CODE)
        OnPickerChanged(int(wParam & 0xFFFF));
    return 0;
}

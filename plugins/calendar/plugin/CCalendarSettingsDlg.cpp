/*
 * Builds the calendar's settings page, fills it from the shared display settings and writes it
 * back when the user applies. The constructor lays out the controls and names the ones whose
 * changes are tracked, OnInitDialog loads the values and takes the snapshot, and OnApply checks
 * the input before it stores anything. The colour takes a path of its own: ChooseColour puts it
 * into the live settings at once, and m_appliedColour keeps the one to go back to. The destructor
 * restores that colour unless OnApply has moved it on.
 */
#include "plugins/calendar/plugin/CCalendarSettingsDlg.h"

#include "plugins/calendar/plugin/CComplexCalendar.h"

#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/CalendarDisplay.h"
#include "plugins/calendar/dialogs/CSpinButtonCtrl.h"
#include "plugins/calendar/dialogs/DigitsOnly.h"
#include "plugins/calendar/dialogs/NamedControl.h"
#include "plugins/calendar/views/CCalendarWnd.h"

#include "foundation/HostLanguageText.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The ids of the seven day-off boxes (3060 to 3066), the working-days box and the tasks box. They
// must match ControlId in the header. The colour button is in neither list, as its value reaches
// the page's state through GetExtraState.
constexpr int kTrackedChecks[] = {3060, 3061, 3062, 3063, 3064, 3065, 3066, 3067, 3072};
constexpr int kTrackedTexts[] = {8000, 3068, 3070, 3071};
constexpr int kLangHoursOutOfOrder = 2108;

QLabel* Label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

// Fills the list with 24 entries in order, so an entry's index is its hour: index 9 reads "09:00".
// OnInitDialog and OnApply rely on this and use the index as the hour without converting it.
QComboBox* HourList(int id, QWidget* parent)
{
    auto* list = NamedControl<QComboBox>(id, parent);
    for (int hour = 0; hour < 24; ++hour)
        list->addItem(QString::asprintf("%02d:00", hour));
    return list;
}
} // namespace

// Both colours start from the live one, so a page destroyed straight after construction finds no
// difference to undo.
CCalendarSettingsDlg::CCalendarSettingsDlg()
    : CSetupModalPage(TEMPLATE_ID, nullptr)
    , m_buttonColour(DisplaySettings().BasicColor)
    , m_appliedColour(DisplaySettings().BasicColor)
{
    m_window.SetObject(this);
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(idApply);

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/Calendar.dll/ICON/128")));
    QWidget* caption = AddPageCaption(QStringLiteral("$89 Event reminder settings"));

    auto* general = NamedControl<QGroupBox>(8002, QStringLiteral("$96 General settings"), this);
    m_firstWeekDay = NamedControl<QComboBox>(idFirstWeekDay, general);
    auto* daysOff = new QHBoxLayout;
    // Box ids run on from idSundayOff, so day 3 has id 3063. The boxes get no text here;
    // OnInitDialog sets the weekday names.
    for (int day = 0; day < 7; ++day) {
        m_daysOff[day] = NamedControl<QCheckBox>(idSundayOff + day, general);
        daysOff->addWidget(m_daysOff[day]);
    }
    daysOff->addStretch(1);
    m_workingDaysOnly = NamedControl<QCheckBox>(idWorkingDaysOnly, QStringLiteral("$1963 Show only working days"), general);
    m_showTasks = NamedControl<QCheckBox>(idShowTasks, QStringLiteral("$2081 Show tasks in views"), general);
    m_colour = NamedControl<QPushButton>(idColour, QStringLiteral("$2038 Customize colors..."), general);
    m_defaultLength = NamedControl<QLineEdit>(idDefaultLength, general);
    // The largest length, 1000, has four digits. OnApply still checks the range, because 0 and
    // 1001 consist of digits too.
    AcceptDigitsOnly(m_defaultLength, 4);
    m_defaultLength->setAlignment(Qt::AlignRight);
    m_defaultLength->setMaximumWidth(80);
    auto* spin = NamedControl<CSpinButtonCtrl>(idLengthSpin, m_defaultLength, kShortestEvent, kLongestEvent, general);
    auto* generalLayout = new QGridLayout(general);
    generalLayout->addWidget(Label(QStringLiteral("$2079 First Day Of The Week:"), general), 0, 0);
    generalLayout->addWidget(m_firstWeekDay, 0, 1);
    generalLayout->addWidget(Label(QStringLiteral("$2080 Day(s) Off Each Week:"), general), 1, 0);
    generalLayout->addLayout(daysOff, 1, 1);
    generalLayout->addWidget(m_workingDaysOnly, 2, 0, 1, 2);
    generalLayout->addWidget(m_showTasks, 3, 0, 1, 2);
    generalLayout->addWidget(m_colour, 4, 0, Qt::AlignLeft);
    generalLayout->addWidget(Label(QStringLiteral("$2107 Default duration of events (in minutes):"), general), 5, 0);
    auto* length = new QHBoxLayout;
    length->addWidget(m_defaultLength);
    length->addWidget(spin);
    length->addStretch(1);
    generalLayout->addLayout(length, 5, 1);

    auto* hours = NamedControl<QGroupBox>(1127, QStringLiteral("$2083 Restrict Views to:"), this);
    m_startHour = HourList(idStartHour, hours);
    m_endHour = HourList(idEndHour, hours);
    auto* hoursLayout = new QHBoxLayout(hours);
    hoursLayout->addWidget(Label(QStringLiteral("$2084 Start time:"), hours));
    hoursLayout->addWidget(m_startHour);
    hoursLayout->addWidget(Label(QStringLiteral("$2085 End time:"), hours));
    hoursLayout->addWidget(m_endHour);
    hoursLayout->addStretch(1);

    QPushButton* apply = AddApplyButton();
    apply->setDefault(true);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(caption, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(general);
    layout->addWidget(hours);
    layout->addStretch(1);
    layout->addWidget(apply);

    connect(m_colour, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(ToQColor(m_buttonColour), this);
        // A cancelled colour dialog returns an invalid colour, and then nothing changes.
        if (chosen.isValid())
            ChooseColour(MakeColorRef(chosen.red(), chosen.green(), chosen.blue()));
    });
}

// Compares the live colour with the last applied one. If blue was applied and red then chosen, the
// live colour is red and m_appliedColour still blue, so blue is put back and the main window
// repainted. After an apply the two are equal and nothing happens.
CCalendarSettingsDlg::~CCalendarSettingsDlg()
{
    if (DisplaySettings().BasicColor != m_appliedColour) {
        SetBasicColor(m_appliedColour);
        RepaintMainWindow();
    }
}

void CCalendarSettingsDlg::OnInitDialog()
{
    const CalendarDisplaySettings& settings = DisplaySettings();
    m_defaultLength->setText(QString::number(settings.iDefaultLenOfEvents));
    CSetupModalPage::OnInitDialog();
    // Stored hours are clamped, so 24 shows as 23. An index outside the list would leave it
    // without a current entry, and OnApply would then read -1 as the hour.
    m_startHour->setCurrentIndex(std::clamp(settings.nStartHour, 0, 23));
    m_endHour->setCurrentIndex(std::clamp(settings.nEndHour, 0, 23));
    // Emptied first, so that a second run does not list the weekdays twice.
    m_firstWeekDay->clear();
    for (int day = 0; day < 7; ++day)
        m_firstWeekDay->addItem(CalendarDateText::LocalWeekdayName(day, false));
    m_firstWeekDay->setCurrentIndex(std::clamp(settings.nFirstWeekDay, 0, 6));
    for (int day = 0; day < 7; ++day) {
        m_daysOff[day]->setText(CalendarDateText::LocalWeekdayName(day, true));
        m_daysOff[day]->setChecked(settings.bDaysOff[day] != 0);
    }
    m_workingDaysOnly->setChecked(settings.bWorkingDaysOnly != 0);
    m_showTasks->setChecked(settings.bShowTasks != 0);
    m_appliedColour = settings.BasicColor;
    m_buttonColour = settings.BasicColor;
    PaintColourButton();
    HostLanguageText::TranslateWindow(this);
    // Comes after all fields and the colour are filled in and translated, so that the snapshot
    // holds the loaded values and not half-filled controls.
    TakeSnapshot();
}

// The icon does not follow m_buttonColour by itself, so this must be called after each change to
// that field.
void CCalendarSettingsDlg::PaintColourButton()
{
    QPixmap swatch(16, 16);
    swatch.fill(ToQColor(m_buttonColour));
    m_colour->setIcon(swatch);
}

BOOL CCalendarSettingsDlg::ApplyOnOk()
{
    return PostApplyCommand();
}

// The colour has no text or check mark to track, so it joins the page's state as a decimal number:
// pure red, 0x0000FF as a COLORREF, gives "255".
QString CCalendarSettingsDlg::GetExtraState() const
{
    return QString::number(long(m_buttonColour));
}

// Changes the live settings but leaves m_appliedColour alone, which is what lets the destructor
// undo the choice. Choosing the live colour again skips the repaint, but the change message is
// still posted.
void CCalendarSettingsDlg::ChooseColour(COLORREF colour)
{
    m_buttonColour = colour;
    PaintColourButton();
    if (colour != DisplaySettings().BasicColor) {
        SetBasicColor(colour);
        RepaintMainWindow();
    }
    PostMessage(GetSafeHwnd(), WM_SETTINGS_CHANGED, idApply, 0);
}

// Both checks run before the first setting is written, so a refused apply leaves the settings as
// they were and puts the focus on the field to correct. An empty length fails in toInt. Equal
// start and end hours pass. The colour is not written here, since ChooseColour has already done
// so.
BOOL CCalendarSettingsDlg::OnApply()
{
    bool number = false;
    const int length = m_defaultLength->text().toInt(&number);
    if (!number || length < kShortestEvent || length > kLongestEvent) {
        DialogService::MessageBox(QStringLiteral("Please enter an integer between %1 and %2.").arg(kShortestEvent).arg(kLongestEvent),
                                  windowTitle(), MB_OK | MB_ICONWARNING);
        m_defaultLength->setFocus();
        return FALSE;
    }
    // The day and week views cannot show hours that end before they start.
    if (m_startHour->currentIndex() > m_endHour->currentIndex()) {
        DialogService::MessageBox(HostLanguageText::Get(kLangHoursOutOfOrder), windowTitle(), MB_OK | MB_ICONWARNING);
        m_startHour->setFocus();
        return FALSE;
    }
    CalendarDisplaySettings& settings = DisplaySettings();
    settings.nStartHour = m_startHour->currentIndex();
    settings.nEndHour = m_endHour->currentIndex();
    settings.nFirstWeekDay = m_firstWeekDay->currentIndex();
    for (int day = 0; day < 7; ++day)
        settings.bDaysOff[day] = m_daysOff[day]->isChecked() ? TRUE : FALSE;
    settings.bWorkingDaysOnly = m_workingDaysOnly->isChecked() ? TRUE : FALSE;
    settings.bShowTasks = m_showTasks->isChecked() ? TRUE : FALSE;
    settings.iDefaultLenOfEvents = length;
    // The main window may not exist, so the view is used only after both null checks. TRUE limits
    // the save to the settings and the layer list: SaveAll is not called and the alarm timer is
    // not re-armed.
    CComplexCalendar* main = CComplexCalendar::Instance();
    if (main != nullptr && main->ActiveView() != nullptr) {
        CCalendarWnd* view = main->ActiveView();
        view->SetDate(view->SelectedDate());
        view->update();
        main->SaveSettings(TRUE);
    }
    // From here on the destructor takes the chosen colour as the one to keep.
    m_appliedColour = m_buttonColour;
    return TRUE;
}

// findChildren searches all levels, so widgets nested inside the panes are reached too. update()
// only schedules a paint, and without a main window there is nothing to do.
void CCalendarSettingsDlg::RepaintMainWindow() const
{
    if (CComplexCalendar* main = CComplexCalendar::Instance())
        for (QWidget* child : main->findChildren<QWidget*>())
            child->update();
}

void CCalendarSettingsDlg::OnClose()
{
    AskToSaveBeforeLeaving();
}

LRESULT CCalendarSettingsDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the close message is handled here, because it has to ask about unapplied changes first.
    // Everything else goes on to the page's own window handle, and its answer is returned to the
    // sender.
    if (message == WM_CLOSE) {
        OnClose();
        return 0;
    }
    return SendMessage(GetSafeHwnd(), message, wParam, lParam);
}

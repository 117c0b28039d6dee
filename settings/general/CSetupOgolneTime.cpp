/*
 * Shows and saves the clock and date options. OnInitDialog gives the radio buttons their sample
 * texts, sets the controls from the store and then takes the snapshot. A date form is a number
 * from 0 to 5 that serves at once as the index into the buttons and their ids, the argument for
 * the sample text and the stored value. OnApply writes the values first and only then tells the
 * main window.
 */
#include "settings/general/CSetupOgolneTime.h"

#include "foundation/CBusyCursor.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "mail/store/FormatMessageDate.h"
#include "platform/Messaging.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// All six radio buttons are listed singly, so a further date form needs an entry here as well as
// in RADIO_IDS, kDateForms and m_dateForms.
constexpr int kTrackedChecks[] = {CSetupOgolneTime::ID_12_HOURS, CSetupOgolneTime::ID_DAY_ON_ICON,
                                  CSetupOgolneTime::RADIO_IDS[0], CSetupOgolneTime::RADIO_IDS[1],
                                  CSetupOgolneTime::RADIO_IDS[2], CSetupOgolneTime::RADIO_IDS[3],
                                  CSetupOgolneTime::RADIO_IDS[4], CSetupOgolneTime::RADIO_IDS[5]};
constexpr int kDateForms = 6;
} // namespace

CSetupOgolneTime::CSetupOgolneTime(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), nullptr, 0);
    SetApplyButton(ID_APPLY);

    QWidget* caption = AddPageCaption(QStringLiteral("$1180 Time and date"), QStringLiteral("1182"));
    m_twelveHours = new QCheckBox(QStringLiteral("$1181 Show time in 12 hours format (PM / AM) instead of 24 hours format."), this);
    m_twelveHours->setObjectName(QString::number(ID_12_HOURS));
    m_dayOnIcon = new QCheckBox(
        QStringLiteral("$1405 Show the day of the month on tray icon of application instead of static icon."), this);
    m_dayOnIcon->setObjectName(QString::number(ID_DAY_ON_ICON));

    auto* group = new QGroupBox(QStringLiteral("$1185 Select date and time format used on lists of e-mail messages: "), this);
    group->setObjectName(QStringLiteral("8042"));
    auto* forms = new QButtonGroup(this);
    auto* formsLayout = new QVBoxLayout(group);
    for (int type = 0; type < kDateForms; ++type) {
        m_dateForms[type] = new QRadioButton(group);
        m_dateForms[type]->setObjectName(QString::number(RADIO_IDS[type]));
        // Within the group a button's id is its date form, not its control id: form 4 has control
        // id 1017. The group keeps the choice exclusive.
        forms->addButton(m_dateForms[type], type);
        formsLayout->addWidget(m_dateForms[type]);
    }
    formsLayout->addStretch(1);

    QPushButton* apply = AddApplyButton();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(m_twelveHours);
    layout->addWidget(m_dayOnIcon);
    layout->addWidget(group, 1);
    layout->addWidget(apply, 0, Qt::AlignRight);
}

void CSetupOgolneTime::OnInitDialog()
{
    int type = ReadRegInt(u"Tweak_EMAIL_SHOW_DATE_TYPE", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // A stored number outside 0 to 5, such as 6, falls back to form 0 instead of indexing past the
    // array.
    if (type < 0 || type >= kDateForms)
        type = 0;
    // The lists show a date in the same form as these samples.
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // The samples share one moment, so they differ in form only. Until here the buttons have no
    // text.
    for (int form = 0; form < kDateForms; ++form)
        m_dateForms[form]->setText(FormatMessageDate(QString(), now, form));
    m_dateForms[type]->setChecked(true);
    CRegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_QUERY_VALUE)) {
        m_twelveHours->setChecked(key.GetInt(u"_12HOURS_TIME_FORMAT", 0) != 0);
        // Stored with the opposite sense, so a missing value ticks the box. If the key cannot be
        // opened, both boxes keep the state they had.
        m_dayOnIcon->setChecked(key.GetInt(u"_DONT_SHOW_TODAY_ON_TRAYICON", 0) == 0);
    }
    TakeSnapshot();
}

int CSetupOgolneTime::SelectedDateForm() const
{
    for (int type = 0; type < kDateForms; ++type) {
        if (m_dateForms[type]->isChecked())
            return type;
    }
    // With no button checked, form 0 is used, the same fallback as on loading.
    return 0;
}

BOOL CSetupOgolneTime::OnApply()
{
    CBusyCursor busy(this);
    CRegistryKey key;
    // Writing stops at the first failure, so the date form, which comes last, is stored only if
    // both flags were.
    const bool saved = key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_SET_VALUE) &&
                       key.WriteString(u"_12HOURS_TIME_FORMAT", m_twelveHours->isChecked() ? u"1" : u"0") &&
                       key.WriteString(u"_DONT_SHOW_TODAY_ON_TRAYICON", m_dayOnIcon->isChecked() ? u"0" : u"1") &&
                       key.WriteInt(u"Tweak_EMAIL_SHOW_DATE_TYPE", SelectedDateForm());
    key.Close();
    busy.Restore();
    // The main window's handle is read from the store, and 0 means there is no window to tell. The
    // message is posted after the writes and the closing of the key, and also when saving failed.
    const HWND mainWindow = HWND(ReadRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    if (mainWindow != 0)
        PostMessage(mainWindow, WM_REFRESH_MAINICON, 0, 0);
    return ReportSaved(saved);
}

BOOL CSetupOgolneTime::ApplyOnOk()
{
    return PostApplyCommand();
}

/*
 * Edits what accompanies a mail filter's deletion: confirmation, a kept copy, a log file and a
 * sound. OnInitDialog loads the values from the main settings key, OnCommand sends each button or
 * choice to its handler, and OnApply writes everything back. The handlers change only the
 * controls, so nothing they choose is stored before Apply. The sound is stored as a number from 0
 * to 2, which is the position of its button in m_sounds and of its id in kSoundIds.
 */
#include "settings/rules/CSetupEmailFiltryDodatek.h"

#include "foundation/controls/CTrackLookButton.h"
#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/ShellFunctions.h"
#include "foundation/SystemFunctions.h"
#include "platform/WideText.h"
#include "settings/SystemSchemeSound.h"
#include "settings/general/PageControls.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int kLangSoundFiles = 526;
constexpr int kLangAllFiles = 528;
// The current sound scheme's entry for emptying the recycle bin, which OnAutoWave hands on as the
// source for the wave path.
constexpr LPCWSTR kEmptyTrashKey = u"AppEvents\\Schemes\\Apps\\Explorer\\EmptyRecycleBin\\.Current";
constexpr int kTrackedChecks[] = {CSetupEmailFiltryDodatek::ID_CONFIRM, CSetupEmailFiltryDodatek::ID_KEEP_COPY,
                                  CSetupEmailFiltryDodatek::ID_LOG,     CSetupEmailFiltryDodatek::ID_NO_SOUND,
                                  CSetupEmailFiltryDodatek::ID_BEEP,    CSetupEmailFiltryDodatek::ID_WAVE};
constexpr int kTrackedTexts[] = {CSetupEmailFiltryDodatek::ID_LOG_PATH, CSetupEmailFiltryDodatek::ID_WAVE_PATH};
// The order is part of the stored format: position 0 is no sound, 1 the beep, 2 the wave file. It
// must match the order in which the constructor fills m_sounds.
constexpr int kSoundIds[] = {CSetupEmailFiltryDodatek::ID_NO_SOUND, CSetupEmailFiltryDodatek::ID_BEEP,
                             CSetupEmailFiltryDodatek::ID_WAVE};
} // namespace

CSetupEmailFiltryDodatek::CSetupEmailFiltryDodatek(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(ID_APPLY);
    QWidget* caption = AddPageCaption(QStringLiteral("$103 Additional settings"));

    auto* group = new QGroupBox(QStringLiteral("$203 Deletions:"), this);
    group->setObjectName(QStringLiteral("1053"));
    m_confirm = NewCheckBox(group, ID_CONFIRM, "$204 Ask for confirmation");
    m_keepCopy = NewCheckBox(group, ID_KEEP_COPY, "$207 Keep a copy of every deleted message in the spam folder.");
    m_log = NewCheckBox(group, ID_LOG, "$205 Use log file");
    QLabel* logLabel = NewLabel(group, 1054, "$206 Log file path:");
    m_logPath = NewLineEdit(group, ID_LOG_PATH);
    m_logBrowse = NewIconButton(group, ID_LOG_BROWSE, "$134 Browse", 8025, 20, 13);
    QPushButton* view = NewIconButton(group, ID_LOG_VIEW, "$53 &View", 8004, 20, 13);
    m_sounds[0] = NewRadioButton(group, ID_NO_SOUND, "$360 Do not play any sounds while deleting spam.");
    m_sounds[1] = NewRadioButton(group, ID_BEEP, "$361 System beep while deleting spam in background.");
    m_sounds[2] = NewRadioButton(group, ID_WAVE, "$362 Play a selected sound when deleting spam in background.");
    // SelectSound does the exclusion itself. With Qt's automatic exclusion on, the checked button
    // of the group would refuse to be unchecked by setChecked(false).
    for (QRadioButton* radio : m_sounds)
        radio->setAutoExclusive(false);
    QLabel* waveLabel = NewLabel(group, 1055, "$133 Path to wav file:");
    m_wavePath = NewLineEdit(group, ID_WAVE_PATH);
    // The three buttons share an array because they are enabled and disabled together; the grid
    // below places them in a different order.
    m_waveButtons[0] = NewButton(group, ID_WAVE_TEST, "$135 Test");
    m_waveButtons[1] = NewIconButton(group, ID_WAVE_BROWSE, "$134 Browse", 8025, 20, 13);
    m_waveButtons[2] = NewButton(group, ID_WAVE_AUTO, "$231 Auto");
    logLabel->setBuddy(m_logPath);
    waveLabel->setBuddy(m_wavePath);

    auto* grid = new QGridLayout(group);
    grid->addWidget(m_confirm, 0, 0, 1, 4);
    grid->addWidget(m_keepCopy, 1, 0, 1, 4);
    grid->addWidget(m_log, 2, 0, 1, 4);
    grid->addWidget(logLabel, 3, 0);
    grid->addWidget(m_logPath, 3, 1);
    grid->addWidget(m_logBrowse, 3, 2);
    grid->addWidget(view, 3, 3);
    for (int i = 0; i < 3; ++i)
        grid->addWidget(m_sounds[i], 4 + i, 0, 1, 4);
    grid->addWidget(waveLabel, 7, 0);
    grid->addWidget(m_wavePath, 7, 1);
    grid->addWidget(m_waveButtons[1], 7, 2);
    grid->addWidget(m_waveButtons[0], 7, 3);
    grid->addWidget(m_waveButtons[2], 8, 3);
    grid->setColumnStretch(1, 1);
    // Row 9 holds no widget and takes the spare height, which keeps the controls together at the
    // top.
    grid->setRowStretch(9, 1);

    QPushButton* apply = AddApplyButton();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(group, 1);
    layout->addWidget(apply);
}

void CSetupEmailFiltryDodatek::OnInitDialog()
{
    CRegistryKey key;
    key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_QUERY_VALUE);
    // Confirmation and the kept copy default to 1, so both are on until the user has stored
    // something else.
    m_confirm->setChecked(key.GetInt(u"_Setup_Email_Filters_Confirm_Deletions", 1) != 0);
    m_keepCopy->setChecked(key.GetInt(u"_Setup_Email_Filters_Keep_copy_of_spam", 1) != 0);
    m_logPath->setText(GetRegString(u"_Setup_Email_Filters_log_path", CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    m_wavePath->setText(GetRegString(u"_Setup_Email_Filters_PlaySound_path", CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    // Looks at the first character only: "1" checks the box, while "0" or an empty text leaves it
    // unchecked.
    m_log->setChecked(key.GetString(u"_Setup_Email_Filters_Enable_log").startsWith(u'1'));
    EnableLogControls();
    // Sets the state for a stored number outside 0 to 2. SelectSound is not called then, no sound
    // button gets checked, and the wave controls stay disabled.
    for (QPushButton* button : m_waveButtons)
        button->setEnabled(false);
    m_wavePath->setEnabled(false);
    const int sound = key.GetInt(u"_Setup_Email_Filters_PlaySound", 0);
    if (sound >= 0 && sound <= 2)
        SelectSound(kSoundIds[sound]);
    TakeSnapshot();
    UpdateApplyButton(ID_APPLY);
}

// Checks the one button whose object name equals the id and unchecks the others. A click that has
// just switched off the already chosen button is undone this way, so a choice always remains.
void CSetupEmailFiltryDodatek::SelectSound(int id)
{
    for (QRadioButton* radio : m_sounds)
        radio->setChecked(radio->objectName() == QString::number(id));
    const bool wave = id == ID_WAVE;
    m_wavePath->setEnabled(wave);
    for (QPushButton* button : m_waveButtons)
        button->setEnabled(wave);
}

// The view button is not among these, so an existing log can be opened while logging is off.
void CSetupEmailFiltryDodatek::EnableLogControls()
{
    m_logPath->setEnabled(m_log->isChecked());
    m_logBrowse->setEnabled(m_log->isChecked());
}

void CSetupEmailFiltryDodatek::OnCommand(int id)
{
    switch (id) {
    case ID_LOG: EnableLogControls(); break;
    case ID_NO_SOUND:
    case ID_BEEP:
    case ID_WAVE: SelectSound(id); break;
    case ID_LOG_BROWSE: OnBrowseLog(); break;
    case ID_LOG_VIEW: OnViewLog(); break;
    case ID_WAVE_BROWSE: OnBrowseWave(); break;
    case ID_WAVE_AUTO: OnAutoWave(); break;
    // Plays the path as it stands in the field, before any Apply. SND_ASYNC returns at once, so
    // the page does not wait for the sound to end.
    case ID_WAVE_TEST: PlaySoundDyn(Wide(m_wavePath->text()), nullptr, SND_FILENAME | SND_ASYNC); break;
    default: break;
    }
    // The base class receives every id, and only after the page's own handling, so it meets the
    // controls in their new state.
    CSetupModalPage::OnCommand(id);
}

// A save dialog allows naming a log that does not exist yet. The overwrite question is turned off
// because choosing a path here writes nothing to the file. Cancelling returns an empty string and
// keeps the old path.
void CSetupEmailFiltryDodatek::OnBrowseLog()
{
    const QString chosen = QFileDialog::getSaveFileName(this, QString(), m_logPath->text(),
                                                        QStringLiteral("%1 (*)").arg(LangLine(kLangAllFiles)), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty())
        m_logPath->setText(chosen);
    m_logPath->setFocus();
}

void CSetupEmailFiltryDodatek::OnViewLog()
{
    // The user's own viewer for the file, started without a shell.
    ShellExecuteDyn(GetSafeHwnd(), u"open", Wide(m_logPath->text()), nullptr, nullptr, SW_SHOWNORMAL);
    window()->activateWindow();
}

// Uses an open dialog, unlike the log, since the sound file has to exist already. The wav filter
// comes first and is therefore the one preselected.
void CSetupEmailFiltryDodatek::OnBrowseWave()
{
    const QString filter = QStringLiteral("%1 (*.wav);;%2 (*)").arg(LangLine(kLangSoundFiles), LangLine(kLangAllFiles));
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), m_wavePath->text(), filter);
    if (!chosen.isEmpty())
        m_wavePath->setText(chosen);
    m_wavePath->setFocus();
}

void CSetupEmailFiltryDodatek::OnAutoWave()
{
    AutoFillSchemeSound(m_wavePath, kEmptyTrashKey, "trash-empty");
}

BOOL CSetupEmailFiltryDodatek::OnApply()
{
    CBusyCursor busy(this);
    CRegistryKey key;
    // The chain ends at the first write that fails; values written before it stay stored.
    bool saved = key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_SET_VALUE) &&
                 key.WriteString(u"_Setup_Email_Filters_Keep_copy_of_spam", m_keepCopy->isChecked() ? u"1" : u"0") &&
                 key.WriteString(u"_Setup_Email_Filters_Confirm_Deletions", m_confirm->isChecked() ? u"1" : u"0") &&
                 key.WriteString(u"_Setup_Email_Filters_Enable_log", m_log->isChecked() ? u"1" : u"0") &&
                 key.WriteString(u"_Setup_Email_Filters_log_path", Wide(m_logPath->text())) &&
                 key.WriteString(u"_Setup_Email_Filters_PlaySound_path", Wide(m_wavePath->text()));
    // Stores the position of the checked button, for example "2" for the wave file. If none is
    // checked, because the loaded number was out of range, the stored value is left as it was.
    for (int i = 0; i < 3 && saved; ++i) {
        if (m_sounds[i]->isChecked())
            saved = key.WriteString(u"_Setup_Email_Filters_PlaySound", Wide(QString::number(i)));
    }
    busy.Restore();
    return ReportSaved(saved);
}

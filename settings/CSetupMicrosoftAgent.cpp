/*
 * Loads the character settings from the registry into controls, reacts to them, and writes them
 * back on Apply. The constructor only builds controls and names each stored one after its numeric
 * id; OnInitDialog and OnApply find the switches by that name, and OnCommand receives the same
 * numbers. OnInitDialog fills the page and then takes the snapshot, and GetExtraState adds the
 * whisper times, which the tracked lists don't cover. The language bypasses Apply: its menu saves
 * it straight away. A test runs from OnTest, which keeps the id of the spoken phrase, to
 * OnMessage, which ends the test when that id is reported done.
 */
#include "settings/CSetupMicrosoftAgent.h"

#include "foundation/CAutoSizeCheckBox.h"
#include "foundation/CBusyCursor.h"
#include "foundation/CMsAgent.h"
#include "foundation/CMsAgentSink.h"
#include "foundation/LangLine.h"
#include "foundation/MsAgentSettings.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/controls/CTrackSelect2Button.h"
#include "modules/clients/ComModuleClients.h"
#include "platform/DialogService.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// The two whisper time pickers are in neither tracked list; GetExtraState supplies their values as
// text.
constexpr int kTrackedChecks[] = {CSetupMicrosoftAgent::ID_THINK,     CSetupMicrosoftAgent::ID_WHISPER,
                                  CSetupMicrosoftAgent::ID_NEW_MAIL,  CSetupMicrosoftAgent::ID_REMINDERS,
                                  CSetupMicrosoftAgent::ID_OTHERS,    CSetupMicrosoftAgent::ID_USE_FILE};
constexpr int kTrackedTexts[] = {CSetupMicrosoftAgent::ID_PATH};
constexpr int kLangTestNotice = 1238;
constexpr int kLangTestPhrase = 1239;
constexpr int kLangInfo = 404;
constexpr int kLangDontShowAgain = 427;
constexpr int kLangAllFiles = 528;
// The maker's page about the character feature.
const QString kHelpPage = QStringLiteral(CALVORO_WEB_SITE "/agent_characters_eng.html");
// Holds the opposite of the ID_USE_FILE box: 1 means the default character, 0 means the file in
// kPathValue.
constexpr LPCWSTR kUseDefaultValue = u"_MICROSOFT_AGENT_CHARACTERS_USE_DEFAULT";
constexpr LPCWSTR kPathValue = u"_MICROSOFT_AGENT_CHARACTERS_PATH";
// OnInitDialog compares table entries with this constant by address, not by text, so the whisper
// row of kSwitches must use the constant itself and not a second literal.
constexpr LPCWSTR kWhisperValue = u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED";

// Pairs a check box with its registry value. Loading and saving both walk kSwitches, so a new row
// needs a check box whose object name is that id, or findChild returns null and the call on it
// crashes.
struct Switch {
    int id;
    LPCWSTR value;
};
constexpr Switch kSwitches[] = {
    {CSetupMicrosoftAgent::ID_NEW_MAIL, u"_MICROSOFT_AGENT_CHARACTERS_USE_NOTIFY_ABOUT_NEW_MAIL"},
    {CSetupMicrosoftAgent::ID_REMINDERS, u"_MICROSOFT_AGENT_CHARACTERS_USE_NOTIFY_ABOUT_NEW_REMINDERS"},
    {CSetupMicrosoftAgent::ID_OTHERS, u"_MICROSOFT_AGENT_CHARACTERS_USE_NOTIFY_ABOUT_OTHERS"},
    {CSetupMicrosoftAgent::ID_THINK, u"_MICROSOFT_AGENT_CHARACTERS_THINK_ONLY"},
    {CSetupMicrosoftAgent::ID_WHISPER, kWhisperValue}};

// A time of day is kept as two separate registry numbers, hour and minute.
struct WhisperTime {
    LPCWSTR hour;
    LPCWSTR minute;
};
constexpr WhisperTime kWhisperStart = {u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_HOUR_1", u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_MINUTE_1"};
constexpr WhisperTime kWhisperEnd = {u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_HOUR_2", u"_MICROSOFT_AGENT_WHISPER_MODE_ENABLED_MINUTE_2"};

int MainInt(LPCWSTR value, int fallback)
{
    return ReadRegInt(value, fallback, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// An hour or minute out of range makes QTime invalid, and midnight is used instead: a stored 25
// and 10 gives 00:00, not 01:10.
QTime StoredTime(const WhisperTime& stored)
{
    const QTime time(MainInt(stored.hour, 0), MainInt(stored.minute, 0));
    return time.isValid() ? time : QTime(0, 0);
}

// The minute is written only if the hour was, and false means that at least one of the two is not
// stored.
bool StoreTime(const WhisperTime& stored, QTime time)
{
    return WriteRegInt(stored.hour, time.hour(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER) &&
           WriteRegInt(stored.minute, time.minute(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// The object name carries the id, which the constructor reads back when it connects the picker.
// The format shows no seconds, matching the hour and minute that are stored.
QTimeEdit* AddTimePicker(QWidget* parent, int id)
{
    auto* picker = new QTimeEdit(parent);
    picker->setObjectName(QString::number(id));
    picker->setDisplayFormat(QStringLiteral("HH:mm"));
    return picker;
}

// Names the button and hands the same pointer back as QPushButton, so buttons of different classes
// can be created and assigned in one expression.
QPushButton* AddButton(QPushButton* button, int id)
{
    button->setObjectName(QString::number(id));
    return button;
}
} // namespace

// The ids are Windows language identifiers. An entry's position sets its place in the menu and its
// command: Italian, at index 1, is command 11. The array size is fixed here and in the header, so
// adding a language means changing both.
const CSetupMicrosoftAgent::Language CSetupMicrosoftAgent::LANGUAGES[31] = {
    {"Arabic (Saudi)", 0x0401},        {"Italian", 0x0410},          {"Basque", 0x042D},
    {"Japanese", 0x0411},              {"Chinese (Simplified)", 0x0804}, {"Korean", 0x0412},
    {"Chinese (Traditional)", 0x0404}, {"Norwegian", 0x0414},        {"Croatian", 0x041A},
    {"Polish", 0x0415},                {"Czech", 0x0405},            {"Portuguese (Portugal)", 0x0816},
    {"Danish", 0x0406},                {"Portuguese (Brazil)", 0x0416}, {"Dutch", 0x0413},
    {"Romanian", 0x0418},              {"English (British)", 0x0809}, {"Russian", 0x0419},
    {"English (US)", 0x0409},          {"Slovakian", 0x041B},        {"Finnish", 0x040B},
    {"Slovenian", 0x0424},             {"French", 0x040C},           {"Spanish", 0x0C0A},
    {"German", 0x0407},                {"Swedish", 0x041D},          {"Greek", 0x0408},
    {"Thai", 0x041E},                  {"Hebrew", 0x040D},           {"Turkish", 0x041F},
    {"Hungarian", 0x040E}};

// No stored value is read here; the controls stay at their initial state until OnInitDialog runs.
CSetupMicrosoftAgent::CSetupMicrosoftAgent(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    m_window.SetObject(this);
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(ID_APPLY);

    QWidget* caption = AddPageCaption(QStringLiteral("$546 Basic settings"));
    auto* explanation = new QLabel(LangLine(1240), this);
    explanation->setObjectName(QStringLiteral("1220"));
    explanation->setWordWrap(true);

    m_test = AddButton(new CTrackLookButton(QStringLiteral("$1242 Test your PC"), this), ID_TEST);
    m_language = AddButton(new CTrackSelect2Button(QStringLiteral("$1229 Language to use"), this), ID_LANGUAGE);
    m_defaultCharacter = AddButton(new CTrackLookButton(QStringLiteral("$1246 Change default character"), this), ID_DEFAULT_CHARACTER);
    m_moreInfo = AddButton(new CTrackLookButton(QStringLiteral("$1241 More info"), this), ID_MORE_INFO);
    m_moreInfo->setToolTip(kHelpPage);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_test, m_language, m_defaultCharacter, m_moreInfo})
        buttons->addWidget(button, 1);

    // The menu is built once. Each entry keeps its command number as data, so that OnCommand can
    // later get from the entry back to its row in LANGUAGES.
    m_languageMenu = new QMenu(this);
    for (int index = 0; index < int(std::size(LANGUAGES)); ++index) {
        QAction* action = m_languageMenu->addAction(QLatin1String(LANGUAGES[index].name));
        action->setCheckable(true);
        action->setData(FIRST_LANGUAGE_COMMAND + index);
        connect(action, &QAction::triggered, this, [this, index] { OnLanguageCommand(FIRST_LANGUAGE_COMMAND + index); });
    }

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("1427"));
    // The object name set here is what findChild looks up in OnInitDialog and OnApply.
    auto addCheck = [group](int id, const QString& text) {
        auto* check = new QCheckBox(text, group);
        check->setObjectName(QString::number(id));
        return check;
    };
    m_newMail = addCheck(ID_NEW_MAIL, QStringLiteral("$1231 Use MS agent characters to notify about new mail."));
    m_reminders = addCheck(ID_REMINDERS, QStringLiteral("$1232 Use MS agent  characters to notify about new reminders."));
    m_others = addCheck(ID_OTHERS, QStringLiteral("$1233 Use MS agent  characters in other less important activities."));
    m_think = addCheck(ID_THINK, QStringLiteral("$1243 Think mode: show the text in a balloon only, without voice."));
    m_whisper = addCheck(ID_WHISPER, QStringLiteral("$1245 Whisper between:"));
    m_whisperStart = AddTimePicker(group, ID_WHISPER_START);
    m_whisperEnd = AddTimePicker(group, ID_WHISPER_END);
    // A changed time is passed to OnCommand under the picker's own id. The switch there has no
    // case for it, so it goes straight on to the base class. The id is captured by value because
    // the loop variable is gone when the signal fires.
    for (QTimeEdit* picker : {m_whisperStart, m_whisperEnd}) {
        const int id = picker->objectName().toInt();
        connect(picker, &QTimeEdit::timeChanged, this, [this, id] { OnCommand(id); });
    }
    auto* whisperRow = new QHBoxLayout;
    whisperRow->addWidget(m_whisper);
    whisperRow->addWidget(m_whisperStart);
    whisperRow->addWidget(new QLabel(QStringLiteral("$247 and"), group));
    whisperRow->addWidget(m_whisperEnd);
    whisperRow->addStretch(1);
    auto* switches = new QVBoxLayout(group);
    for (QCheckBox* check : {m_newMail, m_reminders, m_others, m_think})
        switches->addWidget(check);
    switches->addLayout(whisperRow);

    auto* characterGroup = new QGroupBox(this);
    characterGroup->setObjectName(QStringLiteral("8041"));
    m_useFile = new CAutoSizeCheckBox(QStringLiteral("$1236 Use this character file (instead of default system character):"),
                                      characterGroup);
    m_useFile->setObjectName(QString::number(ID_USE_FILE));
    m_path = new QLineEdit(characterGroup);
    m_path->setObjectName(QString::number(ID_PATH));
    m_browse = AddButton(new QPushButton(QStringLiteral("..."), characterGroup), ID_BROWSE);
    auto* characterRows = new QGridLayout(characterGroup);
    characterRows->addWidget(m_useFile, 0, 0, 1, 2);
    characterRows->addWidget(m_path, 1, 0);
    characterRows->addWidget(m_browse, 1, 1);

    QPushButton* apply = AddApplyButton();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(explanation);
    layout->addLayout(buttons);
    layout->addWidget(group);
    layout->addWidget(characterGroup);
    layout->addStretch(1);
    layout->addWidget(apply, 0, Qt::AlignRight);
}

CSetupMicrosoftAgent::~CSetupMicrosoftAgent() = default;

void CSetupMicrosoftAgent::OnInitDialog()
{
    // The stored flag is inverted for the box. The fallback of 1 leaves the box clear, so the
    // default character is used.
    m_useFile->setChecked(ReadRegDword(kUseDefaultValue, 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) == 0);
    m_path->setText(GetRegString(kPathValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    for (const Switch& stored : kSwitches) {
        // The whisper switch is left for the block below, because there it matters whether the
        // value exists at all, not just what it holds.
        if (stored.value != kWhisperValue)
            findChild<QCheckBox*>(QString::number(stored.id))->setChecked(MainInt(stored.value, 0) != 0);
    }
    QString whisper;
    // Once the whisper value exists, the stored hours are loaded even if whispering is off, so
    // switching it off doesn't lose them. If it doesn't exist, whispering is off and 23:00 to
    // 08:00 is offered.
    if (ReadRegString(kWhisperValue, whisper, CALVORO_MAIN_KEY, HKEY_CURRENT_USER)) {
        m_whisper->setChecked(whisper.toInt() != 0);
        m_whisperStart->setTime(StoredTime(kWhisperStart));
        m_whisperEnd->setTime(StoredTime(kWhisperEnd));
    } else {
        m_whisper->setChecked(false);
        m_whisperStart->setTime(QTime(23, 0));
        m_whisperEnd->setTime(QTime(8, 0));
    }
    m_useFile->FitToText();
    ApplyDependencies();
    // Taken last, so that the snapshot holds the loaded values and not the state the constructor
    // left.
    TakeSnapshot();
}

// Brings the enabled states in line with the check boxes; ticks and texts are left alone. With
// both think and whisper ticked, the whisper box stays ticked but grey, the pickers are grey too,
// and OnApply still stores whisper as 1.
void CSetupMicrosoftAgent::ApplyDependencies()
{
    m_path->setEnabled(m_useFile->isChecked());
    m_browse->setEnabled(m_useFile->isChecked());
    m_whisper->setEnabled(!m_think->isChecked());
    // Reads the enabled state set on the line before, so the whisper box has to be updated first.
    const bool pickers = m_whisper->isEnabled() && m_whisper->isChecked();
    m_whisperStart->setEnabled(pickers);
    m_whisperEnd->setEnabled(pickers);
}

// Yields one string such as "23:00 08:00", so a change to either time gives a different state.
QString CSetupMicrosoftAgent::GetExtraState() const
{
    return m_whisperStart->time().toString(QStringLiteral("HH:mm")) + u' ' +
           m_whisperEnd->time().toString(QStringLiteral("HH:mm"));
}

// Handles the page's own reaction first and then passes each id, handled or not, to the base
// class, which therefore sees the controls already updated.
void CSetupMicrosoftAgent::OnCommand(int id)
{
    switch (id) {
    case ID_USE_FILE:
    case ID_THINK:
    case ID_WHISPER: ApplyDependencies(); break;
    case ID_TEST: OnTest(); break;
    case ID_LANGUAGE:
        // A checkable entry toggles its own tick when clicked, so the ticks are set again from the
        // current settings at each opening. If no row has the current language id, nothing is
        // ticked.
        for (QAction* action : m_languageMenu->actions())
            action->setChecked(LANGUAGES[action->data().toInt() - FIRST_LANGUAGE_COMMAND].id == GetMsAgentSettings().nLanguage);
        // Opens just below the button. The call returns at once, and the choice arrives later
        // through the action's triggered signal.
        m_languageMenu->popup(m_language->mapToGlobal(QPoint(0, m_language->height())));
        break;
    case ID_DEFAULT_CHARACTER: OnChangeDefaultCharacter(); break;
    case ID_BROWSE: OnBrowse(); break;
    case ID_MORE_INFO: OpenUrlViaCommonFun(kHelpPage); break;
    default: break;
    }
    CSetupModalPage::OnCommand(id);
}

// Expects a command from 10 to 40, the range the menu creates; there is no range check. Command
// 14, for example, is index 4, "Chinese (Simplified)". An existing test character is told about
// the new language as well.
void CSetupMicrosoftAgent::OnLanguageCommand(int command)
{
    SaveMsAgentLanguage(LANGUAGES[command - FIRST_LANGUAGE_COMMAND].id);
    if (m_testAgent)
        m_testAgent->ApplyLanguage();
}

// This character is created on first use and kept for the life of the page. It is separate from
// the test character, so the end of a test doesn't affect it.
void CSetupMicrosoftAgent::OnChangeDefaultCharacter()
{
    if (!m_propertiesAgent)
        m_propertiesAgent = std::make_unique<CMsAgent>(TRUE);
    m_propertiesAgent->ShowDefaultCharacterProperties();
}

void CSetupMicrosoftAgent::OnBrowse()
{
    const QString filter = QStringLiteral("Ms Agent Characters (*.acs);;%1 (*)").arg(LangLine(kLangAllFiles));
    const QString path = QFileDialog::getOpenFileName(this, QString(), m_path->text(), filter);
    // Cancelling the dialog returns an empty path, and the old one then stays in the field.
    if (!path.isEmpty())
        m_path->setText(path);
}

// "More info" is left out because it only opens a web page and doesn't touch a character.
void CSetupMicrosoftAgent::EnableTestButtons(bool enable)
{
    for (QPushButton* button : {m_test, m_language, m_defaultCharacter})
        button->setEnabled(enable);
}

// Shows the notice, then asks the character to appear, play two animations and speak. The buttons
// stay disabled until OnMessage learns that the speech is done.
void CSetupMicrosoftAgent::OnTest()
{
    MessageBoxRequest notice;
    notice.text = LangLine(kLangTestNotice);
    notice.caption = LangLine(kLangInfo);
    notice.type = MB_OK | MB_ICONINFORMATION;
    notice.dontShowText = LangLine(kLangDontShowAgain);
    notice.dontShowKey = QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY);
    notice.dontShowValue = QStringLiteral("Setup_do_not_inform_agent_test_mode");
    DialogService::MessageBox(notice);
    if (!m_testAgent) {
        m_testAgent = std::make_unique<CMsAgent>(TRUE);
        // Completed requests are reported to OnMessage through this window handle; without it the
        // test would never be ended.
        m_testAgent->SetNotifyWindow(m_window.Handle(), WM_TEST_REQUEST_DONE);
    }
    EnableTestButtons(false);
    m_testAgent->StopAll(-1);
    m_testAgent->Show(FALSE);
    m_testAgent->Play(QStringLiteral("Greet"));
    m_testAgent->Play(QStringLiteral("Congratulate"));
    // The speech is the last request of the test, so its id marks the end; the ids of the
    // animations aren't kept.
    m_testSpeechId = m_testAgent->Speak(QString::fromUtf16(GetAgentPhrase(kLangTestPhrase)));
    // With no speech request there is no completion to wait for, so the buttons are enabled again
    // here.
    if (m_testSpeechId == -1)
        EnableTestButtons(true);
}

LRESULT CSetupMicrosoftAgent::OnMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_TEST_REQUEST_DONE)
        return 0;
    // The message hands over ownership of the record, so it is freed on each path, also when it
    // belongs to another request. This must stay after the message check, as lParam is a record
    // only for this message.
    std::unique_ptr<MSAGENT_REQUEST_DONE> done(reinterpret_cast<MSAGENT_REQUEST_DONE*>(lParam));
    // Another request's completion doesn't end the test. The check for a character also covers a
    // late message, since m_testSpeechId keeps its old value after the reset.
    if (done && done->requestId == m_testSpeechId && m_testAgent) {
        m_testAgent.reset();
        EnableTestButtons(true);
    }
    return 0;
}

// Saving stops at the first failed write: later values are not written, while those already
// written stay, as there is no rollback.
BOOL CSetupMicrosoftAgent::OnApply()
{
    CBusyCursor busy(this);
    bool saved = true;
    for (const Switch& stored : kSwitches) {
        const bool checked = findChild<QCheckBox*>(QString::number(stored.id))->isChecked();
        saved = saved && WriteRegString(stored.value, checked ? QStringLiteral("1") : QStringLiteral("0"), CALVORO_MAIN_KEY,
                                        HKEY_CURRENT_USER);
    }
    // The path is stored even when the box is clear, so it is still there when the user ticks the
    // box again.
    saved = saved && StoreTime(kWhisperStart, m_whisperStart->time()) && StoreTime(kWhisperEnd, m_whisperEnd->time()) &&
            WriteRegDword(kUseDefaultValue, m_useFile->isChecked() ? 0 : 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) &&
            WriteRegString(kPathValue, m_path->text(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Runs after a failed save too, so the settings in memory are reloaded after whatever part was
    // written.
    LoadMsAgentSettings();
    // Ends the busy cursor before ReportSaved deals with the result.
    busy.Restore();
    return ReportSaved(saved);
}

// OK goes through the posted Apply command instead of calling OnApply directly.
BOOL CSetupMicrosoftAgent::ApplyOnOk()
{
    return PostApplyCommand();
}

/*
 * Shows and saves how mail is read and written: the built-in reader and composer, what a message
 * may show, the text added to subjects, and the external reader with its parameters. The
 * constructor builds the controls, OnInitDialog loads them and OnApply writes them back; both walk
 * the same tables, kSwitches for the check boxes and kReaderTypes for the radio buttons, so a
 * setting is read and stored by one rule. Controls are looked up by their id as object name. The
 * mailto handler box is the exception: its state comes from the system's registration and goes
 * back there, not to the main key. OnTest works with what the page shows, saved or not.
 */
#include "settings/mail/CSetupEmailReading.h"

#include "foundation/CBusyCursor.h"
#include "foundation/RegistryAccess.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryKey.h"
#include "foundation/ShellFunctions.h"
#include "foundation/controls/CParamsDialog.h"
#include "foundation/controls/CTrackLookButton.h"
#include "mailui/composer/extras/MailtoHandler.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"
#include "settings/general/PageControls.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The three radio buttons are tracked like check boxes, beside the real ones.
constexpr int kTrackedChecks[] = {
    CSetupEmailReading::ID_MAILTO_HANDLER, CSetupEmailReading::ID_OWN_COMPOSER,   CSetupEmailReading::ID_OWN_READER,
    CSetupEmailReading::ID_CLICKABLE_LINKS, CSetupEmailReading::ID_BLOCK_SCRIPTS, CSetupEmailReading::ID_BLOCK_IMAGES,
    CSetupEmailReading::ID_KEEP_SENT,       CSetupEmailReading::ID_ADD_TO_SUBJECT, CSetupEmailReading::ID_LAUNCH_READER,
    CSetupEmailReading::ID_ASK_READER,      CSetupEmailReading::ID_NO_READER};
constexpr int kTrackedTexts[] = {CSetupEmailReading::ID_READER_PATH, CSetupEmailReading::ID_SUBJECT_TEXT};
constexpr int kLangNewMail = 210;
constexpr int kLangNewMailCaption = 211;
constexpr int kLangExecutables = 527;
constexpr int kLangAllFiles = 528;
constexpr int kLangParameters = 815;

// Ties a check box to its registry value. With inverted set the value means the opposite of the
// tick: a missing "Dont_ACTIVATE_URLs" reads as its default 0, which ticks the clickable-links
// box, and unticking that box stores "1". The id must belong to a QCheckBox built by the
// constructor, because load and save use the result of findChild without a test.
struct StoredSwitch {
    int id;
    const char16_t* value;
    int defaultValue;
    bool inverted;
};
// A missing "Block_scripts" blocks: a fresh profile must not switch blocking off at the
// first Apply. A missing "Block_hotlinked_images" blocks too, as the reader reads it.
constexpr StoredSwitch kSwitches[] = {
    {CSetupEmailReading::ID_OWN_READER, u"_Setup_Email_More_settings_DONT_USE_OUTLOOK_TO_READ", 1, false},
    {CSetupEmailReading::ID_OWN_COMPOSER, u"_Setup_Email_More_settings_DONT_USE_OUTLOOK_TO_SEND", 1, false},
    {CSetupEmailReading::ID_CLICKABLE_LINKS, u"Dont_ACTIVATE_URLs", 0, true},
    {CSetupEmailReading::ID_BLOCK_IMAGES, u"Block_hotlinked_images", 1, false},
    {CSetupEmailReading::ID_BLOCK_SCRIPTS, u"Block_scripts", 1, false},
    {CSetupEmailReading::ID_KEEP_SENT, u"_Email_SEND_keep_cop", 1, false},
    {CSetupEmailReading::ID_ADD_TO_SUBJECT, u"_Email_add_str_to_messages", 0, false},
};

// The reader types as stored, by their radio buttons.
constexpr std::pair<int, const char16_t*> kReaderTypes[] = {{CSetupEmailReading::ID_NO_READER, u"0"},
                                                              {CSetupEmailReading::ID_ASK_READER, u"1"},
                                                              {CSetupEmailReading::ID_LAUNCH_READER, u"2"}};

// The program part of a command: a quoted program stays with its quotes and without what
// follows; an unquoted command is taken whole.
QString ProgramOfCommand(const QString& command)
{
    // For "C:\Mail\app.exe" "%1" the result is the first quoted part, quotes included. OnTest
    // takes the quotes off again before it starts the program.
    if (!command.startsWith(u'"'))
        return command;
    const qsizetype close = command.indexOf(u'"', 1);
    // Without a closing quote there is no telling where the program ends, so the command stays
    // whole.
    return close < 0 ? command : command.left(close + 1);
}
} // namespace

// The subject text is read here, once. OnInitDialog shows this copy rather than reading the
// registry again, and OnApply renews it from the field.
CSetupEmailReading::CSetupEmailReading(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
    , m_parameters(new CParamsDialog(this))
    , m_subjectText(GetRegString(u"_Email_add_str_to_messages_str", CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(ID_APPLY);
    m_parameters->setWindowTitle(LangLine(kLangParameters));
    QWidget* caption = AddPageCaption(QStringLiteral("$128 Reading and sending mail"), QStringLiteral("1182"));

    m_mailtoHandler = NewCheckBox(this, ID_MAILTO_HANDLER,
                                  "$1269 Use Calvoro as a default e-mail sender application in your system.");
    QWidget* ownComposer = NewWrappingCheckBox(this, ID_OWN_COMPOSER,
                                               "$1270 Use built-in composer to create e-mail messages (un-check if "
                                               "you want to use default mail composer of MS Windows).");
    // NewWrappingCheckBox gives the row, which goes into the layout. The box inside it is what the
    // page ticks and reads.
    m_ownComposer = ownComposer->findChild<QCheckBox*>();
    QWidget* ownReader = NewWrappingCheckBox(this, ID_OWN_READER,
                                             "$520 Use built-in reader to read messages (un-check if you want to use "
                                             "default mail reader of MS Windows).");
    m_ownReader = ownReader->findChild<QCheckBox*>();
    m_clickableLinks = NewCheckBox(this, ID_CLICKABLE_LINKS,
                                   "$347 Make URLs click-able in \"HTML\" and \"Plain text + word wrap\" mode");
    m_blockScripts = NewCheckBox(this, ID_BLOCK_SCRIPTS, "$1468 Block scripts embed in HTML body of messages");
    m_blockImages = NewCheckBox(this, ID_BLOCK_IMAGES, "$1470 Block images that are hot-linked to internet servers");
    m_keepSent = NewCheckBox(this, ID_KEEP_SENT, "$1370 Keep a copy of sent messages in \"Sent Items\" folder");
    m_addToSubject = NewCheckBox(this, ID_ADD_TO_SUBJECT, "$1267 Auto add this string to the subject of outgoing e-mails:");
    m_subject = NewLineEdit(this, ID_SUBJECT_TEXT);
    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("8041"));
    separator->setFrameShape(QFrame::HLine);

    auto* whenNewMail = new QGroupBox(QStringLiteral("$127 When new mail is available:"), this);
    whenNewMail->setObjectName(QStringLiteral("1053"));
    m_noReader = NewRadioButton(whenNewMail, ID_NO_READER, "$139 Don't launch e-mail reader");
    m_askReader = NewRadioButton(whenNewMail, ID_ASK_READER, "$138 E-mail reader prompt");
    m_launchReader = NewRadioButton(whenNewMail, ID_LAUNCH_READER, "$137 Launch external e-mail reader");
    auto* typesLayout = new QVBoxLayout(whenNewMail);
    for (QRadioButton* radio : {m_noReader, m_askReader, m_launchReader}) {
        // Qt does not let the ticked button of an auto-exclusive group be unticked by
        // setChecked(false), which CheckReaderType does. With the grouping off, Qt no longer keeps
        // a single button ticked, so that becomes the task of CheckReaderType on each click.
        radio->setAutoExclusive(false);
        typesLayout->addWidget(radio);
    }
    typesLayout->addStretch(1);

    auto* external = new QGroupBox(QStringLiteral("$560 External e-mail reader:"), this);
    external->setObjectName(QStringLiteral("1054"));
    QLabel* pathLabel = NewLabel(external, 1063, "$140 Path to e-mail reader:");
    m_readerPath = NewLineEdit(external, ID_READER_PATH);
    pathLabel->setBuddy(m_readerPath);
    CTrackLookButton* autoButton = NewIconButton(external, ID_AUTO, "$231 Auto", 267, 20, 16);
    CTrackLookButton* browse = NewIconButton(external, ID_BROWSE, "...", 8025, 20, 13);
    browse->SetTooltipText(QStringLiteral("$134 Browse"));
    CTrackLookButton* parameters = NewIconButton(external, ID_PARAMETERS, "$815 Parameters", 8013, 16, 10);
    CTrackLookButton* test = NewIconButton(external, ID_TEST, "$135 Test", 266, 20, 14);
    auto* externalLayout = new QGridLayout(external);
    externalLayout->addWidget(pathLabel, 0, 0, 1, 3);
    externalLayout->addWidget(m_readerPath, 1, 0, 1, 2);
    externalLayout->addWidget(browse, 1, 2);
    externalLayout->addWidget(autoButton, 2, 0);
    externalLayout->addWidget(parameters, 2, 1);
    externalLayout->addWidget(test, 2, 2);
    externalLayout->setRowStretch(3, 1);

    auto* readers = new QHBoxLayout;
    readers->addWidget(whenNewMail, 1);
    readers->addWidget(external, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(m_mailtoHandler);
    layout->addWidget(separator);
    layout->addWidget(ownComposer);
    layout->addWidget(ownReader);
    layout->addWidget(m_clickableLinks);
    layout->addWidget(m_blockScripts);
    layout->addWidget(m_blockImages);
    layout->addWidget(m_keepSent);
    layout->addWidget(m_addToSubject);
    layout->addWidget(m_subject);
    layout->addLayout(readers, 1);
    layout->addWidget(AddApplyButton());
}

CSetupEmailReading::~CSetupEmailReading() = default;

void CSetupEmailReading::OnInitDialog()
{
    // Asks how the system is set up now, so a change made outside this page shows up when the page
    // is filled again.
    m_mailtoHandler->setChecked(IsDefaultMailtoHandler());
    CRegistryKey key;
    key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_QUERY_VALUE);
    const int readerType = key.GetInt(u"_Setup_Email_Sounds_ReaderType", 0);
    // Any stored number other than 1 and 2 counts as "don't launch", so exactly one button is
    // ticked whatever the registry holds.
    CheckReaderType(readerType == 2 ? ID_LAUNCH_READER : readerType == 1 ? ID_ASK_READER : ID_NO_READER);
    for (const StoredSwitch& option : kSwitches) {
        // The comparison with inverted turns the stored meaning into the tick; OnApply uses the
        // same comparison for the way back.
        const bool on = key.GetInt(option.value, option.defaultValue) != 0;
        findChild<QCheckBox*>(QString::number(option.id))->setChecked(on != option.inverted);
    }
    // Clickable links are the own reader's; the box keeps its state and is saved.
    m_clickableLinks->setEnabled(m_ownReader->isChecked());
    m_readerPath->setText(key.GetString(u"_Setup_Email_Sounds_readerPath"));
    m_parameters->SetText(key.GetString(u"_Setup_Email_Sounds_readerParam"));
    m_subject->setText(m_subjectText);
    // Needs the tick set by the loop above. A disabled field keeps its text, and OnApply stores it
    // all the same.
    m_subject->setEnabled(m_addToSubject->isChecked());
    // Comes after the last control is filled, so that the loaded values are what it sees.
    TakeSnapshot();
    UpdateApplyButton(ID_APPLY);
}

// Sets all three buttons, ticking the one with this id and clearing the others. The id must be one
// of kReaderTypes; with another id no button would stay ticked and OnApply would store no reader
// type.
void CSetupEmailReading::CheckReaderType(int id)
{
    for (const auto& [radio, stored] : kReaderTypes) {
        (void)stored;
        findChild<QRadioButton*>(QString::number(radio))->setChecked(radio == id);
    }
}

void CSetupEmailReading::OnCommand(int id)
{
    switch (id) {
    case ID_OWN_READER: m_clickableLinks->setEnabled(m_ownReader->isChecked()); break;
    case ID_ADD_TO_SUBJECT: m_subject->setEnabled(m_addToSubject->isChecked()); break;
    // A click on the button that is already ticked unticks it, as the buttons are not exclusive by
    // themselves. CheckReaderType ticks it again and clears the other two.
    case ID_LAUNCH_READER:
    case ID_ASK_READER:
    case ID_NO_READER: CheckReaderType(id); break;
    case ID_AUTO: OnAuto(); break;
    case ID_BROWSE: OnBrowse(); break;
    case ID_PARAMETERS: OnParameters(); break;
    case ID_TEST: OnTest(); break;
    default: break;
    }
    // Called for every id once the page has reacted, so the base class meets settled radio buttons
    // and the new path rather than the old one.
    CSetupModalPage::OnCommand(id);
}

void CSetupEmailReading::OnAuto()
{
    QString command;
    // Fills the field with the program the system starts for mailto links. Arguments after a
    // quoted program are dropped, and the text held by m_parameters is not touched. On failure the
    // path stays as it was.
    if (ReadDefaultMailtoCommand(command)) {
        m_readerPath->setText(ProgramOfCommand(command));
    } else {
        DialogService::MessageBox(QStringLiteral("Failed to autodetect.\nEnter path by yourself."),
                                  QStringLiteral("WARNING"), MB_OK | MB_ICONWARNING);
    }
    // Puts the user into the path field either way: to check the program found, or to type one.
    m_readerPath->setFocus();
}

void CSetupEmailReading::OnBrowse()
{
    const QString filter =
        QStringLiteral("%1 (*.exe *.com);;%2 (*)").arg(LangLine(kLangExecutables), LangLine(kLangAllFiles));
    // The dialog starts from the current path. Cancelling gives an empty string, and the path is
    // then kept.
    const QString path = QFileDialog::getOpenFileName(this, QString(), m_readerPath->text(), filter);
    if (!path.isEmpty())
        m_readerPath->setText(path);
    m_readerPath->setFocus();
}

void CSetupEmailReading::OnParameters()
{
    // The dialog object lives as long as the page and holds the parameter text between openings.
    // OnInitDialog fills it, and OnTest and OnApply fetch the text from it, so the result of
    // DoModal is not needed here.
    m_parameters->DoModal();
}

// Tries the external reader as new mail would, with the path and parameters now on the page. The
// question comes up while the prompt button is ticked, and any answer but Yes ends the test. With
// "don't launch" ticked the program is still started, since the user asked for the test.
void CSetupEmailReading::OnTest()
{
    // A copy, so the field keeps its quotes when they are taken off below. A lone quote both
    // starts and ends with a quote; the size test leaves it alone, as there is nothing between two
    // quotes to take out.
    QString path = m_readerPath->text();
    if (m_askReader->isChecked() &&
        DialogService::MessageBox(LangLine(kLangNewMail), LangLine(kLangNewMailCaption), MB_YESNO | MB_ICONINFORMATION) !=
            IDYES)
        return;
    // The program is started directly, never through a shell; a quoted path is one path.
    if (path.size() > 1 && path.startsWith(u'"') && path.endsWith(u'"'))
        path = path.mid(1, path.size() - 2);
    ShellExecuteDyn(0, u"open", Wide(path), Wide(m_parameters->GetText()), nullptr, SW_SHOWNORMAL);
}

BOOL CSetupEmailReading::OnApply()
{
    // Renewed before anything is written, so the copy holds the new text even if the save fails.
    m_subjectText = m_subject->text();
    CBusyCursor busy(this);
    CRegistryKey key;
    // Nothing is read or deleted through this key, so the right to set values is enough.
    bool saved = key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_SET_VALUE);
    for (const StoredSwitch& option : kSwitches) {
        const bool checked = findChild<QCheckBox*>(QString::number(option.id))->isChecked();
        // Once a write has failed, the test of saved in front skips the ones that follow, here and
        // below. Values already written are not taken back.
        saved = saved && key.WriteString(option.value, checked != option.inverted ? u"1" : u"0");
    }
    saved = saved && key.WriteString(u"_Email_add_str_to_messages_str", Wide(m_subjectText));
    // CheckReaderType keeps one button ticked, so one of the three passes stores its type: "1" for
    // the prompt button, for example.
    for (const auto& [radio, stored] : kReaderTypes) {
        if (findChild<QRadioButton*>(QString::number(radio))->isChecked())
            saved = saved && key.WriteString(u"_Setup_Email_Sounds_ReaderType", stored);
    }
    saved = saved && key.WriteString(u"_Setup_Email_Sounds_readerPath", Wide(m_readerPath->text())) &&
            key.WriteString(u"_Setup_Email_Sounds_readerParam", Wide(m_parameters->GetText()));
    // Runs on each Apply, whether or not the values above could be written, and its outcome is not
    // part of saved.
    SetDefaultMailtoHandler(m_mailtoHandler->isChecked() ? TRUE : FALSE);
    // The busy cursor ends before the result is reported.
    busy.Restore();
    return ReportSaved(saved);
}

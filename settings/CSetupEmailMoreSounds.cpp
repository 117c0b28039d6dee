/*
 * Edits an account's ports, TLS switches, download and cache switches and its new-mail sound.
 * ShowValues copies the public fields to the controls and StoreValues copies them back, unless a
 * port is out of range, in which case it reports that and changes no field. Between the two, the
 * click handlers work on the controls alone: OnPop3Tls keeps the port and its label in step with
 * the switch, and OnSoundKind keeps the radio buttons and the sound controls consistent. The
 * dialog relies on StoreValues returning FALSE to keep the user on this page.
 */
#include "settings/CSetupEmailMoreSounds.h"

#include "foundation/LangLine.h"
#include "foundation/SystemFunctions.h"
#include "foundation/Utilities.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"
#include "settings/SystemSchemeSound.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
constexpr int kLangPop3Port = 124;
constexpr int kLangSoundFiles = 526;
constexpr int kLangAllFiles = 528;
constexpr int kLangPortRange = 9062;
constexpr int kLangError = 45;
constexpr int kMaxSoundPath = 260;
constexpr LPCWSTR kMailBeepKey = u"AppEvents\\Schemes\\Apps\\.Default\\MailBeep\\.Current";

QLineEdit* PortEdit(int id, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    // The validator limits typing to five digits but lets through an empty field, 0 and values up
    // to 99999, so ParsePort still has to check the range. It belongs to the edit.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edit));
    edit->setMaximumWidth(90);
    return edit;
}

QCheckBox* CheckBox(int id, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    return box;
}

QPushButton* Button(int id, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

// Accepts 1 to 65535 and leaves port untouched otherwise. Empty text fails in toInt, "0" and
// "70000" fail the range check, and "00025" gives 25.
bool ParsePort(const QLineEdit* edit, int& port)
{
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    if (!ok || value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}
} // namespace

CSetupEmailMoreSounds::CSetupEmailMoreSounds(QWidget* parent)
    : QWidget(parent)
{
    // Created without text, because the wording depends on the TLS switch; UpdatePop3PortLabel
    // fills it in.
    m_pop3PortLabel = new QLabel(this);
    m_pop3PortLabel->setObjectName(QStringLiteral("1471"));
    m_pop3Port = PortEdit(ID_POP3_PORT, this);
    m_pop3Tls = CheckBox(ID_POP3_TLS, QStringLiteral("$159 Use secure SSL/TLS connection"), this);
    auto* smtpPortLabel = new QLabel(QStringLiteral("$155 SMTP port (default 25):"), this);
    m_smtpPort = PortEdit(ID_SMTP_PORT, this);
    m_smtpTls = CheckBox(ID_SMTP_TLS, QStringLiteral("$159 Use secure SSL/TLS connection"), this);
    m_downloadBodies = CheckBox(ID_DOWNLOAD_BODIES,
                                QStringLiteral("$125 Auto download content of messages (un-check it if you want CV to "
                                               "download only headers)"),
                                this);
    m_keepCache = CheckBox(ID_KEEP_CACHE,
                           QStringLiteral("$1467 Keep a cache of e-mail messages of this account on hard drive "
                                          "(faster startup)"),
                           this);

    auto* sound = new QGroupBox(QStringLiteral("$1135 Sound notification:"), this);
    sound->setObjectName(QStringLiteral("1266"));
    // The three radio buttons share the group box as parent, so Qt keeps them exclusive.
    m_beep = new QRadioButton(QStringLiteral("$131 System beep"), sound);
    m_beep->setObjectName(QString::number(ID_BEEP));
    m_noSound = new QRadioButton(QStringLiteral("$132 Do not play any sound"), sound);
    m_noSound->setObjectName(QString::number(ID_NO_SOUND));
    m_wave = new QRadioButton(QStringLiteral("$130 Play a wav file"), sound);
    m_wave->setObjectName(QString::number(ID_WAVE));
    auto* pathLabel = new QLabel(QStringLiteral("$133 Path to wav file:"), sound);
    m_wavePath = new QLineEdit(sound);
    m_wavePath->setObjectName(QString::number(ID_WAVE_PATH));
    // The limit holds for text set from code too: a longer path from Browse or from the stored
    // value is cut to 260 characters.
    m_wavePath->setMaxLength(kMaxSoundPath);
    m_auto = Button(ID_AUTO, QStringLiteral("$231 Auto"), sound);
    m_browse = Button(ID_BROWSE, QStringLiteral("$134 Browse"), sound);
    m_test = Button(ID_TEST, QStringLiteral("$135 Test"), sound);

    auto* soundLayout = new QGridLayout(sound);
    soundLayout->addWidget(m_beep, 0, 0, 1, 4);
    soundLayout->addWidget(m_noSound, 1, 0, 1, 4);
    soundLayout->addWidget(m_wave, 2, 0, 1, 4);
    soundLayout->addWidget(pathLabel, 3, 0, 1, 4);
    soundLayout->addWidget(m_wavePath, 4, 0);
    soundLayout->addWidget(m_auto, 4, 1);
    soundLayout->addWidget(m_browse, 4, 2);
    soundLayout->addWidget(m_test, 4, 3);
    soundLayout->setColumnStretch(0, 1);

    auto* ports = new QGridLayout;
    ports->addWidget(m_pop3PortLabel, 0, 0);
    ports->addWidget(m_pop3Port, 0, 1);
    ports->addWidget(m_pop3Tls, 0, 2);
    ports->addWidget(smtpPortLabel, 1, 0);
    ports->addWidget(m_smtpPort, 1, 1);
    ports->addWidget(m_smtpTls, 1, 2);
    ports->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ports);
    layout->addWidget(m_downloadBodies);
    layout->addWidget(m_keepCache);
    layout->addWidget(sound);
    layout->addStretch(1);

    // These use clicked, which only a user's action emits here. OnSoundKind can therefore set the
    // buttons itself without being called again.
    connect(m_beep, &QRadioButton::clicked, this, [this] { OnSoundKind(SOUND_BEEP); });
    connect(m_noSound, &QRadioButton::clicked, this, [this] { OnSoundKind(SOUND_NONE); });
    connect(m_wave, &QRadioButton::clicked, this, [this] { OnSoundKind(SOUND_WAVE); });
    connect(m_pop3Tls, &QCheckBox::clicked, this, &CSetupEmailMoreSounds::OnPop3Tls);
    // The casts are needed to name the clicked signal; the objects were created as QPushButton by
    // Button().
    connect(static_cast<QPushButton*>(m_auto), &QPushButton::clicked, this, &CSetupEmailMoreSounds::OnAuto);
    connect(static_cast<QPushButton*>(m_browse), &QPushButton::clicked, this, &CSetupEmailMoreSounds::OnBrowse);
    connect(static_cast<QPushButton*>(m_test), &QPushButton::clicked, this, &CSetupEmailMoreSounds::OnTest);
}

void CSetupEmailMoreSounds::ShowValues()
{
    m_pop3Port->setText(QString::number(nPop3Port));
    m_smtpPort->setText(QString::number(nSmtpPort));
    // Setting the switch from code does not run OnPop3Tls, so the stored port is shown unchanged
    // whatever the switch says.
    m_pop3Tls->setChecked(nPop3Security != 0);
    m_smtpTls->setChecked(bSmtpTls != 0);
    m_downloadBodies->setChecked(bDownloadBodies != 0);
    m_keepCache->setChecked(bKeepCache != 0);
    m_wavePath->setText(sWavePath);
    // Any value other than the wave and no-sound kinds is shown as the system beep.
    OnSoundKind(nSoundKind == SOUND_WAVE || nSoundKind == SOUND_NONE ? nSoundKind : SOUND_BEEP);
    // Must follow the TLS check box, from which the label is worked out.
    UpdatePop3PortLabel();
}

BOOL CSetupEmailMoreSounds::StoreValues()
{
    // Both ports are parsed into locals before any field is written, so a refusal leaves all the
    // fields as they were.
    int pop3 = 0;
    int smtp = 0;
    // The POP3 port is checked first and the first bad one ends the loop, so two bad ports give
    // one message, about the first. The focus and selection put the user on the text to correct.
    for (auto [edit, port] : {std::pair{m_pop3Port, &pop3}, std::pair{m_smtpPort, &smtp}}) {
        if (!ParsePort(edit, *port)) {
            DialogService::MessageBox(LangLine(kLangPortRange), LangLine(kLangError), MB_OK | MB_ICONERROR);
            edit->setFocus();
            edit->selectAll();
            return FALSE;
        }
    }
    nPop3Port = pop3;
    nSmtpPort = smtp;
    // nPop3Security can hold more than on and off, while the check box shows only those two. A
    // ticked box keeps a non-zero value: 2 stays 2, and only 0 becomes 1. Writing 1 for every
    // ticked box would lose the stored kind.
    if (!m_pop3Tls->isChecked())
        nPop3Security = 0;
    else if (nPop3Security == 0)
        nPop3Security = 1;
    bSmtpTls = m_smtpTls->isChecked() ? 1 : 0;
    bDownloadBodies = m_downloadBodies->isChecked() ? 1 : 0;
    bKeepCache = m_keepCache->isChecked() ? 1 : 0;
    // The path is stored whatever kind of sound is chosen, so it is still there when the user
    // returns to the wav file. Whether the file exists is not checked.
    sWavePath = m_wavePath->text();
    nSoundKind = m_wave->isChecked() ? SOUND_WAVE : m_noSound->isChecked() ? SOUND_NONE : SOUND_BEEP;
    return TRUE;
}

// Serves both the clicks and ShowValues. In an exclusive group only the call that checks a button
// has an effect on the others: going from beep to wave, unchecking the beep is ignored until the
// wave button is checked.
void CSetupEmailMoreSounds::OnSoundKind(int kind)
{
    m_beep->setChecked(kind == SOUND_BEEP);
    m_noSound->setChecked(kind == SOUND_NONE);
    m_wave->setChecked(kind == SOUND_WAVE);
    // The path and its buttons matter only for a wav file; disabling them keeps the text. Test
    // stays enabled for the beep as well, since that can be heard too.
    for (QWidget* control : {static_cast<QWidget*>(m_wavePath), m_browse, m_auto})
        control->setEnabled(kind == SOUND_WAVE);
    m_test->setEnabled(kind != SOUND_NONE);
}

void CSetupEmailMoreSounds::UpdatePop3PortLabel()
{
    // The text is fetched again each time, so clearing the switch brings back 110. A translation
    // without "110" in it is shown as it is.
    QString label = LangLine(kLangPop3Port);
    if (m_pop3Tls->isChecked())
        label.replace(QStringLiteral("110"), QStringLiteral("995"));
    m_pop3PortLabel->setText(label);
}

void CSetupEmailMoreSounds::OnPop3Tls()
{
    // Only the two standard ports follow the switch; a port the user chose stays.
    const QString port = m_pop3Port->text();
    // The whole text is compared: ticking turns 110 into 995 and clearing turns it back, while
    // 2110 stays. The SMTP port has no such handling.
    if (m_pop3Tls->isChecked() && port == u"110")
        m_pop3Port->setText(QStringLiteral("995"));
    else if (!m_pop3Tls->isChecked() && port == u"995")
        m_pop3Port->setText(QStringLiteral("110"));
    UpdatePop3PortLabel();
}

QString CSetupEmailMoreSounds::FindSystemMailSound()
{
    // Uses the same key and sound name as OnAuto, so both look for the same system sound; a change
    // to one belongs in the other.
    return FindSystemSchemeSound(kMailBeepKey, "message-new-email");
}

void CSetupEmailMoreSounds::OnAuto()
{
    AutoFillSchemeSound(m_wavePath, kMailBeepKey, "message-new-email");
}

void CSetupEmailMoreSounds::OnBrowse()
{
    // Translated names for two filters, wav files first and all files second, separated by the
    // ";;" that QFileDialog expects.
    const QString filter = QStringLiteral("%1 (*.wav);;%2 (*.*)").arg(LangLine(kLangSoundFiles), LangLine(kLangAllFiles));
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), m_wavePath->text(), filter);
    // An empty result means the dialog was cancelled, and the path is kept.
    if (!chosen.isEmpty())
        m_wavePath->setText(chosen);
}

void CSetupEmailMoreSounds::OnTest()
{
    // Plays what the controls show now, stored or not. OnSoundKind disables the button for no
    // sound, so the other branch means a wav file. SND_FILENAME makes the text a path instead of a
    // sound alias, and SND_ASYNC returns at once, so the window does not wait for the sound to
    // end.
    if (m_beep->isChecked())
        PlayAlertBeep();
    else
        PlaySoundDyn(Wide(m_wavePath->text()), nullptr, SND_FILENAME | SND_ASYNC);
}

/*
 * Shows and saves the general start-up options and the choice of language file. The constructor
 * only builds the widgets; OnInitDialog fills them from the store and takes the snapshot last, so
 * that it holds the loaded values. OnApply saves in three steps, the plain values, the autostart
 * entry and the language, and tries each even if an earlier one failed. ApplyLanguage relies on
 * the file map and the opened title that FillLanguageList has set, so the list must be filled
 * before anything is applied.
 */
#include "settings/general/CSetupOgolne.h"

#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"
#include "settings/general/AutostartEntry.h"
#include "settings/general/ConfirmableNotice.h"
#include "settings/general/PageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Check boxes the base page is told to track; the language combo box goes with the text controls
// below.
constexpr int kTrackedChecks[] = {CSetupOgolne::ID_RUN_AT_START, CSetupOgolne::ID_DELAY, CSetupOgolne::ID_AUTO_DIAL,
                                  CSetupOgolne::ID_HIDE,         CSetupOgolne::ID_SMART_URL, CSetupOgolne::ID_MUTE};
constexpr int kTrackedTexts[] = {CSetupOgolne::ID_DELAY_SECONDS, CSetupOgolne::ID_LANGUAGE};
// Line numbers passed to LangLine, except the last, which goes to ShowConfirmableNotice.
constexpr int kLangAuthor = 3;
constexpr int kLangError = 45;
constexpr int kLangWarning = 46;
constexpr int kLangRestart = 94;
constexpr int kLangAutoDialNotice = 563;

// The label is not put into a layout here; the caller has to do that. Its object name is the
// control id in decimal.
QLabel* AddCentredText(QWidget* parent, int id)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
} // namespace

CSetupOgolne::CSetupOgolne(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(ID_APPLY);

    QWidget* caption = AddPageCaption(QStringLiteral("$96 General settings"), QStringLiteral("1182"));
    m_runAtStart = NewCheckBox(this, ID_RUN_AT_START, "$320 Run application with Windows start up.");
    m_delay = NewCheckBox(this, ID_DELAY, "$1166 When Windows starts - wait a while before launching Calvoro (seconds):");
    m_delaySeconds = new QLineEdit(this);
    m_delaySeconds->setObjectName(QString::number(ID_DELAY_SECONDS));
    // Lets in digits only, but also an empty field, and sets no upper limit.
    m_delaySeconds->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_delaySeconds));
    m_delaySeconds->setMaximumWidth(70);
    m_autoDial = NewCheckBox(this, ID_AUTO_DIAL, "$562 Disable auto-dial when using Calvoro (recommended for modem users).");
    m_hide = NewCheckBox(this, ID_HIDE, "$455 Hide application's window after start-up.");
    m_smartUrl = NewCheckBox(this, ID_SMART_URL,
                          "$1404 Use smart method to open URLs (uncheck it when application has problems with opening URLs).");
    m_mute = NewCheckBox(this, ID_MUTE, "$323 Mute all PC-speaker beeps of application.");

    auto* languageGroup = new QGroupBox(QStringLiteral("$91 Language of application"), this);
    languageGroup->setObjectName(QStringLiteral("1029"));
    m_language = new QComboBox(languageGroup);
    m_language->setObjectName(QString::number(ID_LANGUAGE));
    auto* currentGroup = new QGroupBox(QStringLiteral("$95 Current language file:"), languageGroup);
    currentGroup->setObjectName(QStringLiteral("1030"));
    m_languagePath = AddCentredText(currentGroup, ID_LANGUAGE_PATH);
    m_languageAuthor = AddCentredText(currentGroup, ID_LANGUAGE_AUTHOR);
    auto* currentLayout = new QVBoxLayout(currentGroup);
    currentLayout->addWidget(m_languagePath);
    currentLayout->addWidget(m_languageAuthor);
    auto* languageLayout = new QVBoxLayout(languageGroup);
    languageLayout->addWidget(m_language);
    languageLayout->addWidget(currentGroup);
    languageLayout->addStretch(1);

    auto* delayRow = new QHBoxLayout;
    delayRow->addSpacing(20);
    delayRow->addWidget(m_delay);
    delayRow->addWidget(m_delaySeconds);
    delayRow->addStretch(1);

    QPushButton* apply = AddApplyButton();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(m_runAtStart);
    layout->addLayout(delayRow);
    for (QWidget* check : {m_autoDial, m_hide, m_smartUrl, m_mute})
        layout->addWidget(check);
    layout->addWidget(languageGroup, 1);
    layout->addWidget(apply, 0, Qt::AlignRight);
}

QString CSetupOgolne::LanguageFolder()
{
    // The stored path may be written with backslashes, which become slashes before QDir reads it.
    const QDir install(GetRegString(u"PATH", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).replace(u'\\', u'/'));
    if (install.path().isEmpty() || !install.exists())
        return QString();
    // The entries are compared one by one because opening the folder by a fixed name would miss
    // "languages" on a case-sensitive disk. The result keeps the spelling found there.
    for (const QString& entry : install.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.compare(QStringLiteral("Languages"), Qt::CaseInsensitive) == 0)
            return install.filePath(entry);
    }
    return QString();
}

void CSetupOgolne::OnInitDialog()
{
    m_runAtStart->setChecked(!AutostartEntry::RunValue().isEmpty());
    m_autoDial->setChecked(MainKeyInt(u"_DISABLE_AUTO_DIAL_", 0) != 0);
    // The stored flag has the opposite sense: 0, or no value at all, ticks the box.
    m_hide->setChecked(MainKeyInt(u"APPLICATION_DONT_HIDE", 0) == 0);
    // Ticked when nothing is stored, as the default is 1.
    m_smartUrl->setChecked(MainKeyInt(u"_SETUP_USE_SMART_OPEN_URL", 1) != 0);
    m_mute->setChecked(MainKeyInt(u"BEEP_STOP", 0) != 0);
    m_delay->setChecked(MainKeyInt(u"_DELAY_LAUNCH_ENABLED", 0) != 0);
    const QString seconds = GetRegString(u"_DELAY_LAUNCH_TIME", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).left(259);
    // Text that converts to 0 is shown as "0"; other text appears as stored, not rewritten from
    // the number.
    m_delaySeconds->setText(WideToInt(Wide(seconds)) != 0 ? seconds : QStringLiteral("0"));
    // Needs the check boxes loaded first, as their states decide what is enabled.
    EnableDelayControls();
    FillLanguageList();
    TakeSnapshot();
}

void CSetupOgolne::FillLanguageList()
{
    const QString current = GetRegString(u"szLanguagePath", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    m_languagePath->setText(current);
    m_languageAuthor->setText(LangLine(kLangAuthor));
    m_languageFiles.clear();
    const QString folder = LanguageFolder();
    if (!folder.isEmpty()) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            const QString name = file.fileName();
            // "Polski.lang" is another kind of file, not a language file to choose.
            if (!name.endsWith(QStringLiteral(".lan"), Qt::CaseInsensitive) ||
                name.contains(QStringLiteral(".lang"), Qt::CaseInsensitive))
                continue;
            // The key is the name without its last extension, so "English.uk.lan" is listed as
            // "English.uk". Files with the same title share one entry, the later replacing the
            // earlier.
            m_languageFiles.insert(file.completeBaseName(), file.filePath());
        }
    }
    // Sorted as the user reads the names, whatever their case.
    QStringList titles = m_languageFiles.keys();
    std::sort(titles.begin(), titles.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The combo box gets its items from the sorted titles, while the map stays the way back from a
    // title to its file.
    m_language->clear();
    m_language->addItems(titles);
    // The file in use is the one whose name matches the stored path's.
    const QString currentTitle = QFileInfo(QString(current).replace(u'\\', u'/')).completeBaseName().toLower();
    // The titles are compared in lower case, so a stored path whose case differs from the disk's
    // still selects its file.
    for (int item = 0; item < m_language->count(); ++item) {
        if (m_language->itemText(item).toLower() == currentTitle) {
            m_language->setCurrentIndex(item);
            m_openedTitle = currentTitle;
        }
    }
    // A combo box that gets its first items selects one by itself; clearing that keeps Apply from
    // storing a language the user did not choose.
    if (m_openedTitle.isEmpty())
        m_language->setCurrentIndex(-1);
}

// The delay depends on the start at log-on, and the seconds on both boxes. Disabled controls keep
// their values, and OnApply still stores them.
void CSetupOgolne::EnableDelayControls()
{
    const bool run = m_runAtStart->isChecked();
    m_delay->setEnabled(run);
    m_delaySeconds->setEnabled(run && m_delay->isChecked());
}

void CSetupOgolne::OnCommand(int id)
{
    if (id == ID_RUN_AT_START || id == ID_DELAY)
        EnableDelayControls();
    // Ticking the box brings up the notice; clearing it does not.
    if (id == ID_AUTO_DIAL && m_autoDial->isChecked()) {
        ShowConfirmableNotice(kLangAutoDialNotice, QStringLiteral("DONT_SHOW_setup_ogolne_modem_problems"));
    }
    // The base page is told of every command, including those handled above.
    CSetupModalPage::OnCommand(id);
}

BOOL CSetupOgolne::OnApply()
{
    CBusyCursor busy(this);
    CRegistryKey key;
    bool saved = key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_ALL_ACCESS);
    if (saved) {
        // Gives "1" when the box stands as the second argument says. For m_hide that is false, so
        // a ticked box writes "0" to APPLICATION_DONT_HIDE, matching the way OnInitDialog reads
        // it.
        const auto flag = [](const QCheckBox* check, bool on) { return (check->isChecked() == on) ? u"1" : u"0"; };
        // The chain stops at the first write that fails: values before it stay written, and those
        // after it are not touched.
        saved = key.WriteString(u"_DISABLE_AUTO_DIAL_", flag(m_autoDial, true)) &&
                key.WriteString(u"_SETUP_USE_SMART_OPEN_URL", flag(m_smartUrl, true)) &&
                key.WriteString(u"APPLICATION_DONT_HIDE", flag(m_hide, false)) &&
                key.WriteString(u"BEEP_STOP", flag(m_mute, true)) &&
                key.WriteString(u"_DELAY_LAUNCH_ENABLED", flag(m_delay, true)) &&
                key.WriteString(u"_DELAY_LAUNCH_TIME", Wide(m_delaySeconds->text()));
    }
    // The busy state ends before the steps that may open a message box.
    busy.Restore();
    const bool autostartSaved = AutostartEntry::Set(m_runAtStart->isChecked()) != FALSE;
    if (!autostartSaved)
        DialogService::MessageBox(QStringLiteral("Error accesing registry"), LangLine(kLangError), MB_OK | MB_ICONERROR);
    // Done before the result of the first step is looked at, so a failed write of the plain values
    // does not hold back the language.
    const bool languageSaved = ApplyLanguage();
    if (!saved)
        return ReportSaved(false);
    return autostartSaved && languageSaved ? TRUE : FALSE;
}

bool CSetupOgolne::ApplyLanguage()
{
    const QString title = m_language->currentText();
    // No selection, or a title without a file, is not an error: the stored language simply stays.
    if (m_language->currentIndex() < 0 || !m_languageFiles.contains(title))
        return true;
    const QString path = m_languageFiles.value(title);
    QFile file(path);
    // Opened only to prove that it can be read, before its path replaces the stored one; its
    // content is not used here.
    if (!file.open(QIODevice::ReadOnly)) {
        DialogService::MessageBox(QStringLiteral("XXX I can't read this file!"), path, MB_OK | MB_ICONERROR);
        return false;
    }
    file.close();
    if (!WriteRegString(u"szLanguagePath", path, CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
        return false;
    // m_openedTitle stays as it was when the page opened, so every Apply with another language
    // warns again, and going back to the opened one brings the author line back. That line is
    // hidden for a new language because its text was taken from the language loaded earlier.
    if (title.toLower() != m_openedTitle) {
        DialogService::MessageBox(LangLine(kLangRestart), LangLine(kLangWarning), MB_OK | MB_ICONWARNING);
        m_languageAuthor->hide();
    } else {
        m_languageAuthor->show();
    }
    m_languagePath->setText(path);
    return true;
}

BOOL CSetupOgolne::ApplyOnOk()
{
    return PostApplyCommand();
}

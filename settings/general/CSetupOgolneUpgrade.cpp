/*
 * Builds the page for the automatic backup and the background update, and keeps its controls in
 * step with values under CALVORO_MAIN_KEY in HKEY_CURRENT_USER. The constructor makes the
 * controls, OnInitDialog fills them and takes the snapshot, OnCommand reacts to clicks and edits,
 * and OnApply writes the values back. The folder text passes through NormaliseBackupFolder when
 * its field loses focus, after browsing and before saving, so the stored path is either empty or
 * ends in CV_CONFIG.
 */
#include "settings/general/CSetupOgolneUpgrade.h"

#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/ShellFunctions.h"
#include "foundation/StringHelpers.h"
#include "foundation/controls/CTrackLookButton.h"
#include "platform/WideText.h"
#include "settings/general/InstalledPrograms.h"
#include "settings/general/PageControls.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace {
constexpr int kTrackedChecks[] = {CSetupOgolneUpgrade::ID_AUTO_BACKUP, CSetupOgolneUpgrade::ID_BACKGROUND_UPDATE};
// The bandwidth control is a spin box, but it is tracked among the texts together with the two
// line edits.
constexpr int kTrackedTexts[] = {CSetupOgolneUpgrade::ID_DAYS, CSetupOgolneUpgrade::ID_FOLDER,
                                 CSetupOgolneUpgrade::ID_BANDWIDTH};
// The same number as in the folder label's "$883" text, used here for the title of the folder
// dialog.
constexpr int kBrowseTitleLine = 883;
// Searched for with exact case: "D:/cv_config" does not count as having it and becomes
// "D:/cv_config/CV_CONFIG".
const QString kConfigFolder = QStringLiteral("CV_CONFIG");

} // namespace

CSetupOgolneUpgrade::CSetupOgolneUpgrade(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    SetTrackedControls(kTrackedChecks, int(std::size(kTrackedChecks)), kTrackedTexts, int(std::size(kTrackedTexts)));
    SetApplyButton(ID_APPLY);
    QWidget* caption = AddPageCaption(QStringLiteral("$880 Upgrade and backup"), QStringLiteral("1182"));

    auto* backupGroup = new QGroupBox(this);
    backupGroup->setObjectName(QStringLiteral("1028"));
    m_autoBackup = NewCheckBox(backupGroup, ID_AUTO_BACKUP, "$882 Auto backup configuration of Calvoro each:");
    m_days = new QLineEdit(backupGroup);
    m_days->setObjectName(QString::number(ID_DAYS));
    m_days->setAlignment(Qt::AlignCenter);
    m_days->setMaximumWidth(60);
    // Only digits can be typed. The star also admits an empty text, which OnCommand then replaces
    // with 1. Text set from code bypasses a validator, so OnInitDialog checks the stored days
    // itself.
    m_days->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_days));
    auto* daysLabel = new QLabel(QStringLiteral("$73 days"), backupGroup);
    daysLabel->setObjectName(QStringLiteral("1261"));
    auto* folderLabel =
        new QLabel(QStringLiteral("$883 Specify a path where to create CV_CONFIG directory with configuration:"), backupGroup);
    folderLabel->setObjectName(QStringLiteral("1221"));
    m_folder = new QLineEdit(backupGroup);
    m_folder->setObjectName(QString::number(ID_FOLDER));
    // Lets eventFilter see the field lose focus, which is when a typed path is normalised.
    m_folder->installEventFilter(this);
    folderLabel->setBuddy(m_folder);
    m_browse = NewIconButton(backupGroup, ID_BROWSE, "$134 Browse", 8025, 20, 13);
    CTrackLookButton* runBackup = NewIconButton(backupGroup, ID_RUN_BACKUP, "$881 Click here to run BackUp tool", 266, 20, 14);

    auto* updateGroup = new QGroupBox(this);
    updateGroup->setObjectName(QStringLiteral("1029"));
    m_backgroundUpdate = NewCheckBox(updateGroup, ID_BACKGROUND_UPDATE, "$1460 Enable background live auto-update of Calvoro.");
    m_bandwidthLabel = new QLabel(
        QStringLiteral("$1461 When downloading updates in background limit bandwitch to kb/s (0 - no limit):"), updateGroup);
    m_bandwidthLabel->setObjectName(QString::number(ID_BANDWIDTH_LABEL));
    m_bandwidthLabel->setWordWrap(true);
    m_bandwidth = new QSpinBox(updateGroup);
    m_bandwidth->setObjectName(QString::number(ID_BANDWIDTH));
    m_bandwidth->setRange(0, INT_MAX);
    m_bandwidth->setMinimumWidth(90);
    m_bandwidthLabel->setBuddy(m_bandwidth);
    CTrackLookButton* runUpgrade = NewIconButton(updateGroup, ID_RUN_UPGRADE, "$390 Click HERE to start upgrade check!", 266, 20, 14);

    auto* backupLayout = new QGridLayout(backupGroup);
    backupLayout->addWidget(m_autoBackup, 0, 0);
    backupLayout->addWidget(m_days, 0, 1);
    backupLayout->addWidget(daysLabel, 0, 2);
    backupLayout->addWidget(folderLabel, 1, 0, 1, 3);
    backupLayout->addWidget(m_folder, 2, 0, 1, 2);
    backupLayout->addWidget(m_browse, 2, 2);
    backupLayout->addWidget(runBackup, 3, 0, 1, 3);
    backupLayout->setColumnStretch(0, 1);
    auto* updateLayout = new QGridLayout(updateGroup);
    updateLayout->addWidget(m_backgroundUpdate, 0, 0, 1, 2);
    updateLayout->addWidget(m_bandwidthLabel, 1, 0);
    updateLayout->addWidget(m_bandwidth, 1, 1);
    updateLayout->addWidget(runUpgrade, 2, 0, 1, 2);
    updateLayout->setColumnStretch(0, 1);
    updateLayout->setRowStretch(3, 1);

    QPushButton* apply = AddApplyButton();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(backupGroup);
    layout->addWidget(updateGroup, 1);
    layout->addWidget(apply, 0, Qt::AlignRight);
}

// Backslashes are turned round first, so one search and one separator test cover both styles. In
// "D:\Data\CV_CONFIG\old" the name is found at index 8, the first 7 characters "D:/Data" are kept
// and the result is "D:/Data/CV_CONFIG"; "D:/Data" alone gives the same.
QString CSetupOgolneUpgrade::NormaliseBackupFolder(const QString& text)
{
    // The field held at most 309 characters; a longer text is cut and reported.
    WCHAR buffer[MAX_FOLDER + 1] = {};
    // MAX_FOLDER does not count the terminating zero, hence the one extra element.
    vh_strcpyW(buffer, MAX_FOLDER + 1, Wide(text));
    QString folder = QString::fromUtf16(buffer).replace(u'\\', u'/');
    // Must come before the search, or an empty text would turn into "/CV_CONFIG".
    if (folder.isEmpty())
        return folder;
    const qsizetype found = folder.indexOf(kConfigFolder);
    if (found < 0)
        return folder + (folder.endsWith(u'/') ? QString() : QStringLiteral("/")) + kConfigFolder;
    // Cut before the separator in front of the first "CV_CONFIG"; a text that begins with it
    // has nothing before it to keep.
    if (found == 0)
        return kConfigFolder;
    return folder.left(found - 1) + u'/' + kConfigFolder;
}

// If the key cannot be opened, the controls keep what the constructor gave them, so the days field
// stays empty. The snapshot comes last so that it records the loaded values.
void CSetupOgolneUpgrade::OnInitDialog()
{
    CRegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_QUERY_VALUE)) {
        m_bandwidth->setValue(std::max(key.GetInt(u"UPGRADE_Max_kbs", 0), 0));
        // Stored in the negative: 0 or a missing value ticks the box, so background updates are on
        // unless another number is stored.
        m_backgroundUpdate->setChecked(key.GetInt(u"UPGRADE_DoNot_BACKGROUND_CHECK", 0) == 0);
        m_autoBackup->setChecked(key.GetString(u"BACKUP_auto_check").left(259).toInt() == 1);
        const QString days = key.GetString(u"BACKUP_auto_check_days").left(259);
        // A stored text that yields no number above 0 is shown as 5, unlike the 1 that OnCommand
        // puts in while the user edits.
        m_days->setText(WideToInt(Wide(days)) > 0 ? days : QStringLiteral("5"));
        m_folder->setText(key.GetString(u"BACKUP_auto_check_path").left(259));
    }
    EnableBackupControls();
    EnableBandwidthControls();
    TakeSnapshot();
}

// The button that runs the backup tool is left out on purpose of this switch, so a backup can
// still be started by hand while the automatic one is off.
void CSetupOgolneUpgrade::EnableBackupControls()
{
    const bool on = m_autoBackup->isChecked();
    m_days->setEnabled(on);
    m_folder->setEnabled(on);
    m_browse->setEnabled(on);
}

// Disabling does not clear the limit: OnApply still writes the number shown in the spin box.
void CSetupOgolneUpgrade::EnableBandwidthControls()
{
    const bool on = m_backgroundUpdate->isChecked();
    m_bandwidthLabel->setEnabled(on);
    m_bandwidth->setEnabled(on);
}

// The text is set only when it differs, because setText moves the cursor to the end and drops the
// undo history even for an equal text.
void CSetupOgolneUpgrade::NormaliseFolderField()
{
    const QString normalised = NormaliseBackupFolder(m_folder->text());
    if (normalised != m_folder->text())
        m_folder->setText(normalised);
}

bool CSetupOgolneUpgrade::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_folder && event->type() == QEvent::FocusOut)
        NormaliseFolderField();
    // The focus event is passed on, not swallowed: returning true here would keep the line edit
    // from handling its own loss of focus.
    return CSetupModalPage::eventFilter(watched, event);
}

// One buffer carries the current folder in and the chosen one out, and the field changes only when
// BrowseForFolder succeeds. Setting the text from code causes no loss of focus, so the new path is
// normalised here.
void CSetupOgolneUpgrade::OnBrowse()
{
    WCHAR path[MAX_PATH] = {};
    vh_strcpyW(path, MAX_PATH, Wide(m_folder->text()));
    const QString title = LangLine(kBrowseTitleLine);
    if (BrowseForFolder(GetSafeHwnd(), path, MAX_PATH, Wide(title)))
        m_folder->setText(NormaliseBackupFolder(QString::fromUtf16(path)));
}

// Does the page's own work first and then hands every id to the base class, including those
// handled here, so a case must leave with break and not return.
void CSetupOgolneUpgrade::OnCommand(int id)
{
    switch (id) {
    case ID_AUTO_BACKUP:
        EnableBackupControls();
        break;
    case ID_BACKGROUND_UPDATE:
        EnableBandwidthControls();
        break;
    // QString::toInt gives 0 for an empty text and also for a number too large for int, so
    // 99999999999 becomes 1 as well.
    case ID_DAYS:
        // At least one day between backups: an emptied or zero field becomes 1 at once.
        if (m_days->text().toInt() <= 0)
            m_days->setText(QStringLiteral("1"));
        break;
    case ID_BROWSE:
        OnBrowse();
        break;
    case ID_RUN_BACKUP:
        LaunchProgramFromInstallDir(QStringLiteral("BackUp"));
        break;
    case ID_RUN_UPGRADE:
        LaunchProgramFromInstallDir(QStringLiteral("Upgrade"));
        break;
    default:
        break;
    }
    CSetupModalPage::OnCommand(id);
}

// The folder is normalised again because its field may still have the focus, in which case
// eventFilter has not run yet. The writes are chained with &&: the first failure skips the rest,
// while values written before it stay.
BOOL CSetupOgolneUpgrade::OnApply()
{
    NormaliseFolderField();
    CBusyCursor busy(this);
    CRegistryKey key;
    const bool saved =
        key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_SET_VALUE) &&
        key.WriteString(u"UPGRADE_DoNot_BACKGROUND_CHECK", m_backgroundUpdate->isChecked() ? u"0" : u"1") &&
        key.WriteInt(u"UPGRADE_Max_kbs", m_bandwidth->value()) &&
        key.WriteString(u"BACKUP_auto_check", m_autoBackup->isChecked() ? u"1" : u"0") &&
        key.WriteString(u"BACKUP_auto_check_days", Wide(m_days->text())) &&
        key.WriteString(u"BACKUP_auto_check_path", Wide(m_folder->text()));
    busy.Restore();
    return ReportSaved(saved);
}

BOOL CSetupOgolneUpgrade::ApplyOnOk()
{
    return PostApplyCommand();
}

/*
 * Shows the program's start window and keeps the automatic backup's settings in the registry. The
 * constructor builds the widgets, translates them, fills in the stored values and only then
 * connects the signals. Each setting is written as soon as it changes or its field is left, so
 * closing the window has nothing to save. Backup and restore open their own dialogs, after a fresh
 * check that the suite is installed.
 */
#include "backup/CBackUpMainDlg.h"

#include "backup/BackupPaths.h"
#include "backup/CBackUpAboutDlg.h"
#include "backup/CBackUpApp.h"
#include "backup/CBackupDlg.h"
#include "backup/CRestoreDlg.h"
#include "foundation/CLang.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ShellFunctions.h"
#include "foundation/controls/CTrackLookButton.h"
#include "platform/DialogService.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {
QString MainValue(LPCWSTR name)
{
    return GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}
} // namespace

CBackUpMainDlg::CBackUpMainDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("102"));
    // Texts starting with "$" and a number are references that TranslateWindow replaces further
    // down, so a widget with such a text has to be created before that call.
    setWindowTitle(QStringLiteral("$636 BackUp tool for Calvoro."));
    CTrackLookButton* backup = CBackUpApp::MakeButton(this, ID_BACKUP, QStringLiteral("$638 Create backup of Calvoro's configuration"), 133, 29, 16);
    CTrackLookButton* restore = CBackUpApp::MakeButton(this, ID_RESTORE, QStringLiteral("$637 Restore configuration of Calvoro"), 8026, 29, 16);
    m_auto = new QCheckBox(QStringLiteral("$882 Auto backup configuration of Calvoro each:"), this);
    m_auto->setObjectName(QString::number(ID_AUTO));
    m_days = new QLineEdit(this);
    m_days->setObjectName(QString::number(ID_DAYS));
    auto* daysLabel = new QLabel(QStringLiteral("$73 days"), this);
    auto* folderLabel = new QLabel(QStringLiteral("$883 Specify a path where to create CV_CONFIG directory with configuration:"), this);
    folderLabel->setObjectName(QStringLiteral("1012"));
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QString::number(ID_FOLDER));
    // QLineEdit has no signal for every loss of focus, so the event filter watches for it and
    // calls OnFolderLeft.
    m_folder->installEventFilter(this);
    m_browse = CBackUpApp::MakeButton(this, ID_BROWSE, QStringLiteral("$134 Browse"), 8025, 20, 13);
    CTrackLookButton* help = CBackUpApp::MakeButton(this, ID_HELP, QStringLiteral("$639 Help"), 8009, 20, 16);
    CTrackLookButton* close = CBackUpApp::MakeButton(this, 2, QStringLiteral("$52 Cl&ose"), 8007, 20, 20);

    auto* layout = new QGridLayout(this);
    layout->addWidget(backup, 0, 0, 1, 3);
    layout->addWidget(restore, 1, 0, 1, 3);
    layout->addWidget(m_auto, 2, 0);
    layout->addWidget(m_days, 2, 1);
    layout->addWidget(daysLabel, 2, 2);
    layout->addWidget(folderLabel, 3, 0, 1, 3);
    layout->addWidget(m_folder, 4, 0, 1, 2);
    layout->addWidget(m_browse, 4, 2);
    layout->addWidget(help, 5, 0);
    layout->addWidget(close, 5, 2);

    // The About item of the window's menu.
    auto* about = new QAction(QStringLiteral("About BackUp..."), this);
    about->setObjectName(QString::number(ID_ABOUT));
    connect(about, &QAction::triggered, this, [this] { CBackUpAboutDlg(this).exec(); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setWindowIcon(CBackUpApp::ProgramIcon());

    // A reject called here would be lost, because exec has not started yet. The zero timer
    // delivers it once the dialog's event loop runs, which closes the window at once.
    if (!IsProductInstalled())
        QTimer::singleShot(0, this, &QDialog::reject);
    // The language has to be loaded before the window is translated.
    GetAppLang().Load(MainValue(u"szLanguagePath"));
    GetAppLang().TranslateWindow(this);

    const bool on = MainValue(u"BACKUP_auto_check") == u"1";
    // Set before the signals are connected, so that showing the stored state does not write it
    // back through OnAutoToggled.
    m_auto->setChecked(on);
    m_days->setEnabled(on);
    m_folder->setEnabled(on);
    m_browse->setEnabled(on);
    const int days = MainValue(u"BACKUP_auto_check_days").toInt();
    // A missing, zero or non-numeric value shows as 5. The default is not stored until the user
    // edits the field.
    m_days->setText(days != 0 ? MainValue(u"BACKUP_auto_check_days") : QStringLiteral("5"));
    m_folder->setText(MainValue(u"BACKUP_auto_check_path"));

    connect(backup, &QPushButton::clicked, this, &CBackUpMainDlg::OnBackup);
    connect(restore, &QPushButton::clicked, this, &CBackUpMainDlg::OnRestore);
    connect(help, &QPushButton::clicked, this, &CBackUpMainDlg::OnHelp);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &CBackUpMainDlg::OnBrowse);
    connect(m_auto, &QCheckBox::toggled, this, &CBackUpMainDlg::OnAutoToggled);
    // textEdited fires for the user's typing only, so the setText inside OnDaysChanged does not
    // call it again.
    connect(m_days, &QLineEdit::textEdited, this, &CBackUpMainDlg::OnDaysChanged);
}

bool CBackUpMainDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_folder && event->type() == QEvent::FocusOut)
        OnFolderLeft();
    // The event is passed on, because the field still needs its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void CBackUpMainDlg::OnBackup()
{
    if (IsProductInstalled())
        CBackupDlg(this).exec();
}

void CBackUpMainDlg::OnRestore()
{
    if (!IsProductInstalled())
        return;
    WCHAR path[MAX_PATH] = {};
    const std::u16string start = m_folder->text().toStdU16String();
    // At most MAX_PATH - 1 characters are copied into the zeroed buffer, so the text stays
    // terminated however long the field's content is.
    std::copy_n(start.c_str(), std::min<size_t>(start.size(), MAX_PATH - 1), reinterpret_cast<char16_t*>(path));
    const std::u16string title = LangLine(659).toStdU16String();
    if (!BrowseForFolder(0, path, MAX_PATH, reinterpret_cast<LPCWSTR>(title.c_str())))
        return;
    RestoreFrom(QString::fromUtf16(path));
}

void CBackUpMainDlg::RestoreFrom(const QString& picked)
{
    if (picked.isEmpty())
        return;
    QString folder = picked;
    // CRestoreDlg gets the folder with a closing separator: "/home/u/CV_CONFIG" becomes
    // "/home/u/CV_CONFIG/".
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    if (!IsBackupFolderName(folder)) {
        DialogService::MessageBox(LangLine(658), LangLine(45), MB_OK | MB_ICONERROR);
        return;
    }
    CRestoreDlg(folder, this).exec();
}

void CBackUpMainDlg::OnHelp()
{
    DialogService::MessageBox(LangLine(641), LangLine(639), MB_OK | MB_ICONINFORMATION);
}

void CBackUpMainDlg::OnAutoToggled(bool on)
{
    m_days->setEnabled(on);
    m_folder->setEnabled(on);
    m_browse->setEnabled(on);
    // Written at once, since the dialog has no OK button that could save it later.
    WriteRegString(u"BACKUP_auto_check", on ? QStringLiteral("1") : QStringLiteral("0"), CALVORO_MAIN_KEY,
                   HKEY_CURRENT_USER);
}

void CBackUpMainDlg::OnBrowse()
{
    WCHAR path[MAX_PATH] = {};
    const std::u16string title = LangLine(883).toStdU16String();
    if (!BrowseForFolder(0, path, MAX_PATH, reinterpret_cast<LPCWSTR>(title.c_str())))
        return;
    m_folder->setText(NormaliseAutoBackupFolder(QString::fromUtf16(path)));
    // setText stores nothing by itself. With the focus in the field, leaving it triggers
    // OnFolderLeft, which writes the path to the registry.
    m_folder->setFocus();
}

void CBackUpMainDlg::OnDaysChanged(const QString& text)
{
    bool number = false;
    // toInt gives 0 for text that is no number, so "", "abc", "0" and "-3" all become "1".
    // Emptying the field therefore puts a 1 there immediately.
    if (text.toInt(&number) <= 0 || !number)
        m_days->setText(QStringLiteral("1"));
    // Reads the field again instead of using the argument, which still holds the rejected text
    // after a correction.
    WriteRegString(u"BACKUP_auto_check_days", m_days->text(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void CBackUpMainDlg::OnFolderLeft()
{
    // An empty field is left empty, since normalising it would give "/CV_CONFIG". Stored empty,
    // the path makes RunAutomaticBackup return without doing anything.
    if (!m_folder->text().isEmpty())
        m_folder->setText(NormaliseAutoBackupFolder(m_folder->text()));
    WriteRegString(u"BACKUP_auto_check_path", m_folder->text(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

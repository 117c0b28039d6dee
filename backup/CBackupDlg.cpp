/*
 * Lets the user tick parts and name a target folder, then backs the parts up into a CV_CONFIG
 * folder below it. The constructor stores an Item number in every row; accept reads the numbers of
 * the ticked rows back and hands them to RunBackup, so the rows may be reordered or reworded
 * freely. The folder text goes through WithSeparator when it is edited, picked or used, which lets
 * the code append the folder name directly. The registry value LastBackupPath carries the folder
 * from one run to the next.
 */
#include "backup/CBackupDlg.h"

#include "backup/BackupSteps.h"
#include "backup/CBackUpApp.h"
#include "foundation/CBusyCursor.h"
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ShellFunctions.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace BackupLayout;

namespace {
// The items as the list shows them.
constexpr Item kListed[] = {Reminders, Filters, Configuration, PluginsAndKillList, EmailMessages, AddressBook, Emoticons};

// Either slash counts as an ending, so a typed "C:\x\" stays as it is while "C:/x" becomes
// "C:/x/".
QString WithSeparator(const QString& folder)
{
    return folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}
} // namespace

CBackupDlg::CBackupDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("129"));
    setWindowTitle(QStringLiteral("$652 BackUp tool - storing configuration to file."));
    setWindowIcon(CBackUpApp::ProgramIcon());
    SetBackupSilent(false);
    auto* itemsGroup = new QGroupBox(QStringLiteral("$653 Select components to backup:"), this);
    itemsGroup->setObjectName(QStringLiteral("1011"));
    m_tree = new QTreeWidget(itemsGroup);
    m_tree->setObjectName(QString::number(ID_TREE));
    m_tree->setHeaderHidden(true);
    for (Item item : kListed) {
        auto* row = new QTreeWidgetItem(m_tree, {ItemText(item)});
        row->setData(0, Qt::UserRole, int(item));
        row->setCheckState(0, Qt::Unchecked);
    }
    auto* folderGroup = new QGroupBox(
        QStringLiteral("$654 Enter PATH where application should create subdirectory with files you want to backup:"), this);
    folderGroup->setObjectName(QStringLiteral("1010"));
    m_folder = new QLineEdit(folderGroup);
    m_folder->setObjectName(QString::number(ID_FOLDER));
    // Leaving the field sends FocusOut through eventFilter, which completes the path.
    m_folder->installEventFilter(this);
    QString last = GetRegString(u"LastBackupPath", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    m_folder->setText(last.isEmpty() ? WithSeparator(QDir::homePath()) : last);
    CTrackLookButton* browse = CBackUpApp::MakeButton(folderGroup, ID_BROWSE, QString(), 8025, 20, 13);
    CTrackLookButton* ok = CBackUpApp::MakeButton(this, 1, QStringLiteral("$50 &OK"), CTrackLookButton::ICON_OK, 20, 10);
    CTrackLookButton* cancel = CBackUpApp::MakeButton(this, 2, QStringLiteral("$51 &Cancel"), CTrackLookButton::ICON_CANCEL, 20, 20);

    (new QVBoxLayout(itemsGroup))->addWidget(m_tree);
    auto* folderLayout = new QGridLayout(folderGroup);
    folderLayout->addWidget(m_folder, 0, 0);
    folderLayout->addWidget(browse, 0, 1);
    auto* layout = new QGridLayout(this);
    layout->addWidget(itemsGroup, 0, 0, 1, 3);
    layout->addWidget(folderGroup, 1, 0, 1, 3);
    layout->addWidget(ok, 2, 1);
    layout->addWidget(cancel, 2, 2);
    layout->setColumnStretch(0, 1);
    GetAppLang().TranslateWindow(this);
    CBackUpApp::FitTreeToItems(m_tree);

    connect(browse, &QPushButton::clicked, this, &CBackupDlg::OnBrowse);
    connect(ok, &QPushButton::clicked, this, &CBackupDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool CBackupDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only watched, not swallowed: the base class's answer is returned so that the
    // field still handles losing the focus.
    if (watched == m_folder && event->type() == QEvent::FocusOut)
        m_folder->setText(WithSeparator(m_folder->text()));
    return QDialog::eventFilter(watched, event);
}

void CBackupDlg::OnBrowse()
{
    WCHAR path[MAX_PATH] = {};
    // Without a picked folder the text already in the field stays.
    if (!BrowseForFolder(0, path, MAX_PATH, nullptr))
        return;
    QString picked = WithSeparator(QString::fromUtf16(path));
    // Picking an existing CV_CONFIG means its parent, because accept adds that name itself:
    // "/home/a/CV_CONFIG/" becomes "/home/a/". Otherwise the backup would land in
    // CV_CONFIG/CV_CONFIG. The match needs the separator added just before.
    picked.remove(kFolderName + u'/');
    m_folder->setText(picked);
}

void CBackupDlg::accept()
{
    CBusyCursor busy(this);
    // Completed again here, so that OK does not depend on the field having lost the focus first.
    const QString base = WithSeparator(m_folder->text());
    // Stored before the folder is made, so even a path that fails below is offered next time.
    WriteRegString(u"LastBackupPath", base, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const QString folder = base + kFolderName;
    if (!QDir().mkpath(folder)) {
        ShowBackupMessage(QStringLiteral("Can't create config directory"));
        return;
    }
    // With nothing ticked the list stays empty and RunBackup is still called.
    std::vector<Item> items;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (m_tree->topLevelItem(i)->checkState(0) == Qt::Checked)
            items.push_back(Item(m_tree->topLevelItem(i)->data(0, Qt::UserRole).toInt()));
    }
    const QStringList failed = RunBackup(QDir::cleanPath(folder), items);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the folder name is
    // not taken for a place marker.
    if (failed.isEmpty())
        ShowBackupMessage(LangLine(656) + folder + LangLine(657));
    else
        ShowBackupMessage(QStringLiteral("The backup in %1 is not complete. These parts could not be backed up:\n\n%2")
                              .arg(folder, failed.join(u'\n')));
    // Reached after an incomplete backup too: the message has named the failed parts by then.
    QDialog::accept();
}

/*
 * Offers the parts found in one backup folder and restores the ticked ones. The constructor looks
 * for each part's entry and adds a row only if it can be read; accept then works in a fixed order:
 * wait for the main program to end, collect the ticked parts, check the backup, restore. The check
 * has to come before the restore, as it is what keeps a damaged backup from being restored
 * halfway.
 */
#include "backup/CRestoreDlg.h"

#include "backup/CBackUpApp.h"
#include "backup/RestoreSteps.h"
#include "foundation/CBusyCursor.h"
#include "foundation/CLang.h"
#include "foundation/SingleInstanceLock.h"
#include "foundation/controls/CTrackLookButton.h"
#include "platform/DialogService.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace BackupLayout;

namespace {
// Ties a list row to the entry in the backup folder whose presence decides whether the row
// appears.
struct Offer {
    Item item;
    QString entry; // empty: always offered
};
} // namespace

CRestoreDlg::CRestoreDlg(const QString& folder, QWidget* parent) : QDialog(parent), m_folder(QDir::cleanPath(folder))
{
    setObjectName(QStringLiteral("130"));
    setWindowTitle(QStringLiteral("$644 BackUp tool - restoring backed up configuration."));
    setWindowIcon(CBackUpApp::ProgramIcon());
    auto* group = new QGroupBox(QStringLiteral("$645 Select components to restore:"), this);
    group->setObjectName(QStringLiteral("1009"));
    m_tree = new QTreeWidget(group);
    m_tree->setObjectName(QString::number(ID_TREE));
    m_tree->setHeaderHidden(true);
    // Configuration has no single entry to look for, since it is spread over the several files of
    // kKeyExports.
    const Offer offers[] = {{Reminders, kReminders},   {Filters, kFilters},         {Configuration, QString()},
                            {PluginsAndKillList, kPlugins}, {EmailMessages, kEmailMessages}, {AddressBook, kAddressBook},
                            {Emoticons, kEmoticons}};
    for (const Offer& offer : offers) {
        if (!offer.entry.isEmpty()) {
            // The search ignores case, so a backup whose names changed case while being copied is
            // still recognised.
            const QString found = FindBackupEntry(m_folder, offer.entry);
            if (found.isEmpty() || !QFileInfo(found).isReadable())
                continue;
        }
        auto* row = new QTreeWidgetItem(m_tree, {ItemText(offer.item)});
        // Rows can be missing, so a row's position says nothing about its part; accept relies on
        // this number instead.
        row->setData(0, Qt::UserRole, int(offer.item));
        row->setCheckState(0, Qt::Unchecked);
    }
    CTrackLookButton* ok = CBackUpApp::MakeButton(this, 1, QStringLiteral("$50 &OK"), CTrackLookButton::ICON_OK, 20, 10);
    CTrackLookButton* cancel = CBackUpApp::MakeButton(this, 2, QStringLiteral("$51 &Cancel"), CTrackLookButton::ICON_CANCEL, 20, 20);
    (new QVBoxLayout(group))->addWidget(m_tree);
    auto* layout = new QGridLayout(this);
    layout->addWidget(group, 0, 0, 1, 3);
    layout->addWidget(ok, 1, 1);
    layout->addWidget(cancel, 1, 2);
    layout->setColumnStretch(0, 1);
    GetAppLang().TranslateWindow(this);
    CBackUpApp::FitTreeToItems(m_tree);
    connect(ok, &QPushButton::clicked, this, &CRestoreDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returning without QDialog::accept keeps the dialog open; that happens when the user cancels the
// wait or the check finds a problem.
void CRestoreDlg::accept()
{
    // A running main program would write its old settings back when it ends.
    while (SingleInstanceLock::IsHeldElsewhere(QString::fromLatin1(SingleInstanceLock::MAIN_PROGRAM_LOCK_NAME))) {
        // OK only tests the lock again, so the restore cannot start until the main program has let
        // go of it.
        if (DialogService::MessageBox(LangLine(446), LangLine(46), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return;
    }
    std::vector<Item> items;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (m_tree->topLevelItem(i)->checkState(0) == Qt::Checked)
            items.push_back(Item(m_tree->topLevelItem(i)->data(0, Qt::UserRole).toInt()));
    }
    // Created after the waiting loop, so the pointer is not shown as busy while the user is being
    // asked.
    CBusyCursor busy(this);
    // An empty answer means no problem; any other text is shown as it is, and nothing has been
    // changed yet.
    const QString problem = CheckBackup(m_folder, items);
    if (!problem.isEmpty()) {
        DialogService::MessageBox(problem, LangLine(45), MB_OK | MB_ICONERROR);
        return;
    }
    const QStringList failed = RunRestore(m_folder, items);
    if (failed.isEmpty())
        DialogService::MessageBox(LangLine(94), LangLine(404), MB_OK | MB_ICONINFORMATION);
    else
        DialogService::MessageBox(QStringLiteral("These parts could not be restored completely:\n\n%1\n\n%2")
                                      .arg(failed.join(u'\n'), LangLine(94)),
                                  LangLine(404), MB_OK | MB_ICONWARNING);
    // Closes after a partial restore as well, once the failed parts have been listed.
    QDialog::accept();
}

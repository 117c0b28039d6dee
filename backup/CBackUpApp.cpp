/*
 * Chooses between the silent backup and the main dialog, and supplies the dialogs with buttons of
 * one look. InitInstance has to run before a button is made, since MakeButton takes the
 * arrangement it stores.
 */
#include "backup/CBackUpApp.h"

#include "backup/BackupSteps.h"
#include "backup/CBackUpMainDlg.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ResourceStore.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QStyle>
#include <QTreeWidget>

namespace {
// Holds the default 1 until InitInstance has read the setting; later changes to the registry show
// only after a restart.
int g_arrangement = 1;
}

CBackUpApp::CBackUpApp(const QStringList& arguments) : m_arguments(arguments) {}

int CBackUpApp::ButtonArrangement()
{
    return g_arrangement;
}

bool CBackUpApp::IsAutomaticRun(const QStringList& arguments)
{
    bool number = false;
    // Only the first argument counts, and it is compared as a number: " 1 " and "01" pass, "1x"
    // does not.
    return !arguments.isEmpty() && arguments.first().trimmed().toInt(&number) == 1 && number;
}

int CBackUpApp::InitInstance()
{
    g_arrangement = ReadRegInt(u"_Setup_ogolne_center_text_in_buttons", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0 ? 4 : 1;
    if (IsAutomaticRun(m_arguments)) {
        RunAutomaticBackup();
        return 0;
    }
    CBackUpMainDlg dialog;
    dialog.exec();
    return 0;
}

CTrackLookButton* CBackUpApp::MakeButton(QWidget* parent, int id, const QString& text, unsigned icon, int width,
                                         int height)
{
    auto* button = new CTrackLookButton(text, parent);
    button->setObjectName(QString::number(id));
    button->SetIcon(icon, width, height);
    button->SetAlign(g_arrangement);
    return button;
}

void CBackUpApp::FitTreeToItems(QTreeWidget* tree)
{
    tree->resizeColumnToContents(0);
    // Frame and scroll bar are added to the column, so a vertical scroll bar does not cover the
    // ends of the texts.
    tree->setMinimumWidth(tree->columnWidth(0) + 2 * tree->frameWidth()
                          + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

QIcon CBackUpApp::ProgramIcon()
{
    return QIcon(ResourcePath(128, QStringLiteral("ICON"), QString::fromUtf16(kMainProgramResources)));
}

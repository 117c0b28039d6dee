/*
 * Builds a fixed About box from the program icon, two lines of text and an OK button, with no
 * state of its own.
 */
#include "backup/CBackUpAboutDlg.h"

#include "backup/CBackUpApp.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

CBackUpAboutDlg::CBackUpAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QStringLiteral("About BackUp"));
    auto* icon = new QLabel(this);
    // The icon comes from CBackUpApp, so the box and the main window show the same picture.
    icon->setPixmap(CBackUpApp::ProgramIcon().pixmap(32, 32));
    auto* name = new QLabel(QStringLiteral("BackUp for Calvoro, version %1").arg(QStringLiteral(CALVORO_VERSION)), this);
    auto* purpose = new QLabel(QStringLiteral("Backs up and restores the settings and data of Calvoro."), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QGridLayout(this);
    // The icon spans both text rows, and the button row spans both columns.
    layout->addWidget(icon, 0, 0, 2, 1);
    layout->addWidget(name, 0, 1);
    layout->addWidget(purpose, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
}

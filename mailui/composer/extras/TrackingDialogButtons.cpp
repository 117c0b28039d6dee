/*
 * Builds a row of three buttons under a dialog and connects their clicks. The first and last end
 * the dialog through accept and reject; the middle one opens the online panel and leaves the
 * dialog running.
 */
#include "mailui/composer/extras/TrackingDialogButtons.h"

#include "foundation/controls/CTrackLookButton.h"
#include "mailui/composer/extras/OnlineBridge.h"

#include <QDialog>
#include <QHBoxLayout>

namespace {
// The row must already have its layout, because the button is added through row->layout(), which
// is null before that.
CTrackLookButton* AddButton(QWidget* row, const QString& text, const char* id, UINT icon, int width, int height)
{
    auto* button = new CTrackLookButton(text, row);
    button->setObjectName(QLatin1String(id));
    button->SetIcon(icon, width, height);
    row->layout()->addWidget(button);
    return button;
}
} // namespace

QWidget* MakeTrackingButtons(QDialog* dialog)
{
    auto* row = new QWidget(dialog);
    row->setObjectName(QStringLiteral("buttons"));
    // Constructing the layout with the row installs it there, which AddButton relies on.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    CTrackLookButton* ok = AddButton(row, QStringLiteral("$50 OK"), "1", CTrackLookButton::ICON_OK, 20, 10);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    CTrackLookButton* online = AddButton(row, QStringLiteral("$1540 CVOnline service"), "1436", 8047, 20, 16);
    QObject::connect(online, &QPushButton::clicked, dialog, [] { OnlineShowControlPanel(TheOnlineLogin()); });
    CTrackLookButton* cancel =
        AddButton(row, QStringLiteral("$51 Cancel"), "2", CTrackLookButton::ICON_CANCEL, 20, 16);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

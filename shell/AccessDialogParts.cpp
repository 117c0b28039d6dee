/*
 * Builds the entry field and buttons common to the password dialogs and makes such a dialog wide
 * enough for its title. The controls get numeric object names, by which they can be found as
 * control numbers. FitWindowTitle takes its width from TitleBarWidth, which in turn measures the
 * text from DisplayedWindowTitle, so a change to the displayed title carries through to the
 * layout.
 */
#include "shell/AccessDialogParts.h"

#include "foundation/CResizableDialog.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>

namespace {
// Room for the window icon and the minimise, maximise and close buttons of a title bar.
constexpr int kTitleBarControlsWidth = 140;
} // namespace

QLineEdit* AddAccessEntryField(CResizableDialog* dialog, bool hidden)
{
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("1009"));
    if (hidden)
        field->setEchoMode(QLineEdit::Password);
    return field;
}

QDialogButtonBox* AddAccessButtons(CResizableDialog* dialog, bool withCancel)
{
    auto* buttons = new QDialogButtonBox(dialog);
    // Made without a parent: the button box takes ownership when the button is added.
    auto* ok = new CTrackLookButton(QStringLiteral("$50 OK"));
    ok->SetIcon(CTrackLookButton::ICON_OK, 20, 10);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &CResizableDialog::accept);
    if (withCancel) {
        auto* cancel = new CTrackLookButton(QStringLiteral("$51 Cancel"));
        cancel->SetIcon(CTrackLookButton::ICON_CANCEL, 20, 16);
        buttons->addButton(cancel, QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("2"));
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &CResizableDialog::reject);
    }
    return buttons;
}

QString DisplayedWindowTitle(const QWidget* window)
{
    QString title = window->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    // "Settings" is shown as "Settings", a dash and the program's name; a title that already ends
    // with the name stays as it is, and an empty title becomes the name alone, without the dash.
    if (!program.isEmpty() && !title.endsWith(program))
        title += (title.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + program;
    return title;
}

int TitleBarWidth(const QWidget* window)
{
    // Title bars commonly draw their text in bold.
    QFont bold = window->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(DisplayedWindowTitle(window)) + kTitleBarControlsWidth;
}

void FitWindowTitle(CResizableDialog* dialog)
{
    dialog->setMinimumWidth(std::max(dialog->minimumWidth(), TitleBarWidth(dialog)));
    // A fixed-size layout sets the window's size from its own hint: it gets room too.
    QLayout* layout = dialog->layout();
    if (!layout)
        return;
    const QMargins margins = layout->contentsMargins();
    // The spacer sits inside the margins, so they are taken off: a title of 300 pixels needs 440
    // with the buttons, and with margins of 9 on each side the spacer is 422 wide.
    const int width = TitleBarWidth(dialog) - margins.left() - margins.right();
    auto* room = new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // In a grid the spacer gets a new row across all columns, so that its width is not forced on a
    // single column.
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
    else
        layout->addItem(room);
}

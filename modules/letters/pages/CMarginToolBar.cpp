/*
 * Builds a bar from a button list, naming each action after its command id so that Action can find
 * it, and emits Command with that id on a click.
 */
#include "modules/letters/pages/CMarginToolBar.h"

#include "foundation/CLang.h"
#include "modules/letters/pagebase/CFoliosetApp.h"

#include <QAction>

CMarginToolBar::CMarginToolBar(const QList<Button>& buttons, QWidget* parent)
    : QToolBar(parent)
{
    setIconSize(QSize(16, 15));
    for (const Button& button : buttons) {
        if (button.id == 0) {
            addSeparator();
            continue;
        }
        QAction* action = addAction(button.text);
        action->setObjectName(QString::number(button.id));
        action->setCheckable(button.checkable);
        int line = 0;
        QString fallback;
        const int kind = ResolveTextRef(button.tooltip, line, fallback);
        // Only kind 1 is looked up in the language file; an empty result or another kind uses the
        // fallback.
        const QString tip = kind == 1 ? CFoliosetApp::Lang().GetText(line) : QString();
        action->setToolTip(tip.isEmpty() ? fallback : tip);
        const int id = button.id;
        connect(action, &QAction::triggered, this, [this, id] { emit Command(id); });
    }
}

// Null for an id that is not on the bar.
QAction* CMarginToolBar::Action(int id) const
{
    return findChild<QAction*>(QString::number(id));
}

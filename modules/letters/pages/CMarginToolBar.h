#pragma once
// A formatting bar of the letter composer's pages: buttons under their command ids with
// tooltips from the language file; the page keeps the checked states in step with the
// editor's selection.
#include <QToolBar>

class QAction;

class CMarginToolBar : public QToolBar {
    Q_OBJECT
public:
    struct Button {
        int id;             // 0: a separator
        QString text;       // the button's face
        QString tooltip;    // a text reference; empty: no tooltip
        bool checkable = false;
    };

    CMarginToolBar(const QList<Button>& buttons, QWidget* parent);
    QAction* Action(int id) const;

signals:
    void Command(int id);
};

/*
 * Steps the number in a line edit with two arrow buttons, keeping no value of its own: the edit's
 * text is read and rewritten at each step, so typing and stepping mix freely.
 */
#include "plugins/calendar/dialogs/CSpinButtonCtrl.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

CSpinButtonCtrl::CSpinButtonCtrl(QLineEdit* buddy, int lowest, int highest, QWidget* parent)
    : QWidget(parent)
    , m_buddy(buddy)
    , m_lowest(lowest)
    , m_highest(highest)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const Qt::ArrowType arrow : {Qt::UpArrow, Qt::DownArrow}) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        // The arrows take no focus, so a click does not end the typing in the edit.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
        connect(button, &QToolButton::clicked, this, [this, arrow] { Step(arrow == Qt::UpArrow ? 1 : -1); });
        layout->addWidget(button);
    }
}

void CSpinButtonCtrl::Step(int delta)
{
    bool number = false;
    const qlonglong value = m_buddy->text().toLongLong(&number);
    // A value outside the range is brought in before the step: with 1 to 99999, 500000 down gives
    // 99998, and an empty edit up gives 2.
    const qlonglong from = number ? std::clamp<qlonglong>(value, m_lowest, m_highest) : m_lowest;
    m_buddy->setText(QString::number(std::clamp<qlonglong>(from + delta, m_lowest, m_highest)));
}

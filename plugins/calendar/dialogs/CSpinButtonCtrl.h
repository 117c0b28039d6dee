#pragma once
// The small up and down arrows beside a digits-only edit: each click adds or takes one from
// the edit's number, kept within the range. Text that is no number counts as the lowest
// value of the range.
#include <QWidget>

class QLineEdit;
class QToolButton;

class CSpinButtonCtrl : public QWidget {
public:
    CSpinButtonCtrl(QLineEdit* buddy, int lowest, int highest, QWidget* parent = nullptr);

    int Lowest() const { return m_lowest; }
    int Highest() const { return m_highest; }
    void Step(int delta);

private:
    QLineEdit* m_buddy;
    int m_lowest;
    int m_highest;
};

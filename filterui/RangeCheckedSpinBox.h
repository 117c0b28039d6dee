#pragma once
// A number field that takes any integer while typing and checks its limits when the
// dialog's values are taken, with the usual "enter a number between" message, so a value
// out of range is shown to the user instead of being silently clamped.
#include <QSpinBox>

class RangeCheckedSpinBox : public QSpinBox {
    Q_OBJECT
public:
    RangeCheckedSpinBox(int minimum, int maximum, QWidget* parent = nullptr);

    // TRUE inside the limits; otherwise shows the range message, focuses the field and
    // gives FALSE.
    bool CheckRange();

private:
    int m_minimum;
    int m_maximum;
};

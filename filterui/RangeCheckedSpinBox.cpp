/*
 * Opens the base spin box to all integers and compares its value with the two stored limits in
 * CheckRange.
 */
#include "filterui/RangeCheckedSpinBox.h"

#include "foundation/controls/IntegerRangeMessage.h"

#include <limits>

RangeCheckedSpinBox::RangeCheckedSpinBox(int minimum, int maximum, QWidget* parent)
    : QSpinBox(parent), m_minimum(minimum), m_maximum(maximum)
{
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
}

bool RangeCheckedSpinBox::CheckRange()
{
    // Brings value() up to date with the typed text before comparing.
    interpretText();
    if (value() >= m_minimum && value() <= m_maximum)
        return true;
    ShowIntegerRangeMessage(m_minimum, m_maximum);
    setFocus();
    selectAll();
    return false;
}

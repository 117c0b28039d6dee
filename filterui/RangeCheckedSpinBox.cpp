#include "filterui/RangeCheckedSpinBox.h"

#include "foundation/LangLine.h"
#include "platform/DialogService.h"

#include <limits>

namespace {
constexpr int kLangRange = 9460;
}

RangeCheckedSpinBox::RangeCheckedSpinBox(int minimum, int maximum, QWidget* parent)
    : QSpinBox(parent), m_minimum(minimum), m_maximum(maximum)
{
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
}

bool RangeCheckedSpinBox::CheckRange()
{
    interpretText();
    if (value() >= m_minimum && value() <= m_maximum)
        return true;
    QString text = LangLine(kLangRange);
    for (const int limit : {m_minimum, m_maximum}) {
        const qsizetype at = text.indexOf(QStringLiteral("%d"));
        if (at >= 0)
            text.replace(at, 2, QString::number(limit));
    }
    DialogService::MessageBox(text,
                              QString(), MB_OK | MB_ICONWARNING);
    setFocus();
    selectAll();
    return false;
}

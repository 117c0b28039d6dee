#include "foundation/controls/MakeLightCaption.h"

#include "foundation/SystemColors.h"
#include "foundation/controls/CGradientStatic.h"

#include <algorithm>

void MakeLightCaption(CGradientStatic* caption, int heightDelta, double factor)
{
    if (caption == nullptr)
        return;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const auto darken = [factor](int channel) { return int(channel * (1.0 - factor)); };
    const COLORREF darker = RGB(darken(face & 0xFF), darken((face >> 8) & 0xFF), darken((face >> 16) & 0xFF));
    caption->SetColours(face, darker, caption->GetTextColour());
    caption->SetVertical(TRUE);
    // A caption not yet laid out has only its fixed or its natural height.
    int height = caption->sizeHint().height();
    if (caption->minimumHeight() == caption->maximumHeight())
        height = caption->maximumHeight();
    else if (caption->testAttribute(Qt::WA_Resized))
        height = caption->height();
    caption->setFixedHeight(std::max(0, height + heightDelta));
}

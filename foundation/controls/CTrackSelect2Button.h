#pragma once
// A hot-tracking button that paints a drop-down arrow in its rightmost 22 pixels but
// clicks as one button (the owner opens its menu on the click).
#include "foundation/controls/CTrackLookButton.h"

class CTrackSelect2Button : public CTrackLookButton {
    Q_OBJECT
public:
    using CTrackLookButton::CTrackLookButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

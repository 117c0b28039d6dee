#pragma once
// A hot-tracking button that paints a drop-down arrow in its rightmost 22 pixels but
// clicks as one button (the owner opens its menu on the click).
#include "foundation/controls/CTrackLookButton.h"

class CTrackSelect2Button : public CTrackLookButton {
    Q_OBJECT
public:
    explicit CTrackSelect2Button(QWidget* parent = nullptr);
    CTrackSelect2Button(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

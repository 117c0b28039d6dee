#pragma once
// A text drawn on the face of a hot toolbar button of the desktop style, centred a little
// below its top; a plain text while the suite draws without the desktop style.
#include <QLabel>

namespace LiveUpdate {

class CNiceStatic : public QLabel {
    Q_OBJECT
public:
    static constexpr int TEXT_TOP = 16;
    static constexpr int MAX_TEXT = 254;

    explicit CNiceStatic(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace LiveUpdate

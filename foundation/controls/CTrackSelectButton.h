#pragma once
// A hot-tracking button split in two: the main part clicks as usual, the strip of the
// rightmost 22 pixels with its arrow sends the drop-down message the owner chose.
#include "foundation/controls/CTrackLookButton.h"

class CTrackSelectButton : public CTrackLookButton {
    Q_OBJECT
public:
    static constexpr int STRIP_WIDTH = 22;

    explicit CTrackSelectButton(QWidget* parent = nullptr);
    CTrackSelectButton(const QString& text, QWidget* parent = nullptr);

    // What releasing the mouse over the strip sends; message 0 sends nothing.
    void SetDropDownMessage(UINT message, LPARAM lParam, WPARAM wParam);

    // Whether a point of a press, or of a move or release, lies on the main part.
    static bool PressHitsMain(int x, int width) { return x < width - (STRIP_WIDTH - 1); }
    static bool PointHitsMain(int x, int width) { return x < width - STRIP_WIDTH; }

    int GetStripEdge() const { return m_stripEdge; }
    bool IsStripPressed() const { return m_stripPressed; }

signals:
    void DropDownMessage(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PressStrip();
    void MoveOver(int x, bool leftDown);

    UINT m_dropDownMessage = 0;
    WPARAM m_dropDownWParam = 0;
    LPARAM m_dropDownLParam = 0;
    int m_stripEdge = EDGE_FLAT;
    bool m_stripPressed = false;
};

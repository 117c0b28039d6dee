#pragma once
// The suite's push button: an icon and a text that light up while the mouse is over it.
// Flat, it shows a lighter face and a raised edge under the mouse and a darker face and a
// sunken edge while pressed; styled, the desktop style draws it as a toolbar button or an
// ordinary push button. Its icon is grey until the mouse is over it or it is selected.
// A click is the clicked() signal.
#include "platform/WinTypes.h"

#include <QImage>
#include <QPushButton>
#include <QTimer>

class CTrackLookButton : public QPushButton {
    Q_OBJECT
public:
    // Hover states.
    static constexpr int HOVER_NONE = 0;
    static constexpr int HOVER_PRESSED = 1;
    static constexpr int HOVER_OVER = 2;
    static constexpr int TOOLTIP_DELAY_MS = 250;
    // The program's icons of the confirming and the cancelling buttons.
    static constexpr UINT ICON_OK = 173;
    static constexpr UINT ICON_CANCEL = 8007;

    explicit CTrackLookButton(QWidget* parent = nullptr);
    CTrackLookButton(const QString& text, QWidget* parent = nullptr);

    // The icon resource of the main program, cut to width by height; id 0 removes the
    // icon. FALSE when the images cannot be made.
    BOOL SetIcon(UINT iconId, int width, int height);
    // The same for a picture already loaded.
    BOOL SetIconImage(const QImage& icon, int width, int height);
    // 0 text then icon; 1 icon left, text left; 2 icon above centred text; 3 text above
    // icon; 4 icon left, text centred; 5 icon left, text right.
    void SetAlign(int arrangement);
    int GetAlign() const { return m_arrangement; }
    void SetTooltipText(const QString& text);
    void SetContentOffsets(int left, int right);
    void SetSelected(BOOL selected);
    BOOL IsSelected() const { return m_selected; }
    void SetLatched(BOOL latched);
    BOOL IsLatched() const { return m_latched; }
    void SetNoTheme(BOOL noTheme);
    // -1 follows the process-wide choice, 0 the push-button look, other values the toolbar look.
    void SetThemeClass(int selector);
    int GetHoverState() const { return m_hover; }
    bool IsPressed() const { return m_pressed; }

    // The process-wide look, read from the settings by every new button; the appearance
    // page sets it at once.
    static BOOL UsesVisualStyles() { return s_useVisualStyles; }
    static BOOL UsesToolbarClass() { return s_toolbarClass; }
    static void SetUseVisualStyles(BOOL use);
    static void SetUseToolbarClass(BOOL toolbar);

    // The face colour moved by shift on all channels by one amount that keeps every
    // channel in 0..255; a shift outside -255..255 leaves the colour.
    static COLORREF ShiftFaceColour(COLORREF colour, int shift);
    // The grey of a pixel: 0.299 red + 0.587 green + 0.114 blue, truncated.
    static int GreyLevel(QRgb pixel);
    static bool IsKeyColour(QRgb pixel);
    // The icon as drawn: key pixels left out, the others grey when asked.
    static QImage PrepareImage(const QImage& image, bool grey);

    const QImage& NormalImage() const { return m_normalImage; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    COLORREF HoverColour() const { return m_hoverColour; }
    COLORREF PressedColour() const { return m_pressedColour; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

    // The steps of the painting, for the variants that add to it.
    bool UsesThemeNow() const;
    void DrawButton(QPainter& painter);
    // The face colour for the current state (pressed, hovered or plain).
    QColor FaceColour(bool pressed, bool hovered) const;
    void DrawEdge(QPainter& painter, const QRect& rect, int edge) const;
    // A downward arrow of five rows next to the right edge, moved by shift.
    static void DrawDropDownArrow(QPainter& painter, const QRect& item, int shift, const QColor& colour);
    int ThemeState() const;
    QString ThemeClass() const;

    // The base mouse handling, which the variants run for their main part.
    void BaseMove(bool leftDown);
    void BasePress();
    void BaseRelease(bool inside);
    void BaseLeave();
    void StartTooltipTimer();

    // Edge kinds for DrawEdge.
    static constexpr int EDGE_FLAT = 0;
    static constexpr int EDGE_SUNKEN = 1;
    static constexpr int EDGE_RAISED = 2;

    bool m_pressed = false;
    int m_hover = HOVER_NONE;
    int m_leftOffset = 0;
    int m_rightOffset = 0;
    // Room on the right that the text does not use (the drop-down strip).
    int m_reservedRight = 0;

private:
    void Construct();
    void DrawImage(QPainter& painter, const QRect& iconRect, bool centreHorizontally) const;
    void ShowTooltip();

    QString m_tooltipText;
    QImage m_normalImage;
    QImage m_disabledImage;
    BOOL m_noTheme = FALSE;
    int m_themeClass = -1;
    int m_arrangement = 1;
    BOOL m_selected = FALSE;
    BOOL m_latched = FALSE;
    COLORREF m_hoverColour = 0;
    COLORREF m_pressedColour = 0;
    QTimer m_tooltipTimer;

    static BOOL s_useVisualStyles;
    static BOOL s_toolbarClass;
};

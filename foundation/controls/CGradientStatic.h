#pragma once
// The caption strip at the top of pages and dialogs: a colour gradient (the active caption
// colour to the button face, or the user's own colours) with the text on it.
#include "platform/WinTypes.h"

#include <QLabel>

// It is a label, so that the language table translates a text reference in it.
class CGradientStatic : public QLabel {
    Q_OBJECT
public:
    // Alignments of the text.
    static constexpr int ALIGN_LEFT = 0;
    static constexpr int ALIGN_CENTER = 1;
    static constexpr int ALIGN_RIGHT = 2;

    explicit CGradientStatic(QWidget* parent = nullptr);
    CGradientStatic(const QString& text, QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString GetText() const { return text(); }
    void SwapColours();
    void SetColours(COLORREF left, COLORREF right, COLORREF text);
    COLORREF GetLeftColour() const { return m_left; }
    COLORREF GetRightColour() const { return m_right; }
    COLORREF GetTextColour() const { return m_textColour; }
    void SetAlignment(int alignment);
    void SetSpacing(int pixels);
    // TRUE runs the gradient from top to bottom.
    void SetVertical(BOOL vertical);
    BOOL IsVertical() const { return m_vertical; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ReadColours();

    int m_spacing = 10;
    COLORREF m_left = 0;
    COLORREF m_right = 0;
    COLORREF m_textColour = 0;
    int m_alignment = ALIGN_LEFT;
    BOOL m_vertical = FALSE;
};

/*
 * Paints a label as a two-colour gradient with one line of text. The constructors read the colours
 * once, first the system's and then the user's own if these are switched on in the registry. The
 * setters change the stored values and ask for a repaint, so painting never goes back to the
 * registry.
 */
#include "foundation/controls/CGradientStatic.h"

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/SystemColors.h"

#include <QLinearGradient>
#include <QPainter>

#include <cstring>

CGradientStatic::CGradientStatic(QWidget* parent)
    : QLabel(parent)
{
    ReadColours();
}

CGradientStatic::CGradientStatic(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    ReadColours();
}

void CGradientStatic::ReadColours()
{
    // The system colours are set first, so that every early return below leaves a complete set.
    m_left = GetSysColor(COLOR_ACTIVECAPTION);
    m_right = GetSysColor(COLOR_BTNFACE);
    m_textColour = GetSysColor(COLOR_CAPTIONTEXT);
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_READ))
        return;
    WCHAR buffer[25];
    std::memset(buffer, 0, sizeof buffer);
    // One character less than the buffer holds is offered, so the last zero from memset stays and
    // ends the text even when the stored value has no NUL.
    if (!key.ReadData(u"_COLOR_USE_CUSTOM", buffer, sizeof buffer - sizeof(WCHAR)))
        return;
    // Text that is not a number also reads as 0 and keeps the system colours.
    if (QString::fromUtf16(buffer).toInt() == 0)
        return;
    m_left = COLORREF(key.GetInt(u"_COLOR_LEFT", 0));
    m_right = COLORREF(key.GetInt(u"_COLOR_RIGHT", 0));
    m_textColour = COLORREF(key.GetInt(u"_COLOR_TEXT", 0));
}

void CGradientStatic::SetText(const QString& text)
{
    setText(text);
    update();
}

void CGradientStatic::SwapColours()
{
    std::swap(m_left, m_right);
    update();
}

void CGradientStatic::SetColours(COLORREF left, COLORREF right, COLORREF text)
{
    m_left = left;
    m_right = right;
    m_textColour = text;
    update();
}

void CGradientStatic::SetAlignment(int alignment)
{
    m_alignment = alignment;
    update();
}

void CGradientStatic::SetSpacing(int pixels)
{
    m_spacing = pixels;
    update();
}

void CGradientStatic::SetVertical(BOOL vertical)
{
    m_vertical = vertical;
    update();
}

QSize CGradientStatic::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Room for the spacing is kept on both sides: a text 80 wide with a spacing of 10 asks for
    // 100.
    return QSize(metrics.horizontalAdvance(text()) + 2 * m_spacing, metrics.height() + 8);
}

void CGradientStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    QLinearGradient gradient(client.topLeft(), m_vertical ? client.bottomLeft() : client.topRight());
    gradient.setColorAt(0, ColorRefToQColor(m_left));
    gradient.setColorAt(1, ColorRefToQColor(m_right));
    painter.fillRect(client, gradient);
    painter.setPen(ColorRefToQColor(m_textColour));
    // The spacing holds the text off the edge it is aligned to and plays no part when centred. A
    // value that is neither centre nor left is drawn as right.
    if (m_alignment == ALIGN_CENTER)
        painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, text());
    else if (m_alignment == ALIGN_LEFT)
        painter.drawText(client.adjusted(m_spacing, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    else
        painter.drawText(client.adjusted(0, 0, -m_spacing, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, text());
}

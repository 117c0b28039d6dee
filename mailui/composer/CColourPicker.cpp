/*
 * Shows the current colour as a button icon and offers other colours in a drop-down that is
 * rebuilt whenever one of its texts changes. Both palette entries and the colour dialog end in
 * Choose, which repaints the icon through SetColour and then emits ColourChosen, while SetColour
 * alone stays silent.
 */
#include "mailui/composer/CColourPicker.h"

#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace {
// A COLORREF keeps red in its lowest byte: 0x0066FF gives red 255, green 102, blue 0.
QColor ToColor(COLORREF colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

COLORREF ToColorref(const QColor& color)
{
    return COLORREF(color.red()) | (COLORREF(color.green()) << 8) | (COLORREF(color.blue()) << 16);
}

QIcon Swatch(const QColor& color)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

// Written in COLORREF order, so 0x0000FF is pure red and 0xFF0000 pure blue.
constexpr COLORREF kPalette[] = {
    0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333,
    0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080,
    0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x999999,
    0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,
    0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF,
};
} // namespace

CColourPicker::CColourPicker(QWidget* parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::MenuButtonPopup);
    setIcon(Swatch(ToColor(m_colour)));
    // A click on the button itself chooses the shown colour again, without opening the menu.
    connect(this, &QToolButton::clicked, this, [this] { Choose(m_colour); });
    BuildMenu();
}

void CColourPicker::SetDefaultText(const QString& text)
{
    m_defaultText = text;
    BuildMenu();
}

void CColourPicker::SetCustomText(const QString& text)
{
    m_customText = text;
    BuildMenu();
}

void CColourPicker::SetColour(COLORREF colour)
{
    m_colour = colour;
    setIcon(Swatch(ToColor(colour)));
}

void CColourPicker::Choose(COLORREF colour)
{
    SetColour(colour);
    emit ColourChosen(colour);
}

void CColourPicker::BuildMenu()
{
    auto* menu = new QMenu(this);
    menu->addAction(Swatch(ToColor(AUTOMATIC)), m_defaultText, this, [this] { Choose(AUTOMATIC); });
    menu->addSeparator();
    for (const COLORREF colour : kPalette)
        menu->addAction(Swatch(ToColor(colour)), ToColor(colour).name(), this, [this, colour] { Choose(colour); });
    menu->addSeparator();
    menu->addAction(m_customText, this, &CColourPicker::ChooseMore);
    // Fetched before setMenu replaces it, and deleted later rather than at once.
    if (QMenu* old = this->menu())
        old->deleteLater();
    setMenu(menu);
}

void CColourPicker::ChooseMore()
{
    const QColor color = QColorDialog::getColor(ToColor(m_colour), this);
    // A cancelled dialog returns an invalid colour, which leaves the choice as it was.
    if (color.isValid())
        Choose(ToColorref(color));
}

/*
 * Draws a dividing line along the longer side of the widget, through the theme when one opens and
 * otherwise as a shadow line beside a highlight line. Painting fills the background first and then
 * calls Draw, which can also be used with another painter.
 */
#include "foundation/controls/CSeparatorLine.h"

#include "foundation/SystemColors.h"
#include "foundation/controls/ThemeApi.h"

#include <QPainter>

CSeparatorLine::CSeparatorLine(QWidget* parent)
    : QWidget(parent)
{
    // Clicks pass through to the widget beneath, so a section header still folds when its line is
    // clicked.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CSeparatorLine::Draw(QPainter& painter)
{
    const QRect client = rect();
    // A square widget counts as horizontal.
    const bool vertical = client.width() < client.height();
    if (HTHEME theme = ThemeApi::OpenThemeData(this, QStringLiteral("TOOLBAR"))) {
        // The part names follow the toolbar's direction, not the line's: a horizontal toolbar is
        // divided by vertical lines.
        ThemeApi::DrawThemeBackground(theme, painter, vertical ? ThemeApi::TP_SEPARATOR : ThemeApi::TP_SEPARATORVERT,
                                      ThemeApi::STATE_NORMAL, client);
        ThemeApi::CloseThemeData(theme);
        return;
    }
    const QColor shadow = ColorRefToQColor(GetSysColor(COLOR_BTNSHADOW));
    const QColor highlight = ColorRefToQColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    if (vertical) {
        const int x = client.left() + (client.width() - 1) / 2;
        const int top = client.top() + 2;
        const int bottom = top + client.height() - 4 - 1;
        painter.setPen(shadow);
        painter.drawLine(x, top, x, bottom);
        painter.setPen(highlight);
        painter.drawLine(x + 1, top, x + 1, bottom);
    } else {
        const int y = client.top() + (client.height() - 1) / 2;
        const int left = client.left() + 2;
        // Two pixels stay free at both ends: a width of 100 gives a line from 2 to 97.
        const int right = left + client.width() - 4 - 1;
        painter.setPen(shadow);
        painter.drawLine(left, y, right, y);
        painter.setPen(highlight);
        painter.drawLine(left, y + 1, right, y + 1);
    }
}

void CSeparatorLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorRefToQColor(GetSysColor(COLOR_BTNFACE)));
    Draw(painter);
}

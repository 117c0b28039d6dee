/*
 * Paints small square icons in memory and turns the finished picture into an icon handle. The
 * public makers differ only in the painting steps they pass to one shared routine, which fixes the
 * order: base colour, background, text, overlay. The text size is found by trying font heights
 * from large to small against the icon size. No state is kept between calls.
 */
#include "foundation/CountIcons.h"

#include "foundation/CIcon.h"
#include "foundation/SystemColors.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <functional>

namespace {
const QString kTextIconFace = QStringLiteral("Arial");
const QString kCountIconFace = QStringLiteral("Times New Roman");
constexpr int kLargestTextHeight = 40;
constexpr int kSmallestFittingHeight = 11;
constexpr int kFallbackTextHeight = 10;

QFont IconFont(const QString& face, bool antialiased, int height)
{
    QFont font(face);
    font.setPixelSize(height);
    font.setBold(true);
    font.setStyleStrategy(antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

// Steps 1-3 and 5 of both icons: an opaque square on the button face, the caller's
// background drawn by paintBackground, the text centred on one line.
HICON DrawIcon(const std::function<void(QPainter&, int)>& paintBackground, const QString& text, COLORREF textColour,
               const QString& face, bool antialiased, const std::function<void(QPainter&, int)>& paintOver)
{
    const int size = CIcon::GetIconSize();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The fill comes first because the background may be a picture with transparent parts, through
    // which this colour then shows.
    image.fill(ColorRefToQColor(GetSysColor(COLOR_BTNFACE)));
    QPainter painter(&image);
    paintBackground(painter, size);
    if (!text.isEmpty()) {
        painter.setRenderHint(QPainter::TextAntialiasing, antialiased);
        painter.setFont(IconFont(face, antialiased, IconTextHeight(text, face, antialiased, size)));
        painter.setPen(ColorRefToQColor(textColour));
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    // The overlay is painted last so that it lies over the text.
    if (paintOver)
        paintOver(painter, size);
    // The painter must let go of the image before the image is read for the icon.
    painter.end();
    return CreateIconFromImage(image);
}
} // namespace

// Measures with the same face, weight and smoothing that DrawIcon paints with; other settings
// would give other widths. Both comparisons are strict, so on a 16 pixel square a text 16 wide is
// refused and 15 is accepted. The fallback of 10 is returned unmeasured and may overflow the
// square.
int IconTextHeight(const QString& text, const QString& face, bool antialiased, int size)
{
    for (int height = kLargestTextHeight; height >= kSmallestFittingHeight; --height) {
        const QFontMetrics metrics(IconFont(face, antialiased, height));
        if (metrics.horizontalAdvance(text) < size && metrics.height() < size)
            return height;
    }
    return kFallbackTextHeight;
}

HICON MakeTextIcon(COLORREF background, COLORREF textColour, const QString& text)
{
    return DrawIcon([background](QPainter& painter, int size) {
        painter.fillRect(0, 0, size, size, ColorRefToQColor(background));
    }, text, textColour, kTextIconFace, true, nullptr);
}

// Zero becomes an empty text, for which DrawIcon skips the text step; a negative number is drawn
// with its sign.
HICON MakeNumberIcon(COLORREF background, COLORREF textColour, int number)
{
    return MakeTextIcon(background, textColour, number == 0 ? QString() : QString::number(number));
}

HICON MakeCountIcon(UINT iconResource, COLORREF textColour, int count, BOOL crossOut)
{
    const auto paintIcon = [iconResource](QPainter& painter, int size) {
        HICON icon = LoadIconResource(iconResource);
        const QImage picture = GetIconImage(icon);
        DestroyIcon(icon);
        // A resource without a picture leaves the plain base colour, and the count is still drawn.
        if (!picture.isNull())
            painter.drawImage(QRect(0, 0, size, size), picture);
    };
    const auto paintCross = [crossOut](QPainter& painter, int size) {
        if (!crossOut)
            return;
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(255, 0, 0), 2));
        painter.drawLine(0, 0, size, size);
        painter.drawLine(0, size, size, 0);
    };
    return DrawIcon(paintIcon, count > 0 ? QString::number(count) : QString(), textColour, kCountIconFace, false,
                    paintCross);
}

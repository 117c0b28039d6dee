/*
 * Builds the font a view paints with and resizes it per device. Create keeps the size in points
 * and sets only a provisional pixel size, so ScaleToDevice has to run before text is measured or
 * painted on a device.
 */
#include "plugins/calendar/CCalFont.h"

#include <QFontDatabase>
#include <QPaintDevice>

#include <algorithm>
#include <cstdint>

namespace {
// Above this size text is smoothed.
constexpr int kPlainUpToPoints = 10;

int MulDiv(int number, int numerator, int denominator)
{
    // Half the divisor is added to round to nearest: 8 points at 96 dpi give (1536 + 72) / 144 =
    // 11.
    return int((int64_t(number) * numerator * 2 + denominator) / (int64_t(denominator) * 2));
}
} // namespace

CCalFont::CCalFont()
{
    m_font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    m_font.setPointSize(m_points);
}

void CCalFont::Create(int points, int weight, bool italic, int escapement, const QString& face)
{
    m_points = points;
    m_escapement = escapement;
    QFont font;
    font.setStyleHint(QFont::Serif);
    // The face asked for, else the system's serif face.
    font.setFamilies(QStringList{face, QStringLiteral("serif")});
    // Qt refuses a pixel size of zero or less.
    font.setPixelSize(points > 0 ? points : 1);
    font.setWeight(QFont::Weight(std::clamp(weight == 0 ? 400 : weight, 100, 900)));
    font.setItalic(italic);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setStyleStrategy(points > kPlainUpToPoints ? QFont::PreferAntialias : QFont::NoAntialias);
    m_font = font;
}

void CCalFont::ScaleToDevice(const QPaintDevice& device)
{
    const int height = std::max(1, MulDiv(m_points, device.logicalDpiY(), 72));
    if (m_font.pixelSize() != height)
        m_font.setPixelSize(height);
}

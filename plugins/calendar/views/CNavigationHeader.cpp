/*
 * Measures, draws and hit-tests a header strip: a centred title, four neighbouring names and an
 * arrow area at either end. Layout works out the rectangles from the font metrics of the target
 * device and keeps the texts. PaintTexts, PartRect and PartAt read what it stored, so Layout has
 * to run first, and again after a change of texts, size or device. A click passes through PartAt
 * to a Part and through StepOf to a signed number of periods.
 */
#include "plugins/calendar/views/CNavigationHeader.h"

#include "plugins/calendar/CalendarColors.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
// Parts of m_rcNames, in their order.
constexpr CNavigationHeader::Part kNameParts[4] = {CNavigationHeader::twoBefore, CNavigationHeader::prevName,
                                                   CNavigationHeader::nextName, CNavigationHeader::twoAfter};
} // namespace

CNavigationHeader::CNavigationHeader()
{
    m_fontTitle.Create(15, 700, false, 0, QStringLiteral("Times New Roman"));
    m_fontNear.Create(13, 700, false, 0, QStringLiteral("Times New Roman"));
    m_fontFar.Create(12, 400, false, 0, QStringLiteral("Times New Roman"));
}

void CNavigationHeader::Layout(const QPaintDevice& device, const QRect& r, int ux, const QString& title,
                               const QString (&names)[4])
{
    // The fonts are scaled before anything is measured, as all the rectangles below follow from
    // their metrics on this device.
    m_fontTitle.ScaleToDevice(device);
    m_fontNear.ScaleToDevice(device);
    m_fontFar.ScaleToDevice(device);
    auto* paintDevice = &const_cast<QPaintDevice&>(device);
    m_title = title;
    const int w = r.width();
    const QFontMetrics titleMetrics(m_fontTitle.Font(), paintDevice);
    const int cx = titleMetrics.horizontalAdvance(title);
    const int cy = titleMetrics.height();
    m_rcTitle = QRect(r.x() + (w - cx) / 2, r.y() + int(0.2 * cy), cx + 4 * ux, cy);
    // Centres on sevenths of the width leave the middle three sevenths to the title: a width of
    // 700 puts the names around 100, 200, 500 and 600.
    const int centres[4] = {w / 7, 2 * w / 7, 5 * w / 7, 6 * w / 7};
    for (int k = 0; k < 4; ++k) {
        m_names[k] = names[k];
        const QFontMetrics metrics((k == 0 || k == 3 ? m_fontFar : m_fontNear).Font(), paintDevice);
        const int tw = metrics.horizontalAdvance(names[k]);
        const int th = metrics.height();
        // The smaller names share the title's bottom edge, not its top: a title at y 4 and 20 high
        // puts a name 15 high at y 9.
        m_rcNames[k] = QRect(r.x() + centres[k] - tw / 2 - 4 * ux, m_rcTitle.y() + m_rcTitle.height() - th, tw + 4 * ux, th);
    }
    m_rcBand = QRect(r.x(), r.y(), w, int(1.5 * cy));
    // Halving before doubling keeps the arrow height even: cy = 21 gives areas of 10 by 20,
    // centred 5 below the top of a band 31 high.
    const int arrowTop = m_rcBand.y() + (m_rcBand.height() - 2 * (cy / 2)) / 2;
    m_rcPrev = QRect(r.x(), arrowTop, cy / 2, 2 * (cy / 2));
    m_rcNext = QRect(r.x() + w - cy / 2, arrowTop, cy / 2, 2 * (cy / 2));
}

void CNavigationHeader::PaintTexts(QPainter& painter, bool printing, unsigned deep) const
{
    painter.save();
    painter.setFont(m_fontTitle.Font());
    painter.setPen(ToQColor(deep));
    painter.drawText(m_rcTitle, Qt::AlignCenter | Qt::TextSingleLine, m_title);
    if (!printing) {
        for (int k = 0; k < 4; ++k) {
            const bool far = k == 0 || k == 3;
            painter.setFont((far ? m_fontFar : m_fontNear).Font());
            painter.setPen(ToQColor(AdjustLightness(deep, far ? 60 : 30)));
            painter.drawText(m_rcNames[k], Qt::AlignCenter | Qt::TextSingleLine, m_names[k]);
        }
    }
    painter.restore();
}

QRect CNavigationHeader::PartRect(Part part) const
{
    if (part == prevArrow)
        return m_rcPrev;
    if (part == nextArrow)
        return m_rcNext;
    for (int k = 0; k < 4; ++k)
        if (kNameParts[k] == part)
            return m_rcNames[k];
    return {};
}

CNavigationHeader::Part CNavigationHeader::PartAt(QPoint point) const
{
    // The arrows are tested first, so they win where a narrow header makes a name overlap them.
    for (const Part part : {prevArrow, nextArrow, prevName, nextName, twoBefore, twoAfter})
        if (PartRect(part).contains(point))
            return part;
    return none;
}

int CNavigationHeader::StepOf(Part part)
{
    switch (part) {
    case prevArrow:
    case prevName:
        return -1;
    case nextArrow:
    case nextName:
        return 1;
    case twoBefore:
        return -2;
    case twoAfter:
        return 2;
    default:
        return 0;
    }
}

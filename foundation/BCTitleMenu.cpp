/*
 * Puts a painted title row on top of a managed menu. The constructor settles the font and the
 * three colours, and SetTitle measures the text in that font and inserts the row, whose painting
 * calls back into DrawTitle. The row goes in at once and is not among those rebuilt at each
 * tracking, so it stays above the managed items.
 */
#include "foundation/BCTitleMenu.h"

#include "foundation/RegistryAccess.h"
#include "foundation/SystemColors.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

namespace {
COLORREF CustomColour(LPCWSTR name)
{
    // A missing value becomes 0, which is black as a COLORREF, and not the system colour.
    return static_cast<COLORREF>(ReadRegInt(name, 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
}
} // namespace

BCTitleMenu::BCTitleMenu(const QString& valueName, const QString& subKey, int minimumVisible, int days,
                         QWidget* parent)
    : BCManagedMenu(valueName, subKey, minimumVisible, days, parent)
    , m_left(GetSysColor(COLOR_ACTIVECAPTION))
    , m_right(GetSysColor(COLOR_BTNFACE))
    , m_text(GetSysColor(COLOR_CAPTIONTEXT))
{
    m_titleFont = font();
    m_titleFont.setBold(true);
    if (ReadRegInt(u"_COLOR_USE_CUSTOM", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0) {
        m_left = CustomColour(u"_COLOR_LEFT");
        m_right = CustomColour(u"_COLOR_RIGHT");
        m_text = CustomColour(u"_COLOR_TEXT");
    }
}

void BCTitleMenu::SetTitle(const QString& title)
{
    m_title = title;
    const QFontMetrics metrics(m_titleFont);
    const QSize size(style()->pixelMetric(QStyle::PM_IndicatorWidth) + metrics.horizontalAdvance(title) + 10,
                     metrics.height() + 8);
    // The row is disabled, so a click does not close the menu. The function reads m_title when it
    // paints, while the size is fixed here from the title given.
    QAction* row = InsertDrawnItem(0, 0, MF_BYPOSITION | MF_OWNERDRAW | MF_DISABLED, size,
                                   [this](QPainter& painter, const QRect& item) { DrawTitle(painter, item); });
    row->setText(title);
}

void BCTitleMenu::DrawTitle(QPainter& painter, const QRect& item) const
{
    // Equal colours leave the menu's own background, as the system gradient does.
    if (m_left != m_right) {
        // The gradient stops one pixel short of the right and bottom edges; the text is centred on
        // the full row.
        const QRect area = item.adjusted(0, 0, -1, -1);
        QLinearGradient gradient(area.topLeft(), QPointF(area.right(), area.top()));
        gradient.setColorAt(0, ColorRefToQColor(m_left));
        gradient.setColorAt(1, ColorRefToQColor(m_right));
        painter.fillRect(area, gradient);
    }
    painter.setFont(m_titleFont);
    painter.setPen(ColorRefToQColor(m_text));
    painter.drawText(item, Qt::AlignCenter | Qt::TextSingleLine, m_title);
}

/*
 * Lays out, paints and tracks the mouse over a list of groups that the pane owns. Changes to the
 * content end in Changed, which places the groups again and asks for a repaint. Groups are placed
 * in content coordinates, as if nothing were scrolled; painting subtracts the scroll value and
 * mouse handling adds it. Mouse moves record the caption or link under the pointer in m_hotGroup
 * and m_hotItem, and presses and releases act on those two without a new hit test. Both are plain
 * pointers into m_groups, so they must be cleared before groups are deleted.
 */
#include "settings/CWndDirectUI.h"

#include "foundation/SystemColors.h"
#include "settings/CDirectUIItem.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace {
constexpr double kBackgroundLightening = 0.4;
// Fallbacks for styles that report no title-bar or menu height.
constexpr int kMinCaptionHeight = 22;
constexpr int kMinMenuExtra = 6;
} // namespace

COLORREF LightenColor(COLORREF colour, double fraction)
{
    // Written as a negation so that a NaN fraction also returns the colour unchanged.
    if (!(fraction > 0.0 && fraction <= 1.0))
        return colour;
    // With fraction 0.4 a channel of 100 becomes 100 + 0.4 x 155 = 162; 255 stays 255, so no
    // channel can overflow its byte.
    const auto lighten = [fraction](int c) { return int(c + fraction * (255 - c)); };
    return RGB(lighten(colour & 0xFF), lighten((colour >> 8) & 0xFF), lighten((colour >> 16) & 0xFF));
}

CWndDirectUI::CWndDirectUI(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WndDirectUI"));
    // Without tracking, moves would arrive only while a button is held, and the hot caption or
    // link would not follow the pointer.
    setMouseTracking(true);
    // Qt skips erasing the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, &CWndDirectUI::OnScrollAction);
    // Scrolling needs a repaint but no new layout, because the group positions do not depend on
    // the scroll value.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

CWndDirectUI::~CWndDirectUI()
{
    // Changed still uses the scroll bar here. That works because Qt deletes child widgets later,
    // in the base class destructor.
    RemoveAllGroups();
}

DirectUIMetrics CWndDirectUI::Metrics() const
{
    DirectUIMetrics metrics;
    metrics.captionHeight = qMax(kMinCaptionHeight, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    metrics.menuHeight = fontMetrics().height() + kMinMenuExtra;
    return metrics;
}

int CWndDirectUI::AddGroup(const QString& caption)
{
    m_groups.push_back(std::make_unique<CDirectUIGroup>(caption));
    Changed();
    return int(m_groups.size()) - 1;
}

BOOL CWndDirectUI::AddItem(int groupIndex, CDirectUIItem* item)
{
    CDirectUIGroup* group = GetGroup(groupIndex);
    if (group == nullptr || item == nullptr)
        return FALSE;
    item->SetOwner(this);
    group->AddItem(item);
    Changed();
    return TRUE;
}

BOOL CWndDirectUI::BuildFromMenu(const QMenu* menu)
{
    if (menu == nullptr)
        return FALSE;
    // Comes after the null check, so a call without a menu leaves the present groups in place.
    RemoveAllGroups();
    for (const QAction* position : menu->actions()) {
        const QMenu* sub = position->menu();
        if (sub == nullptr)
            continue;
        const int group = AddGroup(sub->title().section(u'\t', 0, 0));
        for (const QAction* entry : sub->actions()) {
            const QString text = entry->text().section(u'\t', 0, 0);
            if (entry->isSeparator() || text.isEmpty())
                continue;
            // The command comes from the action's data, where CreateConfigurationMenu puts it; an
            // action without data would give command 0.
            AddItem(group, new CDirectUIItem(text, entry->data().toInt()));
        }
    }
    Changed();
    return TRUE;
}

BOOL CWndDirectUI::SetImageList(UINT toolbarId)
{
    const std::vector<ToolbarButton> toolbar = LoadToolbar(toolbarId, style());
    if (toolbar.empty())
        return FALSE;
    m_images.clear();
    for (const ToolbarButton& button : toolbar) {
        // Buttons without a command take no place in the list: for a button, a gap and a button,
        // the second picture has index 1, not 2.
        if (button.command != 0)
            m_images.append(button.picture);
    }
    // Reaches only the links present now, so call this after the groups have been filled.
    for (const auto& group : m_groups) {
        for (const auto& item : group->Items())
            item->ResolveImage(toolbar);
    }
    Changed();
    return TRUE;
}

void CWndDirectUI::RemoveAllGroups()
{
    // Cleared before the groups go, since both would otherwise point at deleted objects; the next
    // mouse move sets them again.
    m_hotItem = nullptr;
    m_hotGroup = nullptr;
    m_groups.clear();
    Changed();
}

CDirectUIGroup* CWndDirectUI::GetGroup(int index) const
{
    if (index < 0 || index >= int(m_groups.size()))
        return nullptr;
    return m_groups[size_t(index)].get();
}

void CWndDirectUI::PostCommand(int command)
{
    // The zero timer fires from the event loop, so a receiver may rebuild the groups without
    // deleting a link whose handler is still running. With this as context, the call is dropped if
    // the pane is destroyed first.
    QTimer::singleShot(0, this, [this, command] { emit commandPosted(command); });
}

void CWndDirectUI::Changed()
{
    LayoutGroups();
    update();
}

void CWndDirectUI::LayoutGroups()
{
    const DirectUIMetrics metrics = Metrics();
    const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Laid out once for the full width; when that needs the scroll bar, again beside it.
    for (bool withBar : {false, true}) {
        const int width = this->width() - (withBar ? thumb : 0);
        int top = GROUP_GAP;
        for (const auto& group : m_groups) {
            const int height = group->Measure(metrics);
            group->Layout(QRect(GROUP_GAP, top, qMax(0, width - 2 * GROUP_GAP), height), metrics, font());
            top += height + GROUP_GAP;
        }
        const int content = top;
        const bool needed = content > this->height();
        // Groups 100 and 50 high give content 10 + 100 + 10 + 50 + 10 = 180. In a pane 150 high
        // the first pass is rejected and the second sets the range 0 to 30. Measure does not
        // depend on the width, so the second pass gets the same height and is accepted.
        if (needed != withBar)
            continue;
        m_scrollBar->setVisible(needed);
        if (needed) {
            m_scrollBar->setGeometry(this->width() - thumb, 0, thumb, this->height());
            m_scrollBar->setRange(0, content - this->height());
            // Sets the size of the slider; the distance a page click moves comes from
            // OnScrollAction.
            m_scrollBar->setPageStep(this->height());
        } else {
            m_scrollBar->setValue(0);
        }
        return;
    }
}

// Qt emits actionTriggered before it applies the new position, so value() is still the old one and
// setSliderPosition replaces Qt's own page step. A menuHeight of 24 gives 24 x 9 / 8 = 27 pixels.
void CWndDirectUI::OnScrollAction(int action)
{
    // A page moves by one link's height.
    const int item = Metrics().menuHeight * 9 / 8;
    if (action == QAbstractSlider::SliderPageStepAdd)
        m_scrollBar->setSliderPosition(m_scrollBar->value() + item);
    else if (action == QAbstractSlider::SliderPageStepSub)
        m_scrollBar->setSliderPosition(m_scrollBar->value() - item);
}

void CWndDirectUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
    // Filled before the translation, so the background covers the visible pane at any scroll
    // position.
    painter.fillRect(rect(), ColorRefToQColor(LightenColor(QColorToColorRef(highlight), kBackgroundLightening)));
    painter.translate(0, -m_scrollBar->value() * int(m_scrollBar->isVisible()));
    painter.setFont(font());
    for (const auto& group : m_groups)
        group->Draw(painter, m_images, palette(), font());
}

void CWndDirectUI::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutGroups();
}

void CWndDirectUI::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::PaletteChange)
        update();
}

void CWndDirectUI::mouseMoveEvent(QMouseEvent* event)
{
    // Converts to content coordinates: a pointer at y 40 with the bar at 30 tests y 70.
    const QPoint at = event->position().toPoint() + QPoint(0, m_scrollBar->isVisible() ? m_scrollBar->value() : 0);
    CDirectUIGroup* hotGroup = nullptr;
    CDirectUIItem* hotItem = nullptr;
    for (const auto& group : m_groups) {
        // A caption hit ends the search before any link is tested, so at most one of hotGroup and
        // hotItem is set.
        if (group->CaptionHitRect().contains(at)) {
            hotGroup = group.get();
            break;
        }
        if (group->IsCollapsed())
            continue;
        for (const auto& item : group->Items()) {
            if (item->HitTest(at.x(), at.y())) {
                hotItem = item.get();
                break;
            }
        }
        if (hotItem != nullptr)
            break;
    }
    // With the caption state unchanged, only the link can differ, and a repaint happens only if a
    // link asks for one. The handler stands left of || so that it runs even when redraw is already
    // true.
    if (hotGroup == m_hotGroup) {
        if (hotItem != m_hotItem) {
            bool redraw = false;
            if (m_hotItem != nullptr)
                redraw = m_hotItem->OnMouseLeave() || redraw;
            if (hotItem != nullptr)
                redraw = hotItem->OnMouseEnter() || redraw;
            m_hotItem = hotItem;
            if (redraw)
                update();
        }
    } else {
        // Entering or leaving a caption always repaints, so the results of the link handlers are
        // not needed here.
        if (m_hotGroup != nullptr)
            m_hotGroup->SetCaptionHot(false);
        if (hotGroup != nullptr)
            hotGroup->SetCaptionHot(true);
        m_hotGroup = hotGroup;
        if (m_hotItem != nullptr && hotItem != m_hotItem)
            m_hotItem->OnMouseLeave();
        if (hotItem != nullptr && hotItem != m_hotItem)
            hotItem->OnMouseEnter();
        m_hotItem = hotItem;
        update();
    }
    UpdateCursor();
}

void CWndDirectUI::UpdateCursor()
{
    if (m_hotItem != nullptr)
        setCursor(m_hotItem->GetCursor());
    else if (m_hotGroup != nullptr)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CWndDirectUI::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_hotGroup != nullptr) {
        // Collapsing changes the group's height, so the groups below must be placed again, not
        // just repainted.
        m_hotGroup->SetCollapsed(!m_hotGroup->IsCollapsed());
        Changed();
    } else if (m_hotItem != nullptr && m_hotItem->OnLButtonDown()) {
        update();
    }
}

// Moves during a drag still update m_hotItem, so the release goes to the link now under the
// pointer, which need not be the one pressed.
void CWndDirectUI::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_hotItem != nullptr && m_hotItem->OnLButtonUp())
        update();
}

void CWndDirectUI::wheelEvent(QWheelEvent* event)
{
    if (m_scrollBar->isVisible())
        QCoreApplication::sendEvent(m_scrollBar, event);
}

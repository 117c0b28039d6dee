/*
 * Paints a push button and handles its left mouse button itself, in place of the handling in
 * QPushButton. Mouse, focus and enable events change m_hover and m_pressed through the Base
 * methods or directly, then ask for a repaint; DrawButton turns that state into face, edge, icon
 * and text. Icons are prepared once in SetIconImage as a normal and a disabled picture, with
 * magenta standing for transparency until PrepareImage removes it. The choice of theme is shared
 * by all buttons and read again from the settings whenever one is constructed.
 */
#include "foundation/controls/CTrackLookButton.h"

#include "foundation/IconHandle.h"
#include "foundation/RegistryAccess.h"
#include "foundation/SystemColors.h"
#include "foundation/controls/ThemeApi.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

BOOL CTrackLookButton::s_useVisualStyles = TRUE;
BOOL CTrackLookButton::s_toolbarClass = TRUE;

namespace {
constexpr int kStandardIconSize = 32;
// Longer text is cut both when measured in sizeHint and when drawn, so the two agree.
constexpr int kMaxTextLength = 499;
constexpr COLORREF kSelectedTextColour = RGB(0, 0, 160);

// A look setting: decimal text of at most two characters; missing or longer counts as 0.
int ReadLookSetting(LPCWSTR name)
{
    QString text;
    if (!ReadRegString(name, text, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) || text.size() > 2)
        return 0;
    // Text that is not a number also gives 0.
    return text.toInt();
}

QColor SysColour(int index)
{
    return ColorRefToQColor(GetSysColor(index));
}
} // namespace

CTrackLookButton::CTrackLookButton(QWidget* parent)
    : QPushButton(parent)
{
    Construct();
}

CTrackLookButton::CTrackLookButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    Construct();
}

void CTrackLookButton::Construct()
{
    // A missing setting reads as 0, so by default visual styles and the toolbar class are both on.
    s_useVisualStyles = ReadLookSetting(u"Setup_wyglad_dont_use_xp_theme") == 0;
    s_toolbarClass = ReadLookSetting(u"Setup_wyglad_use_ordinary_xp_buttons_theme") == 0;
    m_arrangement = GetRegInt(u"_Setup_ogolne_center_text_in_buttons", CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0 ? 4 : 1;
    // The pressed colour is derived from the hover colour, so this order matters. A face of 240 on
    // all channels has room for 15 and becomes 255 under the mouse, then 220 when pressed.
    m_hoverColour = ShiftFaceColour(GetSysColor(COLOR_BTNFACE), 30);
    m_pressedColour = ShiftFaceColour(m_hoverColour, -35);
    // Without tracking, moves would arrive only while a mouse button is held, and BaseMove could
    // not restore the hover look after a focus change.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    m_tooltipTimer.setSingleShot(true);
    m_tooltipTimer.setInterval(TOOLTIP_DELAY_MS);
    connect(&m_tooltipTimer, &QTimer::timeout, this, &CTrackLookButton::ShowTooltip);
}

// Nothing is repainted here: existing buttons take up the new look at their next paint, and the
// next button constructed replaces the value with the stored setting.
void CTrackLookButton::SetUseVisualStyles(BOOL use)
{
    s_useVisualStyles = use;
}

void CTrackLookButton::SetUseToolbarClass(BOOL toolbar)
{
    s_toolbarClass = toolbar;
}

COLORREF CTrackLookButton::ShiftFaceColour(COLORREF colour, int shift)
{
    if (shift < -255 || shift > 255)
        return colour;
    const int channels[3] = {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)};
    int amount = shift;
    // The shift shrinks to the room of the tightest channel, which keeps the differences between
    // channels and so the tint. Channels 200, 240, 100 shifted by 30 are limited to 15 by the
    // second and become 215, 255, 115.
    for (int channel : channels)
        amount = shift >= 0 ? std::min(amount, 255 - channel) : std::max(amount, -channel);
    return RGB(channels[0] + amount, channels[1] + amount, channels[2] + amount);
}

int CTrackLookButton::GreyLevel(QRgb pixel)
{
    return int(0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel));
}

// Near magenta is accepted as well as the exact colour; alpha is not looked at.
bool CTrackLookButton::IsKeyColour(QRgb pixel)
{
    return qRed(pixel) >= 250 && qGreen(pixel) <= 5 && qBlue(pixel) >= 250;
}

QImage CTrackLookButton::PrepareImage(const QImage& image, bool grey)
{
    // The conversion gives 32-bit pixels with alpha, which the cast of the scan line and the
    // transparent key pixels both need. The caller's image stays unchanged.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            if (IsKeyColour(pixel)) {
                line[x] = qRgba(0, 0, 0, 0);
            } else if (grey) {
                const int level = GreyLevel(pixel);
                line[x] = qRgb(level, level, level);
            }
        }
    }
    return result;
}

BOOL CTrackLookButton::SetIcon(UINT iconId, int width, int height)
{
    if (iconId == 0)
        return SetIconImage(QImage(), width, height);
    HICON icon = LoadIconResource(iconId);
    // A missing resource leaves an empty, fully keyed picture.
    const QImage picture = GetIconImage(icon);
    DestroyIcon(icon);
    if (picture.isNull()) {
        // The picture keeps the requested size, so layout and sizeHint still reserve room for the
        // icon although no pixel of it is drawn. A size that makes no valid image returns FALSE.
        QImage keyed(width, height, QImage::Format_RGB32);
        keyed.fill(QColor(255, 0, 255));
        m_normalImage = keyed;
        m_disabledImage = QImage();
        update();
        return !keyed.isNull();
    }
    return SetIconImage(picture, width, height);
}

BOOL CTrackLookButton::SetIconImage(const QImage& icon, int width, int height)
{
    // Both pictures are cleared first, so a failed call leaves the button without an icon. A null
    // icon is a valid way to remove it.
    m_normalImage = QImage();
    m_disabledImage = QImage();
    update();
    if (icon.isNull())
        return TRUE;
    if (width <= 0 || height <= 0)
        return FALSE;
    // The icon is brought to 32 by 32 and then drawn unscaled at the top left. A request for 16 by
    // 16 therefore shows its top left quarter, and one for 48 by 48 leaves a margin in the key
    // colour.
    const QImage standard = icon.size() == QSize(kStandardIconSize, kStandardIconSize)
        ? icon
        : icon.scaled(kStandardIconSize, kStandardIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage normal(width, height, QImage::Format_RGB32);
    normal.fill(QColor(255, 0, 255));
    {
        // The block ends the painter before the finished picture is stored in a member.
        QPainter painter(&normal);
        painter.drawImage(0, 0, standard);
    }
    // The disabled picture: the icon's shape embossed on the face, light then dark.
    QImage disabled(width, height, QImage::Format_RGB32);
    disabled.fill(SysColour(COLOR_BTNFACE));
    {
        const QImage shape = standard.convertToFormat(QImage::Format_ARGB32);
        QImage light = shape;
        QImage dark = shape;
        light.fill(Qt::transparent);
        dark.fill(Qt::transparent);
        for (int y = 0; y < shape.height(); ++y)
            for (int x = 0; x < shape.width(); ++x) {
                const QRgb pixel = shape.pixel(x, y);
                // Mostly transparent and pale pixels are not part of the shape, so a light
                // background inside the icon does not become a solid block.
                if (qAlpha(pixel) < 128 || GreyLevel(pixel) > 192)
                    continue;
                light.setPixel(x, y, SysColour(COLOR_BTNHIGHLIGHT).rgb());
                dark.setPixel(x, y, SysColour(COLOR_BTNSHADOW).rgb());
            }
        QPainter painter(&disabled);
        // The light copy lies one pixel right and down, and the dark one covers it where they
        // overlap. A lone pixel at 4, 4 gives shadow there and highlight at 5, 5.
        painter.drawImage(1, 1, light);
        painter.drawImage(0, 0, dark);
    }
    m_normalImage = normal;
    m_disabledImage = disabled;
    return !m_normalImage.isNull() && !m_disabledImage.isNull();
}

void CTrackLookButton::SetAlign(int arrangement)
{
    m_arrangement = std::clamp(arrangement, 0, 5);
    update();
}

void CTrackLookButton::SetTooltipText(const QString& text)
{
    // A tip already on screen is replaced at once; otherwise the new text waits for the next entry
    // of the mouse.
    m_tooltipText = text;
    if (QToolTip::isVisible() && underMouse())
        ShowTooltip();
}

// The offsets move the left and right edges of the text's rectangle, so a positive left narrows it
// and a positive right widens it.
void CTrackLookButton::SetContentOffsets(int left, int right)
{
    m_leftOffset = left;
    m_rightOffset = right;
    update();
}

void CTrackLookButton::SetSelected(BOOL selected)
{
    m_selected = selected;
    update();
}

// A latched button looks pressed without the mouse; m_pressed is untouched, so the content is not
// shifted.
void CTrackLookButton::SetLatched(BOOL latched)
{
    m_latched = latched;
    update();
}

void CTrackLookButton::SetNoTheme(BOOL noTheme)
{
    m_noTheme = noTheme;
    update();
}

void CTrackLookButton::SetThemeClass(int selector)
{
    m_themeClass = selector;
    update();
}

QString CTrackLookButton::ThemeClass() const
{
    const bool toolbar = m_themeClass == -1 ? s_toolbarClass != FALSE : m_themeClass != 0;
    return toolbar ? QStringLiteral("TOOLBAR") : QStringLiteral("BUTTON");
}

bool CTrackLookButton::UsesThemeNow() const
{
    return ThemeApi::IsAppThemed() && !m_noTheme && s_useVisualStyles;
}

// Later tests override earlier ones: disabled wins over pressed or latched, then hot, then
// checked. A selected button under the mouse is thus drawn hot.
int CTrackLookButton::ThemeState() const
{
    int state = ThemeApi::STATE_NORMAL;
    if (m_selected)
        state = ThemeApi::STATE_CHECKED;
    if (m_hover == HOVER_OVER)
        state = ThemeApi::STATE_HOT;
    if (m_pressed || m_latched)
        state = ThemeApi::STATE_PRESSED;
    if (!isEnabled())
        state = ThemeApi::STATE_DISABLED;
    return state;
}

QColor CTrackLookButton::FaceColour(bool pressed, bool hovered) const
{
    if (pressed)
        return ColorRefToQColor(m_pressedColour);
    if (hovered)
        return ColorRefToQColor(m_hoverColour);
    return SysColour(COLOR_BTNFACE);
}

void CTrackLookButton::DrawEdge(QPainter& painter, const QRect& rect, int edge) const
{
    QColor topLeft = SysColour(COLOR_BTNFACE);
    QColor bottomRight = topLeft;
    if (edge == EDGE_SUNKEN) {
        topLeft = SysColour(COLOR_BTNSHADOW);
        bottomRight = SysColour(COLOR_BTNHIGHLIGHT);
    } else if (edge == EDGE_RAISED) {
        topLeft = SysColour(COLOR_BTNHIGHLIGHT);
        bottomRight = SysColour(COLOR_BTNSHADOW);
    }
    // The second colour is drawn last and so owns the top right and bottom left corners, where the
    // lines meet.
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

void CTrackLookButton::DrawDropDownArrow(QPainter& painter, const QRect& item, int shift, const QColor& colour)
{
    const int right = item.left() + item.width();
    const int half = item.height() / 2;
    painter.setPen(colour);
    // The rows are 9, 7, 5, 3 and 1 pixels wide. In an item 100 wide and 24 high starting at 0,
    // the first covers 84 to 92 at height 9 and the last is the single pixel 88 at height 13.
    for (int row = 0; row < 5; ++row) {
        const int width = 9 - 2 * row;
        const int x = right - 16 + row + shift;
        const int y = half - 3 + row + shift;
        painter.drawLine(x, y, x + width - 1, y);
    }
}

void CTrackLookButton::DrawImage(QPainter& painter, const QRect& iconRect, bool centreHorizontally) const
{
    const bool disabled = !isEnabled();
    const QImage& source = disabled ? m_disabledImage : m_normalImage;
    if (source.isNull())
        return;
    // The disabled picture already has the face colour as its background and is drawn as it is.
    // The normal one gets its key colour removed here, at each paint, because its grey depends on
    // the hover and selected state.
    const QImage image = disabled ? source : PrepareImage(source, m_hover == HOVER_NONE && !m_selected);
    QPoint at = iconRect.topLeft();
    QRect part = image.rect();
    // The image is centred on one axis; a larger image shows its middle part.
    if (centreHorizontally) {
        if (image.width() > iconRect.width())
            part = QRect((image.width() - iconRect.width()) / 2, 0, iconRect.width(), image.height());
        else
            at.rx() += (iconRect.width() - image.width()) / 2;
    } else {
        // A 32 pixel high image in a 20 pixel high area shows its rows 6 to 25; one of 16 pixels
        // is moved down by 2.
        if (image.height() > iconRect.height())
            part = QRect(0, (image.height() - iconRect.height()) / 2, image.width(), iconRect.height());
        else
            at.ry() += (iconRect.height() - image.height()) / 2;
    }
    painter.drawImage(at, image, part);
}

void CTrackLookButton::DrawButton(QPainter& painter)
{
    const QRect client = rect();
    const bool disabled = !isEnabled();
    // A null handle stands both for a theme that is not wanted and for one that could not be
    // opened, so either case falls back to the flat look.
    HTHEME theme = UsesThemeNow() ? ThemeApi::OpenThemeData(this, ThemeClass()) : nullptr;
    if (theme == nullptr) {
        // The dark face needs the mouse over the button as well as a press, unless the button is
        // latched.
        painter.fillRect(client, FaceColour(m_latched || (m_hover != HOVER_NONE && m_pressed), m_hover != HOVER_NONE));
        const int edge = (m_latched || m_hover == HOVER_PRESSED) ? EDGE_SUNKEN
            : m_hover == HOVER_OVER                              ? EDGE_RAISED
                                                                 : EDGE_FLAT;
        DrawEdge(painter, client, edge);
    } else {
        painter.fillRect(client, SysColour(COLOR_BTNFACE));
        ThemeApi::DrawThemeBackground(theme, painter, ThemeApi::TP_BUTTON, ThemeState(), client);
    }

    QRect content = client.adjusted(5, 2, -5, -2);
    QColor textColour = SysColour(COLOR_WINDOWFRAME);
    if (m_selected && theme == nullptr)
        textColour = ColorRefToQColor(kSelectedTextColour);
    // The shift comes before the icon and text rectangles are copied from content, so both move
    // together.
    if (m_pressed && !disabled)
        content.translate(1, 1);

    const QString text = this->text().left(kMaxTextLength);
    const QFontMetrics metrics(font());
    // Measuring with the mnemonic flag leaves the ampersand of a shortcut out of the width.
    const int textWidth = metrics.size(Qt::TextShowMnemonic, text).width();
    const int textHeight = metrics.height();
    const QImage& image = disabled ? m_disabledImage : m_normalImage;
    const int iconWidth = image.width();
    QRect iconRect = content;
    QRect textRect = content;
    int format = Qt::AlignVCenter | Qt::AlignLeft;
    bool centreHorizontally = false;
    switch (m_arrangement) {
    case 0:
        iconRect.setLeft(content.left() + textWidth + 5);
        break;
    case 2:
        centreHorizontally = true;
        iconRect.setTop(content.top() + 2);
        iconRect.translate(-m_leftOffset / 2 + m_rightOffset / 2, 0);
        // With the area as high as the image, stacked arrangements centre it sideways and do not
        // crop its height.
        iconRect.setHeight(image.height());
        format = Qt::AlignBottom | Qt::AlignHCenter;
        break;
    case 3:
        centreHorizontally = true;
        iconRect.setTop(content.top() + textHeight + 5);
        iconRect.setHeight(image.height());
        format = Qt::AlignTop | Qt::AlignHCenter;
        break;
    case 4:
        // The rectangle is moved, not narrowed: a 32 pixel icon puts the centre of the text 22
        // pixels to the right.
        textRect.translate(iconWidth - 10, 0);
        format = Qt::AlignCenter;
        break;
    case 5:
        textRect.setLeft(content.left() + iconWidth + 5);
        format = Qt::AlignVCenter | Qt::AlignRight;
        break;
    default:
        textRect.setLeft(content.left() + iconWidth + 5);
        break;
    }
    DrawImage(painter, iconRect, centreHorizontally);

    textRect.adjust(m_leftOffset, 0, m_rightOffset, 0);
    // Text that does not fit ends in an ellipsis; the lower bound covers a button narrower than
    // its icon and margins.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, textRect.width()), Qt::TextShowMnemonic);
    format |= Qt::TextShowMnemonic;
    // Themed text takes the palette's colour. A disabled button is the exception while the
    // process-wide toolbar class is on: it gets the same embossed text as a flat one.
    if (theme != nullptr && !(disabled && s_toolbarClass)) {
        painter.setPen(palette().color(disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText));
        painter.drawText(textRect, format, shown);
    } else if (disabled) {
        painter.setPen(SysColour(COLOR_BTNHIGHLIGHT));
        painter.drawText(textRect.translated(1, 1), format, shown);
        painter.setPen(SysColour(COLOR_BTNSHADOW));
        painter.drawText(textRect, format, shown);
    } else {
        painter.setPen(textColour);
        painter.drawText(textRect, format, shown);
    }
    ThemeApi::CloseThemeData(theme);
}

QSize CTrackLookButton::sizeHint() const
{
    const QSize textSize = QFontMetrics(font()).size(Qt::TextShowMnemonic | Qt::TextSingleLine, text().left(kMaxTextLength));
    // The normal picture is measured even when the button is disabled, so the hint does not change
    // with that state. A text of 60 by 15 beside a 32 by 32 icon gives 97 by 32, and 113 by 42
    // with the additions below and no reserved strip.
    const QSize icon = m_normalImage.size();
    const bool stacked = m_arrangement == 2 || m_arrangement == 3;
    int width = stacked ? std::max(textSize.width(), icon.width()) : textSize.width() + (icon.isEmpty() ? 0 : icon.width() + 5);
    int height = stacked ? textSize.height() + icon.height() + 5 : std::max(textSize.height(), icon.height());
    // The content margins, the edge and the room the pressed look moves into.
    width += 10 + 4 + 2 + m_reservedRight;
    height += 4 + 6;
    return QSize(width, height);
}

// The width may shrink to 40 plus the reserved strip because the text is elided; the height may
// not shrink.
QSize CTrackLookButton::minimumSizeHint() const
{
    return QSize(std::min(sizeHint().width(), 40 + m_reservedRight), sizeHint().height());
}

void CTrackLookButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawButton(painter);
}

void CTrackLookButton::BaseMove(bool leftDown)
{
    const int hover = leftDown ? HOVER_PRESSED : HOVER_OVER;
    // This runs for each mouse move inside the button, so it repaints only on a change.
    if (m_hover != hover || m_pressed != leftDown) {
        m_pressed = leftDown;
        m_hover = hover;
        update();
    }
}

void CTrackLookButton::BasePress()
{
    // Taking the focus can run focusInEvent at once, which reads m_pressed; m_hover is set
    // afterwards so that the pressed look holds whatever that handler chose.
    m_pressed = true;
    setFocus(Qt::MouseFocusReason);
    m_hover = HOVER_PRESSED;
    QToolTip::hideText();
    update();
}

void CTrackLookButton::BaseRelease(bool inside)
{
    // Cleared before setFocus, so that focusInEvent picks the hover look and not the pressed one.
    m_pressed = false;
    if (!inside) {
        // The pointer left while the button was held: no click.
        m_hover = HOVER_NONE;
        update();
        return;
    }
    if (hasFocus()) {
        m_hover = HOVER_OVER;
        update();
    } else {
        setFocus(Qt::MouseFocusReason);
    }
    // QPushButton does not see the left button's press and release, so the signal is sent by hand.
    // It comes last, when the state is settled and nothing here needs the object afterwards.
    emit clicked(isChecked());
}

void CTrackLookButton::BaseLeave()
{
    m_tooltipTimer.stop();
    m_hover = HOVER_NONE;
    m_pressed = false;
    update();
}

void CTrackLookButton::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held, Qt keeps sending moves from outside the widget. They count as
    // leaving, and moving back in with the left button still down restores the pressed look.
    if (!rect().contains(event->position().toPoint())) {
        if (m_hover != HOVER_NONE)
            BaseLeave();
        return;
    }
    BaseMove(event->buttons() & Qt::LeftButton);
}

void CTrackLookButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    // The left press is not passed on; otherwise the base class would track it too and send a
    // click of its own.
    BasePress();
}

void CTrackLookButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    BaseRelease(rect().contains(event->position().toPoint()));
}

void CTrackLookButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The second press of a double click presses the button again.
    BasePress();
}

void CTrackLookButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    StartTooltipTimer();
    // Entering with the left button already held shows the button pressed.
    BaseMove(event->buttons() & Qt::LeftButton);
}

void CTrackLookButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    BaseLeave();
}

void CTrackLookButton::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);
    if (underMouse())
        m_hover = m_pressed ? HOVER_PRESSED : HOVER_OVER;
    else
        m_hover = HOVER_NONE;
    update();
}

void CTrackLookButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    // The highlight goes even if the mouse is still over the button; the next move brings it back
    // through BaseMove.
    m_hover = HOVER_NONE;
    update();
}

void CTrackLookButton::changeEvent(QEvent* event)
{
    // Clearing the state here keeps a button disabled during a press from looking lit or pressed
    // when it is enabled again.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_hover = HOVER_NONE;
        m_pressed = false;
        update();
    }
    QPushButton::changeEvent(event);
}

bool CTrackLookButton::event(QEvent* event)
{
    // The button shows its own tip after its shorter delay.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QPushButton::event(event);
}

void CTrackLookButton::StartTooltipTimer()
{
    if (!m_tooltipText.isEmpty())
        m_tooltipTimer.start();
}

void CTrackLookButton::ShowTooltip()
{
    // The text can be emptied while the timer runs, so it is tested again here.
    if (m_tooltipText.isEmpty() || !underMouse())
        return;
    // The rectangle makes the tip disappear once the mouse leaves the button.
    QToolTip::showText(QCursor::pos(), m_tooltipText, this, rect());
}

/*
 * Shows one balloon request as a small tooltip-like window beside an anchor point. Launch builds
 * and shows it; the constructor lays out icon, title and content, fixes the size and then the
 * position, and starts the timeout. After that the window lives on its own until the timeout or a
 * click closes it, and closing deletes it.
 */
#include "foundation/CBalloonWindow.h"

#include "foundation/IconHandle.h"
#include "foundation/Utilities.h"
#include "platform/WideText.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kIdiHand = 32513;
constexpr int kIdiQuestion = 32514;
constexpr int kIdiExclamation = 32515;
constexpr int kIdiAsterisk = 32516;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 320;

// The system icons by their numbers; any other number is one of the program's icons.
QPixmap BalloonIcon(int icon, const QStyle* style)
{
    switch (icon) {
    case 0:
        return {};
    case kIdiHand:
        return style->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(kIconSize);
    case kIdiQuestion:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(kIconSize);
    case kIdiExclamation:
        return style->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kIconSize);
    case kIdiAsterisk:
        return style->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kIconSize);
    default: {
        HICON handle = LoadIconResource(static_cast<UINT>(icon));
        const QImage image = GetIconImage(handle);
        // The handle is owned here and is released once the image has been taken from it. An icon
        // that cannot be read gives a null pixmap, and the constructor then leaves out the icon
        // label.
        DestroyIcon(handle);
        return image.isNull() ? QPixmap() : QPixmap::fromImage(image.scaled(kIconSize, kIconSize));
    }
    }
}
} // namespace

// The window deletes itself on close, so the caller must not delete it later or trust the pointer
// without watching for its destruction.
CBalloonWindow* CBalloonWindow::Launch(const CBalloonThreadInfo& request, const QPoint& anchor,
                                       const QFont* titleFont)
{
    auto* balloon = new CBalloonWindow(request, anchor, titleFont);
    balloon->show();
    return balloon;
}

CBalloonWindow::CBalloonWindow(const CBalloonThreadInfo& request, const QPoint& anchor, const QFont* titleFont)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_request(request)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("CBalloonWindow"));
    auto* title = new QLabel(request.title, this);
    QFont bold = title->font();
    bold.setBold(true);
    // The font is copied into the label, so titleFont need only live through this call. Null means
    // the label's own font in bold.
    title->setFont(titleFont ? *titleFont : bold);
    auto* content = new QLabel(request.content, this);
    content->setWordWrap(true);
    content->setMaximumWidth(kMaxTextWidth);
    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(content);
    auto* row = new QHBoxLayout(this);
    const QPixmap icon = BalloonIcon(request.icon, style());
    if (!icon.isNull()) {
        auto* iconLabel = new QLabel(this);
        iconLabel->setPixmap(icon);
        row->addWidget(iconLabel, 0, Qt::AlignTop);
    }
    row->addLayout(text, 1);
    if (!request.url.isEmpty())
        setCursor(Qt::PointingHandCursor);
    // As large as its text, up to the whole screen (a window's own sizing would stop at two
    // thirds of it and squeeze the lines of a long balloon together).
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize hint = sizeHint();
    resize(screen ? hint.boundedTo(screen->availableGeometry().size()) : hint);
    // Must come after the resize, because the placement is computed from the final width and
    // height.
    PlaceAt(anchor);
    // With a timeout of 0 or less the balloon stays until it is clicked. The timer is tied to this
    // window, so an earlier close cancels it.
    if (request.timeoutMs > 0)
        QTimer::singleShot(request.timeoutMs, this, &QWidget::close);
}

void CBalloonWindow::PlaceAt(const QPoint& anchor)
{
    // The corner nearest the anchor sits on it: above and left of a tray icon at the
    // bottom right, below or right of one at the top or left.
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(anchor, size());
    // First tries above and left of the anchor, then flips each axis separately. A balloon of 300
    // by 100 at (1900, 1060) goes to (1600, 960); at (10, 10) both axes would leave the screen, so
    // its corner sits at (10, 10).
    int x = anchor.x() - width();
    int y = anchor.y() - height();
    if (x < area.left())
        x = anchor.x();
    if (y < area.top())
        y = anchor.y();
    // QRect::right() is the last pixel inside, hence the + 1. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp does not allow, when the balloon is as
    // wide as the area or wider.
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() - width() + 1));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() - height() + 1));
    move(x, y);
}

void CBalloonWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    painter.setPen(palette().color(QPalette::ToolTipText));
    // One pixel smaller, because drawRect would put the right and bottom lines just outside the
    // window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CBalloonWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button follows the link, but releasing any button closes the balloon.
    if (event->button() == Qt::LeftButton && !m_request.url.isEmpty())
        OpenUrl(Wide(m_request.url), m_request.parent, 1);
    close();
}

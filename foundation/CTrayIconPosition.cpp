/*
 * Finds where the program's tray icon sits, either from the rectangle Qt reports or by giving the
 * icon a marker picture and searching a screen shot for its dark bar. SetIconInfo must come first,
 * as GetTrayIconPosition returns -1 without a window or with a negative id. A successful scan is
 * remembered in m_lastScan and m_lastPoint and reused for a time set by the mode, until
 * SetIconInfo discards it.
 */
#include "foundation/CTrayIconPosition.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {
constexpr int kDarkLightness = 20;
constexpr int kRunNeeded = 8;

// HLS lightness on the 0-240 scale; pixels outside the picture are not dark.
int Lightness(const QImage& image, int x, int y)
{
    if (!image.valid(x, y))
        return 240;
    const QRgb pixel = image.pixel(x, y);
    const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    // Rounds to the nearest step. A grey of 20 gives 19 and counts as dark, while a grey of 21
    // gives 20 and does not.
    return ((high + low) * 240 + 255) / (2 * 255);
}

int CacheSeconds(int mode)
{
    switch (mode) {
    case 1:
        return 60;
    case 2:
        return 30;
    case 3:
        return 10;
    default:
        // Any other mode turns the cache off, as the caller reuses a point only for a positive
        // time.
        return -1;
    }
}
} // namespace

void CTrayIconPosition::SetIconInfo(HWND window, int iconId, QSystemTrayIcon* icon)
{
    m_window = window;
    m_iconId = iconId;
    m_icon = icon;
    m_lastScan.reset();
}

void CTrayIconPosition::SetIcon(HICON icon)
{
    if (m_icon)
        m_icon->setIcon(QIcon(QPixmap::fromImage(GetIconImage(icon))));
}

QRect CTrayIconPosition::GetTrayRect() const
{
    QRect button;
    if (FindTrayButtonRect(&button) == 1)
        return button;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Falls back to a 40 by 20 area in the bottom right corner. On a 1920 by 1080 screen at the
    // origin it runs from (1880, 1060) to (1919, 1079).
    return QRect(QPoint(desk.right() + 1 - 40, desk.bottom() + 1 - 20), QPoint(desk.right(), desk.bottom()));
}

int CTrayIconPosition::FindTrayButtonRect(QRect* out) const
{
    const QRect place = m_icon && m_icon->isVisible() ? m_icon->geometry() : QRect();
    if (place.isEmpty())
        return 0;
    *out = place;
    return 1;
}

int CTrayIconPosition::GetTrayIconPosition(POINT* out, int method, int mode)
{
    if (m_window == 0 || m_iconId < 0)
        return -1;
    const auto fromButton = [&]() {
        QRect place;
        const int found = FindTrayButtonRect(&place);
        // The corner area still gives the caller a usable point, but the result stays 0 to mark it
        // as a guess.
        if (!found)
            place = GetTrayRect();
        out->x = place.left() + 4;
        out->y = place.top() + 6;
        return found;
    };
    switch (method) {
    case 0: {
        QRect place;
        if (FindTrayButtonRect(&place) == 1)
            return fromButton();
        return DetectByScanning(out, mode);
    }
    case 1:
        // A failed scan has already written an estimate to out, which fromButton then replaces.
        return DetectByScanning(out, mode) == 1 ? 1 : fromButton();
    case 2:
        return fromButton();
    case 3:
        return DetectByScanning(out, mode);
    default:
        return 0;
    }
}

int CTrayIconPosition::DetectByScanning(POINT* out, int mode)
{
    if (mode == 0)
        mode = m_defaultMode;
    const int64_t now = Clock::NowSeconds();
    const int cache = CacheSeconds(mode);
    // In mode 2, a scan made at second 100 is reused up to second 129 and repeated from 130.
    if (m_lastScan && cache > 0 && now - *m_lastScan < cache) {
        out->x = m_lastPoint.x();
        out->y = m_lastPoint.y();
        return 1;
    }
    const QRect area = GetTrayRect();
    HICON marker = LoadIconResource(MARKER_ICON);
    SetIcon(marker);
    DestroyIcon(marker);
    // Lets Qt handle the icon change before the screen is read.
    QCoreApplication::processEvents();
    // The area is read from the screen once and searched in memory.
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QImage shot;
    if (screen) {
        // grabWindow counts from the screen's own corner: on a screen that starts at x 1920, an
        // area at x 3800 is grabbed from 1880.
        const QPoint origin = area.topLeft() - screen->geometry().topLeft();
        shot = screen->grabWindow(0, origin.x(), origin.y(), area.width(), area.height()).toImage();
    }
    if (const auto found = FindMarker(shot, shot.rect())) {
        m_lastScan = now;
        m_lastPoint = *found + area.topLeft();
        out->x = m_lastPoint.x();
        out->y = m_lastPoint.y();
        return 1;
    }
    // The estimate is not remembered, so the next call scans again.
    out->x = area.left() + 6;
    out->y = area.center().y();
    return 0;
}

std::optional<QPoint> CTrayIconPosition::FindMarker(const QImage& screen, const QRect& area)
{
    if (screen.isNull())
        return std::nullopt;
    for (int y = area.top() + 7; y <= area.bottom(); ++y) {
        int run = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            // Rows two above and two below must be dark as well, which rules out thin lines and
            // text strokes.
            const bool dark = Lightness(screen, x, y) < kDarkLightness && Lightness(screen, x, y - 2) < kDarkLightness
                              && Lightness(screen, x, y + 2) < kDarkLightness;
            run = dark ? run + 1 : 0;
            // Reached at the ninth dark pixel in a row: a run that starts at x 10 gets here at 18
            // and yields x 13, near its middle.
            if (run > kRunNeeded)
                return QPoint(x - 5, y + 1);
        }
    }
    return std::nullopt;
}

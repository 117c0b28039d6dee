#pragma once
// Where a tray icon sits on the screen, so that balloons can point at it. The desktop's
// own answer (QSystemTrayIcon::geometry) is used where it gives one; otherwise the icon
// is given a dark marker picture and the notification area is read from the screen once
// and searched in memory. Without either, the answer is an estimate at the screen corner.
#include "foundation/IconHandle.h"
#include "platform/WindowMessages.h"

#include <QImage>
#include <QRect>

#include <optional>

class QSystemTrayIcon;

class CTrayIconPosition {
public:
    static constexpr UINT MARKER_ICON = 8043;

    CTrayIconPosition() = default;

    void SetIconInfo(HWND window, int iconId, QSystemTrayIcon* icon);
    // 1 when found, 0 when the point is an estimate, -1 when no icon is bound. Methods:
    // 0 the icon's place, else the scan; 1 the scan, else the icon's place; 2 the icon's
    // place only; 3 the scan only. Modes 1, 2 and 3 reuse a scan for 60, 30 and 10 s; mode
    // 0 is mode 3.
    int GetTrayIconPosition(POINT* out, int method, int mode);
    // Changes the bound icon's picture.
    void SetIcon(HICON icon);

    // The notification area: the icon's place when the desktop gives it, else the strip
    // at the bottom-right corner of the primary screen.
    QRect GetTrayRect() const;
    // The marker in a picture of the screen: a run of more than 8 dark pixels (HLS
    // lightness below 20 of 240) in a row from area.top() + 7 down, each with dark pixels
    // 2 rows above and below; the point (x - 5, y + 1) of the run's end, in the
    // picture's coordinates.
    static std::optional<QPoint> FindMarker(const QImage& screen, const QRect& area);

private:
    int FindTrayButtonRect(QRect* out) const;
    int DetectByScanning(POINT* out, int mode);

    HWND m_window = 0;
    int m_iconId = -1;
    QSystemTrayIcon* m_icon = nullptr;
    int m_defaultMode = 3;
    std::optional<int64_t> m_lastScan;
    QPoint m_lastPoint;
};

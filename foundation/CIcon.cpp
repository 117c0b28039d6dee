/*
 * Owns one icon handle and derives the shared icon size from the primary screen's horizontal dpi.
 */
#include "foundation/CIcon.h"

#include <QGuiApplication>
#include <QScreen>

#include <atomic>
#include <cmath>

namespace {
std::atomic<int> g_iconSize{0};
constexpr int kLargeIconDpi = 120;
}

CIcon::CIcon()
{
    if (g_iconSize != 0)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
    int unset = 0;
    // Stores only while the value is still 0, so of two threads making the first holder, one
    // decides.
    g_iconSize.compare_exchange_strong(unset, IconSizeForDpi(dpi));
}

CIcon::~CIcon()
{
    DestroyIcon(m_icon);
}

void CIcon::SetIcon(HICON icon)
{
    // Destroying the handle here would leave the holder with a dead one.
    if (icon == m_icon)
        return;
    DestroyIcon(m_icon);
    m_icon = icon;
}

int CIcon::GetIconSize()
{
    const int size = g_iconSize;
    return size != 0 ? size : 20;
}

int CIcon::IconSizeForDpi(int logicalDpiX)
{
    return logicalDpiX == kLargeIconDpi ? 20 : 16;
}

/*
 * Keeps each icon as a heap object around a QImage; CreateIconFromImage raises the shared count
 * and DestroyIcon lowers it.
 */
#include "foundation/IconHandle.h"

#include "foundation/ResourceStore.h"

#include <atomic>

struct IconHandleData {
    QImage image;
};

namespace {
std::atomic<int> g_liveIcons{0};
}

HICON CreateIconFromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    ++g_liveIcons;
    return new IconHandleData{image};
}

BOOL DestroyIcon(HICON icon)
{
    if (!icon)
        return FALSE;
    delete icon;
    --g_liveIcons;
    return TRUE;
}

QImage GetIconImage(HICON icon)
{
    return icon ? icon->image : QImage();
}

HICON LoadIconResource(UINT id)
{
    // A resource that cannot be loaded gives a null image, which becomes a null handle and is not
    // counted.
    const QImage image(ResourcePath(id, QStringLiteral("ICON"), QString::fromUtf16(kMainProgramResources)));
    return CreateIconFromImage(image);
}

int CountLiveIcons()
{
    return g_liveIcons;
}

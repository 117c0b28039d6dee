#pragma once
// The small picture a menu shows beside a command, made from one of the program's icons.
#include "platform/WinTypes.h"

#include <QPixmap>

class CBitmapForMenu {
public:
    // A width by height picture filled with the background and the icon drawn at (-x, -y):
    // at its own size with naturalSize, else at 16 by 16. FALSE when the icon is missing
    // (the picture is then empty).
    BOOL CreateFromIcon(UINT iconId, COLORREF background, int x, int y, int width, int height, BOOL naturalSize);
    const QPixmap& GetPixmap() const { return m_pixmap; }

private:
    QPixmap m_pixmap;
};

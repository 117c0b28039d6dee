#pragma once
// Owns one icon and destroys it when it is replaced or the holder goes, so that an icon
// refreshed every few seconds leaks nothing. The first holder made in the process fixes
// the size of every icon drawn at run time: 20 pixels on a 120-dpi screen, else 16.
#include "foundation/IconHandle.h"

class CIcon {
public:
    CIcon();
    virtual ~CIcon();
    CIcon(const CIcon&) = delete;
    CIcon& operator=(const CIcon&) = delete;

    // Destroys the held icon and takes the new one (which may be null).
    void SetIcon(HICON icon);
    HICON GetIcon() const { return m_icon; }

    // The process-wide size; 20 while no holder has fixed it.
    static int GetIconSize();
    static int IconSizeForDpi(int logicalDpiX);

private:
    HICON m_icon = nullptr;
};

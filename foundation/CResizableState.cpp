/*
 * Stores a window's normal rectangle and show state as one line of six numbers and puts them back
 * later. Saving reads the window, formats the text and writes it to the program's profile file or
 * to the registry; restoring goes the other way. The window is touched only after the text has
 * parsed and its rectangle has been found on a screen.
 */
#include "foundation/CResizableState.h"

#include "foundation/RegistryAccess.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <cstdio>

namespace {
// The placement text is read through a buffer of 50 characters; a longer one is no
// placement.
constexpr qsizetype kMaxPlacementText = 49;

QString ProfileKey(LPCWSTR valueName)
{
    // QSettings takes the slash as a group separator, so "POS_Main" becomes a section of the INI
    // file with the key WindowPlacement in it.
    return QString::fromUtf16(valueName) + QStringLiteral("/WindowPlacement");
}

// The program's own profile file in the user's configuration folder.
QSettings Profile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VelmoHarnellSoft"),
                     QCoreApplication::applicationName());
}

bool UsesProfile(LPCWSTR subKey, HKEY root)
{
    // The profile is chosen only when both the root and the subkey are absent; otherwise the
    // registry is used.
    return root == nullptr && (subKey == nullptr || *subKey == 0);
}
} // namespace

CResizableState::CResizableState(QWidget* window)
    : m_window(window)
{
}

QString CResizableState::FormatPlacement(const Placement& placement)
{
    // The edges are computed because QRect::right() is x + width - 1. A window at 100,50 of 800 by
    // 600 shown normally gives "100,50,900,650,1,0", and parsing gets the width back as 900 - 100.
    const QRect& r = placement.normal;
    return QString::asprintf("%d,%d,%d,%d,%d,%d", r.x(), r.y(), r.x() + r.width(),
                             r.y() + r.height(), placement.showCmd, placement.flags);
}

bool CResizableState::ParsePlacement(const QString& text, Placement& placement)
{
    if (text.isEmpty() || text.size() > kMaxPlacementText)
        return false;
    int left = 0, top = 0, right = 0, bottom = 0, show = 0, flags = 0;
    const QByteArray bytes = text.toLatin1();
    if (std::sscanf(bytes.constData(), "%d,%d,%d,%d,%d,%d", &left, &top, &right, &bottom,
                    &show, &flags)
        != 6)
        return false;
    // An empty or inverted rectangle is refused. The output is filled only after this check, so it
    // is unchanged on false.
    if (right <= left || bottom <= top)
        return false;
    placement.normal = QRect(left, top, right - left, bottom - top);
    placement.showCmd = show;
    placement.flags = flags;
    return true;
}

bool CResizableState::LiesOnScreen(const QRect& rect)
{
    // Both points must lie on the same screen, so that the top edge can be reached. On a single
    // 1920 by 1080 screen at 0,0, a window at 100,-50 of 800 by 600 has its centre inside but its
    // top middle at y = -50, and is refused.
    const QPoint centre = rect.center();
    const QPoint topMiddle(centre.x(), rect.top());
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        if (area.contains(centre) && area.contains(topMiddle))
            return true;
    }
    return false;
}

CResizableState::Placement CResizableState::ReadWindow() const
{
    Placement placement;
    const Qt::WindowStates state = m_window->windowState();
    const bool maximized = state.testFlag(Qt::WindowMaximized);
    const bool minimized = state.testFlag(Qt::WindowMinimized);
    // While maximized or minimized the current geometry is not the one to return to, so the normal
    // one is taken if Qt has it.
    placement.normal = (maximized || minimized) && m_window->normalGeometry().isValid()
                           ? m_window->normalGeometry()
                           : m_window->geometry();
    placement.showCmd = minimized ? SW_SHOWMINIMIZED : maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // Minimized wins in showCmd, so this flag is what remembers that the window was maximized
    // before.
    placement.flags = minimized && maximized ? WPF_RESTORETOMAXIMIZED : 0;
    return placement;
}

void CResizableState::ApplyToWindow(const Placement& placement)
{
    // The geometry is set before the state, so a window that then opens maximized has this
    // rectangle to return to.
    m_window->setGeometry(placement.normal);
    // A window is never reopened minimized; it comes back as it was before minimizing.
    const bool maximize = placement.showCmd == SW_SHOWMAXIMIZED
                          || (placement.showCmd == SW_SHOWMINIMIZED
                              && (placement.flags & WPF_RESTORETOMAXIMIZED));
    Qt::WindowStates state = m_window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (maximize)
        state |= Qt::WindowMaximized;
    m_window->setWindowState(state);
}

BOOL CResizableState::SavePlacement(LPCWSTR valueName, LPCWSTR subKey, HKEY root)
{
    if (m_window == nullptr || valueName == nullptr)
        return FALSE;
    const QString text = FormatPlacement(ReadWindow());
    if (UsesProfile(subKey, root)) {
        QSettings profile = Profile();
        profile.setValue(ProfileKey(valueName), text);
        // Writes the file now, so that the status below covers the write as well.
        profile.sync();
        return profile.status() == QSettings::NoError ? TRUE : FALSE;
    }
    return WriteRegString(valueName, text, subKey, root);
}

BOOL CResizableState::RestorePlacement(LPCWSTR valueName, LPCWSTR subKey, HKEY root)
{
    if (m_window == nullptr || valueName == nullptr)
        return FALSE;
    QString text;
    if (UsesProfile(subKey, root))
        text = Profile().value(ProfileKey(valueName)).toString();
    else if (!ReadRegString(valueName, text, subKey, root))
        return FALSE;
    Placement placement;
    // A value missing from the profile arrives here as empty text, which ParsePlacement refuses.
    if (!ParsePlacement(text, placement) || !LiesOnScreen(placement.normal))
        return FALSE;
    ApplyToWindow(placement);
    return TRUE;
}

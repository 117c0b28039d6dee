#pragma once
// Starting the suite at log-on. The Run value "VHSoftCalvoro" (in the settings store, where
// the installer and uninstaller also keep it) names the start-up program, and the desktop's
// autostart entry $XDG_CONFIG_HOME/autostart/calvoro.desktop mirrors it so that the session
// really starts it, with --autostart so that it knows to apply the log-on delay.
// Both hold the program's path quoted: a bare path with blanks would start another file.
#include "platform/WinTypes.h"

#include <QString>

class AutostartEntry {
public:
    static constexpr LPCWSTR RUN_KEY = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr LPCWSTR RUN_VALUE = u"VHSoftCalvoro";
    static constexpr const char* MARKER_ARGUMENT = "--autostart";

    // The start-up program of the installation folder ("PATH" + "/Launch").
    static QString LaunchProgramPath();
    static QString DesktopFilePath();
    // The Run value as stored; empty when missing.
    static QString RunValue();
    // The Exec line's text for the program: quoted and escaped as desktop entries require.
    static QString ExecLine(const QString& program);

    // Writes (on) or removes (off) the Run value and the autostart file. FALSE when either
    // could not be written or removed; the other is still done.
    static BOOL Set(bool on);
};

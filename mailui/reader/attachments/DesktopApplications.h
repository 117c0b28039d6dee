#pragma once
// The desktop's applications (freedesktop desktop entries, read through GIO): which one
// opens a file's type, which ones can, and starting one with a file.
#include <QString>
#include <QStringList>

class DesktopApplications {
public:
    // The desktop entry id ("org.example.Viewer.desktop") of the application the desktop
    // opens the file's type with; empty when it has none.
    static QString DefaultFor(const QString& path);
    // The applications that declare the file's type, then every other shown application.
    static QStringList ForFile(const QString& path);
    // The name the desktop shows for the application.
    static QString Name(const QString& desktopId);
    // Its icon: a theme icon name or a file path; empty for none.
    static QString IconName(const QString& desktopId);
    // Starts the application with the file; false when it could not be started.
    static bool Launch(const QString& desktopId, const QString& path);
};

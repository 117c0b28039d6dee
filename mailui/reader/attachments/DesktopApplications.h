#pragma once
// The desktop's applications (freedesktop desktop entries, read through GIO): which one
// opens a file's type, which ones can, and starting one with a file.
#include <QString>
#include <QStringList>

class DesktopApplications {
public:
    // The desktop entry id ("org.example.Viewer.desktop") of the application chosen for
    // the file's type; empty when the desktop has none.
    static QString DefaultFor(const QString& path);
    // The applications that declare the file's type, then every other shown application.
    static QStringList ForFile(const QString& path);
    // The name the desktop shows for the application.
    static QString Name(const QString& desktopId);
    // Starts the application with the file; false when it could not be started.
    static bool Launch(const QString& desktopId, const QString& path);
};

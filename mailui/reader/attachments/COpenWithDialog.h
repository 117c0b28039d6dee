#pragma once
// The desktop's "Open with" chooser for one file: the installed applications (freedesktop
// desktop entries) that declare the file's type first, then every other application; the
// chosen one is started with the file.
#include "foundation/CResizableDialog.h"

#include <QString>

#include <vector>

class QListWidget;

class COpenWithDialog : public CResizableDialog {
    Q_OBJECT
public:
    COpenWithDialog(const QString& path, QWidget* parent = nullptr);
    

    // The applications offered, by desktop entry id ("org.example.Viewer.desktop").
    QStringList OfferedApplications() const;
    // Selects the application with this desktop entry id; false when it is not offered.
    bool SelectApplication(const QString& desktopId);
    // True after OK started the chosen application with the file.
    bool Launched() const { return m_launched; }

protected:
    void OnOK() override;

private:
    QString m_path;
    QListWidget* m_list = nullptr;
    bool m_launched = false;
};

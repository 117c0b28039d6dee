#pragma once
// The elevated helper "CalvoroAdmin". "/pipeServer" serves the helper's socket for the
// caller; "/update" with "/user", "/cvStore", "/cvPath" and "/cvLang" runs an update of the
// install folder with its wait dialog; anything else ends at once. Run as root it works
// only from a root-owned folder that no one else may change, and only on that folder.
#include <QStringList>

class CCalvoroAdminApp {
public:
    // The whole program; its exit code.
    int InitInstance(const QStringList& arguments);

    // The folder of the running helper, resolved; empty when the helper runs as root from
    // a place that others could change.
    static QString OwnFolder();
};

// The rights warning of line 445: Abort ends the program with 3, Retry with 4, Ignore
// goes on.
void WarnIfNoAdminRights(const QString& installFolder);

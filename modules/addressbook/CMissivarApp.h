#pragma once
// The module's application name: the caption of every box the module shows. It is the
// module's file name until a container is opened, then the "Personal address book" line.
#include <QString>

class CMissivarApp {
public:
    static QString Name();
    static void SetName(const QString& name);
    // The host's language line, or the English text where the host gives none (in a
    // process without the main window).
    static QString LineText(int line, const QString& english);
};

#pragma once
// An installation folder for the store tests: the built common functions and mail helper
// modules in "COM_modules" and the main-key value "PATH" pointing at it, so message texts
// are compressed and headers decoded through the modules as in the program.
#include <QString>

class StoreTestInstall {
public:
    static void Prepare();
    static QString Folder();
};

#pragma once
// An installation folder for the store tests: the built common functions module in
// "COM_modules" and the main-key value "PATH" pointing at it, so message texts are
// compressed through the module as in the program.
#include <QString>

class StoreTestInstall {
public:
    static void Prepare();
    static QString Folder();
};

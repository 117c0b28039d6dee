#pragma once
// The backup program's way to the address book module: the object with the modules'
// self-repair, and the book saved to or restored from a backup file.
#include "modules/addressbook/IMailAddressBook.h"

#include <QString>

// TRUE with the object in *out (release it, then CoUninitialize); FALSE after the repair
// failed and the user was told once.
BOOL CreateMailAddressBookObject(IMailAddressBook** out);
// Saves the book to the file (save TRUE) or adds the file's contacts the book lacks; TRUE
// when the module did it.
BOOL SaveRestoreAddressBook(const QString& path, BOOL save, BOOL silent);

#pragma once
// The backup file of the address book ("wab.cv_wab"): an archive of the file version 1,
// the entry count and one record per entry (version 1, name, address, type, members text).
class CWabSession;
class QString;

#include "platform/HResult.h"

class AddressBookBackup {
public:
    // Writes every entry in book order to a temporary file beside the target, then puts it
    // in the target's place: a failed save leaves the earlier backup whole. E_UNEXPECTED on
    // any failure.
    static HRESULT Save(CWabSession& book, const QString& path);
    // Adds the file's contacts that the book lacks (same name and address after
    // lower-casing); groups are not restored. A record cut short ends the restore with
    // the records before it kept. E_UNEXPECTED when the file cannot be read or is shorter
    // than its header.
    static HRESULT Restore(CWabSession& book, const QString& path);
};

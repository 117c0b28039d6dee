#pragma once
// The user's mail filters in order (a filter's position is its number), stored in
// "mail_filters.bin" of the filters folder: integer type, integer count, then the records.
// Single-filter "*.dat" files dropped into that folder (by the backup program's restore)
// are imported at start. One lock guards the filters, the change counter, saves and loads.
#include "mail/filters/CSpamFilter.h"
#include "mail/filters/FILTER_MATCH.h"
#include "platform/CriticalSection.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CSpamFilterCollection {
public:
    // The program's collection: loaded from the filters folder, drop-ins imported.
    static CSpamFilterCollection& Global();

    // A collection on the given file, loaded; with importDropIns the "*.dat" files of the
    // file's folder are imported afterwards (the backup program reads without importing).
    CSpamFilterCollection(const QString& file, BOOL importDropIns);
    CSpamFilterCollection(const CSpamFilterCollection&) = delete;
    CSpamFilterCollection& operator=(const CSpamFilterCollection&) = delete;

    // Reads the file (or, when only the "_TEMP" file of an interrupted save is there,
    // that one under the file's name). A missing file gives an empty collection. A
    // damaged file leaves the filters as they were, is kept beside as "<file>.damaged"
    // and gives FALSE with GetLastError.
    BOOL Load();
    // Writes the "_TEMP" file, then renames it over the file; FALSE (file untouched) when
    // that fails. bChanged moves the change counter.
    BOOL Save(BOOL bChanged);
    void Clear();
    // Appends a copy.
    void Add(const CSpamFilter& filter, BOOL bSave);
    // Numbers outside the collection are ignored.
    void Remove(int number, BOOL bSave);
    void MarkForRemoval(int number);
    // Removes the marked filters from the last to the first.
    void RemoveMarked(BOOL bSave);
    BOOL SetAt(int number, const CSpamFilter& filter, BOOL bSave);
    // Changes the filter in place under the lock, so fields the change leaves alone keep
    // what the mail check wrote meanwhile (its use count and last use); FALSE for a number
    // outside the collection.
    BOOL Update(int number, const std::function<void(CSpamFilter&)>& change, BOOL bSave);
    BOOL GetAt(int number, CSpamFilter& filter) const;
    int GetCount() const;
    // (change counter << 16) | (number of filters, low 16 bits); moves on every change.
    int GetChangeStamp() const;
    // The filters as they are now, shared until the next change.
    std::shared_ptr<const std::vector<CSpamFilter>> GetSnapshot() const;

    // Each readable drop-in adds its filter, or replaces the filter with the same rule;
    // the files are deleted once the collection with them is saved. A damaged drop-in is
    // renamed to "<name>.damaged" and reported by GetLastError; it changes nothing.
    // Gives the number of filters imported.
    int ImportDropIns();

    // A match was carried out: the filter's use count and last use (a general rule's
    // match counts on filter 0), saved. A forward or reply is also stamped on the
    // message, so that the rules never send it again, restarts included.
    void RecordFilterUse(const FILTER_MATCH& match);
    // Whether a forward or reply match was already carried out for its message.
    static bool WasActionTaken(const FILTER_MATCH& match);

    // Writes every filter, in order, as a single-filter drop-in "BKP<4 hex digits>.dat" of
    // the folder, under a name no file there has. FALSE when a filter could not be written.
    BOOL ExportFiltersAsFiles(const QString& folder) const;

    QString GetLastError() const;

    int32_t nType = 1;
    QString sFile;

private:
    bool ReadFile(const QString& path, int32_t& type, std::vector<CSpamFilter>& filters);
    void Changed();
    // Keeps a damaged file as "<path>.damaged" (moved, or copied so the path stays) and
    // says so in the last error.
    void SetDamagedFileAside(const QString& path, bool move);

    mutable CCriticalSection m_section;
    std::vector<CSpamFilter> m_filters;
    mutable std::shared_ptr<const std::vector<CSpamFilter>> m_snapshot;
    QString m_lastError;
};

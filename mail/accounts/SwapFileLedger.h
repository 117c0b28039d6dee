#pragma once
// Which message-body swap files of "Temp Files" are still wanted: a file is held by the
// body holders in memory that share it, and named by the saved list cache or its journal.
// A file is deleted only when it is neither, so a body that a saved file still names is
// never lost to a holder that let it go before the next save; files left by a run that was
// killed are removed at the next load.
#include <QHash>
#include <QSet>
#include <QString>

#include <mutex>

class SwapFileLedger {
public:
    static SwapFileLedger& Instance();

    void Hold(const QString& path);
    // The last holder of a file that no saved file names deletes it.
    void Release(const QString& path);
    // A saved file names path from now on.
    void Name(const QString& path);
    // After a new cache replaced the old one: exactly these files are named now; files
    // neither named nor held any more are deleted.
    void ReplaceNamed(const QSet<QString>& paths);
    // Deletes the swap files of folder that are neither held nor named.
    void RemoveStrays(const QString& folder);

    static bool IsSwapFileName(const QString& fileName);

private:
    struct Entry {
        int holders = 0;
        bool named = false;
    };

    std::mutex m_lock;
    QHash<QString, Entry> m_files;
};

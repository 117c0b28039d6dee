#pragma once
// Fetches the files of the update list into the staging folder, where the installer of
// staged files takes them from: each file under its list path and name, unpacked when the
// list says so, and kept only when the publisher's signature of its bytes is valid; the
// signature stays beside it as NAME.sig. The staged list that names the files is written
// once all of them are staged. Files and lists are written under a temporary name and
// renamed, so an interrupted run never leaves a list naming a missing or partial file.
#include "upgrade/CUpdateData.h"

class QLabel;
class QProgressBar;

namespace LiveUpdate {

class StagingDownloader {
public:
    // The transfer's status goes to statusLine, the run's progress to progressBar (both
    // may be null).
    StagingDownloader(QLabel* statusLine, QProgressBar* progressBar);

    // TRUE when the entry's file is staged. A wrong size, an invalid signature or a file
    // that cannot be written or unpacked is told in a message box outside background runs.
    BOOL DownloadToStaging(const CUpdateData& entry);

    // The staged file of an entry and its signature beside it.
    static QString StagedPath(const CUpdateData& entry);
    static QString SignaturePath(const QString& stagedPath);

private:
    void ReportFailure(const QString& text) const;

    QLabel* m_statusLine;
    QProgressBar* m_progressBar;
};

// Writes the staging folder's "Live_update.dat" from the update list, with the two flags
// per entry and NEED_ADMIN=1 when some entry goes into the install folder; FALSE when it
// cannot be written.
BOOL WriteStagedList(const CUpdateDataArray& updateList);
// Creates every missing folder of path (without its last part when isFilePath); TRUE when
// the folder exists afterwards.
BOOL EnsureFolderPath(const QString& path, BOOL isFilePath);

} // namespace LiveUpdate

#pragma once
// A temporary file beside the file it is to become ("<target>.part-<pid>"): a download is
// written, checked and completed there, then renamed over the target in one step, so a
// failure leaves the target as it was. The temporary file is removed unless it was moved.
#include <QString>

class PartFile {
public:
    explicit PartFile(const QString& target);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    const QString& Path() const { return m_path; }
    // Renames it over target; false (with errno set) when that failed.
    bool MoveTo(const QString& target);

private:
    QString m_path;
    bool m_kept = false;
};

#pragma once
// The pictures of one template file, in the order they were registered: each source path
// with the name it is stored under ("CvTmpl_Image" + its number + its extension). Writing
// a template copies the files into the image block; reading one extracts them into the
// working folder and registers them again, so the numbering repeats.
#include "platform/CArchive.h"

#include <QList>
#include <QString>

#include <utility>

class ImageCollection {
public:
    // A shared template file holds at most this many pictures ...
    static constexpr int kMaxImages = 1000;
    // ... and no picture larger than this.
    static constexpr uint32_t kMaxImageBytes = 64u * 1024 * 1024;

    // The folder ends with '/'; one is added when missing.
    explicit ImageCollection(const QString& workingFolder);

    // Registers a path (paths compare ignoring case); returns its number, from 1.
    int AddImage(const QString& path);
    bool GetStoredName(const QString& path, QString& storedName) const;
    bool FindPathByStoredName(const QString& storedName, QString& path) const;
    int GetCount() const { return int(m_images.size()); }
    QString GetWorkingFolder() const { return m_workingFolder; }

    // Writes the image block, or reads one: the pictures go into the working folder only
    // once the whole block has been read. Damaged data raises CArchiveException.
    void Serialize(CArchive& archive);

    // The file name a stored name from a file may have in the working folder: its last
    // component. Empty for ".", ".." and names no file may have (empty, NUL).
    static QString SafeFileName(const QString& storedName);

private:
    void Store(CArchive& archive) const;
    void Load(CArchive& archive);

    QString m_workingFolder;
    QList<std::pair<QString, QString>> m_images; // source path, stored name
};

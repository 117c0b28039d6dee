/*
 * Keeps a numbered list of picture paths and copies the pictures into and out of the image block
 * of a template archive. Store and Load must agree on the layout: version, count, then for each
 * picture its length, stored name and bytes. Names are made from the position in the list, so the
 * order of AddImage calls decides them. Load checks and collects the records in memory before it
 * touches the disk.
 */
#include "modules/letters/model/ImageCollection.h"

#include "modules/letters/model/ImageSource.h"

#include <QFile>
#include <QSaveFile>

namespace {
constexpr uint32_t kImageBlockVersion = 1;
constexpr qint64 kCopyPiece = 5000;
}

ImageCollection::ImageCollection(const QString& workingFolder)
    : m_workingFolder(workingFolder)
{
    if (!m_workingFolder.isEmpty() && !m_workingFolder.endsWith(u'/'))
        m_workingFolder += u'/';
}

int ImageCollection::AddImage(const QString& path)
{
    // A path already registered returns its old number, so a picture used twice is stored once.
    for (qsizetype i = 0; i < m_images.size(); ++i)
        if (m_images[i].first.compare(path, Qt::CaseInsensitive) == 0)
            return int(i + 1);
    const QString fileName = FileNameOfSource(path);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot);
    // The third picture, "photo.png", becomes "CvTmpl_Image3.png"; a file name without a dot gets
    // no extension.
    m_images.append({path, QString::asprintf("CvTmpl_Image%d", int(m_images.size() + 1)) + extension});
    return int(m_images.size());
}

bool ImageCollection::GetStoredName(const QString& path, QString& storedName) const
{
    for (const auto& [source, stored] : m_images) {
        if (source.compare(path, Qt::CaseInsensitive) == 0) {
            storedName = stored;
            return true;
        }
    }
    // The caller's text is left unchanged when nothing matches.
    return false;
}

bool ImageCollection::FindPathByStoredName(const QString& storedName, QString& path) const
{
    for (const auto& [source, stored] : m_images) {
        if (stored.compare(storedName, Qt::CaseInsensitive) == 0) {
            path = source;
            return true;
        }
    }
    return false;
}

QString ImageCollection::SafeFileName(const QString& storedName)
{
    const QString name = FileNameOfSource(storedName);
    // "." and ".." would name a folder instead of a file in it, and an empty result tells the
    // callers to refuse the name.
    if (name.isEmpty() || name == u"."_qs || name == u".."_qs || name.contains(QChar(0)))
        return QString();
    return name;
}

void ImageCollection::Serialize(CArchive& archive)
{
    if (archive.IsStoring())
        Store(archive);
    else
        Load(archive);
}

void ImageCollection::Store(CArchive& archive) const
{
    archive << kImageBlockVersion << int32_t(m_images.size());
    for (const auto& [source, stored] : m_images) {
        QString path = source;
        // Converted in a copy, so the registered source keeps the spelling it is looked up by.
        ImageUrlToPath(path);
        QFile file(path);
        // A picture that cannot be read is kept as an empty record, so the count holds.
        QByteArray bytes;
        // Load rejects the whole file over one picture above this limit, so a larger one is stored
        // empty.
        if (file.open(QIODevice::ReadOnly) && file.size() <= qint64(kMaxImageBytes))
            bytes = file.readAll();
        archive << uint32_t(bytes.size()) << stored;
        // A picture of 12000 bytes goes out in pieces of 5000, 5000 and 2000; an empty one writes
        // nothing.
        for (qint64 at = 0; at < bytes.size(); at += kCopyPiece)
            archive.Write(bytes.constData() + at, size_t(std::min(kCopyPiece, bytes.size() - at)));
    }
}

void ImageCollection::Load(CArchive& archive)
{
    uint32_t version = 0;
    int32_t count = 0;
    archive >> version >> count;
    // Checked before the loop, so a damaged count cannot make it collect records without end. A
    // negative count reads none.
    if (count > kMaxImages)
        throw CArchiveException(CArchiveException::genericException, "too many pictures in the template file");
    struct Record {
        QString fileName;
        QByteArray bytes;
    };
    QList<Record> records;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        QString storedName;
        archive >> length >> storedName;
        if (length > kMaxImageBytes)
            throw CArchiveException(CArchiveException::genericException, "picture too large in the template file");
        const QString fileName = SafeFileName(storedName);
        if (fileName.isEmpty())
            throw CArchiveException(CArchiveException::genericException, "bad picture name in the template file");
        QByteArray bytes;
        const qint64 left = archive.BytesLeft();
        // The length is compared with what the archive still holds before memory is set aside for
        // it. A negative BytesLeft skips this test, and the size limit above still applies.
        if (left >= 0 && qint64(length) > left)
            throw CArchiveException(CArchiveException::endOfFile);
        bytes.resize(qsizetype(length));
        for (qint64 at = 0; at < qint64(length); at += kCopyPiece)
            archive.Read(bytes.data() + at, size_t(std::min(kCopyPiece, qint64(length) - at)));
        records.append({fileName, std::move(bytes)});
    }
    for (const Record& record : records) {
        const QString path = m_workingFolder + record.fileName;
        // Registered before the file is written, so a failed write does not shift the numbers of
        // the pictures after it.
        AddImage(path);
        // A picture that cannot be written is skipped; the others are still extracted.
        QSaveFile file(path);
        // QSaveFile puts the file in place only on commit, so a short write leaves an existing
        // file as it was.
        if (file.open(QIODevice::WriteOnly) && file.write(record.bytes) == record.bytes.size())
            file.commit();
    }
}

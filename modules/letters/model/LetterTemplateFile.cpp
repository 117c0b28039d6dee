/*
 * Saves the parts of a template to one archive and loads them back. Both directions run through
 * the same sequence: version, the parts in the order of the list, then the image collection. The
 * list passed to Read must therefore have the order used for Write, as each part reads on from
 * where the last one stopped.
 */
#include "modules/letters/model/LetterTemplateFile.h"

#include <QFile>
#include <QSaveFile>

bool LetterTemplateFile::Write(const QString& path, const QList<TemplatePart*>& parts, const QString& workingFolder, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    try {
        CArchive archive(&file, CArchive::store);
        archive << kFileVersion;
        ImageCollection images(workingFolder);
        for (TemplatePart* part : parts)
            part->WriteArchive(archive, images);
        // The collection comes after the parts because each part is given it while writing and may
        // add pictures to it.
        images.Serialize(archive);
        // Flushed before the commit, and within the try, so that buffered data belongs to the file
        // being committed.
        archive.Flush();
    } catch (const CArchiveException& failure) {
        file.cancelWriting();
        error = QString::fromUtf8(failure.what());
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool LetterTemplateFile::Read(const QString& path, IHTMLDocument2* preview, const QList<TemplatePart*>& parts,
                              const QString& workingFolder, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    return Read(file, preview, parts, workingFolder, error);
}

bool LetterTemplateFile::Read(QIODevice& device, IHTMLDocument2* preview, const QList<TemplatePart*>& parts,
                              const QString& workingFolder, QString& error)
{
    try {
        CArchive archive(&device, CArchive::load);
        uint32_t version = 0;
        archive >> version;
        for (TemplatePart* part : parts)
            part->LoadFromArchive(preview, archive);
        ImageCollection images(workingFolder);
        images.Serialize(archive);
        // Relinking needs the collection read above; without pictures the parts are left alone.
        if (images.GetCount() > 0)
            for (TemplatePart* part : parts)
                part->RelinkImages(images);
    } catch (const CArchiveException& failure) {
        error = QString::fromUtf8(failure.what());
        return false;
    }
    // Taken last, so that the snapshot includes what relinking changed.
    for (TemplatePart* part : parts)
        part->TakeSnapshot();
    return true;
}

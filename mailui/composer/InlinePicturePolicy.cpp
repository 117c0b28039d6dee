/*
 * Decides which local files a message body may refer to as inline pictures. AllowFolder and
 * AllowFile first collect canonical paths; InlinePath and BackgroundPath then turn an address into
 * a local path and ask Allowed about it. Both sides are canonical, so plain string comparison is
 * enough, and an empty result means the reference does not qualify.
 */
#include "mailui/composer/InlinePicturePolicy.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
// The real path: links and ".." cannot lead a picture out of an allowed folder.
QString Resolved(const QString& path)
{
    // canonicalFilePath gives empty text for a path that does not exist, which the callers take as
    // a refusal.
    return QFileInfo(path).canonicalFilePath();
}

bool IsPictureFile(const QString& path)
{
    static const QStringList kTypes = {u"png"_qs, u"gif"_qs, u"jpg"_qs, u"jpeg"_qs, u"jpe"_qs, u"bmp"_qs,
                                       u"webp"_qs, u"ico"_qs, u"tif"_qs, u"tiff"_qs, u"svg"_qs};
    return kTypes.contains(QFileInfo(path).suffix().toLower());
}
} // namespace

void InlinePicturePolicy::AllowFolder(const QString& folder)
{
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    // The closing slash keeps the prefix test in Allowed on a folder boundary: with "/tmp/pics/"
    // allowed, "/tmp/pics2/a.png" does not match.
    if (!resolved.isEmpty())
        m_folders.append(resolved + u'/');
}

void InlinePicturePolicy::AllowFile(const QString& path)
{
    const QString resolved = Resolved(path);
    if (!resolved.isEmpty())
        m_files.insert(resolved);
}

bool InlinePicturePolicy::Allowed(const QString& path) const
{
    const QString resolved = Resolved(path);
    // The type is checked on the resolved path, so a link named a.png that leads to a .txt file is
    // refused.
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile() || !IsPictureFile(resolved))
        return false;
    if (m_files.contains(resolved))
        return true;
    for (const QString& folder : m_folders)
        if (resolved.startsWith(folder))
            return true;
    return false;
}

QString InlinePicturePolicy::InlinePath(const QString& source) const
{
    if (!source.startsWith(u"file:///", Qt::CaseInsensitive))
        return QString();
    const QString path = QUrl(source).toLocalFile();
    // The path goes back as it was written, not in its resolved form.
    return Allowed(path) ? path : QString();
}

QString InlinePicturePolicy::BackgroundPath(const QString& background, const QString& baseFolder) const
{
    if (background.isEmpty() || background.startsWith(u"cid:", Qt::CaseInsensitive))
        return QString();
    QString path;
    if (background.startsWith(u"file:", Qt::CaseInsensitive))
        path = QUrl(background).toLocalFile();
    else if (QDir::isAbsolutePath(background))
        path = background;
    else if (!baseFolder.isEmpty() && !background.contains(u':'))
        path = QDir(baseFolder).filePath(background);
    return !path.isEmpty() && Allowed(path) ? path : QString();
}

QString InlinePicturePolicy::ContentReference(const QString& path)
{
    return u"cid:cv_emoticon"_qs + QFileInfo(path).fileName();
}

/*
 * Reserves a uniquely named empty HTML file on disk and later tells, by its size alone, whether
 * anything has been written to it.
 */
#include "mailui/composer/ComposerTempFile.h"

#include "foundation/DataFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace ComposerTempFile {

QString Reserve()
{
    const QDir folder(QString::fromUtf16(GetTempFilesFolder()));
    folder.mkpath(QStringLiteral("."));
    QTemporaryFile file(folder.filePath(QStringLiteral("_cv_tmp_##_XXXXXX.html")));
    // Without this the destructor would delete the file on return and free the name.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

bool HasContent(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

} // namespace ComposerTempFile

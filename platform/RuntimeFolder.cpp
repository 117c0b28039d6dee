#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRuntimeFolder, "calvoro.runtime")

namespace {
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    if (lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}
} // namespace

QString RuntimeFolder::Path()
{
    QString base;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        base = QString::fromLocal8Bit(runtime);
    const QString folder = base.isEmpty()
        ? QDir::tempPath() + QStringLiteral("/calvoro-%1").arg(geteuid())
        : base + QStringLiteral("/calvoro");
    const QByteArray encoded = QFile::encodeName(folder);
    if (mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcRuntimeFolder) << "cannot create" << folder << std::strerror(errno);
        return {};
    }
    if (!IsPrivateFolder(encoded)) {
        qCWarning(lcRuntimeFolder) << "refusing" << folder
                                   << "(not a private folder of this user)";
        return {};
    }
    return folder;
}

QString RuntimeFolder::FilePath(const QString& name)
{
    const QString folder = Path();
    return folder.isEmpty() ? QString() : folder + u'/' + name;
}

#include "platform/SharedMemoryBlock.h"

#include "platform/RuntimeFolder.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcRuntimeFolder)

SharedMemoryBlock::~SharedMemoryBlock()
{
    Close();
}

BOOL SharedMemoryBlock::CreateOrOpen(const QString& name, DWORD size)
{
    Close();
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]{1,200}$"));
    if (size == 0 || !allowed.match(name).hasMatch() || name.startsWith(u'.')) {
        qCWarning(lcRuntimeFolder) << "refusing shared memory name" << name;
        return FALSE;
    }
    const QString path = RuntimeFolder::FilePath(QStringLiteral("shm-") + name);
    if (path.isEmpty())
        return FALSE;
    const int fd = open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcRuntimeFolder) << "cannot open shared memory" << path << std::strerror(errno);
        return FALSE;
    }
    struct stat info {};
    const bool usable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()
        && (info.st_mode & 077) == 0;
    if (!usable || (info.st_size < static_cast<off_t>(size) && ftruncate(fd, size) != 0)) {
        qCWarning(lcRuntimeFolder) << "refusing shared memory file" << path;
        close(fd);
        return FALSE;
    }
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) {
        qCWarning(lcRuntimeFolder) << "cannot map shared memory" << path << std::strerror(errno);
        return FALSE;
    }
    m_data = static_cast<BYTE*>(mapped);
    m_size = size;
    return TRUE;
}

void SharedMemoryBlock::Close()
{
    if (m_data)
        munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

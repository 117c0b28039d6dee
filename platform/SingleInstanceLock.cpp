#include "platform/SingleInstanceLock.h"

#include "platform/RuntimeFolder.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock(const QString& name)
    : m_name(name)
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    Release();
}

QString SingleInstanceLock::FilePath() const
{
    return RuntimeFolder::FilePath(m_name + QStringLiteral(".lock"));
}

bool SingleInstanceLock::Acquire()
{
    if (m_fd >= 0)
        return true;
    const QString path = FilePath();
    if (RuntimeFolder::Path().isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void SingleInstanceLock::Release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

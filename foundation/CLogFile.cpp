/*
 * Appends text to a log file through a POSIX descriptor, converting it to the ANSI code page on
 * the way. Open has to succeed before Write does anything. A negative m_fd stands for closed, and
 * Open closes an earlier file first, so one object can move from file to file.
 */
#include "foundation/CLogFile.h"

#include "platform/CodePage.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string FileSystemPath(LPCWSTR path)
{
    std::string converted = WideToUtf8(path ? WideStringView(path) : WideStringView());
    for (char& c : converted) {
        if (c == '\\')
            c = '/';
    }
    return converted;
}

// write may take only part of the data, so the loop moves on by what was taken: if 60 of 100 bytes
// go out, the next call gets the other 40.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
} // namespace

CLogFile::~CLogFile()
{
    Close();
}

BOOL CLogFile::Open(LPCWSTR path, BOOL create)
{
    Close();
    const std::string name = FileSystemPath(path);
    if (name.empty())
        return FALSE;
    struct stat info {};
    if (stat(name.c_str(), &info) == 0) {
        // A file without any write permission counts as read-only, whoever opens it.
        if (!S_ISREG(info.st_mode) || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return FALSE;
        m_fd = open(name.c_str(), O_RDWR | O_CLOEXEC);
    } else if (errno == ENOENT && create) {
        // O_EXCL makes the open fail if the file has appeared since the stat above.
        m_fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    return m_fd >= 0 ? TRUE : FALSE;
}

BOOL CLogFile::Write(LPCWSTR text, BOOL newLine)
{
    if (m_fd < 0)
        return FALSE;
    std::string bytes = WideToCodePage(text ? WideStringView(text) : WideStringView(), CP_ACP);
    if (newLine)
        bytes += "\r\n";
    if (lseek(m_fd, 0, SEEK_END) < 0 || !WriteAll(m_fd, bytes.data(), bytes.size()))
        return FALSE;
    return TRUE;
}

void CLogFile::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

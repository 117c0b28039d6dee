/*
 * Owns the temporary file's path and its cleanup: the destructor deletes it unless the last rename
 * succeeded, so a failed move still leaves nothing behind.
 */
#include "foundation/PartFile.h"

#include <QFile>

#include <stdio.h>
#include <unistd.h>

PartFile::PartFile(const QString& target)
    : m_path(target + u".part-"_qs + QString::number(getpid()))
{
}

PartFile::~PartFile()
{
    if (!m_kept)
        QFile::remove(m_path);
}

bool PartFile::MoveTo(const QString& target)
{
    m_kept = ::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) == 0;
    return m_kept;
}

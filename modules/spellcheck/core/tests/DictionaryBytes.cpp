/*
 * Puts test bytes on disk and reads them back whole, under a spell folder in the test home that is
 * created on demand.
 */
#include "modules/spellcheck/core/tests/DictionaryBytes.h"

#include "testsupport/TestHome.h"

#include <QDir>
#include <QFile>

bool DictionaryBytes::WriteTo(const QString& path) const
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(m_bytes) == m_bytes.size();
}

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TestFilePath(const QString& name)
{
    const QString folder = QString::fromStdString(TestHome::Root()) + QStringLiteral("/spell");
    QDir().mkpath(folder);
    return folder + u'/' + name;
}

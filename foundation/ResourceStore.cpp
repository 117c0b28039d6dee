/*
 * Finds embedded resources by building their resource path and opening it as a file. ReadResource
 * is the shared step; saving and text loading differ only in what they do with its bytes.
 */
#include "foundation/ResourceStore.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstring>

QString ResourcePath(UINT id, const QString& type, const QString& module)
{
    return QStringLiteral(":/%1/%2/%3").arg(module, type).arg(id);
}

bool ReadResource(WORD id, LPCWSTR type, HINSTANCE module, QByteArray& bytes)
{
    if (!type || !*type)
        return false;
    QFile resource(ResourcePath(id, QString::fromUtf16(type),
                                QString::fromUtf16(module ? module : kMainProgramResources)));
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    bytes = resource.readAll();
    return true;
}

BOOL SaveResourceToFile(WORD id, LPCWSTR type, LPCWSTR path, HINSTANCE module)
{
    QByteArray bytes;
    if (!path || !ReadResource(id, type, module, bytes))
        return FALSE;
    QSaveFile file(QString::fromUtf16(path).replace(u'\\', u'/'));
    // QSaveFile writes to a temporary file until commit, so leaving early here keeps an existing
    // target as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return FALSE;
    return file.commit() ? TRUE : FALSE;
}

std::string LoadResourceText(WORD id, LPCWSTR type, HINSTANCE module)
{
    QByteArray bytes;
    if (!ReadResource(id, type, module, bytes))
        return std::string();
    // The size bounds the search, because a resource need not contain a NUL.
    return std::string(bytes.constData(), strnlen(bytes.constData(), size_t(bytes.size())));
}

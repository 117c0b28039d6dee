#include "foundation/StringTable.h"

#include <QHash>
#include <QReadWriteLock>

namespace {
QReadWriteLock g_lock;
QHash<UINT, QString>& Table()
{
    static QHash<UINT, QString> table;
    return table;
}
} // namespace

void SetStringResource(UINT id, const QString& text)
{
    QWriteLocker lock(&g_lock);
    Table().insert(id, text);
}

QString LoadResString(UINT id)
{
    QReadLocker lock(&g_lock);
    // Resource strings were read into 256 characters with their terminator.
    return Table().value(id).left(255);
}

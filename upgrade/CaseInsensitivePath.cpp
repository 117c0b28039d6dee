/*
 * Resolves the path one part at a time, trying the exact name on disk before it lists the folder
 * for another spelling.
 */
#include "upgrade/CaseInsensitivePath.h"

#include <QDir>
#include <QFileInfo>

namespace LiveUpdate {

QString FindPathIgnoringCase(const QString& root, const QString& relative)
{
    QString resolved = root;
    bool found = true;
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        QString name = part;
        if (found && !QFileInfo::exists(resolved + u'/' + part)) {
            const QStringList entries = QDir(resolved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            const auto match = std::find_if(entries.cbegin(), entries.cend(), [&](const QString& entry) {
                return entry.compare(part, Qt::CaseInsensitive) == 0;
            });
            // Nothing below a missing part can exist, so later parts are appended as given: with
            // an empty folder "Lang" on disk, "LANG/X/y" becomes "Lang/X/y".
            found = match != entries.cend();
            if (found)
                name = *match;
        }
        resolved += u'/' + name;
    }
    return resolved;
}

} // namespace LiveUpdate

/*
 * Keeps numbered sections, FILE_1 upwards, with their number in COMMON. Record searches them in
 * order, changes the first match or appends a section, and returns the outcome of Save.
 */
#include "modules/common/InstalledFileList.h"

#include "foundation/DataFolders.h"
#include "foundation/IniProfile.h"

#include <QFileInfo>

QString InstalledFileList::LocalPath()
{
    return QString::fromUtf16(GetUserDataPath()) + u"/Live_update.dat"_qs;
}

HRESULT InstalledFileList::Record(const QString& fileName, bool add, const QString& filePath, LONG version)
{
    // A list that does not exist yet passes; only an existing one must be both readable and
    // writable.
    const QFileInfo info(LocalPath());
    if (info.exists() && !(info.isReadable() && info.isWritable()))
        return E_FAIL;
    if (add && version < 0)
        return E_INVALIDARG;
    // Since -1 marks a removed file, a negative version cannot be accepted for an added one.
    const QString versionText = add ? QString::number(version) : u"-1"_qs;
    IniProfile list(LocalPath());
    const int count = list.GetInt(u"COMMON"_qs, u"NO_OF_FILES"_qs, 0);
    for (int i = 1; i <= count; ++i) {
        const QString section = u"FILE_%1"_qs.arg(i);
        const QString name = list.GetString(section, u"NAME"_qs);
        if (!name.isEmpty() && name == fileName && list.GetString(section, u"PATH"_qs) == filePath) {
            list.SetString(section, u"VERSION"_qs, versionText);
            return list.Save() ? S_OK : E_FAIL;
        }
    }
    // Removing a file that was never listed changes nothing.
    if (!add)
        return S_OK;
    // Sections count from 1: with two entries the new one is FILE_3 and NO_OF_FILES becomes 3. A
    // negative count is treated as 0.
    const QString section = u"FILE_%1"_qs.arg(std::max(count, 0) + 1);
    list.SetString(u"COMMON"_qs, u"NO_OF_FILES"_qs, QString::number(std::max(count, 0) + 1));
    list.SetString(section, u"VERSION"_qs, versionText);
    list.SetString(section, u"PATH"_qs, filePath);
    list.SetString(section, u"NAME"_qs, fileName);
    return list.Save() ? S_OK : E_FAIL;
}

// Feeds one input to the dictionary catalogue as the text of a live-update list; every
// entry it keeps must name files and addresses only inside the dictionaries folder.
#include "foundation/IniProfile.h"
#include "modules/spellcheck/DictionaryCatalogue.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::temp().filePath(QStringLiteral("catalogue_fuzz_%1.ini").arg(qint64(getpid())));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QList<CDictionaryInfo> list;
    DictionaryCatalogue::ReadCatalogueEntries(IniProfile(path), QStringLiteral("DESC_ENGLISH"), size % 2 == 0, list);
    for (const CDictionaryInfo& entry : list) {
        if (!DictionaryCatalogue::IsSafePrefix(entry.m_strPrefix) ||
            !DictionaryCatalogue::IsSafeFileName(entry.m_strMainFileName) ||
            (entry.m_bHasCommonFile && !DictionaryCatalogue::IsSafeFileName(entry.m_strCommonFileName)))
            std::abort();
    }
    QFile::remove(path);
    return 0;
}

// Feeds one input to the spell checker's three file readers: the first byte chooses the
// dictionary, options or common-misspellings reader, the rest is the file.
#include "modules/spellcheck/core/CFPSDictionary.h"
#include "modules/spellcheck/core/CSpellOptions.h"
#include "modules/spellcheck/core/CommonMisspellings.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <unistd.h>

namespace {

QString InputPath()
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("spell_fuzz_%1.bin").arg(static_cast<qint64>(getpid())));
    return path;
}

void WriteInput(const uint8_t* data, size_t size)
{
    QFile file(InputPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t reader = data[0] % 3;
    WriteInput(data + 1, size - 1);
    if (reader == 0) {
        CWordPool pool;
        if (!pool.AllocateForFiles(InputPath(), QString()))
            return 0;
        CFPSDictionary dictionary(pool);
        if (dictionary.Load(InputPath()) == CFPSDictionary::kLoaded) {
            // Whatever was read must be usable: every word looked up, its key taken.
            for (const CFPSDictionary::WordEntry& entry : dictionary.Words()) {
                dictionary.ContainsWord(dictionary.Word(entry));
                dictionary.GetWordKey(entry);
            }
            if (dictionary.GetWordCount() > 0) {
                std::vector<std::string> suggestions;
                dictionary.SuggestWords(dictionary.Word(dictionary.Words().front()), suggestions);
            }
        }
    } else if (reader == 1) {
        CSpellOptions options;
        options.Load(InputPath());
    } else {
        CommonMisspellings list;
        list.Load(InputPath(), SpellCharClasses::ForCodePage(1250));
    }
    return 0;
}

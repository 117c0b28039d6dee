#pragma once
// What the engine needs of one language of the dictionary catalogue: its dictionary
// prefix, from which the three dictionary paths are built.
#include <QString>

struct DictionaryCatalogueEntry {
    QString dictionaryPrefix;
};

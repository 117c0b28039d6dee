#pragma once
// The languages the live-update list offers, read whenever the options are loaded.
#include "modules/spellcheck/core/DictionaryCatalogueEntry.h"

#include <QList>

class IDictionaryCatalogue {
public:
    virtual ~IDictionaryCatalogue() = default;
    virtual QList<DictionaryCatalogueEntry> ReadCatalogue() = 0;
};

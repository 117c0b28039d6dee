#pragma once
// Builds a dictionary file from a plain word list (one word a line, CR LF, LF or CR), with
// an optional conversion between two code pages and an optional filter that skips words
// with anything but letters and apostrophes. Words are added once each; a repeated word,
// a filtered one and one that does not fit a dictionary record are counted as skipped.
#include "platform/HResult.h"

#include <QString>

struct DictionaryConversion {
    QString source;
    QString destination;
    QString sourceEncoding;
    QString targetEncoding;
    QString author;
    QString language;
    QString locale;
    bool skipNonAlpha = false;
};

class DictionaryConverter {
public:
    struct Counters {
        int read = 0;
        int skipped = 0;
        int Added() const { return read - skipped; }
    };

    // S_OK once the dictionary is saved; E_FAIL when the list cannot be read or the
    // dictionary cannot be written.
    HRESULT Convert(const DictionaryConversion& conversion);
    const Counters& Progress() const { return m_counters; }

private:
    void ShowProgress();

    Counters m_counters;
};

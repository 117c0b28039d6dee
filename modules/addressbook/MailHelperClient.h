#pragma once
// The module's way to the mail helper module: one helper object per call. When the helper
// cannot be created even after registering its file again, the first failure of the
// process asks whether to open the help page; the texts then stay as they are.
#include <QString>

class MailHelperClient {
public:
    // The bare address of a From-style text ("Ann <ann@x.org>" gives "ann@x.org").
    static void ExtractRawEmailAddress(QString& text);
    // The display name of a From-style text.
    static void ExtractMimeUserName(QString& text);
};

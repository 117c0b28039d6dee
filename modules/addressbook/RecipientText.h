#pragma once
// The texts of address fields: splitting a field into its recipients, and the
// case-blind comparison of names and addresses.
#include <QString>
#include <QStringList>

class RecipientText {
public:
    // Items cut at ';' and at a ',' outside quotes that has an '@' after it before the
    // next separator, each trimmed, empty ones left out.
    static QStringList Split(const QString& text);
    // Both trimmed, then compared without regard to letter case.
    static bool SameNoCase(const QString& a, const QString& b);
};

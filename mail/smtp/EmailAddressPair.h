#pragma once
// One mail address with its display name; either may be empty. The envelope sender and the
// From and Reply-To headers of outgoing mail are built from it.
#include <QString>

class EmailAddressPair {
public:
    EmailAddressPair() = default;
    EmailAddressPair(const QString& address, const QString& displayName = QString())
        : m_address(address), m_displayName(displayName)
    {
    }

    const QString& Address() const { return m_address; }
    const QString& DisplayName() const { return m_displayName; }
    bool IsEmpty() const { return m_address.isEmpty() && m_displayName.isEmpty(); }

    // "name <address>" with an ASCII name as a quoted string and any other as RFC 2047 words
    // in the charset, or "<address>" when there is no name or it cannot be encoded. Control
    // characters of the name and line breaks of the address become blanks.
    QString FormatHeader(const QString& charset) const;

private:
    QString m_address;
    QString m_displayName;
};

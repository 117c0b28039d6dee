#pragma once
// One entry of an open address book as held in memory: a contact (type 6) or a group
// (type 8), or a one-off address that is not stored. A group carries its members text,
// "[NN]: " with the number of members and their names joined by "; ".
#include "modules/addressbook/ContactStore.h"

#include <QByteArray>
#include <QString>

class CArchive;

class CWabEntry {
public:
    static constexpr int32_t kRecordVersion = 1;

    CWabEntry() = default;
    CWabEntry(QByteArray id, int type, QString name, QString address)
        : m_id(std::move(id)), m_type(type), m_name(std::move(name)), m_address(std::move(address))
    {
    }

    bool IsGroup() const { return m_type == kGroupType; }

    // The record of the backup file: version, name, address, type, members text.
    void Write(CArchive& archive) const;
    // Raises CArchiveException when the record is cut or damaged.
    void Read(CArchive& archive);

    QByteArray m_id;
    int m_type = kContactType;
    QString m_name;
    QString m_address;
    QString m_members;
};

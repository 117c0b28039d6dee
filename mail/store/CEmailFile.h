#pragma once
// One stored message file (".cv_mail"): the raw message as received or sent, its six state
// flags, rating, stored time, account and read tracking. Written in version 6; versions 1
// to 5 are read, fields they lack keeping the values of a new object.
#include "mail/store/MessageFlags.h"
#include "mail/store/READ_TRACKING_INFO.h"
#include "platform/CArchive.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>

class CEmailFile : public MessageFlags {
public:
    static constexpr int32_t kVersion = 6;
    // Texts this long or longer are stored compressed.
    static constexpr size_t kCompressFrom = 512;
    // Larger files are not read: a message of the store never comes near this.
    static constexpr qint64 kMaxFileSize = qint64(256) << 20;

    // Reading never throws: a damaged file gives the fields as far as they went, and
    // IsDamaged() tells that the reading stopped early.
    void Serialize(CArchive& ar);

    // The whole file; FALSE when it cannot be opened. A file larger than kMaxFileSize is
    // not read and counts as damaged.
    BOOL ReadFile(const QString& path, qint64* fileLength = nullptr);
    // The object as file bytes (version 6).
    QByteArray ToBytes();
    // Writes a temporary sibling and renames it over the path, so the old file stays whole
    // until the new one is complete. newLength gets the file's length; without durable the
    // file is not flushed to the disk (the caller flushes a whole batch).
    BOOL WriteFile(const QString& path, qint64* newLength = nullptr, bool durable = true);
    // The in-place rewrite of a stored message: read, change, write back in version 6. A
    // file that cannot be read whole is left alone (FALSE), so a change never loses text.
    static BOOL Rewrite(const QString& path, const std::function<void(CEmailFile&)>& change,
                        qint64* newLength = nullptr);

    bool IsDamaged() const { return m_bDamaged; }

    std::string m_sText;
    // Seconds since 1970-01-01 UTC.
    uint32_t m_tStored = 0;
    QString m_sAccountEmail;
    QString m_sAccountShortName;
    int32_t m_nRating = 0;
    READ_TRACKING_INFO m_ReadTracking;

    // Transient: the version found when reading, and whether the text was read from or
    // written as a compressed block.
    int32_t m_nVersion = 0;
    bool m_bTextCompressed = false;

private:
    void Store(CArchive& ar);
    void Load(CArchive& ar);

    bool m_bDamaged = false;
};

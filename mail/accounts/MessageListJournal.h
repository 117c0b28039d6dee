#pragma once
// The side file of the list cache that keeps the records a mail check appends between two
// writes of the whole cache: one entry per record, appended as the record is listed, so that
// a check stays linear and one killed midway loses at most the message in flight. The file
// starts with the size and CRC-32 of the cache it extends; it is replayed at load only onto
// that same cache, and a new cache (which holds its records) makes it stale.
//
// Layout: "CVLJ", version 1, base size (64 bits), base CRC, then entries of: payload length,
// payload CRC, payload (list number, then the record in the cache's record layout). A torn
// or damaged entry ends the replay.
#include "mail/accounts/ChecksumDevice.h"

#include <QFile>
#include <QString>

#include <functional>

class MAILDETAILS;

class MessageListJournal {
public:
    // Appends one record to the journal at path; starts a new file for base first when that
    // one is not open. false when the entry could not be written.
    bool Append(const QString& path, const ContentFingerprint& base, int32_t slot, MAILDETAILS& record);
    // Hands the records of the journal at path, when it was written for base, to add, in
    // order; gives their number.
    static int Replay(const QString& path, const ContentFingerprint& base,
                      const std::function<void(int32_t, MAILDETAILS&)>& add);
    void Close() { m_file.close(); }
    // Closes and deletes the file.
    void Remove(const QString& path);

private:
    bool Start(const QString& path, const ContentFingerprint& base);

    QFile m_file;
};

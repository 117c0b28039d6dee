/*
 * Save writes the entry count and the records through a CArchive into a QSaveFile, so the target
 * changes only at the final commit. Restore reads the records back one by one and creates in the
 * given book the contacts it does not find there. An unreadable header fails the restore, but a
 * failure inside a record only ends the loop, and the call still returns S_OK.
 */
#include "modules/addressbook/AddressBookBackup.h"

#include "modules/addressbook/CWabSession.h"
#include "platform/CArchive.h"
#include "platform/CArchiveException.h"

#include <QFile>
#include <QSaveFile>

namespace {
constexpr int32_t kFileVersion = 1;
// The smallest record: version, three empty marked strings (4 bytes each) and the type.
constexpr qint64 kSmallestRecord = 4 + 3 * 4 + 4;
} // namespace

HRESULT AddressBookBackup::Save(CWabSession& book, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return E_UNEXPECTED;
    try {
        CArchive archive(&file, CArchive::store);
        archive << kFileVersion << int32_t(book.GetCount());
        for (int i = 0; i < book.GetCount(); ++i) {
            const CWabEntry* entry = book.GetAt(i);
            // An entry of another type fails the whole save: the writing is cancelled before
            // commit, so the target keeps its earlier content.
            if (entry->m_type != kContactType && entry->m_type != kGroupType) {
                file.cancelWriting();
                return E_UNEXPECTED;
            }
            entry->Write(archive);
        }
    } catch (const CArchiveException&) {
        file.cancelWriting();
        return E_UNEXPECTED;
    }
    return file.commit() ? S_OK : E_UNEXPECTED;
}

HRESULT AddressBookBackup::Restore(CWabSession& book, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return E_UNEXPECTED;
    CArchive archive(&file, CArchive::load);
    int32_t count = 0;
    try {
        int32_t version = 0;
        archive >> version >> count;
    } catch (const CArchiveException&) {
        return E_UNEXPECTED;
    }
    // A count the bytes left cannot hold is damage; the records there are still read.
    const qint64 fitting = archive.BytesLeft() / kSmallestRecord;
    // With 50 bytes left and a count of 1000, two records of 20 bytes could fit, so two reads are
    // tried. A negative count reads none.
    const qint64 records = count < 0 ? 0 : std::min<qint64>(count, fitting);
    for (qint64 i = 0; i < records; ++i) {
        CWabEntry entry;
        try {
            entry.Read(archive);
        } catch (const CArchiveException&) {
            break;
        }
        if (entry.m_type != kContactType || book.FindByNameAndAddress(entry.m_name, entry.m_address))
            continue;
        // A contact the store refuses is simply not restored.
        book.CreateContact(entry.m_name, entry.m_address);
    }
    return S_OK;
}

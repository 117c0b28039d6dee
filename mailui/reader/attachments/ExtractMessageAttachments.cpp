/*
 * Has the mail helper write a message's attachments into a folder and describes them in a
 * ReaderAttachments list. The first helper call takes the whole message; the pieces it leaves out
 * are then extracted one at a time through a subfolder and moved in under distinct names.
 * Afterwards the execute permissions are removed and the counts packed into the result. Work goes
 * on in a local list, so the caller's list stays empty on failure or cancellation, though files
 * already written may remain in the folder.
 */
#include "mailui/reader/attachments/ExtractMessageAttachments.h"

#include "mailui/reader/attachments/AttachmentFiles.h"
#include "mailui/reader/attachments/MessagePieces.h"

#include "foundation/BstrConversion.h"
#include "modules/clients/ComModuleClients.h"
#include "modules/mailhelper/IEmailHelper.h"
#include "platform/ComRuntime.h"
#include "platform/SafeArray.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <set>

namespace {

constexpr QFileDevice::Permissions kExecuteBits =
    QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// One mail helper object for the calling thread.
class HelperObject {
public:
    HelperObject()
    {
        if (!CreateEmailHelperObject(IID_IEmailHelper, reinterpret_cast<void**>(&m_helper)))
            m_helper = nullptr;
    }
    ~HelperObject()
    {
        // The helper is released before CoUninitialize, since a COM object must not be used once
        // COM is closed on its thread.
        if (m_helper)
            m_helper->Release();
        CoUninitialize();
    }
    // The object holds one reference and one CoUninitialize call; a copy would carry out both
    // twice.
    HelperObject(const HelperObject&) = delete;
    HelperObject& operator=(const HelperObject&) = delete;

    IEmailHelper* operator->() const { return m_helper; }
    explicit operator bool() const { return m_helper != nullptr; }

private:
    IEmailHelper* m_helper = nullptr;
};

// The parts of one message written into folder and appended to parts; false when the
// helper could not read it.
bool ExtractInto(const HelperObject& helper, const QString& folder, std::string_view header, std::string_view body,
                 ReaderAttachments& parts)
{
    INT written = 0;
    SAFEARRAY* list = nullptr;
    // The helper frees the texts it is given.
    if (FAILED(helper->ExtractAttachmentsFromMINEMessage(&written, QStringToBstr(folder), StdStringToBstr(body),
                                                         StdStringToBstr(header), TRUE, 0, nullptr, &list))
        || !list)
        return false;
    bool read = false;
    ATTACHMENT_INFO* items = nullptr;
    // These bounds describe an empty array, so the loop does not run if the real ones cannot be
    // read.
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(list, 1, &lower);
    SafeArrayGetUBound(list, 1, &upper);
    // The items are read as ATTACHMENT_INFO only when the element size agrees; otherwise the steps
    // through the array would not match its records.
    if (SafeArrayGetElemsize(list) == sizeof(ATTACHMENT_INFO)
        && SUCCEEDED(SafeArrayAccessData(list, reinterpret_cast<void**>(&items)))) {
        // The data pointer starts at the first element whatever the lower bound is, so bounds 1 to
        // 3 are read as items 0 to 2.
        for (LONG i = 0; i <= upper - lower; ++i) {
            ReaderAttachment part;
            part.fileName = BstrToQString(items[i].m_bstrFileName);
            part.contentType = BstrToQString(items[i].m_bstrFileType);
            part.contentId = BstrToQString(items[i].m_bstrContentID);
            // The content id is kept without its scheme: "cid:img1" becomes "img1".
            if (part.contentId.startsWith(u"cid:"_qs, Qt::CaseInsensitive))
                part.contentId.remove(0, 4);
            part.type = items[i].m_eAttachmentType == InlineAttachment ? 1 : 0;
            parts.push_back(std::move(part));
        }
        // The lock must be given back first, as SafeArrayDestroy refuses an array that is still
        // locked.
        SafeArrayUnaccessData(list);
        read = true;
    }
    SafeArrayDestroy(list);
    return read;
}

// "name", or "stem (2).ext", "stem (3).ext"... when that is taken; recorded as taken.
QString DistinctName(const QString& name, std::set<QString>& taken)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the last extension is split off: "a.tar.gz" becomes "a.tar (2).gz". A name with no dot,
    // or with its only dot in front, counts as all stem, so ".profile" becomes ".profile (2)".
    const QString stem = dot <= 0 ? name : name.left(dot);
    const QString extension = dot <= 0 ? QString() : name.mid(dot);
    QString candidate = name;
    // Numbering starts at 2 because the unnumbered name counts as the first.
    for (int n = 2; taken.count(candidate); ++n)
        candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
    taken.insert(candidate);
    return candidate;
}

// The parts the helper left out of its first call, each piece extracted into a folder of
// its own and moved beside the others under a name no other part has. A piece the helper
// cannot read is passed over. False when cancelled.
bool ExtractBeyondFirstCall(const HelperObject& helper, const QString& folder, std::string_view header,
                            std::string_view body, ReaderAttachments& parts, const std::atomic<bool>* cancel)
{
    const std::vector<MessagePieces::Piece> pieces = MessagePieces::Beyond(header, body);
    if (pieces.empty())
        return true;
    // Starts with the names from the first call, so that a moved file does not get the name of one
    // of those.
    std::set<QString> taken;
    for (const ReaderAttachment& part : parts)
        taken.insert(part.fileName);
    // Lies inside the target folder, so moving a file out of it is normally a plain rename on the
    // same file system.
    const QString pieceFolder = QDir(folder).filePath(u".piece"_qs);
    for (const MessagePieces::Piece& piece : pieces) {
        if (cancel && cancel->load())
            return false;
        // Emptied before each piece, so that files left by the previous one cannot be confused
        // with the new ones.
        QDir(pieceFolder).removeRecursively();
        ReaderAttachments found;
        if (!QDir().mkpath(pieceFolder) || !ExtractInto(helper, pieceFolder, piece.header, piece.body, found))
            continue;
        for (ReaderAttachment& part : found) {
            // The name is recorded in taken at once, so two parts of the same piece cannot get the
            // same name either.
            const QString name = DistinctName(part.fileName, taken);
            QFile::rename(AttachmentPath(pieceFolder, part.fileName), AttachmentPath(folder, name));
            // The list must hold the new name, because later steps build the file's path from it.
            part.fileName = name;
            parts.push_back(std::move(part));
        }
    }
    QDir(pieceFolder).removeRecursively();
    return true;
}

// Needs the final names, so it runs after the moves. Read and write permissions stay as they were.
void RemoveExecuteBits(const QString& folder, const ReaderAttachments& parts)
{
    for (const ReaderAttachment& part : parts) {
        QFile file(AttachmentPath(folder, part.fileName));
        const QFileDevice::Permissions permissions = file.permissions();
        if (permissions & kExecuteBits)
            file.setPermissions(permissions & ~kExecuteBits);
    }
}

} // namespace

uint32_t ExtractMessageAttachments(const QString& folder, const std::string& header, const std::string& body,
                                   ReaderAttachments& parts, const std::atomic<bool>* cancel)
{
    // Cleared before the first return, so that a caller does not see the parts of an earlier
    // message after a failure.
    parts.clear();
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    if (cancelled())
        return 0;
    const HelperObject helper;
    if (!helper)
        return 0;
    ReaderAttachments found;
    // The tests run from left to right: cancellation is checked after each of the two stages, and
    // the second stage starts only when the first one succeeded.
    if (!ExtractInto(helper, folder, header, body, found) || cancelled()
        || !ExtractBeyondFirstCall(helper, folder, header, body, found, cancel) || cancelled())
        return 0;
    RemoveExecuteBits(folder, found);
    // Both counts are taken before found is moved into parts.
    const auto ordinary = std::count_if(found.cbegin(), found.cend(), [](const ReaderAttachment& part) {
        return !part.IsInline();
    });
    // Capped at 0xFFFF so that the count fits its 16 bits; the ordinary count is capped too, or it
    // would spill into the upper half.
    const uint32_t all = uint32_t(std::min<size_t>(found.size(), 0xFFFF));
    parts = std::move(found);
    // The upper half counts all parts and the lower half the ordinary ones: three parts with one
    // inline give (3 << 16) | 2, or 0x30002. A message without attachments gives 0, the same as a
    // failure.
    return (all << 16) | uint32_t(std::min<qsizetype>(ordinary, 0xFFFF));
}

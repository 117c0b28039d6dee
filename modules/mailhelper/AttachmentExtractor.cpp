/*
 * Turns a raw message into attachment records and, on request, files. MimeDocument splits the
 * message into parts, NameOf chooses a name for each, Accept makes it a distinct file name, and
 * Write saves or merely counts it. One Extraction object carries the records and the names already
 * taken through a single run, so the order of the parts decides which of two equal names stays
 * without a number.
 */
#include "modules/mailhelper/AttachmentExtractor.h"

#include "modules/mailhelper/AttachmentFileName.h"
#include "modules/mailhelper/MimeDocument.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <set>

namespace {

// Folder and name are 8-bit text in the system code page, like every text of the module.
bool SaveFile(const std::string& folder, const std::string& name, const std::string& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or short
    // write leaves no half-written attachment under the final name.
    QSaveFile file(QDir(FromSystemCodePage(folder)).filePath(FromSystemCodePage(name)));
    return file.open(QIODevice::WriteOnly)
        && file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size())
        && file.commit();
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Holds references to the request and the caller's counter, so it must not outlive the Extract
// call that made it.
class Extraction {
public:
    Extraction(const AttachmentExtractor::Request& request, int& count) : m_request(request), m_count(count) {}

    std::vector<AttachmentExtractor::Record> records;

    // A decoded name of the message becomes the safe, distinct file name.
    std::string Accept(const std::string& utf8Name, std::string_view type)
    {
        std::string name = utf8Name;
        // A plain ASCII name skips the conversion, a converter set by the caller included.
        if (!IsAscii(name))
            name = m_request.convertName ? m_request.convertName(name) : AttachmentExtractor::ToSystemCodePage(name);
        // The number is added last, against the name as it will be saved: two forwarded messages
        // called "Hi" become "Hi.eml" and "Hi (2).eml".
        return AttachmentFileName::Distinct(
            AttachmentFileName::AppendEmlExtension(AttachmentFileName::Clean(name), type), m_taken);
    }

    void Write(const std::string& name, const MimeDocument::Part& part)
    {
        if (m_request.folder.empty())
            return;
        // A file that cannot be written is skipped and not counted.
        if (!m_request.writeFiles || SaveFile(m_request.folder, name, MimeDocument::Content(part)))
            ++m_count;
    }

private:
    const AttachmentExtractor::Request& m_request;
    int& m_count;
    std::set<std::string> m_taken;
};

// The name a part is saved under (UTF-8): its file name; for a forwarded message without
// one, its subject; else its Content-ID. Empty for a part that is no attachment.
std::string NameOf(const MimeDocument::Part& part)
{
    // Tested before the file name, so a body text is left out even when it carries one.
    if (part.isBodyText)
        return {};
    if (!part.fileName.empty())
        return part.fileName;
    if (part.isForwardedMessage) {
        const std::string subject = MimeDocument::ForwardedSubject(part);
        return subject.empty() ? std::string("message") : subject;
    }
    return part.contentId;
}

} // namespace

std::string AttachmentExtractor::ToSystemCodePage(std::string_view utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const std::string converted = ::ToSystemCodePage(text);
    // Characters the code page cannot hold do not survive the way back, so comparing with the
    // original text reveals a lossy conversion.
    return FromSystemCodePage(converted) == text ? converted : std::string(utf8);
}

std::vector<AttachmentExtractor::Record> AttachmentExtractor::Extract(std::string_view header, std::string_view body,
                                                                      const Request& request, int& count)
{
    // The pointer is held for the whole run because the message and its parts are used by
    // reference.
    const std::shared_ptr<const MimeDocument> document = MimeDocument::Read(header, body);
    const MimeDocument& message = *document;
    Extraction extraction(request, count);

    // For a message that is one single part only a file name counts, not a Content-ID. The empty
    // type passed to Accept means that no ".eml" is added.
    if (const MimeDocument::Part* single = message.SinglePart()) {
        if (single->isBodyText || single->fileName.empty())
            return {};
        const std::string name = extraction.Accept(single->fileName, {});
        extraction.records.push_back({name, std::nullopt, std::nullopt, false});
        extraction.Write(name, *single);
        return std::move(extraction.records);
    }

    for (const MimeDocument::Part& part : message.Parts()) {
        const std::string utf8Name = NameOf(part);
        if (utf8Name.empty())
            continue;
        const std::string name = extraction.Accept(utf8Name, part.typeAsWritten);
        const std::string contentId = part.contentId.empty() ? std::string() : "cid:" + part.contentId;
        // The record is added before the file is written, so an attachment that cannot be saved is
        // still listed and only the count shows the difference.
        extraction.records.push_back({name, part.typeAsWritten, contentId, !contentId.empty()});
        extraction.Write(name, part);
    }
    // The list is a member, not a local variable, so without the move it would be copied.
    return std::move(extraction.records);
}

#include "modules/mailhelper/AttachmentExtractor.h"

#include "modules/mailhelper/AnsiText.h"
#include "modules/mailhelper/AttachmentFileName.h"
#include "modules/mailhelper/AttachmentHeaderScanner.h"
#include "foundation/Base64Codec.h"
#include "modules/mailhelper/ForwardFinder.h"
#include "modules/mailhelper/MimeMessageText.h"
#include "foundation/QuotedPrintableCodec.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <set>

namespace {

constexpr std::string_view kBlankLine = "\r\n\r\n";
constexpr std::string_view kContentType = "content-type: ";
constexpr std::string_view kContentTypeBlank = "content type: ";
constexpr std::string_view kContentId = "content-id:";
constexpr size_t kLookBackStep = 20;
constexpr size_t npos = AnsiText::npos;

// Every position of a lower-case needle in the text, without regard to case.
std::vector<size_t> Occurrences(std::string_view text, std::string_view lowerNeedle)
{
    std::vector<size_t> at;
    for (size_t p = AnsiText::FindNoCase(text, lowerNeedle); p != npos; p = AnsiText::FindNoCase(text, lowerNeedle, p + 1))
        at.push_back(p);
    return at;
}

size_t FirstAtOrAfter(const std::vector<size_t>& at, size_t pos)
{
    const auto it = std::lower_bound(at.begin(), at.end(), pos);
    return it == at.end() ? npos : *it;
}

size_t LastBefore(const std::vector<size_t>& at, size_t pos)
{
    const auto it = std::lower_bound(at.begin(), at.end(), pos);
    return it == at.begin() ? npos : *(it - 1);
}

// The quoted (or else plain) value after the first "name=" (in any case) in [from, to) of
// the text, as written. Matches "filename=" as well.
std::string NameParameter(std::string_view text, size_t from, size_t to)
{
    const std::string_view block = AnsiText::Slice(text, 0, to);
    if (const size_t q = AnsiText::FindNoCase(block, "name=\"", from); q != npos) {
        const size_t close = block.find('"', q + 6);
        return close == npos ? std::string() : std::string(text.substr(q + 6, close - q - 6));
    }
    const size_t p = AnsiText::FindNoCase(block, "name=", from);
    if (p == npos)
        return {};
    const size_t end = std::min(block.size(), block.find_first_of(";\r\n", p + 5));
    std::string value(text.substr(p + 5, end - p - 5));
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    return value.substr(std::min(value.size(), value.find_first_not_of(' ')));
}

// "cid:" and the text between the angle brackets of the first Content-ID in [from, to).
std::string ContentIdIn(std::string_view text, size_t from, size_t to)
{
    const std::string_view block = AnsiText::Slice(text, 0, to);
    const size_t field = AnsiText::FindNoCase(block, kContentId, from);
    if (field == npos)
        return {};
    const size_t lt = block.find('<', field + kContentId.size() - 1);
    const size_t gt = block.find('>', field + kContentId.size() - 1);
    if (lt == npos || gt == npos || gt < lt)
        return {};
    return "cid:" + std::string(text.substr(lt + 1, gt - lt - 1));
}

// The MIME type written after a Content-Type field at ct, up to its ";" or line end.
std::string TypeAt(std::string_view text, size_t ct)
{
    const size_t start = ct + kContentType.size();
    const size_t end = std::min(text.size(), text.find_first_of(";\r\n", start));
    return std::string(AnsiText::Slice(text, start, end));
}

// The first step of the walk back from pos (pos - 20, pos - 40, ... and finally 0) that
// lies at or before x.
size_t StepAtOrBefore(size_t pos, size_t x)
{
    const size_t steps = std::max<size_t>(1, (pos - x + kLookBackStep - 1) / kLookBackStep);
    return steps * kLookBackStep >= pos ? 0 : pos - steps * kLookBackStep;
}

// Folder and name are 8-bit text in the system code page, like every text of the module.
bool SaveFile(const std::string& folder, const std::string& name, const std::string& bytes)
{
    QSaveFile file(QDir(FromSystemCodePage(folder)).filePath(FromSystemCodePage(name)));
    return file.open(QIODevice::WriteOnly)
        && file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size())
        && file.commit();
}

class Extraction {
public:
    Extraction(const AttachmentExtractor::Request& request, int& count) : m_request(request), m_count(count) {}

    std::vector<AttachmentExtractor::Record> records;

    // A name of the message becomes the safe, distinct file name; empty when it is none.
    std::string Accept(std::string name, std::string_view type)
    {
        if (AnsiText::Contains(name, "?") && m_request.decodeName)
            name = m_request.decodeName(name);
        if (name.empty() || AnsiText::Contains(name, "?"))
            return {};
        return AttachmentFileName::Distinct(
            AttachmentFileName::AppendEmlExtension(AttachmentFileName::Clean(name), type), m_taken);
    }

    void Write(const std::string& name, std::string_view content, int kind)
    {
        if (name.empty() || m_request.folder.empty())
            return;
        // A file that cannot be written is skipped and not counted.
        if (!m_request.writeFiles || SaveFile(m_request.folder, name, AttachmentExtractor::DecodeContent(content, kind)))
            ++m_count;
    }

private:
    const AttachmentExtractor::Request& m_request;
    int& m_count;
    std::set<std::string> m_taken;
};

// The name of a message that is one attachment, from its lower-case header.
std::string SinglePartName(std::string_view lowerHeader)
{
    if (const size_t q = lowerHeader.find("name=\""); q != npos) {
        const size_t close = lowerHeader.find('"', q + 7);
        return close == npos ? std::string() : std::string(lowerHeader.substr(q + 6, close - q - 6));
    }
    const size_t p = lowerHeader.find("name=");
    if (p == npos)
        return {};
    size_t end = lowerHeader.find('\r', p + 6);
    if (end == npos)
        end = std::min(lowerHeader.size(), lowerHeader.find('\n', p + 6));
    return std::string(AnsiText::Slice(lowerHeader, p + 5, end));
}

} // namespace

std::string AttachmentExtractor::DecodeContent(std::string_view text, int kind)
{
    switch (kind) {
    case AttachmentHeaderScanner::Base64:
        return Base64Codec::Decode(Base64Codec::StripLineBreaks(text));
    case AttachmentHeaderScanner::SevenBit:
    case AttachmentHeaderScanner::EightBit:
    case AttachmentHeaderScanner::Binary:
        return std::string(text);
    default:
        return QuotedPrintableCodec::Decode(text);
    }
}

std::vector<AttachmentExtractor::Record> AttachmentExtractor::Extract(std::string_view header, std::string_view body,
                                                                      const Request& request, int& count)
{
    MimeMessageText message(header, body);
    Extraction extraction(request, count);

    const std::string headerBlock = std::string(message.LowerHeader()) + std::string(kBlankLine);
    AttachmentHeaderScanner headerScanner(headerBlock);
    AttachmentHeaderScanner::State single;
    headerScanner.Scan(single);
    if (single.position != 0 && single.hasName && single.isAttachment
        && single.encoding != AttachmentHeaderScanner::OtherEncoding) {
        const std::string name = extraction.Accept(SinglePartName(message.LowerHeader()), {});
        if (!name.empty()) {
            extraction.records.push_back({name, std::nullopt, std::nullopt, false});
            extraction.Write(name, body, single.encoding);
        }
        return std::move(extraction.records);
    }

    AttachmentHeaderScanner scanner(body);
    ForwardFinder blankLine(body, kBlankLine);
    const std::vector<size_t> typeFields = Occurrences(body, kContentType);
    const std::vector<size_t> typeFieldsBlank = Occurrences(body, kContentTypeBlank);
    const std::vector<size_t> partStarts = Occurrences(body, "\n--");

    size_t pos = 0;
    for (int part = 0; part < kMaxParts; ++part) {
        // Every look at a block starts afresh: a block without a name that is skipped
        // says nothing about the attachment after it.
        AttachmentHeaderScanner::State state;
        state.position = pos;
        for (int skipped = 0; skipped < kMaxSkippedBlocks && scanner.Scan(state); ++skipped)
            state.hasName = true;
        if (!state.isAttachment)
            break;
        pos = state.position; // the part's Content-Transfer-Encoding field

        const size_t headerEnd = blankLine.From(pos);
        size_t end = message.FindFirstBoundary(pos);
        if (end == npos)
            end = body.size();

        std::string name;
        std::string type;
        std::string contentId;
        size_t ct = FirstAtOrAfter(typeFields, pos);
        if (typeFields.empty() || typeFields.back() < pos)
            ct = FirstAtOrAfter(typeFieldsBlank, pos);
        size_t partStart = npos;
        if (ct != npos && (headerEnd == npos || ct <= headerEnd) && ct > pos) {
            // The Content-Type follows the transfer encoding in this header.
            partStart = LastBefore(partStarts, pos + 1);
            if (partStart == npos)
                partStart = pos;
        } else {
            // The Content-Type precedes it: walk back in steps to the nearest one.
            ct = npos;
            const size_t lastA = LastBefore(typeFields, pos);
            const size_t lastB = LastBefore(typeFieldsBlank, pos);
            if (lastB != npos) {
                const size_t n = StepAtOrBefore(pos, lastB);
                if (typeFields.empty() || n > typeFields.back())
                    ct = FirstAtOrAfter(typeFieldsBlank, n);
            }
            if (ct == npos && lastA != npos)
                ct = FirstAtOrAfter(typeFields, StepAtOrBefore(pos, lastA));
            if (ct != npos) {
                partStart = LastBefore(partStarts, ct + 1);
                if (partStart == npos)
                    partStart = ct;
            }
        }
        if (ct != npos) {
            const size_t blockEnd = blankLine.From(ct);
            type = TypeAt(body, ct);
            contentId = ContentIdIn(body, partStart, blockEnd);
            if (state.hasName)
                name = NameParameter(body, partStart, blockEnd);
            if (name.empty() && contentId.size() > 4)
                name = contentId.substr(4);
        }

        name = extraction.Accept(std::move(name), type);
        if (!name.empty())
            extraction.records.push_back({name, type, contentId, !contentId.empty()});
        if (headerEnd != npos)
            extraction.Write(name, AnsiText::Slice(body, headerEnd + kBlankLine.size(), end), state.encoding);
        pos = end;
    }
    return std::move(extraction.records);
}

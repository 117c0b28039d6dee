/*
 * Walks through a message text one header block at a time and decides whether the block describes
 * an attachment. Each Scan starts at the position in the caller's State, bounds the block by its
 * first field and the next blank line, looks inside for a name and a transfer encoding, and stores
 * where to go on. The caller repeats the call while it answers true, then reads isAttachment to
 * tell a find from the end of the text.
 */
#include "modules/mailhelper/AttachmentHeaderScanner.h"

#include "modules/mailhelper/AnsiText.h"

namespace {

constexpr std::string_view kTransferEncoding = "content-transfer-encoding:";
constexpr size_t kUnknownBlockSpan = 2000;
constexpr size_t kEncodingSpan = 5;

} // namespace

AttachmentHeaderScanner::AttachmentHeaderScanner(std::string_view text)
    : m_text(text)
    , m_contentType(text, "\r\ncontent-type:", ForwardFinder::IgnoreCase)
    , m_contentTypeBlank(text, "\r\ncontent type:", ForwardFinder::IgnoreCase)
    , m_transferEncoding(text, kTransferEncoding, ForwardFinder::IgnoreCase)
    , m_blankLine(text, "\r\n\r\n")
{
}

bool AttachmentHeaderScanner::Scan(State& state)
{
    const size_t from = state.position;
    if (from == AnsiText::npos || from > m_text.size())
        return false;
    size_t h = m_contentType.From(from);
    // The spelling with a blank is tried only when no hyphenated field follows the start position.
    if (h == AnsiText::npos)
        h = m_contentTypeBlank.From(from);
    if (h == AnsiText::npos)
        return false;
    const size_t a = m_transferEncoding.From(from);
    // The transfer encoding may stand before the content type, so the block begins at whichever
    // field comes first.
    const size_t s = a != AnsiText::npos && a < h ? a : h;

    const size_t d = m_blankLine.From(s);
    if (d == AnsiText::npos) {
        // With no blank line ahead no block can be complete; npos makes a further Scan stop at its
        // first test.
        state.position = AnsiText::npos;
        return false;
    }
    const size_t e = m_transferEncoding.From(s);

    const size_t span = d >= 1 ? d - s : kUnknownBlockSpan;
    // This also matches inside "filename=", so a name given by a Content-Disposition counts as
    // well.
    size_t n = AnsiText::FindWithinNoCase(m_text, "name=\"", s, span);
    if (n == AnsiText::npos)
        n = AnsiText::FindWithinNoCase(m_text, "name=", s, span);
    if (n == AnsiText::npos) {
        state.hasName = false;
        n = AnsiText::FindWithinNoCase(m_text, "content-id", s, span);
    }
    // The encoding was searched without an upper bound and may belong to a later block, hence the
    // comparison with the blank line.
    if (n == AnsiText::npos || e == AnsiText::npos || n >= d || e >= d) {
        // The position stays on the blank line, not behind it: the content type is searched with
        // its leading line break, which may be the second half of this one.
        state.position = d;
        return true;
    }

    state.isAttachment = true;
    const size_t value = e + kTransferEncoding.size();
    // The word may begin at most four characters after the colon, which leaves room for the usual
    // blank.
    auto kindAt = [&](std::string_view word) { return AnsiText::FindWithinNoCase(m_text, word, value, kEncodingSpan); };
    if (const size_t p = kindAt("base64"); p != AnsiText::npos) {
        if (p < d)
            state.encoding = Base64;
    } else if (const size_t p7 = kindAt("7bit"); p7 != AnsiText::npos) {
        if (p7 < d)
            state.encoding = SevenBit;
    } else if (const size_t p8 = kindAt("8bit"); p8 != AnsiText::npos) {
        if (p8 < d)
            state.encoding = EightBit;
    } else if (const size_t pb = kindAt("binary"); pb != AnsiText::npos && pb < d) {
        state.encoding = Binary;
    }
    state.position = e;
    return false;
}

#include "modules/mailhelper/MimeMessageText.h"

#include "modules/mailhelper/AnsiText.h"

#include <algorithm>
#include <array>

namespace {

// Delimiters that mail programs generate, tried in this order when the message declares
// no quoted boundary that occurs in the body.
constexpr std::array<std::string_view, 8> kUsualDelimiters{
    "\r\n------=_NextPart_", "\r\n----------part", "\r\n--0-", "\r\n------_=_NextPart_",
    "\r\n--==_MIME-Boundary", "\r\n\r\n--====", "\r\n\r\n--", "\r\n--",
};

constexpr std::string_view kBlankLine = "\r\n\r\n";
constexpr std::string_view kDelimiterStart = "\r\n--";
constexpr size_t kFieldLineStart = 10; // the line end is looked for this far behind the field
constexpr size_t kLookBackStep = 20;

} // namespace

MimeMessageText::MimeMessageText(std::string_view header, std::string_view body)
    : m_header(header)
    , m_body(body)
    , m_lowerHeader(AnsiText::Lower(header))
{
    CollectBoundaryNames();
    m_boundaryFinders.reserve(m_boundaryNames.size());
    for (const std::string& name : m_boundaryNames)
        m_boundaryFinders.emplace_back(m_body, name);
    for (std::string_view marker : kUsualDelimiters)
        m_markerFinders.emplace_back(m_body, marker);
}

// Only quoted boundary parameters count. The closing quote is looked for from two
// characters into the name, as mail from this system's peers always has longer names.
// Header and body are searched apart: a parameter does not run across the blank line.
void MimeMessageText::CollectBoundaryNames()
{
    constexpr std::string_view kParameter = "boundary=\"";
    for (std::string_view all : {m_header, m_body}) {
        size_t pos = 0;
        for (size_t p; m_boundaryNames.size() < kMaxBoundaryNames && (p = AnsiText::FindField(all, kParameter, pos)) != AnsiText::npos;) {
            const size_t valueStart = p + kParameter.size();
            const size_t q = all.find('"', valueStart + 2);
            if (q == AnsiText::npos) {
                pos = valueStart;
                continue;
            }
            const std::string_view name = all.substr(valueStart, q - valueStart);
            if (name.size() <= kMaxBoundaryLength
                && std::find(m_boundaryNames.begin(), m_boundaryNames.end(), name) == m_boundaryNames.end())
                m_boundaryNames.emplace_back(name);
            pos = q;
        }
    }
}

std::string MimeMessageText::ExtractCharsetFromHeader(std::string_view header)
{
    const std::string lower = AnsiText::Lower(header);
    constexpr std::string_view kQuoted = "charset=\"";
    if (const size_t p = lower.find(kQuoted); p != AnsiText::npos) {
        const size_t valueStart = p + kQuoted.size();
        const size_t close = header.find('"', valueStart);
        return close == AnsiText::npos ? std::string() : std::string(header.substr(valueStart, close - valueStart));
    }
    constexpr std::string_view kPlain = "charset=";
    if (lower.find(kPlain) == AnsiText::npos)
        return {};
    const std::string withoutCr = AnsiText::ReplaceAll(lower, "\r", "");
    const size_t p = withoutCr.find(kPlain);
    const size_t lf = withoutCr.find('\n', p + 1);
    if (lf == AnsiText::npos)
        return {};
    return withoutCr.substr(p + kPlain.size(), lf - (p + kPlain.size()));
}

size_t MimeMessageText::FindFirstBoundary(size_t start)
{
    size_t first = AnsiText::npos;
    for (ForwardFinder& finder : m_boundaryFinders)
        first = std::min(first, finder.From(start));
    if (first != AnsiText::npos && first >= kDelimiterStart.size())
        return first - kDelimiterStart.size();
    for (ForwardFinder& finder : m_markerFinders)
        if (const size_t hit = finder.From(start); hit != AnsiText::npos)
            return hit;
    return AnsiText::npos;
}

std::string MimeMessageText::GetMimeFieldValue(std::string_view field, size_t start, bool removeQuotes) const
{
    const std::string_view body = m_body;
    size_t from = start;
    for (int level = 0; level <= kMaxFieldLookBack && from <= body.size(); ++level) {
        const size_t blockEnd = body.find(kBlankLine, from);
        if (blockEnd == AnsiText::npos)
            return {};
        // The field cannot reach into the blank line, so it is looked for inside the block.
        const size_t b = AnsiText::FindNoCase(body.substr(0, blockEnd), field, from);
        if (b != AnsiText::npos) {
            size_t e = body.find("\r\n", b + kFieldLineStart);
            if (e == AnsiText::npos)
                e = blockEnd;
            std::string value = AnsiText::Lower(AnsiText::Slice(body, b + field.size(), e));
            if (!value.empty()) {
                if (removeQuotes && level == 0)
                    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
                return value;
            }
        }
        // Walk back to the nearest delimiter line in front of this block: the field may
        // stand in the part's header before the line that was found.
        if (from < kLookBackStep)
            return {};
        const size_t n = from - kLookBackStep;
        const size_t near = body.substr(0, blockEnd + kDelimiterStart.size() - 1).find(kDelimiterStart, n);
        if (near != AnsiText::npos && near < blockEnd) {
            from = n;
        } else {
            if (n == 0)
                return {};
            from = body.rfind(kDelimiterStart, n - 1);
            if (from == AnsiText::npos)
                return {};
        }
    }
    return {};
}

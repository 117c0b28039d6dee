#pragma once
// One message as the MIME helpers search it: the header block with its lower-case copy,
// the body, and the boundaries the message declares. The helpers do not build a tree of
// parts; they find parts by searching for header fields and boundaries, so every search
// here is bounded and a walk over the message stays linear in its length. Field names
// are searched in the body without regard to case (AnsiText::FindNoCase) rather than in a
// lower-case copy of it, which would cost a pass over every attachment per call.
#include "modules/mailhelper/ForwardFinder.h"

#include <string>
#include <string_view>
#include <vector>

class MimeMessageText {
public:
    // Boundary names longer than RFC 2046 allows are not collected, nor more than this many.
    static constexpr size_t kMaxBoundaryLength = 70;
    static constexpr size_t kMaxBoundaryNames = 16;
    // How many header blocks the search for a field walks back over.
    static constexpr int kMaxFieldLookBack = 16;

    // Keeps views of header and body: both must outlive this object.
    MimeMessageText(std::string_view header, std::string_view body);
    MimeMessageText(const MimeMessageText&) = delete;
    MimeMessageText& operator=(const MimeMessageText&) = delete;

    std::string_view Header() const { return m_header; }
    std::string_view Body() const { return m_body; }
    std::string_view LowerHeader() const { return m_lowerHeader; }

    // The charset parameter of a header: a quoted value as written, an unquoted one in
    // lower case up to the end of its line. Empty when there is none.
    static std::string ExtractCharsetFromHeader(std::string_view header);

    // Position of the line break in front of the next part delimiter at or after start
    // (a declared boundary, else one of the usual generated delimiters), or npos.
    size_t FindFirstBoundary(size_t start);

    // The value of `field` (lower case, with its ":" or "=") in the header block that holds
    // position start, in lower case; when that block has none, the nearest block before it
    // that has one. Empty when none is found.
    std::string GetMimeFieldValue(std::string_view field, size_t start, bool removeQuotes) const;

private:
    void CollectBoundaryNames();

    std::string_view m_header;
    std::string_view m_body;
    std::string m_lowerHeader;
    std::vector<std::string> m_boundaryNames;
    std::vector<ForwardFinder> m_boundaryFinders;
    std::vector<ForwardFinder> m_markerFinders;
};

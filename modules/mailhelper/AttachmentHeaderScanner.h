#pragma once
// Finds the header blocks of a message text that describe an attachment: a block with a
// Content-Type, a Content-Transfer-Encoding and a name (or a Content-ID). Field names are
// matched without regard to case.
#include "modules/mailhelper/ForwardFinder.h"

#include <string_view>

class AttachmentHeaderScanner {
public:
    enum Encoding { OtherEncoding = 0, Base64 = 1, SevenBit = 2, EightBit = 3, Binary = 4 };

    struct State {
        size_t position = 0;      // where the next scan starts; npos when the text ran out
        bool hasName = true;      // false when the block had only a Content-ID
        bool isAttachment = false;
        Encoding encoding = OtherEncoding;
    };

    // Keeps a view of the text, which must outlive the scanner.
    explicit AttachmentHeaderScanner(std::string_view text);

    // Looks at the next header block from state.position. Answers true when that block is
    // no attachment and the scan should go on from the new position; false when an
    // attachment block was found (position: its Content-Transfer-Encoding field) or when
    // nothing more can be found.
    bool Scan(State& state);

private:
    std::string_view m_text;
    ForwardFinder m_contentType;
    ForwardFinder m_contentTypeBlank;
    ForwardFinder m_transferEncoding;
    ForwardFinder m_blankLine;
};

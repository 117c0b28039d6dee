#pragma once
// The parts of one message that filters search, each prepared once per evaluation and
// only when a filter asks for it: the case-folded forms, and the body as plain text
// (through the mail helper module).
#include "mail/filters/CSpamFilter.h"

#include <QString>

#include <memory>
#include <string>

class CEmailHelperClient;
class MAILDETAILS;

class CFilterMessageText {
public:
    explicit CFilterMessageText(MAILDETAILS& message);
    ~CFilterMessageText();
    CFilterMessageText(const CFilterMessageText&) = delete;
    CFilterMessageText& operator=(const CFilterMessageText&) = delete;

    // Whether the filter's text occurs in the part its match kind names (From: the
    // decoded From or the raw one); an empty text occurs nowhere.
    bool Matches(const CSpamFilter& filter);

private:
    // A part kept as the message has it, with its case-folded form made on first need.
    struct WidePart {
        QString text;
        QString folded;
        bool hasFolded = false;
    };
    struct BytePart {
        std::string text;
        std::string folded;
        bool hasFolded = false;
    };

    static bool Contains(WidePart& part, const CSpamFilter& filter);
    static bool Contains(BytePart& part, const CSpamFilter& filter);
    bool InFrom(const CSpamFilter& filter);
    BytePart& Body();
    WidePart& PlainBody();

    MAILDETAILS& m_message;
    WidePart m_subject;
    WidePart m_from;
    WidePart m_fromRaw;
    BytePart m_header;
    BytePart m_body;
    WidePart m_plainBody;
    bool m_hasBody = false;
    bool m_hasPlainBody = false;
};

#include "mail/filters/CFilterMessageText.h"

#include "mail/store/CEmailHelperClient.h"
#include "mail/accounts/MAILDETAILS.h"
#include "platform/CodePage.h"

#include <array>
#include <string_view>

namespace {
// Byte to case-folded byte in the system code page, where the folded character exists in
// it; other bytes stay.
const std::array<unsigned char, 256>& ByteFoldTable()
{
    thread_local UINT builtFor = 0;
    thread_local std::array<unsigned char, 256> table{};
    const UINT codePage = GetACP();
    if (builtFor != codePage) {
        for (int byte = 0; byte < 256; ++byte) {
            const WCHAR folded = QChar(CodePageByteToWide(static_cast<unsigned char>(byte))).toCaseFolded().unicode();
            const auto back = static_cast<unsigned char>(WideToCodePageByte(folded));
            table[size_t(byte)] = CodePageByteToWide(back) == folded ? back : static_cast<unsigned char>(byte);
        }
        builtFor = codePage;
    }
    return table;
}

std::string FoldBytes(std::string_view bytes)
{
    const auto& table = ByteFoldTable();
    std::string folded(bytes.size(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        folded[i] = static_cast<char>(table[static_cast<unsigned char>(bytes[i])]);
    return folded;
}
} // namespace

CFilterMessageText::CFilterMessageText(MAILDETAILS& message) : m_message(message)
{
    m_subject.text = message.sSubject;
    m_from.text = message.sFrom;
    m_fromRaw.text = message.sFromRaw;
    m_header.text = message.sRawHeader;
}

CFilterMessageText::~CFilterMessageText() = default;

bool CFilterMessageText::Matches(const CSpamFilter& filter)
{
    if (filter.sText.isEmpty())
        return false;
    switch (filter.nMatch) {
    case CSpamFilter::MatchFrom:
        return InFrom(filter);
    case CSpamFilter::MatchSubject:
        return Contains(m_subject, filter);
    case CSpamFilter::MatchFromOrSubject:
        return Contains(m_subject, filter) || InFrom(filter);
    case CSpamFilter::MatchRawBody:
        return Contains(Body(), filter);
    case CSpamFilter::MatchHeader:
        return Contains(m_header, filter);
    case CSpamFilter::MatchPlainBody:
        return Contains(PlainBody(), filter);
    default:
        return false;
    }
}

bool CFilterMessageText::Contains(WidePart& part, const CSpamFilter& filter)
{
    if (filter.bCaseSensitive)
        return part.text.contains(filter.sText);
    if (!part.hasFolded) {
        part.folded = part.text.toCaseFolded();
        part.hasFolded = true;
    }
    return part.folded.contains(filter.sText.toCaseFolded());
}

bool CFilterMessageText::Contains(BytePart& part, const CSpamFilter& filter)
{
    if (filter.sRunTimeText.empty())
        return false;
    if (filter.bCaseSensitive)
        return part.text.find(filter.sRunTimeText) != std::string::npos;
    if (!part.hasFolded) {
        part.folded = FoldBytes(part.text);
        part.hasFolded = true;
    }
    return part.folded.find(FoldBytes(filter.sRunTimeText)) != std::string::npos;
}

bool CFilterMessageText::InFrom(const CSpamFilter& filter)
{
    return Contains(m_from, filter) || Contains(m_fromRaw, filter);
}

CFilterMessageText::BytePart& CFilterMessageText::Body()
{
    if (!m_hasBody) {
        m_body.text = m_message.Body.GetText();
        m_hasBody = true;
    }
    return m_body;
}

CFilterMessageText::WidePart& CFilterMessageText::PlainBody()
{
    if (!m_hasPlainBody) {
        const std::string& body = Body().text;
        if (!body.empty()) {
            CEmailHelperClient helper;
            m_plainBody.text = helper.BodyToPlainText(m_message.sRawHeader, body);
        }
        m_hasPlainBody = true;
    }
    return m_plainBody;
}

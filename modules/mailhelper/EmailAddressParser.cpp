/*
 * Picks the address or the display name out of a header value such as From. Both extracting
 * methods first cut the text at its first NUL and unfold it. ExtractRawAddress then asks GMime for
 * a mailbox and takes the text apart by hand only when that finds none; ExtractUserName works by
 * hand alone, removing the address part and cleaning what is left. The trim methods serve both.
 */
#include "modules/mailhelper/EmailAddressParser.h"

#include "modules/mailhelper/GmimeLibrary.h"
#include "modules/mailhelper/HeaderText.h"

// Qt's "signals" keyword would rename a member of the GLib headers.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <vector>

namespace {

constexpr WCHAR kBlank = u' ';
constexpr size_t npos = WideString::npos;

WideString UpToNul(WideStringView text)
{
    const size_t nul = text.find(u'\0');
    return WideString(nul == npos ? text : text.substr(0, nul));
}

// The first "<" and the first ">" when both exist in that order.
bool FindAngleBrackets(const WideString& text, size_t& open, size_t& close)
{
    open = text.find(u'<');
    close = text.find(u'>');
    return open != npos && close != npos && open < close;
}

WideString Unescape(const WideString& text)
{
    WideString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size())
            ++i; // the escaped character (a backslash included) is copied as it is
        out.push_back(text[i]);
    }
    return out;
}

// The address of the first mailbox (RFC 5322: quoted strings, comments and groups) that
// has a local part and a domain; empty when the text holds none.
WideString FirstMailboxAddress(const WideString& text)
{
    GmimeLibrary::Init();
    InternetAddressList* list = internet_address_list_parse(nullptr, WideToUtf8(text).c_str());
    if (!list)
        return {};
    WideString found;
    std::vector<InternetAddressList*> pending{list};
    // Group members are appended to the queue, so mailboxes standing outside a group win: "G:
    // a@b;, c@d" gives c@d. Indexing, not iterators, is what lets pending grow inside the loop.
    for (size_t n = 0; n < pending.size() && found.empty(); ++n) {
        InternetAddressList* addresses = pending[n];
        for (int i = 0; i < internet_address_list_length(addresses) && found.empty(); ++i) {
            InternetAddress* address = internet_address_list_get_address(addresses, i);
            if (INTERNET_ADDRESS_IS_GROUP(address)) {
                pending.push_back(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)));
                continue;
            }
            const char* mailbox = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
            const std::string_view addr = mailbox ? mailbox : "";
            // The last @ divides the address, as a quoted local part may hold one itself. "@b" and
            // "a@" are passed over.
            const size_t at = addr.rfind('@');
            if (at != std::string_view::npos && at > 0 && at + 1 < addr.size())
                found = Utf8ToWide(addr);
        }
    }
    // Groups, addresses and their strings belong to the parsed list, so this one release is enough
    // and must come after found has its copy.
    g_object_unref(list);
    return found;
}

} // namespace

WideString EmailAddressParser::TrimLeadingBlanks(WideStringView text)
{
    const size_t first = text.find_first_not_of(kBlank);
    return first == npos ? WideString() : WideString(text.substr(first));
}

WideString EmailAddressParser::TrimTrailingBlanks(WideStringView text)
{
    const size_t last = text.find_last_not_of(kBlank);
    return last == npos ? WideString() : WideString(text.substr(0, last + 1));
}

WideString EmailAddressParser::TrimBlanks(WideStringView text)
{
    return TrimTrailingBlanks(TrimLeadingBlanks(text));
}

WideString EmailAddressParser::ExtractRawAddress(WideStringView input)
{
    WideString text = HeaderText::Unfold(UpToNul(input));
    if (WideString address = FirstMailboxAddress(text); !address.empty())
        return address;
    // Text that holds no address as RFC 5322 writes one is taken apart as far as it goes.
    size_t open = 0;
    size_t close = 0;
    if (FindAngleBrackets(text, open, close))
        text = text.substr(open + 1, close - open - 1);
    // With "a b@c" the part before the first blank has no @, so the rest, b@c, is taken. A rest
    // that still has a blank inside after trimming is no clear address, and the text stays whole.
    const size_t blank = text.find(kBlank);
    if (blank != npos) {
        const WideString first = text.substr(0, blank);
        const WideString rest = text.substr(blank + 1);
        if (first.find(u'@') != npos) {
            text = TrimBlanks(first);
        } else if (rest.find(u'@') != npos) {
            const WideString trimmed = TrimBlanks(rest);
            if (trimmed.find(kBlank) == npos)
                text = trimmed;
        }
    }
    return text;
}

bool EmailAddressParser::ExtractUserName(WideStringView input, WideString& name)
{
    const WideString text = HeaderText::Unfold(UpToNul(input));
    WideString address;
    size_t open = 0;
    size_t close = 0;
    if (FindAngleBrackets(text, open, close)) {
        address = text.substr(open, close - open + 1);
    } else {
        const size_t paren = text.find(u'(');
        const size_t parenClose = text.find(u')');
        if (paren == npos || paren == 0 || parenClose == npos || paren > parenClose)
            return false;
        address = text.substr(0, paren);
    }

    WideString candidate = text;
    // For "<a@b>" alone the address is the whole text and is kept; the branch for outer angle
    // brackets below then gives a@b. For "a@b (Joe)" the address is "a@b " and "(Joe)" remains,
    // which loses its parentheses next.
    if (address != text)
        candidate.erase(candidate.find(address), address.size());
    candidate = TrimBlanks(candidate);
    if (candidate.size() > 1
        && ((candidate.front() == u'"' && candidate.back() == u'"')
            || (candidate.front() == u'(' && candidate.back() == u')')))
        candidate = TrimBlanks(candidate.substr(1, candidate.size() - 2));

    // With nothing left beside the address, as in "" <a@b>, the whole text becomes the name.
    WideString result;
    if (candidate.empty())
        result = text;
    else if (text.size() >= 2 && text.front() == u'<' && text.back() == u'>')
        result = text.substr(1, text.size() - 2);
    else
        result = candidate;

    // A result of one character comes out as an empty name, still with true.
    name = result.size() > 1 ? Unescape(result) : WideString();
    return true;
}

/*
 * Escapes plain text for use inside HTML and wraps the web addresses of a text in anchors. Linking
 * runs in three passes: address ranges are collected scheme by scheme, one anchor is built for
 * each distinct address, and the text is then copied in position order with the anchors put in.
 * Addresses are searched in a lower-case copy but cut from the original text, so offsets must mean
 * the same in both.
 */
#include "modules/mailhelper/HtmlTextMarkup.h"

#include "modules/mailhelper/AnsiText.h"
#include "modules/mailhelper/ForwardFinder.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

constexpr size_t kShortestLinkedAddress = 10;

// The namespace address of XML declarations is no link.
constexpr std::string_view kNamespacePrefix = "xmlns=\"";
constexpr std::string_view kNamespaceAddress = "http://www.w3.org";

// Half-open range of offsets into the text: to is the offset just after the last character of the
// address.
struct Address {
    size_t from;
    size_t to;
};

} // namespace

std::string HtmlTextMarkup::PlainTextToFragment(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '\t')
            out += "&nbsp;&nbsp;";
        else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // The pair is consumed as one line break; a CR or LF standing alone is copied
            // unchanged.
            out += "<BR>\r\n";
            ++i;
        } else
            out.push_back(c);
    }
    return out;
}

std::string HtmlTextMarkup::AddHrefsToUrls(std::string_view text)
{
    const std::string lower = AnsiText::Lower(text);
    // An address ends before the first of these after its first character.
    std::vector<ForwardFinder> terminators;
    for (std::string_view t : {" ", "&gt;", "&lt;", ")", "(", "\"", "<br>"})
        terminators.emplace_back(lower, t);
    ForwardFinder cr(lower, "\r");
    ForwardFinder lf(lower, "\n");

    std::vector<Address> found; // in the order found: http, then https, then ftp
    for (std::string_view scheme : {"http://", "https://", "ftp://"}) {
        for (size_t i = lower.find(scheme); i != AnsiText::npos;) {
            if (scheme == "http://" && i >= kNamespacePrefix.size()
                && text.substr(i - kNamespacePrefix.size(), kNamespacePrefix.size()) == kNamespacePrefix
                && text.substr(i, kNamespaceAddress.size()) == kNamespaceAddress) {
                i = lower.find(scheme, i + 1);
                continue;
            }
            // A CR ahead takes precedence; an LF is looked for only when no CR follows, and the
            // end of the text closes the address when neither does.
            size_t end = cr.From(i + 1);
            if (end == AnsiText::npos)
                end = std::min(lf.From(i + 1), text.size());
            for (ForwardFinder& t : terminators)
                end = std::min(end, t.From(i + 1));
            if (end - i >= kShortestLinkedAddress)
                found.push_back({i, end});
            i = end + 1 >= lower.size() ? AnsiText::npos : lower.find(scheme, end + 1);
        }
    }

    // Every address gets the anchor of its first sighting, so the same address repeated
    // links to one window; an address lying inside another one stays part of that one.
    std::map<std::string_view, std::string> anchors;
    int counter = 0;
    // The counter also advances for repeats, whose anchor emplace then drops: for A, B, A the
    // windows are _new0, _new1, _new0, and the number 2 goes unused.
    for (const Address& a : found) {
        const std::string_view address = text.substr(a.from, a.to - a.from);
        std::string target;
        for (char c : address)
            if (c != '\r' && c != '\n')
                target.push_back(c);
        std::string anchor =
            "<A HREF=\"" + target + "\" target=\"_new" + std::to_string(counter++) + "\">" + target + "</A>";
        anchors.emplace(address, std::move(anchor));
    }
    std::sort(found.begin(), found.end(), [](const Address& x, const Address& y) { return x.from < y.from; });

    std::string out;
    out.reserve(text.size() + found.size() * 40);
    size_t pos = 0;
    for (const Address& a : found) {
        if (a.from < pos)
            continue;
        out.append(text, pos, a.from - pos);
        out.append(anchors[text.substr(a.from, a.to - a.from)]);
        pos = a.to;
    }
    out.append(text, pos);
    return out;
}

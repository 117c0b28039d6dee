/*
 * Turns a sender's attachment name into the name of a file in three separate steps that the caller
 * chains: cleaning, the extension for forwarded messages, and numbering of repeats. The only state
 * is the set of taken names, which the caller owns and passes in for each name of a message.
 */
#include "modules/mailhelper/AttachmentFileName.h"

#include "modules/mailhelper/AnsiText.h"

namespace {

constexpr size_t kMaxKeptExtension = 16;

} // namespace

std::string AttachmentFileName::Clean(std::string_view name)
{
    std::string out;
    for (char c : name) {
        // Without the unsigned value, bytes from 0x80 up could be negative and would be dropped as
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '*' || c == '!' || c == '?')
            continue;
        if (c == ':' || c == '\\' || c == '/')
            c = '_';
        out.push_back(c);
    }
    const size_t first = out.find_first_not_of(". ");
    // A name of nothing but dots and blanks is emptied here and ends as the fallback name.
    out.erase(0, first == std::string::npos ? out.size() : first);
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    // The limit counts bytes, extension included: a name of 250 bytes ending in ".pdf" keeps its
    // first 196 and the 4 of the extension.
    if (out.size() > kMaxLength) {
        const size_t dot = out.rfind('.');
        const std::string extension =
            dot != std::string::npos && out.size() - dot <= kMaxKeptExtension ? out.substr(dot) : std::string();
        out = out.substr(0, kMaxLength - extension.size()) + extension;
    }
    return out.empty() ? std::string(kFallbackName) : out;
}

std::string AttachmentFileName::AppendEmlExtension(std::string name, std::string_view type)
{
    if (AnsiText::Contains(AnsiText::Lower(type), "message/rfc822") && !name.empty()
        && !AnsiText::Contains(name, ".eml"))
        name += ".eml";
    return name;
}

std::string AttachmentFileName::Distinct(const std::string& name, std::set<std::string>& taken)
{
    std::string candidate = name;
    const size_t dot = name.rfind('.');
    // A dot in first place does not start an extension. Only the last dot counts, so a second
    // "a.tar.gz" becomes "a.tar (2).gz".
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = stem.size() == name.size() ? std::string() : name.substr(dot);
    for (int n = 2; taken.count(candidate); ++n)
        candidate = stem + " (" + std::to_string(n) + ")" + extension;
    taken.insert(candidate);
    return candidate;
}

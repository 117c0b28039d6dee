#include "modules/mailhelper/AnsiText.h"

#include <algorithm>

std::string AnsiText::Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string AnsiText::ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    if (from.empty())
        return std::string(text);
    out.reserve(text.size());
    size_t pos = 0;
    for (size_t hit; (hit = text.find(from, pos)) != npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out.append(to);
    }
    out.append(text, pos);
    return out;
}

bool AnsiText::Contains(std::string_view text, std::string_view needle)
{
    return text.find(needle) != npos;
}

size_t AnsiText::FindWithin(std::string_view text, std::string_view needle, size_t start, size_t span)
{
    if (needle.empty() || start >= text.size())
        return npos;
    const size_t stop = span > text.size() - start ? text.size() : start + span;
    const size_t hit = text.substr(0, std::min(text.size(), stop + needle.size() - 1)).find(needle, start);
    return hit < stop ? hit : npos;
}

std::string_view AnsiText::Slice(std::string_view text, size_t from, size_t to)
{
    from = std::min(from, text.size());
    to = std::min(std::max(to, from), text.size());
    return text.substr(from, to - from);
}

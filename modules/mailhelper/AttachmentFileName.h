#pragma once
// File names for attachments. A name comes from the sender, so it is reduced to one plain
// file name that stays inside the folder it is saved to, and names already given to
// other attachments of the same message are not given again.
#include <set>
#include <string>
#include <string_view>

class AttachmentFileName {
public:
    static constexpr size_t kMaxLength = 200;
    // Given when nothing of the sender's name is left.
    static constexpr std::string_view kFallbackName = "attachment";

    // Line breaks, tabs, control characters and "*", "!", "?" go; ":", "\" and "/" become
    // "_"; leading dots and blanks go, so "." and ".." cannot remain; long names are cut
    // keeping a short extension.
    static std::string Clean(std::string_view name);
    // Adds ".eml" to the name of a forwarded message (type message/rfc822) that has none.
    static std::string AppendEmlExtension(std::string name, std::string_view type);
    // The name, or "stem (2).ext", "stem (3).ext"... when it is taken; records it as taken.
    static std::string Distinct(const std::string& name, std::set<std::string>& taken);
};

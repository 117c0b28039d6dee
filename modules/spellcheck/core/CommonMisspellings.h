#pragma once
// The common-misspellings list: lines "wrong = right" in a text file. Each line is
// trimmed; a line without "=" or starting with "=" is skipped; the text before the first
// "=" (trimmed, upper-cased in the page) is the misspelled word and the text after it
// (trimmed) the replacement; a later line replaces an earlier one.
#include "modules/spellcheck/core/SpellCharClasses.h"

#include <QString>

#include <string>
#include <string_view>
#include <unordered_map>

class CommonMisspellings {
public:
    // A larger file is not read: the list is written by hand and stays small.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    void Clear() { m_rules.clear(); }
    void Parse(std::string_view text, const SpellCharClasses& page);
    // False (and an empty list) when the file is missing, unreadable or too large.
    bool Load(const QString& path, const SpellCharClasses& page);
    // The replacement of an upper-cased word; null when there is none.
    const std::string* Find(const std::string& upperWord) const;
    size_t Count() const { return m_rules.size(); }

private:
    std::unordered_map<std::string, std::string> m_rules;
};

/*
 * Turns a hand-written list of corrections into a hash map from upper-cased misspelling to
 * replacement, which Find then searches by exact match.
 */
#include "modules/spellcheck/core/CommonMisspellings.h"

#include "modules/spellcheck/core/SpellText.h"

#include <QFile>

void CommonMisspellings::Parse(std::string_view text, const SpellCharClasses& page)
{
    m_rules.clear();
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = TrimBlanks(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0)
            continue;
        m_rules[page.ToUpper(TrimBlanks(line.substr(0, equals)))] = std::string(TrimBlanks(line.substr(equals + 1)));
    }
}

bool CommonMisspellings::Load(const QString& path, const SpellCharClasses& page)
{
    // Cleared before the file is opened, so a failed load leaves no rules of an earlier list
    // behind.
    m_rules.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return false;
    const QByteArray bytes = file.read(kMaxFileBytes);
    Parse(std::string_view(bytes.constData(), size_t(bytes.size())), page);
    return true;
}

// The pointer leads into the map, so it is good only until the next Parse, Load or Clear.
const std::string* CommonMisspellings::Find(const std::string& upperWord) const
{
    const auto found = m_rules.find(upperWord);
    return found == m_rules.end() ? nullptr : &found->second;
}

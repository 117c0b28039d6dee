/*
 * Holds a profile as a list of text lines and edits single lines, so the others keep their text
 * and order. The constructor decodes and splits the file; GetString, and GetInt through it, look
 * keys up in an index of line numbers into that list. SetString changes the list in memory only,
 * and Save must follow to join the lines and write them out. WriteString runs the whole sequence
 * for one key.
 */
#include "foundation/IniProfile.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QSaveFile>

#include <limits>

namespace {
bool IsSectionLine(const QString& trimmed)
{
    return trimmed.startsWith(u'[') && trimmed.contains(u']');
}

QString SectionName(const QString& trimmed)
{
    // Text after the bracket is ignored: "[ Main ] x" has its bracket at 7, so six characters are
    // taken and trimmed to "Main".
    return trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

IniProfile::IniProfile(const QString& path)
    : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    const QByteArray bytes = file.readAll();
    QString text = FromSystemCodePage(std::string_view(bytes.constData(), size_t(bytes.size())));
    text.replace(u"\r\n"_qs, u"\n"_qs);
    m_lines = text.split(u'\n');
    // The text after the last line end is empty and no line of its own.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

void IniProfile::FoldKeyId(std::u16string& out, QStringView section, QStringView key)
{
    out.clear();
    const auto append = [&out](QStringView text) {
        for (const QChar c : text)
            out.push_back(c.unicode() < 0x80 ? char16_t(c.unicode() >= u'A' && c.unicode() <= u'Z' ? c.unicode() + 32 : c.unicode())
                                             : char16_t(c.toLower().unicode()));
    };
    append(section);
    // Lines are split at "\n", so no name read from the file contains it and two different section
    // and key pairs cannot run together into one id.
    out.push_back(u'\n');
    append(key);
}

void IniProfile::IndexSections() const
{
    m_sections.clear();
    m_keys.clear();
    QString open;
    int first = -1;
    // Only the first section of a name is read; keys of a later one with that name are not.
    bool counts = false;
    const auto close = [&](int end) {
        if (first >= 0 && counts)
            m_sections.insert(open, {first, end});
    };
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines[i];
        const QString trimmed = line.trimmed();
        if (IsSectionLine(trimmed)) {
            // Must come before the lookup below: it records the section that ends here, so a
            // second section of the same name directly after it is recognised as a repeat.
            close(i);
            open = SectionName(trimmed).toLower();
            first = i + 1;
            counts = !m_sections.contains(open);
            continue;
        }
        const int equals = int(line.indexOf(u'='));
        // Skips lines before the first section, lines of a repeated section, and lines with no "="
        // or with nothing before it.
        if (!counts || equals <= 0)
            continue;
        std::u16string id;
        FoldKeyId(id, open, QStringView(line).left(equals).trimmed());
        // try_emplace keeps the entry already there, so the first of several equal keys in a
        // section wins, as it does in FindKey.
        m_keys.try_emplace(std::move(id), i);
    }
    close(int(m_lines.size()));
    m_indexed = true;
}

void IniProfile::FindSection(const QString& section, int& first, int& end) const
{
    if (!m_indexed)
        IndexSections();
    const auto found = m_sections.constFind(section.toLower());
    first = found == m_sections.cend() ? -1 : found->first;
    end = found == m_sections.cend() ? -1 : found->second;
}

// Returns an index into m_lines, not an offset from first, or -1 when no line in the range has the
// key.
int IniProfile::FindKey(int first, int end, const QString& key) const
{
    for (int i = first; i < end; ++i) {
        const QString& line = m_lines[i];
        const int equals = int(line.indexOf(u'='));
        if (equals > 0 && SameName(line.left(equals).trimmed(), key))
            return i;
    }
    return -1;
}

QString IniProfile::GetString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (!m_indexed)
        IndexSections();
    thread_local std::u16string id;
    FoldKeyId(id, section, key);
    const auto at = m_keys.find(id);
    if (at == m_keys.end())
        return defaultValue;
    const QString& line = m_lines[at->second];
    // Cuts at the first "=" only, so "a = b=c" gives "b=c".
    return QStringView(line).mid(line.indexOf(u'=') + 1).trimmed().toString();
}

int IniProfile::GetInt(const QString& section, const QString& key, int defaultValue) const
{
    // A marker that no stored text can give tells a missing key from an empty value.
    const QString missing(QChar(0xFFFF));
    const QString value = GetString(section, key, missing);
    if (value == missing)
        return defaultValue;
    qsizetype i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+'))
        negative = value[i++] == u'-';
    qint64 number = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
        number = number * 10 + (value[i].unicode() - u'0');
        // Stops before the 64-bit number can overflow. The limit is one above the largest int, so
        // "-2147483648" is still read exactly, while "3000000000" stops here and is clamped to
        // 2147483647 below.
        if (number > qint64(std::numeric_limits<int>::max()) + 1)
            break;
    }
    number = negative ? -number : number;
    if (number > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (number < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(number);
}

void IniProfile::SetString(const QString& section, const QString& key, const QString& value)
{
    m_indexed = false;
    const QString line = key + u'=' + value;
    int first = 0;
    int end = 0;
    FindSection(section, first, end);
    if (first < 0) {
        // Puts one blank line between the existing text and the new section, unless the file is
        // empty or already ends with a blank line.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(u'[' + section + u']');
        m_lines.append(line);
        return;
    }
    if (const int at = FindKey(first, end, key); at >= 0) {
        // Replaces the whole line, so the key takes the caller's spelling and any spaces around
        // "=" are gone.
        m_lines[at] = line;
        return;
    }
    // After the section's last non-empty line, so the blank line before the next section
    // stays where it is.
    int insertAt = end;
    // With the lines "[A]", "x=1", "" and "[B]", the range of A is 1 to 3; the blank line at 2
    // moves insertAt from 3 to 2, directly after "x=1".
    while (insertAt > first && m_lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, line);
}

bool IniProfile::Save()
{
    QString text;
    // Every line gets an end, the last one too, even if the file that was read had none there.
    for (const QString& line : std::as_const(m_lines))
        text += line + u"\r\n"_qs;
    const std::string bytes = ToSystemCodePage(text);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The target is replaced only by commit; returning before it lets QSaveFile discard its
    // temporary file.
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit())
        return false;
    m_exists = true;
    return true;
}

bool IniProfile::WriteString(const QString& path, const QString& section, const QString& key, const QString& value)
{
    IniProfile profile(path);
    profile.SetString(section, key, value);
    return profile.Save();
}

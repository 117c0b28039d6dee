#pragma once
// An INI profile file read and edited the way the platform's profile functions do it:
// section and key names match without regard to case, values are trimmed, a missing file
// reads as empty and is created by the first write, a new key goes at the end of its
// section and a new section at the end of the file, and every other line stays as it was.
// The file is 8-bit text in the system code page with CR LF line ends. Saving writes a
// temporary file and renames it, so a failed save keeps the old file whole.
#include <QHash>
#include <QString>
#include <QStringList>

#include <string>
#include <unordered_map>
#include <utility>

class IniProfile {
public:
    // Reads the file when it exists; a file that cannot be read counts as empty.
    explicit IniProfile(const QString& path);

    const QString& Path() const { return m_path; }
    bool Exists() const { return m_exists; }

    // The value, or defaultValue when the section or key is missing.
    QString GetString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // The value's leading decimal digits (with a sign) as a number: a missing key gives
    // defaultValue, a value without leading digits 0.
    int GetInt(const QString& section, const QString& key, int defaultValue) const;

    // Sets the key in memory; Save writes it.
    void SetString(const QString& section, const QString& key, const QString& value);
    // Writes the whole file (created when missing); false when that failed.
    bool Save();

    // One write as the platform's profile function makes it: read, set, save.
    static bool WriteString(const QString& path, const QString& section, const QString& key, const QString& value);

private:
    // The line range [first, end) of the section's keys; first is -1 when missing.
    void FindSection(const QString& section, int& first, int& end) const;
    int FindKey(int first, int end, const QString& key) const;

    // Lower-cased section name -> its first key line and its end, and lower-cased section
    // and key -> the key's line, built at the first lookup after a change, so that reading
    // many keys parses the lines once.
    void IndexSections() const;
    // The lower-cased "section\nkey" into out, whose buffer is kept from call to call.
    static void FoldKeyId(std::u16string& out, QStringView section, QStringView key);

    QString m_path;
    QStringList m_lines;
    mutable QHash<QString, std::pair<int, int>> m_sections;
    mutable std::unordered_map<std::u16string, int> m_keys;
    mutable bool m_indexed = false;
    bool m_exists = false;
};

#pragma once
// The text forms in which a backup keeps registry keys, in the system code page:
//
// typed   "<name>\r\nS: <escaped text>\r\n\r\n" or "<name>\r\nD: <unsigned decimal>\r\n\r\n"
//         per REG_SZ or REG_DWORD value; names beginning with "#" (internal state) and
//         other types are left out. CR LF, LF and CR in a text are written as
//         "[|$rrnn$|]", "[|$nn$|]" and "[|$rr$|]".
// plain   "<name>\r\n<text>\r\n\r\n" per value, the text escaped the same way so that line
//         breaks survive (readers take escaped and unescaped text alike).
// numbered-list  the non-empty texts of the values "000", "001", ... up to the first
//         missing one, one per line ending in CR LF.
//
// Values are written whole, whatever their length. Files are written through a temporary
// name, so a stopped export leaves the earlier file whole.
#include "platform/Registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

enum class ExportResult {
    Written,
    NoKey,        // the key cannot be opened: nothing written, nothing said
    CannotCreate, // the file cannot be written
};

// The typed export of HKEY_CURRENT_USER\subKey into folder/fileName.
ExportResult ExportRegistryKey(const QString& subKey, const QString& fileName, const QString& folder);
// The plain export of root\subKey into the file; withoutNumbered leaves out the values
// whose names begin with a digit (they go to the numbered-list file).
ExportResult ExportRegistryKeyPlain(const QString& subKey, const QString& filePath, HKEY root,
                                    bool withoutNumbered = false);
// The numbered-list file of root\subKey.
ExportResult ExportNumberedList(const QString& subKey, const QString& filePath, HKEY root);

// One record of an export file.
struct ExportRecord {
    QByteArray name;
    QByteArray body;
};
// Splits an export into records. A record that the end of the bytes cuts short is dropped;
// *whole (when given) tells whether the bytes ended exactly after a record.
std::vector<ExportRecord> ParseExportRecords(const QByteArray& bytes, bool* whole = nullptr);
// Whether the bytes are a whole typed export (every body "S: " or "D: <number>").
bool IsWholeTypedExport(const QByteArray& bytes);
// Whether the bytes are whole plain-export records.
bool IsWholePlainExport(const QByteArray& bytes);

// The values of the records of a typed or plain export, without the machine's own values
// ("PATH", "szLanguagePath"...), ready to store.
std::vector<RegValueRecord> ImportableValues(const QByteArray& bytes);
// Writes the values of an export file into HKEY_CURRENT_USER\subKey (created when missing);
// values the file does not name stay. FALSE when the file or the key cannot be used.
BOOL ImportRegistryFile(const QString& path, const QString& subKey);

// "[|$rrnn$|]" and its kin, and back.
QByteArray EscapeLineBreaks(const QByteArray& text);
QByteArray UnescapeLineBreaks(const QByteArray& text);

// The name of list entry n: "000" to "009", "010" to "099", then "100" upward.
QString NumberedValueName(int n);

// Every value of the open key, each read whole, in enumeration order.
std::vector<RegValueRecord> ReadAllValues(HKEY key);
// The names of the open key's sub-keys in enumeration order, at most the given number.
QStringList SubKeyNames(HKEY key, int most);

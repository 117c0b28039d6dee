/*
 * Turns registry values into the text files of a backup and back again. The export functions open
 * a key, read its values and build the whole file in memory before WriteExport puts it on disk.
 * ParseExportRecords is the one reader of the record form: the two IsWhole checks and
 * ImportableValues build on it, and ImportRegistryFile stores what ImportableValues returns. The
 * form depends on escaping: a record is found by its carriage returns, so a text must not contain
 * one of its own.
 */
#include "backup/RegistryExportText.h"

#include "foundation/FolderMirror.h"
#include "platform/CodePage.h"

#include <QFile>

#include <cstring>

namespace {
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
const QByteArray kTextPrefix = QByteArrayLiteral("S: ");
const QByteArray kNumberPrefix = QByteArrayLiteral("D: ");
// Values that belong to the machine, never carried over from another one.
const char* const kMachineValues[] = {"PATH",    "UPGRADE_LU_FILE_LAST_MOD", "szLanguagePath", "CURRENT_VERSION",
                                      "HWND",    "LAST_RUN"};
const QByteArray kCompressionPrefix = QByteArrayLiteral("_Compresion_done_");

// Closes the key on every way out of a function. Pass it by reference only, because a copy would
// close the same key twice.
struct KeyHandle {
    HKEY key = nullptr;
    ~KeyHandle()
    {
        if (key)
            RegCloseKey(key);
    }
};

// Expects an empty handle: a key already in it would be overwritten without being closed.
bool OpenKey(HKEY root, const QString& subKey, KeyHandle& handle)
{
    const std::u16string path = subKey.toStdU16String();
    return RegOpenKeyExW(root, reinterpret_cast<LPCWSTR>(path.c_str()), 0, KEY_ALL_ACCESS, &handle.key) ==
           ERROR_SUCCESS;
}

QByteArray Bytes(const std::u16string& text)
{
    const std::string bytes = WideToCodePage(text);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// A REG_SZ value's text without its terminator.
std::u16string TextOf(const RegValueRecord& value)
{
    // Registry data may lack a terminator or carry bytes after it, so the text ends at the first
    // zero or, without one, at the end of the data. An odd last byte is dropped.
    std::u16string text(value.data.size() / 2, u'\0');
    std::memcpy(text.data(), value.data.data(), text.size() * 2);
    const size_t end = text.find(u'\0');
    return end == std::u16string::npos ? text : text.substr(0, end);
}

ExportResult WriteExport(const QString& path, const QByteArray& bytes)
{
    return WriteFileSafely(path, bytes) ? ExportResult::Written : ExportResult::CannotCreate;
}

// Applied on import only: an export still contains these values, and they are passed over when the
// file is read. The comparison is exact, including case.
bool IsMachineValue(const QByteArray& name)
{
    if (name.startsWith(kCompressionPrefix))
        return true;
    for (const char* machine : kMachineValues) {
        if (name == machine)
            return true;
    }
    return false;
}

// Stricter than Qt's own number parsing: signs and spaces are refused, and so is an empty text.
bool IsDecimal(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

RegValueRecord TextValue(const std::u16string& name, const std::u16string& text)
{
    RegValueRecord value{name, REG_SZ, {}};
    // The size counts the terminator, as REG_SZ data should include it: "ab" is stored as 6 bytes.
    value.data.assign(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(char16_t));
    return value;
}
} // namespace

QByteArray EscapeLineBreaks(const QByteArray& text)
{
    QByteArray result = text;
    // The pair goes first. If single characters were replaced before it, "\r\n" would turn into
    // two marks and no longer match the form described for the files.
    result.replace("\r\n", "[|$rrnn$|]");
    result.replace("\n", "[|$nn$|]");
    result.replace("\r", "[|$rr$|]");
    return result;
}

QByteArray UnescapeLineBreaks(const QByteArray& text)
{
    QByteArray result = text;
    result.replace("[|$rrnn$|]", "\r\n");
    result.replace("[|$nn$|]", "\n");
    result.replace("[|$rr$|]", "\r");
    return result;
}

// Shared by ExportNumberedList and the restore of the pop-up list, so both agree on the value
// names; 7 gives "007" and 42 gives "042".
QString NumberedValueName(int n)
{
    return n < 10 ? QStringLiteral("00%1").arg(n) : n < 100 ? QStringLiteral("0%1").arg(n) : QString::number(n);
}

std::vector<RegValueRecord> ReadAllValues(HKEY key)
{
    std::vector<RegValueRecord> values;
    std::vector<WCHAR> name(256);
    std::string data(1024, '\0');
    // The index moves on only after a value has been stored, so a value that did not fit is asked
    // for again under the same index.
    for (DWORD index = 0;;) {
        DWORD nameChars = DWORD(name.size());
        DWORD type = 0;
        DWORD dataBytes = DWORD(data.size());
        const LONG rc = RegEnumValueW(key, index, name.data(), &nameChars, nullptr, &type,
                                      reinterpret_cast<LPBYTE>(data.data()), &dataBytes);
        if (rc == ERROR_MORE_DATA) {
            // A long value is read again with room for all of it, never cut or skipped.
            name.resize(std::max<size_t>(name.size() * 2, nameChars + 1));
            // The call reports the bytes it needs, while the name buffer above is simply doubled;
            // both are enlarged because the error does not tell which one was too small.
            data.resize(std::max<size_t>(data.size(), dataBytes));
            continue;
        }
        if (rc != ERROR_SUCCESS)
            break;
        values.push_back({std::u16string(reinterpret_cast<const char16_t*>(name.data()), nameChars), type,
                          data.substr(0, dataBytes)});
        ++index;
    }
    return values;
}

QStringList SubKeyNames(HKEY key, int most)
{
    QStringList names;
    for (DWORD i = 0; i < DWORD(most); ++i) {
        // Windows limits key names to 255 characters, so this buffer holds a name and its
        // terminator.
        WCHAR name[256];
        DWORD chars = 256;
        if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names << QString::fromUtf16(name, chars);
    }
    return names;
}

ExportResult ExportRegistryKey(const QString& subKey, const QString& fileName, const QString& folder)
{
    KeyHandle key;
    if (!OpenKey(HKEY_CURRENT_USER, subKey, key))
        return ExportResult::NoKey;
    QByteArray out;
    // A value "A" with the text "x" becomes "A\r\nS: x\r\n\r\n", and a DWORD 0xFFFFFFFF is written
    // as "D: 4294967295", without a sign.
    for (const RegValueRecord& value : ReadAllValues(key.key)) {
        if (value.name.starts_with(u'#'))
            continue;
        if (value.type == REG_SZ)
            out += Bytes(value.name) + kCrLf + kTextPrefix + EscapeLineBreaks(Bytes(TextOf(value))) + kCrLf + kCrLf;
        else if (value.type == REG_DWORD && value.data.size() == sizeof(DWORD)) {
            DWORD number = 0;
            std::memcpy(&number, value.data.data(), sizeof number);
            out += Bytes(value.name) + kCrLf + kNumberPrefix + QByteArray::number(number) + kCrLf + kCrLf;
        }
    }
    return WriteExport(folder + u'/' + fileName, out);
}

ExportResult ExportRegistryKeyPlain(const QString& subKey, const QString& filePath, HKEY root, bool withoutNumbered)
{
    KeyHandle key;
    if (!OpenKey(root, subKey, key))
        return ExportResult::NoKey;
    QByteArray out;
    for (const RegValueRecord& value : ReadAllValues(key.key)) {
        if (withoutNumbered && !value.name.empty() && value.name[0] >= u'0' && value.name[0] <= u'9')
            continue;
        // Data of other types goes out as its raw bytes. Escaping covers these too, so a carriage
        // return among them cannot break the record apart.
        const QByteArray text = value.type == REG_SZ ? Bytes(TextOf(value)) : QByteArray::fromStdString(value.data);
        out += Bytes(value.name) + kCrLf + EscapeLineBreaks(text) + kCrLf + kCrLf;
    }
    return WriteExport(filePath, out);
}

ExportResult ExportNumberedList(const QString& subKey, const QString& filePath, HKEY root)
{
    KeyHandle key;
    if (!OpenKey(root, subKey, key))
        return ExportResult::NoKey;
    QByteArray out;
    // The list ends at the first name that is missing, whereas an empty text is merely left out:
    // "a", "" and "b" under 000 to 002 give "a\r\nb\r\n".
    for (int n = 0;; ++n) {
        const std::u16string name = NumberedValueName(n).toStdU16String();
        DWORD type = 0;
        DWORD size = 0;
        // The first call asks only for the size, so the buffer for the second one fits the text.
        if (RegQueryValueExW(key.key, reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            break;
        std::string data(size, '\0');
        RegQueryValueExW(key.key, reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, &type,
                         reinterpret_cast<LPBYTE>(data.data()), &size);
        const QByteArray text = Bytes(TextOf({name, type, data}));
        if (!text.isEmpty())
            out += text + kCrLf;
    }
    return WriteExport(filePath, out);
}

std::vector<ExportRecord> ParseExportRecords(const QByteArray& bytes, bool* whole)
{
    std::vector<ExportRecord> records;
    qsizetype pos = 0;
    bool ended = true;
    while (pos < bytes.size()) {
        const qsizetype nameEnd = bytes.indexOf('\r', pos);
        // The search skips the line feed after the name. In "A\r\nS: x\r\n\r\n" nameEnd is 1,
        // bodyEnd is 7, the body is the 4 bytes from 3, and the next record starts at 11. An empty
        // body is found too, with bodyEnd equal to nameEnd + 2.
        const qsizetype bodyEnd = nameEnd < 0 ? -1 : bytes.indexOf('\r', nameEnd + 2);
        // The name's CR, its LF, the body's CR and the LF CR LF after it.
        if (bodyEnd < 0 || bodyEnd + 4 > bytes.size() || bytes.mid(bodyEnd, 4) != "\r\n\r\n" ||
            bytes.at(nameEnd + 1) != '\n') {
            ended = false;
            break;
        }
        records.push_back({bytes.mid(pos, nameEnd - pos), bytes.mid(nameEnd + 2, bodyEnd - nameEnd - 2)});
        pos = bodyEnd + 4;
    }
    // Empty input counts as whole and gives no records; records read before a broken one are still
    // returned.
    if (whole)
        *whole = ended;
    return records;
}

bool IsWholeTypedExport(const QByteArray& bytes)
{
    bool whole = false;
    const std::vector<ExportRecord> records = ParseExportRecords(bytes, &whole);
    for (const ExportRecord& record : records) {
        // The upper limit is what a DWORD can hold: 4294967295 passes and 4294967296 does not.
        const bool number = record.body.startsWith(kNumberPrefix) && IsDecimal(record.body.mid(3)) &&
                            record.body.mid(3).toULongLong() <= 0xFFFFFFFFull;
        if (!number && !record.body.startsWith(kTextPrefix))
            return false;
    }
    return whole;
}

bool IsWholePlainExport(const QByteArray& bytes)
{
    bool whole = false;
    ParseExportRecords(bytes, &whole);
    return whole;
}

// Rebuilds the registry type from the body's prefix: "D: 5" becomes a 4-byte REG_DWORD, while "S:
// a[|$nn$|]b" becomes a REG_SZ with a real line feed. A body without a prefix, as in a plain
// export, is taken as text.
std::vector<RegValueRecord> ImportableValues(const QByteArray& bytes)
{
    std::vector<RegValueRecord> values;
    for (const ExportRecord& record : ParseExportRecords(bytes)) {
        if (IsMachineValue(record.name))
            continue;
        const std::u16string name = CodePageToWide(record.name.toStdString());
        if (record.body.startsWith(kNumberPrefix)) {
            const DWORD number = DWORD(record.body.mid(3).toULongLong());
            RegValueRecord value{name, REG_DWORD, std::string(sizeof number, '\0')};
            std::memcpy(value.data.data(), &number, sizeof number);
            values.push_back(std::move(value));
            continue;
        }
        QByteArray text = record.body;
        if (text.startsWith(kTextPrefix))
            text = text.mid(3);
        values.push_back(TextValue(name, CodePageToWide(UnescapeLineBreaks(text).toStdString())));
    }
    return values;
}

BOOL ImportRegistryFile(const QString& path, const QString& subKey)
{
    QFile file(path);
    // The file is opened before the key is created, so a missing file leaves the registry
    // untouched.
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray bytes = file.readAll();
    const std::u16string keyPath = subKey.toStdU16String();
    KeyHandle key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(keyPath.c_str()), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key.key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    bool ok = true;
    for (const RegValueRecord& value : ImportableValues(bytes)) {
        // The write stands before "&& ok", so one failed value does not keep the later ones from
        // being written, yet the result still reports it.
        ok = RegSetValueExW(key.key, reinterpret_cast<LPCWSTR>(value.name.c_str()), 0, value.type,
                            reinterpret_cast<const BYTE*>(value.data.data()), DWORD(value.data.size())) ==
                 ERROR_SUCCESS &&
             ok;
    }
    return ok ? TRUE : FALSE;
}

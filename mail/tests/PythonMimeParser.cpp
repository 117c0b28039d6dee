/*
 * Pipes a raw message into a python3 child process and turns what the script prints into C++
 * structs. Both parsing functions go through RunPython, each with its own script. Control bytes
 * separate sections, records and parts of the output, so every split here must match a join in the
 * script; a count that does not fit makes the call return false.
 */
#include "PythonMimeParser.h"

#include "testsupport/TestHome.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace {
// Payloads travel as hex, so attachment bytes cannot be mistaken for separators. The headers go
// through a dict: of a repeated field only the last value is kept.
const char* const kScript = R"(
import sys, email, email.policy, base64
message = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.compat32)
out = []
defects = [type(d).__name__ for d in message.defects]
headers = {k: str(email.header.make_header(email.header.decode_header(v))) for k, v in message.items()}
for part in message.walk():
    defects += [type(d).__name__ for d in part.defects]
    if part.is_multipart():
        continue
    payload = part.get_payload(decode=True) or b''
    fields = [part.get_content_type(), part.get_filename() or '', part.get('Content-ID', ''), payload.hex()]
    out.append(b'\x01'.join(f if isinstance(f, bytes) else f.encode('latin-1', 'replace') for f in fields))
sys.stdout.buffer.write(b'\x02'.join(out) + b'\x03' + ','.join(defects).encode() + b'\x03' +
    '\n'.join(k + ': ' + v for k, v in headers.items()).encode('utf-8'))
)";

// The registry does not treat Disposition-Notification-To as an address field by itself, hence the
// mapping. The walk skips the message itself because its defects are already in the list.
const char* const kFieldScript = R"(
import sys, email, email.policy, email.headerregistry
policy = email.policy.default.clone(header_factory=email.headerregistry.HeaderRegistry())
policy.header_factory.map_to_type('disposition-notification-to', email.headerregistry.AddressHeader)
message = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy)
defects = [type(d).__name__ for d in message.defects]
fields = []
for name, value in message.items():
    defects += [name + ':' + type(d).__name__ for d in value.defects]
    addresses = getattr(value, 'addresses', None)
    pairs = [] if addresses is None else [a.display_name + '\x01' + a.addr_spec for a in addresses]
    fields.append(name + '\x04' + str(value) + '\x04' + ('yes' if addresses is not None else '') + '\x04' +
                  '\x05'.join(pairs))
for part in message.walk():
    if part is not message:
        defects += [type(d).__name__ for d in part.defects]
sys.stdout.buffer.write('\x02'.join(fields).encode('utf-8') + b'\x03' + ','.join(defects).encode('utf-8'))
)";

// Output comes back even after a nonzero exit code, so callers must check ok.
QByteArray RunPython(const char* script, const std::string& input, bool& ok)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    ok = python.waitForStarted();
    if (!ok)
        return {};
    python.write(input.data(), qint64(input.size()));
    // The script reads its input to the end; without this it would wait until the timeout.
    python.closeWriteChannel();
    ok = python.waitForFinished(60000) && python.exitCode() == 0;
    return python.readAllStandardOutput();
}
}

bool ReadFieldsWithPython(const std::string& message, std::vector<ParsedField>& fields, std::string& defects)
{
    bool ok = false;
    const QByteArray output = RunPython(kFieldScript, message, ok);
    const QList<QByteArray> sections = output.split('\x03');
    if (!ok || sections.size() != 2)
        return false;
    fields.clear();
    // Splitting empty output yields one empty record, so a message without header fields ends in
    // false.
    for (const QByteArray& record : sections[0].split('\x02')) {
        const QList<QByteArray> parts = record.split('\x04');
        if (parts.size() != 4)
            return false;
        ParsedField field{parts[0].toStdString(), parts[1].toStdString(), {}};
        // An empty list would split into one empty pair and fail the count below.
        // "Ann\x01a@x\x05\x01b@x" gives {"Ann", "a@x"} and {"", "b@x"}.
        if (!parts[3].isEmpty())
            for (const QByteArray& pair : parts[3].split('\x05')) {
                const QList<QByteArray> both = pair.split('\x01');
                if (both.size() != 2)
                    return false;
                field.addresses.emplace_back(both[0].toStdString(), both[1].toStdString());
            }
        fields.push_back(std::move(field));
    }
    defects = sections[1].toStdString();
    return true;
}

bool ParseWithPython(const std::string& message, std::vector<ParsedPart>& parts, std::string& defects,
                     std::string& headers)
{
    bool ok = false;
    const QByteArray output = RunPython(kScript, message, ok);
    const QList<QByteArray> sections = output.split('\x03');
    if (!ok || sections.size() != 3)
        return false;
    parts.clear();
    // Records follow the order of Python's walk; multipart containers have none.
    for (const QByteArray& record : sections[0].split('\x02')) {
        const QList<QByteArray> fields = record.split('\x01');
        if (fields.size() != 4)
            return false;
        // Hex "00ff" becomes two bytes again, and the zero byte survives because the string
        // carries its length.
        parts.push_back({fields[0].toStdString(), fields[1].toStdString(), fields[2].toStdString(),
                         QByteArray::fromHex(fields[3]).toStdString()});
    }
    defects = sections[1].toStdString();
    headers = sections[2].toStdString();
    return true;
}

#include "PythonMimeParser.h"

#include "testsupport/TestHome.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace {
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
}

bool ParseWithPython(const std::string& message, std::vector<ParsedPart>& parts, std::string& defects,
                     std::string& headers)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kScript)});
    if (!python.waitForStarted())
        return false;
    python.write(message.data(), qint64(message.size()));
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return false;
    const QByteArray output = python.readAllStandardOutput();
    const QList<QByteArray> sections = output.split('\x03');
    if (sections.size() != 3)
        return false;
    parts.clear();
    for (const QByteArray& record : sections[0].split('\x02')) {
        const QList<QByteArray> fields = record.split('\x01');
        if (fields.size() != 4)
            return false;
        parts.push_back({fields[0].toStdString(), fields[1].toStdString(), fields[2].toStdString(),
                         QByteArray::fromHex(fields[3]).toStdString()});
    }
    defects = sections[1].toStdString();
    headers = sections[2].toStdString();
    return true;
}

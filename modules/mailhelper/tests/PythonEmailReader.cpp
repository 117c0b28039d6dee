/*
 * Feeds a mail message to an embedded Python script and turns the JSON it prints into a
 * PythonReading. The script picks the body texts, walks the parts for attachments and writes one
 * JSON object. Byte contents cross as hex, since JSON strings cannot carry arbitrary bytes, and
 * the charset travels beside them without being applied. ReadWithPython runs the script and fills
 * the result, using TextFrom for each text that may be absent.
 */
#include "PythonEmailReader.h"

#include "testsupport/PythonScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Attachments as this system lists them: parts other than the body texts with a file name
// or a Content-ID, and forwarded messages (named by their file name, else their subject).
const char* const kScript = R"(
import sys, json, email, email.policy
msg = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
def text(part):
    if part is None:
        return None
    return {'hex': (part.get_payload(decode=True) or b'').hex(), 'charset': part.get_content_charset() or ''}
def body(m, kind):
    return m.get_body(preferencelist=(kind,))
plain, html = body(msg, 'plain'), body(msg, 'html')
if plain is None and html is None and not msg.is_multipart() and msg.get_filename() is None:
    plain = msg
bodies = [p for p in (plain, html) if p is not None]
attachments = []
def walk(m, own):
    for part in m.iter_parts() if m.is_multipart() else []:
        if part.get_content_type() == 'message/rfc822':
            inner = part.get_payload()[0]
            name = part.get_filename() or part.get_param('name') or str(inner['subject'] or '') or 'message'
            attachments.append({'name': name, 'hex': '', 'fwd': True, 'plain': text(body(inner, 'plain')),
                                'html': text(body(inner, 'html'))})
            walk(inner, [body(inner, 'plain'), body(inner, 'html')])
        elif part.is_multipart():
            walk(part, own)
        elif not any(part is b for b in own):
            name = part.get_filename() or (part.get('content-id') or '').strip().strip('<>')
            if name:
                attachments.append({'name': name, 'hex': (part.get_payload(decode=True) or b'').hex(), 'fwd': False})
walk(msg, bodies)
if not msg.is_multipart() and msg.get_filename() is not None:
    attachments.append({'name': msg.get_filename(), 'hex': (msg.get_payload(decode=True) or b'').hex(), 'fwd': False})
sender = ''
if msg['from'] is not None and msg['from'].addresses:
    sender = msg['from'].addresses[0].addr_spec
json.dump({'plain': text(plain), 'html': text(html), 'attachments': attachments, 'sender': sender}, sys.stdout)
)";

// Keeps a missing text apart from an empty one: Python's None arrives as JSON null and gives
// nullopt, while an empty body arrives as an object with empty hex and gives a Text without bytes.
// A key that is not there, such as "plain" on an ordinary attachment, also gives nullopt.
std::optional<PythonReading::Text> TextFrom(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // Hex "636166e9" becomes the four bytes 63 61 66 E9, still in the part's own charset.
    return PythonReading::Text{QByteArray::fromHex(object["hex"].toString().toLatin1()).toStdString(),
                               object["charset"].toString().toStdString()};
}

} // namespace

bool ReadWithPython(const std::string& message, PythonReading& reading)
{
    QByteArray output;
    if (!PythonScript::Run(kScript, message, output))
        return false;
    // Output that does not parse gives a null document and so an empty object. A real answer has
    // its four keys even for an empty message, so empty means failure, and reading is still
    // untouched then.
    const QJsonObject answer = QJsonDocument::fromJson(output).object();
    if (answer.isEmpty())
        return false;
    reading.plain = TextFrom(answer["plain"]);
    reading.html = TextFrom(answer["html"]);
    reading.sender = answer["sender"].toString().toStdString();
    // The other fields are assigned whole; the list is appended to, so entries from an earlier
    // call must go first.
    reading.attachments.clear();
    // The list is flat and in walk order: a forwarded message comes first, then the attachments
    // found inside it.
    for (const QJsonValue& item : answer["attachments"].toArray()) {
        const QJsonObject object = item.toObject();
        // The values follow the field order of Attachment, which must not change without this
        // line.
        reading.attachments.push_back({object["name"].toString().toUtf8().toStdString(),
                                       QByteArray::fromHex(object["hex"].toString().toLatin1()).toStdString(),
                                       object["fwd"].toBool(), TextFrom(object["plain"]), TextFrom(object["html"])});
    }
    return true;
}

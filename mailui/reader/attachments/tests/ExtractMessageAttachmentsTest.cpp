/*
 * Runs ExtractMessageAttachments over hand-written and generated messages, then compares the
 * returned list, the packed counts and the files on disk. Each test starts from an emptied folder
 * under the test home, and Split divides a whole message into the header and body that the
 * extractor takes separately. List entries are compared by index, so the order of the parts
 * matters as much as their contents. For messages with hundreds of parts, Python's own reading of
 * the same bytes is the reference.
 */
#include "mailui/reader/attachments/ExtractMessageAttachments.h"

#include "mail/tests/StoreTestInstall.h"
#include "testsupport/PythonScript.h"
#include "testsupport/TestHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <set>
#include <chrono>
#include <thread>

namespace {

struct Message {
    std::string header;
    std::string body;
};

// Cuts at the first empty line, and its four separator bytes go to neither half, so the header
// ends without a line break: "A: 1\r\n\r\nx" gives "A: 1" and "x". Without an empty line the whole
// input is header and the body is empty.
Message Split(const std::string& raw)
{
    const size_t blank = raw.find("\r\n\r\n");
    return blank == std::string::npos ? Message{raw, {}} : Message{raw.substr(0, blank), raw.substr(blank + 4)};
}

// The extractor packs two counts into one result: all parts in the upper 16 bits, those that are
// not inline in the lower 16. Five parts with one inline picture give 0x00050004, so All reads 5
// and Ordinary reads 4.
uint32_t All(uint32_t result) { return result >> 16; }
uint32_t Ordinary(uint32_t result) { return result & 0xFFFF; }

// An unreadable file gives a marker text instead of empty bytes, so a missing file is not mistaken
// for an empty one.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ExtractAttachments : public testing::Test {
protected:
    static void SetUpTestSuite() { StoreTestInstall::Prepare(); }

    void SetUp() override
    {
        folder = QString::fromStdString(TestHome::Root()) + u"/reader_parts"_qs;
        // Files left by an earlier test or run would satisfy the existence checks, so the folder
        // is made anew.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    QString Path(const ReaderAttachment& part) const { return folder + u'/' + part.fileName; }

    QString folder;
};

// A message as mail programs send it: text, an HTML body with a picture it shows, an
// attachment with a hostile name, a PDF and a forwarded message with its own attachment.
const char kMixedMessage[] =
    "From: Ann <ann@example.org>\r\n"
    "Subject: parts\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"outer\"\r\n"
    "\r\n"
    "--outer\r\n"
    "Content-Type: multipart/related; boundary=\"rel\"\r\n"
    "\r\n"
    "--rel\r\n"
    "Content-Type: text/html; charset=us-ascii\r\n"
    "\r\n"
    "<p>Logo: <img src=\"CID:logo@example.org\"></p>\r\n"
    "--rel\r\n"
    "Content-Type: image/png; name=\"logo.png\"\r\n"
    "Content-ID: <logo@example.org>\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "iVBORw0KGgo=\r\n"
    "--rel--\r\n"
    "--outer\r\n"
    "Content-Type: application/x-sh; name=\"../../run me.sh\"\r\n"
    "Content-Disposition: attachment; filename=\"../../run me.sh\"\r\n"
    "\r\n"
    "#!/bin/sh\r\necho hi\r\n"
    "--outer\r\n"
    "Content-Type: application/pdf\r\n"
    "Content-Disposition: attachment; filename=\"report.pdf\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "JVBERi0xLjQK\r\n"
    "--outer\r\n"
    "Content-Type: message/rfc822\r\n"
    "\r\n"
    "Subject: older\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"inner\"\r\n"
    "\r\n"
    "--inner\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "see the notes\r\n"
    "--inner\r\n"
    "Content-Type: text/plain; name=\"notes.txt\"\r\n"
    "Content-Disposition: attachment; filename=\"notes.txt\"\r\n"
    "\r\n"
    "the notes\r\n"
    "--inner--\r\n"
    "--outer--\r\n";

TEST_F(ExtractAttachments, WritesEveryPartAndCountsTheInlineOnesApart)
{
    const Message message = Split(kMixedMessage);
    ReaderAttachments parts;
    const uint32_t result = ExtractMessageAttachments(folder, message.header, message.body, parts);
    // The logo, the script, the PDF, the forwarded message and the notes inside it; the HTML and
    // plain text bodies do not count. A wrong size ends the test here, because the indexed checks
    // below would read past the end.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(All(result), 5u);
    EXPECT_EQ(Ordinary(result), 4u);

    EXPECT_EQ(parts[0].fileName, u"logo.png"_qs);
    EXPECT_EQ(parts[0].contentType, u"image/png"_qs);
    EXPECT_EQ(parts[0].contentId, u"logo@example.org"_qs);
    EXPECT_TRUE(parts[0].IsInline());
    EXPECT_EQ(FileBytes(Path(parts[0])), QByteArray("\x89PNG\r\n\x1a\n"));

    // The sender's path is not followed out of the folder.
    EXPECT_FALSE(parts[1].fileName.contains(u'/'));
    EXPECT_EQ(QFileInfo(Path(parts[1])).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_FALSE(parts[1].IsInline());

    EXPECT_EQ(parts[2].fileName, u"report.pdf"_qs);
    EXPECT_EQ(FileBytes(Path(parts[2])), QByteArray("%PDF-1.4\n"));
    EXPECT_TRUE(parts[3].fileName.endsWith(u".eml"_qs)) << parts[3].fileName.toStdString();
    EXPECT_EQ(parts[4].fileName, u"notes.txt"_qs);
    // The line break before a boundary belongs to the delimiter, so the file ends without the CRLF
    // that stands in the message.
    EXPECT_EQ(FileBytes(Path(parts[4])), QByteArray("the notes"));

    for (const ReaderAttachment& part : parts) {
        const QFileInfo file(Path(part));
        EXPECT_TRUE(file.isFile()) << part.fileName.toStdString();
        EXPECT_FALSE(file.permissions() & (QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther))
            << part.fileName.toStdString();
    }
}

// The expected number applies to both the list and the upper count. In "no closing delimiter" the
// first part is nameless text and does not count, while cut.bin is still delivered although the
// message breaks off, hence 1. Undecodable base64 must still yield a file; its content is not
// checked.
TEST_F(ExtractAttachments, DamagedOrEmptyMessagesGiveWhatCanBeRead)
{
    struct Case {
        const char* name;
        std::string header;
        std::string body;
        size_t parts;
    };
    const Case cases[] = {
        {"empty", "", "", 0},
        {"plain text only", "Subject: x\r\nContent-Type: text/plain", "hello\r\n", 0},
        {"no closing delimiter", "Content-Type: multipart/mixed; boundary=b",
         "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n--b\r\nContent-Disposition: attachment; "
         "filename=cut.bin\r\nContent-Transfer-Encoding: base64\r\n\r\nAAEC",
         1},
        {"boundary never used", "Content-Type: multipart/mixed; boundary=zz", "just text\r\n", 0},
        {"bad base64", "Content-Type: multipart/mixed; boundary=b",
         "--b\r\nContent-Disposition: attachment; filename=x.bin\r\nContent-Transfer-Encoding: base64\r\n\r\n"
         "@@@!!\r\n--b--\r\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderAttachments parts;
        const uint32_t result = ExtractMessageAttachments(folder, c.header, c.body, parts);
        EXPECT_EQ(parts.size(), c.parts);
        EXPECT_EQ(All(result), c.parts);
        for (const ReaderAttachment& part : parts)
            EXPECT_TRUE(QFileInfo::exists(Path(part)));
    }
}

TEST_F(ExtractAttachments, ACancelledExtractionDeliversNothing)
{
    const Message message = Split(kMixedMessage);
    std::atomic<bool> cancel{true};
    // The list starts with one entry, so finding it empty afterwards proves that a cancelled call
    // clears what it was given.
    ReaderAttachments parts(1);
    EXPECT_EQ(ExtractMessageAttachments(folder, message.header, message.body, parts, &cancel), 0u);
    EXPECT_TRUE(parts.empty());
}

TEST_F(ExtractAttachments, WorkerThreadsExtractSideBySide)
{
    const Message message = Split(kMixedMessage);
    // Sized before any thread starts: each worker writes to its own element, and growing the
    // vector later would move the elements under them.
    std::vector<ReaderAttachments> results(4);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < results.size(); ++i) {
        // One folder per thread, because the same message gives the same file names in each of
        // them.
        const QString own = folder + u"/t"_qs + QString::number(i);
        QDir().mkpath(own);
        // i and own are copied because they end with the loop pass; message and results are shared
        // by reference and outlive the threads, which are joined below.
        workers.emplace_back([&, i, own] { ExtractMessageAttachments(own, message.header, message.body, results[i]); });
    }
    for (std::thread& worker : workers)
        worker.join();
    for (const ReaderAttachments& parts : results) {
        ASSERT_EQ(parts.size(), 5u);
        EXPECT_EQ(parts[2].fileName, u"report.pdf"_qs);
    }
}

// Builds a message with Python's email package (a number of attachments, one inline
// picture, and optionally a forwarded message with attachments of its own) and lists its
// parts as that package reads them: per part the file name, the Content-ID and the MD5 of
// the decoded bytes; a forwarded message as such.
const char kManyPartsScript[] = R"PY(
import sys, json, hashlib
from email.message import EmailMessage
from email import message_from_bytes, policy
count, forwarded = map(int, sys.stdin.read().split())
def attachments(msg, count, prefix):
    for i in range(count):
        data = ('%s content %d ' % (prefix, i)).encode() * (i % 7 + 1)
        name = 'same.bin' if i % 50 == 49 else '%s-%03d.bin' % (prefix, i)
        msg.add_attachment(data, maintype='application', subtype='octet-stream', filename=name)
        if i == count - 3:
            msg.add_attachment(b'GIF89a', maintype='image', subtype='gif', filename='pic.gif',
                               cid='<pic@example.org>')
msg = EmailMessage()
msg['From'] = 'a@example.org'
msg['Subject'] = 'many'
msg.set_content('see the files')
attachments(msg, count, 'file')
if forwarded:
    inner = EmailMessage()
    inner['Subject'] = 'older'
    inner.set_content('older text')
    for i in range(forwarded):
        inner.add_attachment(('inner %d' % i).encode(), maintype='application', subtype='octet-stream',
                             filename='inner-%03d.bin' % i)
    msg.add_attachment(inner)
raw = msg.as_bytes(policy=policy.SMTP)
parsed = message_from_bytes(raw, policy=policy.default)
parts = []
for part in parsed.walk():
    if part.get_content_type() == 'message/rfc822':
        parts.append({'forwarded': True})
    if part.is_multipart() or part.get_filename() is None:
        continue
    parts.append({'name': part.get_filename(), 'cid': (part['Content-ID'] or '').strip('<>'),
                  'md5': hashlib.md5(part.get_payload(decode=True)).hexdigest()})
print(json.dumps({'message': raw.decode('latin-1'), 'parts': parts}))
)PY";

// The expected size is the attachments plus one picture and, when a message is forwarded, one for
// that message plus its own attachments: {20, 300} gives 20 + 1 + 1 + 300 = 322 parts, of which
// 321 are not inline. Every 50th outer attachment is called same.bin, so 450 of them bring nine
// equal names.
TEST_F(ExtractAttachments, ListsEveryPartOfAMessageWithHundredsOfThem)
{
    struct Case {
        int attachments;
        int forwardedAttachments;
    };
    for (const Case c : {Case{199, 0}, Case{260, 0}, Case{450, 0}, Case{20, 300}, Case{250, 250}}) {
        SCOPED_TRACE(testing::Message() << c.attachments << " + " << c.forwardedAttachments);
        QByteArray output;
        ASSERT_TRUE(PythonScript::Run(kManyPartsScript,
                                      std::to_string(c.attachments) + " " + std::to_string(c.forwardedAttachments),
                                      output));
        const QJsonObject reference = QJsonDocument::fromJson(output).object();
        const QJsonArray expected = reference[u"parts"_qs].toArray();
        // The script passes the raw bytes as Latin-1 characters because JSON holds text; toLatin1
        // maps each character back to its one byte.
        const Message message = Split(reference[u"message"_qs].toString().toLatin1().toStdString());

        // Emptied for each case, since the last check counts everything in the folder and would
        // include files of the case before.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        ReaderAttachments parts;
        const uint32_t result = ExtractMessageAttachments(folder, message.header, message.body, parts);
        ASSERT_EQ(parts.size(), size_t(expected.size()));
        EXPECT_EQ(All(result), uint32_t(expected.size()));
        EXPECT_EQ(Ordinary(result), uint32_t(expected.size() - 1)); // one inline picture

        std::set<QString> names;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QJsonObject want = expected[i].toObject();
            const ReaderAttachment& part = parts[size_t(i)];
            SCOPED_TRACE(part.fileName.toStdString());
            EXPECT_TRUE(names.insert(part.fileName).second) << "a name given twice";
            if (want[u"forwarded"_qs].toBool()) {
                EXPECT_TRUE(part.fileName.endsWith(u".eml"_qs));
                // The script records neither name nor digest for a forwarded message, so the
                // checks below have nothing to compare.
                continue;
            }
            const QString wantName = want[u"name"_qs].toString();
            // A repeated name may come back changed: one same.bin can keep its name, the others
            // must begin with "same (". section takes the text before the first dot.
            EXPECT_TRUE(part.fileName == wantName || part.fileName.startsWith(wantName.section(u'.', 0, 0) + u" ("_qs));
            EXPECT_EQ(part.contentId, want[u"cid"_qs].toString());
            EXPECT_EQ(part.IsInline(), !want[u"cid"_qs].toString().isEmpty());
            EXPECT_EQ(QCryptographicHash::hash(FileBytes(Path(part)), QCryptographicHash::Md5).toHex(),
                      want[u"md5"_qs].toString().toLatin1());
        }
        // Nothing is left behind but the parts.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
                  qsizetype(parts.size()));
    }
}

// Whenever the flag is set, the caller must see either nothing or the complete message: 600
// attachments and one picture make 601. Which of the two comes out depends on timing, so both are
// accepted for each delay and a partial list fails.
TEST_F(ExtractAttachments, CancellingMidWayGivesAllOrNothing)
{
    QByteArray output;
    ASSERT_TRUE(PythonScript::Run(kManyPartsScript, "600 0", output));
    const Message message =
        Split(QJsonDocument::fromJson(output).object()[u"message"_qs].toString().toLatin1().toStdString());
    for (const int delayMs : {0, 5, 20, 60}) {
        SCOPED_TRACE(delayMs);
        std::atomic<bool> cancel{false};
        ReaderAttachments parts;
        // Starts at a value that neither accepted outcome matches: 1 is not 0, and its upper half
        // is 0, not 601.
        uint32_t result = 1;
        std::thread worker(
            [&] { result = ExtractMessageAttachments(folder, message.header, message.body, parts, &cancel); });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        cancel = true;
        // result and parts belong to the worker until it is joined; cancel is atomic because both
        // threads use it meanwhile.
        worker.join();
        EXPECT_TRUE((result == 0 && parts.empty()) || (All(result) == 601 && parts.size() == 601)) << All(result);
    }
}

} // namespace

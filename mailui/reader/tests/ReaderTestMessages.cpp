/*
 * Builds complete mail messages as raw text by joining a common start of the header with the
 * headers and body of each kind. Lines end in CRLF, an empty line closes each header, and the
 * multipart messages finish with their closing boundary. Equal arguments give equal text, so a
 * test can compare what it delivered with what it reads back. The text can go to a mail server as
 * it is or through Record, which parses it into a mail record without a server.
 */
#include "mailui/reader/tests/ReaderTestMessages.h"

#include "foundation/DataFolders.h"
#include "mail/accounts/CEmailRawMessage.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/store/CEmailHelperClient.h"

#include <QFile>

namespace ReaderTestMessages {
namespace {
// Ends after a complete header line but without the empty line, so each builder can add its own
// headers. The fixed date keeps the text the same in every run.
const char kHeaderStart[] = "From: Alice Example <alice@example.org>\r\n"
                            "To: bob@localhost\r\n"
                            "Date: Mon, 1 Jan 2024 10:00:00 +0000\r\n"
                            "MIME-Version: 1.0\r\n";
// Has no line end of its own; the builders add one before the next boundary.
const char kPixel[] = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// A full base64 line of 76 characters carries 57 bytes, so the size is rounded up to whole lines:
// 100 bytes give two lines, which decode to 114, and 0 gives none.
std::string Base64Lines(size_t bytes)
{
    std::string text;
    const std::string line(76, 'Q');
    for (size_t done = 0; done < bytes; done += 57)
        text += line + "\r\n";
    return text;
}
} // namespace

// The subject also forms the Message-ID, so messages with different subjects get different ones.
// It is inserted unencoded and should be a simple word.
std::string Plain(const std::string& subject, const std::string& text)
{
    return std::string(kHeaderStart) + "Subject: " + subject + "\r\nMessage-ID: <" + subject +
           "@example.org>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + text + "\r\n";
}

std::string WithParts()
{
    // The page writes CID: in capitals and without the angle brackets of the Content-ID header, so
    // finding the picture takes a match that ignores both.
    return std::string(kHeaderStart) +
           "Subject: Pictures\r\nMessage-ID: <pictures@example.org>\r\n"
           "Content-Type: multipart/related; boundary=\"REL\"\r\n\r\n"
           "--REL\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
           "<html><body><p>Our logo: <img src=\"CID:logo@example.org\"></p></body></html>\r\n"
           "--REL\r\nContent-Type: image/png; name=\"logo.png\"\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-ID: <logo@example.org>\r\nContent-Disposition: inline; filename=\"logo.png\"\r\n\r\n" +
           kPixel +
           "\r\n--REL\r\nContent-Type: text/plain; name=\"notes.txt\"\r\nContent-ID: <notes@example.org>\r\n"
           "Content-Disposition: inline; filename=\"notes.txt\"\r\n\r\nNobody refers to these notes.\r\n"
           "--REL\r\nContent-Type: application/pdf; name=\"report.pdf\"\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; filename=\"report.pdf\"\r\n\r\nJVBERi0xLjQK\r\n--REL--\r\n";
}

std::string Long(size_t bodyBytes)
{
    std::string text;
    const std::string line = "A long report line that fills the body of the message.\r\n";
    // Adds whole lines of 56 bytes until the size is reached: 100 asked for gives 112. The size
    // covers this text only, not the headers or the picture.
    while (text.size() < bodyBytes)
        text += line;
    return std::string(kHeaderStart) +
           "Subject: Long report\r\nMessage-ID: <long@example.org>\r\n"
           "Content-Type: multipart/mixed; boundary=\"MIX\"\r\n\r\n"
           "--MIX\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
           text +
           "--MIX\r\nContent-Type: image/png; name=\"chart.png\"\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; filename=\"chart.png\"\r\n\r\n" +
           kPixel + "\r\n--MIX--\r\n";
}

std::string LargeHtml(size_t htmlBytes, size_t attachmentBytes)
{
    std::string html = "<html><body>\r\n";
    const std::string paragraph = "<p>A paragraph of the <b>large</b> message, with <i>some</i> markup.</p>\r\n";
    // The opening tags count towards the size, but the closing tags come on top, so the HTML is
    // always a little longer than asked for.
    while (html.size() < htmlBytes)
        html += paragraph;
    html += "</body></html>\r\n";
    std::string message = std::string(kHeaderStart) +
                          "Subject: Large\r\nMessage-ID: <large@example.org>\r\n"
                          "Content-Type: multipart/mixed; boundary=\"MIX\"\r\n\r\n"
                          "--MIX\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" +
                          html;
    // With 0 the message stays multipart with the HTML as its single part. The size means decoded
    // bytes; the encoded text is longer.
    if (attachmentBytes > 0)
        message += "--MIX\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
                   "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"data.bin\"\r\n\r\n" +
                   Base64Lines(attachmentBytes);
    return message + "--MIX--\r\n";
}

std::string ManyAttachments(int count)
{
    std::string message = std::string(kHeaderStart) +
                          "Subject: Many\r\nMessage-ID: <many@example.org>\r\n"
                          "Content-Type: multipart/mixed; boundary=\"MIX\"\r\n\r\n"
                          "--MIX\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSee the files.\r\n";
    // Name and content carry the same number, so parts can be told apart: the second is file2.txt
    // with the text Part 2. A count of 0 leaves only the message text.
    for (int i = 1; i <= count; ++i)
        message += "--MIX\r\nContent-Type: text/plain; name=\"file" + std::to_string(i) +
                   ".txt\"\r\nContent-Disposition: attachment; filename=\"file" + std::to_string(i) +
                   ".txt\"\r\n\r\nPart " + std::to_string(i) + "\r\n";
    return message + "--MIX--\r\n";
}
MAILDETAILS Record(const std::string& raw)
{
    CEmailRawMessage message;
    // Passed as a C string, so the raw text must not contain a zero byte.
    message.SetText(raw.c_str());
    CEmailHelperClient helper;
    MAILDETAILS record;
    FillMailDetails(message, record, FALSE, TRUE, helper);
    return record;
}

void WriteLiveUpdateList()
{
    QFile list(QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat2"));
    // Opening for writing empties an older list first, so only this section remains. It names the
    // local machine as the online server.
    if (list.open(QIODevice::WriteOnly))
        list.write("[COMMON]\r\nCVO_SERVER=127.0.0.1\r\n");
}
} // namespace ReaderTestMessages

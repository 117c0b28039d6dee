// Decodes one corpus of generated messages with our body decoding and attachment listing
// and with GMime (parse, then decode every text part), in the same run, and prints the
// ratio of our time to GMime's.
#include "modules/mailhelper/AttachmentExtractor.h"
#include "foundation/Base64Codec.h"
#include "modules/mailhelper/MimeBodyDecoder.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The corpus size; a smaller one may be given on the command line for profiling.
constexpr int kMessages = 10000;
constexpr int kRounds = 3;

// Appends whole words until the size is reached, so the result may exceed it by part of a word and
// a line break. With quotedPrintable the line ends are soft breaks, "=" before CRLF, which vanish
// in decoding and leave one long line of text.
std::string Words(std::mt19937& random, size_t bytes, bool quotedPrintable)
{
    static const char* const kWords[] = {"mail", "meeting", "tomorrow", "caf=C3=A9", "report", "the", "and",
                                         "please", "attached", "regards", "quarter", "numbers"};
    std::string out;
    size_t line = 0;
    while (out.size() < bytes) {
        std::string word = kWords[random() % std::size(kWords)];
        // "caf=C3=A9" is an encoded é and makes sense only in quoted-printable text, so plain text
        // gets an unaccented word instead.
        if (!quotedPrintable && word.find('=') != std::string::npos)
            word = "cafe";
        out += word;
        out += ' ';
        line += word.size() + 1;
        if (line > 70) {
            out += quotedPrintable ? "=\r\n" : "\r\n";
            line = 0;
        }
    }
    return out;
}

// The size is that of the raw bytes. Base64 turns 3 bytes into 4 characters, so the returned text
// is about a third longer.
std::string Binary(std::mt19937& random, size_t bytes)
{
    std::string out(bytes, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return Base64Codec::Encode(out);
}

// One message in the two forms the decoders take: header and body apart for ours, raw as a whole
// for GMime. The header ends with its last CRLF and has no blank line; raw adds that between the
// two.
struct Message {
    std::string header;
    std::string body;
    std::string raw;
};

// About 70 % plain-and-HTML alternatives of 5-50 KB, 20 % of them with an attachment of
// 100 KB to 5 MB (most small, a few large), 10 % HTML newsletters of 100-500 KB.
Message Generate(std::mt19937& random, int index)
{
    Message m;
    // The last digit of the index picks the kind: 0 to 6 are alternatives without an attachment, 7
    // and 8 have one, and 9 is a newsletter. The shares are therefore exact for any multiple of
    // ten messages.
    const int kind = index % 10;
    const std::string subject = "Subject: message " + std::to_string(index) + "\r\nFrom: a@example.org\r\n"
                                "MIME-Version: 1.0\r\n";
    if (kind == 9) {
        m.header = subject + "Content-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: quoted-printable\r\n";
        m.body = "<html><body>" + Words(random, 100'000 + random() % 400'000, true) + "</body></html>\r\n";
    } else {
        const bool attachment = kind >= 7;
        const std::string text = Words(random, 5'000 + random() % 45'000, true);
        // The same words serve as plain text and as HTML, so a 20 KB text makes a message of about
        // 40 KB.
        std::string alternative = "--alt\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"
                                  "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + text +
                                  "\r\n--alt\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
                                  "Content-Transfer-Encoding: quoted-printable\r\n\r\n<p>" + text + "</p>\r\n--alt--\r\n";
        if (!attachment) {
            m.header = subject + "Content-Type: multipart/alternative; boundary=\"alt\"\r\n";
            m.body = "This is a MIME message.\r\n" + alternative;
        } else {
            // Indexes 7, 207, 407 and so on get the large attachment of 1 to 5 MB. In 10,000
            // messages that is 50 of the 2,000 attachments; the others have 100 to 300 KB. The
            // size means the encoded length, which is why Binary is given three quarters of it
            // below.
            const size_t size = index % 200 == 7 ? 1'000'000 + random() % 4'000'000 : 100'000 + random() % 200'000;
            m.header = subject + "Content-Type: multipart/mixed; boundary=\"mix\"\r\n";
            m.body = "This is a MIME message.\r\n--mix\r\nContent-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
                + alternative + "--mix\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
                "Content-Transfer-Encoding: base64\r\n\r\n" + Binary(random, size * 3 / 4) + "\r\n--mix--\r\n";
        }
    }
    m.raw = m.header + "\r\n" + m.body;
    return m;
}

size_t RunOurs(const std::vector<Message>& corpus)
{
    // The output sizes are summed and later printed, so the decoding has a visible result and
    // can't be optimised away.
    size_t bytes = 0;
    for (const Message& m : corpus) {
        bytes += MimeBodyDecoder::ConvertToPlainText(m.body, m.header, false).text.size();
        bytes += MimeBodyDecoder::ConvertToHtml(m.body, m.header, false).text.size();
        int count = 0;
        bytes += AttachmentExtractor::Extract(m.header, m.body, {"", false, {}}, count).size();
    }
    return bytes;
}

void DecodeTextPart(GMimeObject*, GMimeObject* part, gpointer total)
{
    // The walk also visits multipart containers, which are no GMimePart and have no content of
    // their own. Attachments here are application/octet-stream and fail the text test, so their
    // base64 is not decoded.
    if (!GMIME_IS_PART(part) || !g_mime_content_type_is_type(g_mime_object_get_content_type(part), "text", "*"))
        return;
    // The content still belongs to the part, so it isn't released here; the memory stream is ours
    // and is.
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
    GMimeStream* out = g_mime_stream_mem_new();
    // Writing through the data wrapper undoes the transfer encoding, so the stream's length is the
    // decoded size.
    g_mime_data_wrapper_write_to_stream(content, out);
    *static_cast<size_t*>(total) += static_cast<size_t>(g_mime_stream_length(out));
    g_object_unref(out);
}

size_t RunGmime(const std::vector<Message>& corpus)
{
    size_t bytes = 0;
    for (const Message& m : corpus) {
        GMimeStream* stream = g_mime_stream_mem_new_with_buffer(m.raw.data(), m.raw.size());
        GMimeParser* parser = g_mime_parser_new_with_stream(stream);
        GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
        // A message that can't be constructed adds no bytes, but its parser and stream are still
        // released below.
        if (message) {
            g_mime_message_foreach(message, DecodeTextPart, &bytes);
            g_object_unref(message);
        }
        g_object_unref(parser);
        g_object_unref(stream);
    }
    return bytes;
}

template <class Run>
double Seconds(Run run, size_t& result)
{
    const auto started = std::chrono::steady_clock::now();
    // Assigned, not added, so after several rounds the result is the byte count of a single one.
    result = run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Text that isn't a number reads as 0 and is raised to 1, so the corpus is never empty.
    const int messages = argc > 1 ? std::max(1, std::atoi(argv[1])) : kMessages;
    g_mime_init();
    // With a fixed seed and messages made in order, a smaller corpus holds the same messages as
    // the start of the full one.
    std::mt19937 random(20260217);
    std::vector<Message> corpus;
    size_t total = 0;
    for (int i = 0; i < messages; ++i) {
        // The whole corpus is built before any clock starts, so generating it is in neither time.
        corpus.push_back(Generate(random, i));
        total += corpus.back().raw.size();
    }
    size_t ours = 0;
    size_t theirs = 0;
    // The two take turns, and each keeps its best round, so that other work on the machine
    // weighs on both alike.
    double ourTime = 1e9;
    double gmimeTime = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        ourTime = std::min(ourTime, Seconds([&] { return RunOurs(corpus); }, ours));
        gmimeTime = std::min(gmimeTime, Seconds([&] { return RunGmime(corpus); }, theirs));
    }
    // The byte counts needn't agree: ours adds two conversions and the attachment listing for each
    // message, GMime's the decoded text parts.
    std::printf("corpus: %d messages, %.1f MB; best of %d rounds: ours %.2f s (%zu bytes out), GMime %.2f s (%zu bytes "
                "out)\n",
                messages, static_cast<double>(total) / 1e6, kRounds, ourTime, ours, gmimeTime, theirs);
    std::printf("bench mime_vs_gmime: %.2f ratio (target <= 1.5)\n", ourTime / gmimeTime);
    // Balances g_mime_init and comes after the last use of GMime.
    g_mime_shutdown();
    return 0;
}

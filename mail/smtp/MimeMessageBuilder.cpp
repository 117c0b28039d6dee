#include "mail/smtp/MimeMessageBuilder.h"

#include "foundation/CMultiLanguage.h"
#include "mail/smtp/HeaderText.h"
#include "mail/smtp/MimeBoundarySet.h"
#include "foundation/Base64Codec.h"
#include "foundation/QuotedPrintableCodec.h"
#include "modules/clients/EmailHelperClients.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/WindowMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// VER_PLATFORM_WIN32_NT: the platform id this system reports.
constexpr int kPlatformId = 2;
// Files are encoded in pieces of whole 75-character lines (225 bytes each).
constexpr qint64 kFileChunk = 225 * 1024;

// A wide string with one character per byte (the encoders give ASCII).
QString Latin1(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// Base64 characters (with line breaks) of n bytes as the encoder writes them.
qint64 EncodedLength(qint64 bytes)
{
    const qint64 characters = (bytes + 2) / 3 * 4;
    return characters + characters / 75 * 2;
}

struct FilePart {
    std::unique_ptr<QFile> file;
    QString name;
};

// Opens every file first, so that nothing is built when one of them is missing.
bool OpenFiles(const QStringList* paths, const QString& failureText, std::vector<FilePart>& parts)
{
    if (!paths)
        return true;
    for (const QString& path : *paths) {
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly)) {
            DialogService::MessageBox(failureText + path, QString(), MB_OK);
            return false;
        }
        parts.push_back({std::move(file), QFileInfo(path).fileName()});
    }
    return true;
}

// Appends the file's Base64 text; a file that cannot be read leaves the message as it was
// and gives false.
bool AppendEncodedFile(QFile& file, QString& message)
{
    const qsizetype start = message.size();
    for (;;) {
        const QByteArray chunk = file.read(kFileChunk);
        if (chunk.isEmpty())
            break;
        message += Latin1(Base64Codec::Encode(std::string_view(chunk.constData(), size_t(chunk.size()))));
    }
    if (file.error() != QFileDevice::NoError) {
        message.truncate(start);
        return false;
    }
    return true;
}

// The display name as the phrase of an address: ASCII as a quoted string, other text as
// RFC 2047 words (Base64, so nothing inside them can end the phrase or the field). Empty
// when the name cannot be encoded.
QString DisplayNamePhrase(const QString& name, const QString& charset)
{
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        // "=?" inside quotes would be taken for the start of an encoded word by some
        // readers; "=\?" is the same text to all of them.
        QString quoted = QuotedString(name);
        quoted.replace(QStringLiteral("=?"), QStringLiteral("=\\?"));
        return quoted;
    }
    QString encoded = WithoutControlCharacters(name);
    return EncodeMimeHeaderText(encoded, charset) ? encoded : QString();
}

// The subject as header text: RFC 2047 words in the charset when it is not ASCII. An ASCII
// subject that holds "=?" would be read as encoded words in part; as Base64 words of its
// own it reads as written.
QString SubjectText(const QString& subject, const QString& charset)
{
    QString text = WithoutControlCharacters(subject);
    if (!text.contains(u"=?") || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        EncodeMimeHeaderText(text, charset);
        return text;
    }
    // 45 bytes make 60 Base64 characters: each word stays within 75 characters.
    const QByteArray bytes = text.toLatin1();
    QStringList words;
    for (qsizetype at = 0; at < bytes.size(); at += 45)
        words << QStringLiteral("=?us-ascii?B?%1?=").arg(QString::fromLatin1(bytes.mid(at, 45).toBase64()));
    return words.join(QStringLiteral("\r\n\t"));
}

QString NameAndAddress(const QString& name, const QString& address, const QString& charset)
{
    const QString phrase = DisplayNamePhrase(name, charset);
    return phrase.isEmpty() ? QStringLiteral("<%1>").arg(address) : QStringLiteral("%1 <%2>").arg(phrase, address);
}

// The text as the bytes that go out, one character per byte (the session sends the message
// through the system code page, which carries every byte value), and the charset of those
// bytes: the system code page when it holds every character, else UTF-8, so that no
// character is lost to "?".
QString OutgoingTextBytes(const QString& text, QString& charset)
{
    charset = CMultiLanguage::CharsetOfCodePage(int(GetACP()));
    if (!charset.isEmpty() && FromSystemCodePage(ToSystemCodePage(text)) == text)
        return text;
    charset = QStringLiteral("utf-8");
    const QByteArray utf8 = text.toUtf8();
    return FromSystemCodePage(std::string_view(utf8.constData(), size_t(utf8.size())));
}

// Every address the message names, for the check that each can stand in its field.
QStringList AddressesOf(const QStringList& list)
{
    if (list.size() == 1)
        return list;
    QStringList addresses;
    if (list.size() % 2 == 0)
        for (qsizetype i = 1; i < list.size(); i += 2)
            addresses << list[i];
    return addresses;
}

// Content-IDs of the form local@domain (RFC 2392), unique to the message and the part.
QString MakeContentId(int index, quint64 messageNonce)
{
    return QStringLiteral("cv_emoticon%1.%2@calvoro.invalid").arg(index).arg(messageNonce, 16, 16, QChar(u'0'));
}

// The HTML body refers to its pictures as "cid:cv_emoticon" + file name (as written, or
// percent-encoded); those references now name the generated Content-IDs. Longer names
// first, so that "a.gif" never takes the reference of "a.gif2".
QString WithContentIds(QString html, const std::vector<std::pair<QString, QString>>& namesAndIds)
{
    std::vector<std::pair<QString, QString>> order = namesAndIds;
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    const QString prefix = QStringLiteral("cid:cv_emoticon");
    for (const auto& [name, id] : order) {
        html.replace(prefix + name, QStringLiteral("cid:") + id);
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(name));
        if (encoded != name)
            html.replace(prefix + encoded, QStringLiteral("cid:") + id);
    }
    return html;
}

} // namespace

QString EmailAddressPair::FormatHeader(const QString& charset) const
{
    const QString address = WithoutLineBreaks(m_address);
    if (m_displayName.isEmpty())
        return QStringLiteral("<%1>").arg(address);
    return NameAndAddress(m_displayName, address, charset);
}

void FormatAddressList(QString& value, const QStringList& list, QStringList* recipients, const QString& charset)
{
    value.clear();
    if (list.isEmpty())
        return;
    if (list.size() == 1) {
        value = WithoutLineBreaks(list.front());
        if (recipients)
            *recipients << list.front();
        return;
    }
    if (list.size() % 2 != 0)
        return;
    QStringList items;
    for (qsizetype i = 0; i + 1 < list.size(); i += 2) {
        const QString& name = list[i];
        const QString address = WithoutLineBreaks(list[i + 1]);
        items << (name == list[i + 1] ? QStringLiteral("<%1>").arg(address)
                                      : NameAndAddress(name, address, charset));
        if (recipients)
            *recipients << list[i + 1];
    }
    value = items.join(QStringLiteral(",\r\n\t"));
}

void ChooseTransferEncoding(QString& text, QString& encoding)
{
    qsizetype column = 0;
    for (QChar c : text) {
        column = c == u'\r' || c == u'\n' ? 0 : column + 1;
        if (column > 75 || c.unicode() > 0x7F) {
            text = Latin1(QuotedPrintableCodec::Encode(ToSystemCodePage(text)));
            encoding = QStringLiteral("quoted-printable");
            return;
        }
    }
    encoding = QStringLiteral("7bit");
}

QString GetContentTypeForFile(const QString& fileName)
{
    // The system's table of media types by extension, read once.
    static const QHash<QString, QString> types = [] {
        QHash<QString, QString> table;
        QFile file(QStringLiteral("/etc/mime.types"));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine()).trimmed();
                if (line.isEmpty() || line.startsWith(u'#'))
                    continue;
                const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
                for (qsizetype i = 1; i < fields.size(); ++i)
                    table.insert(fields[i].toLower(), fields[0]);
            }
        }
        return table;
    }();
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return QStringLiteral("application/unknown");
    return types.value(name.mid(dot + 1).toLower(), QStringLiteral("application/unknown"));
}

QString FormatPriorityHeader(int priority)
{
    return QStringLiteral("X-Priority: %1\r\n").arg(priority == -1 ? 5 : priority == 1 ? 1 : 3);
}

QString FormatDateHeaderAt(int64_t secondsSinceEpoch)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t when = time_t(secondsSinceEpoch);
    tm local{};
    localtime_r(&when, &local);
    // The zone with its minutes: +0530, -0330.
    const long offset = local.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    return QString::asprintf("Date: %s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday], local.tm_mday,
                             kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                             offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

QString FormatDateHeader()
{
    return FormatDateHeaderAt(Clock::NowSeconds());
}

QString GetMailerVersionText()
{
    return QStringLiteral("Calvoro 5.2 [U%1]").arg(kPlatformId);
}

BOOL BuildMimeMessage(QString& message, QStringList& recipients, const QStringList* attachments,
                      const QStringList* inlineFiles, const EmailAddressPair& sender, const QString& subject,
                      const QString& body, const QStringList& to, const QStringList& cc, const QStringList& bcc,
                      const EmailAddressPair& replyTo, const EmailAddressPair& from, BOOL html, BOOL plainTextOnly,
                      const QString& charset, int priority, const QString& notificationAddress, BOOL leaveOutBcc)
{
    std::vector<FilePart> attached;
    std::vector<FilePart> inlined;
    const QString attachedFailure = QStringLiteral("Can't open attachment file:\n");
    const QString inlinedFailure = QStringLiteral("Can't open inline file:\n");
    // An address that cannot stand in its field as it is would add an address or a field of
    // its own: the message is not built.
    QStringList addresses = AddressesOf(to) + AddressesOf(cc) + AddressesOf(bcc);
    addresses << (from.IsEmpty() ? sender : from).Address() << (replyTo.IsEmpty() ? sender : replyTo).Address();
    if (!notificationAddress.isEmpty())
        addresses << notificationAddress;
    for (const QString& address : addresses)
        if (!address.isEmpty() && !IsPlainAddress(address)) {
            DialogService::MessageBox(QStringLiteral("Invalid e-mail address:\n") + address, QString(), MB_OK);
            return FALSE;
        }
    if (!OpenFiles(attachments, attachedFailure, attached) || !OpenFiles(inlineFiles, inlinedFailure, inlined))
        return FALSE;

    QString toValue, ccValue, bccValue;
    FormatAddressList(toValue, to, &recipients, charset);
    FormatAddressList(ccValue, cc, &recipients, charset);
    FormatAddressList(bccValue, bcc, &recipients, charset);
    const QString ccLine = ccValue.isEmpty() ? QString() : QStringLiteral("Cc: %1\r\n").arg(ccValue);
    const QString bccLine =
        bccValue.isEmpty() || leaveOutBcc ? QString() : QStringLiteral("Bcc: %1\r\n").arg(bccValue);
    const QString notification =
        notificationAddress.isEmpty()
            ? QString()
            : QStringLiteral("\r\nDisposition-Notification-To: <%1>").arg(WithoutLineBreaks(notificationAddress));
    const QString encodedSubject = SubjectText(subject, charset);
    const QString fromValue = (from.IsEmpty() ? sender : from).FormatHeader(charset);
    const QString replyToValue = (replyTo.IsEmpty() ? sender : replyTo).FormatHeader(charset);
    const QString mailer = QStringLiteral("X-mailer: %1 (%2)\r\n").arg(GetMailerVersionText(), QStringLiteral(CALVORO_WEB_SITE));
    const QString addressLines = QStringLiteral("Subject: %1\r\nTo: %2\r\n").arg(encodedSubject, toValue) + ccLine +
                                 bccLine + QStringLiteral("From: %1\r\nReply-To: %2\r\n").arg(fromValue, replyToValue);

    message.clear();
    // Texts are labelled with the charset of the bytes that go out, whatever the caller
    // named: that one is for the header's encoded words.
    QString textCharset;
    if (plainTextOnly) {
        const QString bytes = OutgoingTextBytes(body, textCharset);
        message = FormatDateHeader() + notification + QStringLiteral("\r\n") + addressLines + QStringLiteral("MIME-Version: 1.0\r\n") +
                  QStringLiteral("Content-Type: text/plain; charset=%1\r\n").arg(textCharset) +
                  QStringLiteral("Content-Transfer-Encoding: 8bit\r\n") + FormatPriorityHeader(priority) + mailer + QStringLiteral("\r\n") + bytes;
        return TRUE;
    }

    const quint64 nonce = QRandomGenerator::system()->generate64();
    std::vector<std::pair<QString, QString>> contentIds;
    for (const FilePart& part : inlined)
        contentIds.emplace_back(part.name, MakeContentId(int(contentIds.size()) + 1, nonce));

    QString textPart;
    QString htmlPart;
    QString htmlCharset;
    if (html) {
        const QString htmlBody = WithContentIds(body, contentIds);
        htmlPart = Latin1(Base64Codec::Encode(ToSystemCodePage(OutgoingTextBytes(htmlBody, htmlCharset))));
        QString flat = body;
        flat.remove(u'\r').remove(u'\n');
        textPart = StripHtmlTags(flat, TRUE);
    } else {
        textPart = body;
    }
    textPart = OutgoingTextBytes(textPart, textCharset);
    QString encoding;
    ChooseTransferEncoding(textPart, encoding);

    QList<QStringView> contents{textPart};
    for (const FilePart& part : attached)
        contents << part.name;
    for (const FilePart& part : inlined)
        contents << part.name;
    const MimeBoundarySet boundaries = MimeBoundarySet::ChooseFor(contents);
    const QString outer = boundaries.Outer();

    const bool withAttachments = !attached.empty();
    const bool withInline = !inlined.empty();
    const QString outerType = withAttachments                 ? QStringLiteral("mixed;")
                              : withInline                    ? QStringLiteral("related;\r\n\ttype=\"multipart/alternative\";")
                                                              : QStringLiteral("alternative;");
    QString preamble = QStringLiteral("This is a multi-part message in MIME format.");
    QString textBoundary;
    QString closing;
    if (withAttachments && withInline) {
        textBoundary = boundaries.RelatedAlternative();
        preamble += QStringLiteral("\r\n\r\n--%1\r\nContent-Type: multipart/related;\r\n\ttype=\"multipart/alternative\";"
                                   "\r\n\tboundary=\"%2\"\r\n\r\n--%2\r\nContent-Type: multipart/alternative;\r\n"
                                   " boundary=\"%3\"")
                        .arg(outer, boundaries.Related(), textBoundary);
        closing = QStringLiteral("--%1--\r\n\r\n--%2").arg(textBoundary, boundaries.Related());
    } else if (withAttachments || withInline) {
        textBoundary = boundaries.Alternative();
        preamble += QStringLiteral("\r\n\r\n--%1\r\nContent-Type: multipart/alternative;\r\n\tboundary=\"%2\"")
                        .arg(outer, textBoundary);
        closing = QStringLiteral("--%1--\r\n\r\n--%2").arg(textBoundary, outer);
    } else {
        textBoundary = outer;
        closing = QStringLiteral("--%1--").arg(outer);
    }
    const QString textHeader =
        QStringLiteral("--%1\r\nContent-Type: text/plain;\r\n\tcharset=\"%2\"\r\nContent-Transfer-Encoding: %3")
            .arg(textBoundary, textCharset, encoding);
    const QString htmlHeader =
        html ? QStringLiteral("\r\n\r\n--%1\r\nContent-Type: text/html;\r\n\tcharset=\"%2\"\r\n"
                              "Content-Transfer-Encoding: base64\r\n\r\n")
                   .arg(textBoundary, htmlCharset)
             : QString();

    // Room for everything at once, so that large files are not copied while the text grows.
    qint64 room = 64 * 1024 + textPart.size() + htmlPart.size() + body.size();
    for (const auto* parts : {&attached, &inlined})
        for (const FilePart& part : *parts)
            room += EncodedLength(part.file->size()) + 512 + part.name.size() * 4;
    message.reserve(qsizetype(room));

    message += QStringLiteral("MIME-Version: 1.0\r\nContent-Type: multipart/%1\r\n\tboundary=\"%2\"\r\n")
                   .arg(outerType, outer);
    message += FormatDateHeader() + notification + QStringLiteral("\r\n") + addressLines + FormatPriorityHeader(priority) + mailer +
               QStringLiteral("\r\n");
    message += preamble + QStringLiteral("\r\n\r\n") + textHeader + QStringLiteral("\r\n\r\n") + textPart + htmlHeader + htmlPart + QStringLiteral("\r\n\r\n") +
               closing;

    // A file that cannot be read fails the build, as one that cannot be opened does: the
    // message never goes without a part the user attached.
    const auto appendFiles = [&](std::vector<FilePart>& parts, const QString& container, bool isInline) {
        for (size_t i = 0; i < parts.size(); ++i) {
            FilePart& part = parts[i];
            QString name = WithoutLineBreaks(part.name);
            EncodeMimeHeaderText(name, charset);
            const QString contentId =
                isInline ? QStringLiteral("\r\nContent-ID: <%1>").arg(contentIds[i].second) : QString();
            const QString disposition = isInline ? QStringLiteral("\r\nContent-Disposition: inline;")
                                                 : QStringLiteral("\r\nContent-Disposition: attachment;");
            message += QStringLiteral("\r\nContent-Type: %1;\r\n\tname=%2\r\nContent-Transfer-Encoding: base64%3%4"
                                      "\r\n\tfilename=%2\r\n\r\n")
                           .arg(GetContentTypeForFile(part.name), QuotedString(name), contentId, disposition);
            if (!AppendEncodedFile(*part.file, message)) {
                DialogService::MessageBox((isInline ? inlinedFailure : attachedFailure) + part.file->fileName(),
                                          QString(), MB_OK);
                message.clear();
                return false;
            }
            part.file.reset();
            message += QStringLiteral("\r\n\r\n--%1").arg(container);
        }
        return true;
    };
    if (withInline) {
        if (!appendFiles(inlined, withAttachments ? boundaries.Related() : outer, true))
            return FALSE;
        message += QStringLiteral("--");
        if (withAttachments)
            message += QStringLiteral("\r\n\r\n--%1").arg(outer);
    }
    if (withAttachments) {
        if (!appendFiles(attached, outer, false))
            return FALSE;
        message += QStringLiteral("--");
    }
    return TRUE;
}

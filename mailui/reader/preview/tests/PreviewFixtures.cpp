/*
 * Prepares what the preview tests run on: an install folder with modules, registry values and a
 * server list, plus fixed messages and attachment files. Install has to come before the tests;
 * Message then joins a header and a body with a fixed sender, subject and date, while WriteParts
 * puts on disk the files that HtmlParts names. The HTML body and the part list have to agree on
 * file names and content ids, since the tests look for these in the finished page.
 */
#include "PreviewFixtures.h"

#include "foundation/CLang.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>


namespace PreviewTest {
// A failed assertion returns from this function at once, so the steps after it do not run.
void Install(const QString& onlineServer)
{
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)));
    const QString install = QString::fromStdString(TestHome::Root()) + QStringLiteral("/install");
    const QString modules = install + QStringLiteral("/COM_modules");
    QDir().mkpath(modules);
    // QFile::copy refuses to overwrite, so a module already in the folder is kept and counts as
    // success.
    for (const auto& [built, name] : {std::pair{QStringLiteral(TESSELIN_MODULE), QStringLiteral("/Tesselin.dll")},
                                      std::pair{QStringLiteral(CORVANE_MODULE), QStringLiteral("/Corvane.dll")}})
        ASSERT_TRUE(QFile::exists(modules + name) || QFile::copy(built, modules + name));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    ASSERT_TRUE(WriteRegString(u"PATH", install, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    // Opening for writing truncates an older list, and the text is flushed when the object closes
    // the file at the end of the function.
    QFile list(QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat2"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[COMMON]\r\nCVO_SERVER=" + onlineServer.toUtf8() + "\r\n");
}

MAILDETAILS Message(const std::string& header, const std::string& body)
{
    MAILDETAILS message;
    message.sRawHeader = header;
    message.SetBody(body.c_str());
    message.sFrom = QStringLiteral("Ann Nowak <ann@example.pl>");
    message.sSubject = QStringLiteral("Spotkanie <jutro> & \"dziś\" – łódź");
    message.dtDate = COleDateTime(2026, 12, 14, 10, 30, 0);
    return message;
}

// The boundary has to match the --rel lines in kHtmlBody.
const std::string kHtmlHeader =
    "From: Ann Nowak <ann@example.pl>\r\nTo: me@example.org\r\nSubject: Spotkanie\r\n"
    "Date: Mon, 14 Dec 2026 10:30:00 +0100\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/related; boundary=\"rel\"";
// Quoted-printable text, so a literal equals sign in the markup is written =3D, and =BF=F3=B3=E6
// holds the iso-8859-2 bytes of żółć. The host of the footer picture has to equal the server name
// given to Install, or it would count as any other remote picture.
const std::string kHtmlBody =
    "--rel\r\nContent-Type: text/html; charset=iso-8859-2\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
    "<html><head><title>Spotkanie</title></head><body>\r\n"
    "<p>Za=BF=F3=B3=E6 g=EA=B6l=B1 ja=BC=F1 &amp; co dalej</p>\r\n"
    "<img src=3D\"http://images.example.net/pixel.gif\">\r\n"
    "<img src=3D\"CID:logo@example\"> <img src=3D\"cid:logo@example\">\r\n"
    "<script>document.title=3D\"ran\"</script>\r\n"
    "<p>See http://www.example.org/agenda for more.</p>\r\n"
    "<p><table width=3D\"100%\" bgcolor=3D\"#eeeeee\"><tr><td width=3D\"100%\"><font color=3Dblack>"
    "<a href=3D\"https://www.calvoro.com/help/tracking\">"
    "<img src=3D\"http://tracker.test/CVOnline/mailwatch/mailwatch.php?srmid=3D1&img=3D0\" border=3D\"0\" "
    "alt=3D\"CVOnline service\"></a> has notified the sender that this message has been received.</td></tr>"
    "</table><p>\r\n</body></html>\r\n"
    "--rel\r\nContent-Type: image/png\r\nContent-ID: <logo@example>\r\nContent-Transfer-Encoding: base64\r\n\r\n"
    "iVBORw0KGgo=\r\n"
    "--rel\r\nContent-Type: image/png; name=\"photo 1.png\"\r\n"
    "Content-Disposition: attachment; filename=\"photo 1.png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
    "iVBORw0KGgo=\r\n"
    "--rel\r\nContent-Type: text/plain; name=\"notes.txt\"\r\nContent-Disposition: attachment; filename=\"notes.txt\"\r\n\r\n"
    "notes\r\n--rel--\r\n";

// Only the first part has a content id and type 1, which ties it to the cid references in the
// body. The tests expect photo 1.png at the end of the page and notes.txt nowhere in it.
ReaderAttachments HtmlParts()
{
    ReaderAttachments parts(3);
    parts[0].fileName = QStringLiteral("logo.png");
    parts[0].contentType = QStringLiteral("image/png");
    parts[0].contentId = QStringLiteral("logo@example");
    parts[0].type = 1;
    parts[1].fileName = QStringLiteral("photo 1.png");
    parts[1].contentType = QStringLiteral("image/png");
    parts[2].fileName = QStringLiteral("notes.txt");
    parts[2].contentType = QStringLiteral("text/plain");
    return parts;
}

void WriteParts(const QString& folder)
{
    // A 1x1 picture, so that a shown page can tell whether it loaded.
    const QByteArray pixel = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
    for (const ReaderAttachment& part : HtmlParts()) {
        QFile file(QDir(folder).filePath(part.fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(part.fileName.endsWith(QStringLiteral(".png")) ? pixel : QByteArray("notes\r\n"));
    }
}

// With 8bit encoding the UTF-8 bytes of kPlainBody stand in the message as they are.
const std::string kPlainHeader =
    "From: Ann Nowak <ann@example.pl>\r\nTo: me@example.org\r\nSubject: Plain\r\nMIME-Version: 1.0\r\n"
    "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit";
const std::string kPlainBody =
    "Hello <team> & friends,\r\nthe agenda is at http://www.example.org/agenda today.\r\n"
    "Cześć – Привет – 日本\r\n";

// A file that cannot be opened reads as empty, so callers cannot tell it from an empty one by the
// result alone.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace PreviewTest

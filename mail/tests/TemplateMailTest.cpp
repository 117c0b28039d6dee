// Mail with a letter template applied goes out as a MIME message through exim with its
// pictures inline; Python's email package reads it without defects, and its HTML holds the
// template table and a cid reference for every inline part.
#include "mail/smtp/SmtpSession.h"
#include "mail/tests/PythonMimeParser.h"
#include "modules/letters/model/ImageSource.h"
#include "modules/letters/model/tests/TemplateFixture.h"
#include "testsupport/MailTestServers.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using namespace TemplateFixture;

namespace {

TestCertificates g_certificates;
SmtpTestServer* g_smtp = nullptr;

class Servers : public testing::Environment {
public:
    void SetUp() override
    {
        TrustTestCertificates(g_certificates);
        StartTestSmtp(g_certificates, false, g_smtp);
    }
    void TearDown() override { delete g_smtp; }
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Servers);

// Every local picture of the message (img sources, the body's background) as an inline
// part: the HTML names it "cid:cv_emoticon" + its file name, as the composer sends it.
QStringList InlinePictures(QString& html)
{
    QStringList files;
    static const QRegularExpression sources(u"(src|background)=\"([^\"]+)\""_qs);
    QString rewritten;
    qsizetype last = 0;
    for (auto match = sources.globalMatch(html); match.hasNext();) {
        const auto found = match.next();
        QString path = found.captured(2);
        if (IsRemoteImageSource(path) || path.startsWith(u"cid:"_qs))
            continue;
        ImageUrlToPath(path);
        if (!files.contains(path))
            files << path;
        rewritten += html.mid(last, found.capturedStart(2) - last) + u"cid:cv_emoticon"_qs + FileNameOfSource(path);
        last = found.capturedEnd(2);
    }
    html = rewritten + html.mid(last);
    return files;
}

TEST(TemplateMail, AppliedTemplatesTravelAsMimeWithInlinePictures)
{
    const QString pictures = FreshFolder(u"mail-pictures"_qs);
    WriteFile(pictures + u"zdj\u0119cie sali.png"_qs, PictureBytes(8, 500));
    const auto bodies = MailBodies({QStringLiteral(LETTERS_CORPUS), QStringLiteral(HTML_CORPUS)}, pictures);
    ASSERT_GE(bodies.size(), 5);
    size_t sent = 0;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        const auto& [name, source] = bodies[i];
        SCOPED_TRACE(name.toStdString());
        LetterTemplate letter(FreshFolder(u"mail-work"_qs));
        FillTemplate(letter, pictures);
        letter.Body().m_hasOwnBody = i % 2 == 0;
        const auto message = ApplyToMail(letter, source);
        QString html = Markup(message.Get());
        const QStringList inlineFiles = InlinePictures(html);
        EXPECT_GE(inlineFiles.size(), 2);

        SmtpSession session;
        ASSERT_EQ(session.SendMail(nullptr, &inlineFiles, EmailAddressPair("sender@localhost", "Nadawca"), "alice@localhost", "",
                                   "", letter.Common().m_subject, html, "localhost", 0, FALSE, "", "", {}, {}, TRUE, FALSE,
                                   "utf-8", g_smtp->Port(), 0, TRUE, FALSE, QString()),
                  1)
            << session.GetErrorText().toStdString() << g_smtp->LogText();
        ++sent;
        const std::vector<std::string> delivered = g_smtp->DeliveredMessages(sent, 30000);
        ASSERT_EQ(delivered.size(), sent);
        std::vector<ParsedPart> parts;
        std::string defects;
        std::string headers;
        ASSERT_TRUE(ParseWithPython(delivered.back(), parts, defects, headers));
        EXPECT_EQ(defects, "");
        QString htmlPart;
        QSet<QString> contentIds;
        for (const ParsedPart& part : parts) {
            if (part.contentType == "text/html")
                htmlPart = QString::fromStdString(part.payload);
            else if (!part.contentId.empty())
                contentIds.insert(QString::fromStdString(part.contentId).remove(u'<').remove(u'>'));
        }
        EXPECT_TRUE(htmlPart.contains(u"id=\"TemplateTable\""_qs));
        EXPECT_EQ(contentIds.size(), inlineFiles.size());
        // Every reference names an inline part, and every inline part is referred to.
        static const QRegularExpression references(u"cid:([^\"]+)"_qs);
        QSet<QString> referred;
        for (auto match = references.globalMatch(htmlPart); match.hasNext();)
            referred.insert(match.next().captured(1));
        EXPECT_EQ(referred, contentIds);
    }
}

} // namespace

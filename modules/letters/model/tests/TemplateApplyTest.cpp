// Templates applied to the bodies of real-looking mail (styles, tables, Polish text, inline
// pictures) read back the settings they were made with, and the result goes out as a MIME
// message through exim that Python's email package reads without defects, with the
// template table and every picture as an inline part.
#include "TemplateFixture.h"

#include "mail/smtp/SmtpSession.h"
#include "mail/tests/PythonMimeParser.h"
#include "modules/letters/model/ApplyLetterTemplate.h"
#include "modules/letters/model/ImageSource.h"
#include "modules/letters/model/ScopedBstr.h"
#include "modules/letters/model/TemplateHtml.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/TestHome.h"


#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace TemplateFixture;
using Place = SectionTemplate::Place;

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

struct Corpus {
    QString name;
    QString html;
};

QList<Corpus> MailBodies(const QString& pictureFolder)
{
    QList<Corpus> bodies;
    for (const QString& folder : {QStringLiteral(LETTERS_CORPUS), QStringLiteral(HTML_CORPUS)}) {
        for (const QFileInfo& file : QDir(folder).entryInfoList({u"*.html"_qs}, QDir::Files, QDir::Name)) {
            QString html = QString::fromUtf8(ReadAll(file.filePath()));
            html.replace(u"@PICTURES@"_qs, pictureFolder);
            bodies.append({file.fileName(), html});
        }
    }
    return bodies;
}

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

TEST(TemplateApply, MailBodiesReadBackTheTemplateAndTravelAsMime)
{
    const QString pictures = FreshFolder(u"apply-pictures"_qs);
    WriteFile(pictures + u"zdj\u0119cie sali.png"_qs, PictureBytes(8, 500));
    const QList<Corpus> bodies = MailBodies(pictures);
    ASSERT_GE(bodies.size(), 5);
    int sent = 0;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        const Corpus& corpus = bodies[i];
        SCOPED_TRACE(corpus.name.toStdString());
        const bool ownBody = i % 2 == 0;
        LetterTemplate letter(FreshFolder(u"apply-work"_qs));
        FillTemplate(letter, pictures);
        letter.Body().m_hasOwnBody = ownBody;
        const auto preview = Parse(LetterTemplate::kPreviewHtml);
        for (TemplatePart* part : letter.Parts())
            part->ApplyToDocument(preview.Get());

        const auto message = Parse(corpus.html);
        HtmlPtr<IHTMLElement> body;
        message->get_body(body.Out());
        ScopedBstr text;
        body->get_innerText(text.Out());
        const QString firstWords = text.Text().simplified().left(20);
        ApplyLetterTemplate(letter.Parts(), message.Get(), preview.Get());

        // Written out and opened again, the message gives back the template's settings.
        const auto reopened = Parse(Markup(message.Get()));
        LetterTemplate reader(FreshFolder(u"apply-read"_qs));
        for (TemplatePart* part : reader.Parts())
            part->ReadDocument(reopened.Get());
        if (!ownBody) {
            EXPECT_TRUE(reader.Body().m_ownBody.simplified().contains(firstWords.left(10))) << firstWords.toStdString();
            reader.Body().m_ownBody = letter.Body().m_ownBody;
        }
        EXPECT_EQ(reader.Body().m_hasOwnBody, ownBody);
        const QList<TemplatePart*> expected = letter.Parts();
        const QList<TemplatePart*> read = reader.Parts();
        for (qsizetype p = 0; p < expected.size(); ++p)
            EXPECT_EQ(read[p]->GetStateString(), expected[p]->GetStateString()) << "part " << p;
        QString css;
        GetElementCss(reopened.Get(), u"td"_qs, u"BodyText"_qs, css);
        EXPECT_TRUE(css.contains(u"font-family: Verdana"_qs) && css.contains(u"font-size: 12pt"_qs)) << css.toStdString();

        // Out through exim as a MIME message with the pictures inline.
        QString html = Markup(reopened.Get());
        const QStringList inlineFiles = InlinePictures(html);
        EXPECT_GE(inlineFiles.size(), 2);
        SmtpSession session;
        ASSERT_EQ(session.SendMail(nullptr, &inlineFiles, EmailAddressPair("sender@localhost", "Nadawca"), "alice@localhost", "",
                                   "", letter.Common().m_subject, html, "localhost", 0, FALSE, "", "", {}, {}, TRUE, FALSE,
                                   "utf-8", g_smtp->Port(), 0, TRUE, FALSE, QString()),
                  1)
            << session.GetErrorText().toStdString() << g_smtp->LogText();
        ++sent;
        const std::vector<std::string> delivered = g_smtp->DeliveredMessages(size_t(sent), 30000);
        ASSERT_EQ(delivered.size(), size_t(sent));
        std::vector<ParsedPart> parts;
        std::string defects;
        std::string headers;
        ASSERT_TRUE(ParseWithPython(delivered.back(), parts, defects, headers));
        EXPECT_EQ(defects, "");
        std::string htmlPart;
        std::vector<std::string> contentIds;
        for (const ParsedPart& part : parts) {
            if (part.contentType == "text/html")
                htmlPart = part.payload;
            else if (!part.contentId.empty())
                contentIds.push_back(part.contentId);
        }
        EXPECT_NE(htmlPart.find("id=\"TemplateTable\""), std::string::npos);
        EXPECT_EQ(contentIds.size(), size_t(inlineFiles.size()));
        QStringList bareIds;
        for (const std::string& id : contentIds)
            bareIds << QString::fromStdString(id).remove(u'<').remove(u'>');
        // Every reference names an inline part, and every inline part is referred to.
        static const QRegularExpression references(u"cid:([^\"]+)"_qs);
        QSet<QString> referred;
        for (auto match = references.globalMatch(QString::fromStdString(htmlPart)); match.hasNext();) {
            const QString id = match.next().captured(1);
            EXPECT_TRUE(bareIds.contains(id)) << id.toStdString();
            referred.insert(id);
        }
        EXPECT_EQ(referred.size(), bareIds.size());
    }
}

} // namespace

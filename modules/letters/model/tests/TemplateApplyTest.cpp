// Templates applied to the bodies of real-looking mail (styles, tables, Polish text, inline
// pictures) read back, once the mail is written out and opened again, the settings they
// were made with; with its own text off, the template leaves the mail's text in place.
#include "TemplateFixture.h"

#include "modules/letters/model/ScopedBstr.h"
#include "modules/letters/model/TemplateHtml.h"

#include <gtest/gtest.h>

using namespace TemplateFixture;

namespace {

TEST(TemplateApply, MailBodiesReadBackTheTemplate)
{
    const QString pictures = FreshFolder(u"apply-pictures"_qs);
    WriteFile(pictures + u"zdj\u0119cie sali.png"_qs, PictureBytes(8, 500));
    const auto bodies = MailBodies({QStringLiteral(LETTERS_CORPUS), QStringLiteral(HTML_CORPUS)}, pictures);
    ASSERT_GE(bodies.size(), 5);
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        const auto& [name, html] = bodies[i];
        SCOPED_TRACE(name.toStdString());
        const bool ownBody = i % 2 == 0;
        LetterTemplate letter(FreshFolder(u"apply-work"_qs));
        FillTemplate(letter, pictures);
        letter.Body().m_hasOwnBody = ownBody;
        const auto original = Parse(html);
        HtmlPtr<IHTMLElement> body;
        original->get_body(body.Out());
        ScopedBstr text;
        body->get_innerText(text.Out());
        const QString firstWords = text.Text().simplified().left(10);

        const auto message = ApplyToMail(letter, html);
        const auto reopened = Parse(Markup(message.Get()));
        LetterTemplate reader(FreshFolder(u"apply-read"_qs));
        for (TemplatePart* part : reader.Parts())
            part->ReadDocument(reopened.Get());
        EXPECT_EQ(reader.Body().m_hasOwnBody, ownBody);
        if (!ownBody) {
            EXPECT_TRUE(reader.Body().m_ownBody.contains(firstWords.left(5))) << firstWords.toStdString();
            reader.Body().m_ownBody = letter.Body().m_ownBody;
        }
        const QList<TemplatePart*> expected = letter.Parts();
        const QList<TemplatePart*> read = reader.Parts();
        for (qsizetype p = 0; p < expected.size(); ++p)
            EXPECT_EQ(read[p]->GetStateString(), expected[p]->GetStateString()) << "part " << p;
        QString css;
        GetElementCss(reopened.Get(), u"td"_qs, u"BodyText"_qs, css);
        EXPECT_TRUE(css.contains(u"font-family: Verdana"_qs) && css.contains(u"font-size: 12pt"_qs)) << css.toStdString();
    }
}

} // namespace

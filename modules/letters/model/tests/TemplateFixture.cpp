/*
 * Builds the inputs of the template tests: folders under the test home, files with predictable
 * bytes, filled templates and mail documents. The setters store a setting and then apply the part
 * to its editor document, because saving compares the pictures of a document with the text in the
 * fields. ApplyToMail runs the whole path, from the parts to a preview and from there to a parsed
 * message.
 */
#include "TemplateFixture.h"

#include "foundation/html/document/HeadlessDocument.h"
#include "modules/letters/model/ApplyLetterTemplate.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TemplateFixture {

HtmlPtr<IHTMLDocument2> Parse(const QString& html)
{
    HtmlPtr<IHTMLDocument2> document;
    HeadlessDocument::Create(html, document.Out());
    return document;
}

QString Markup(IHTMLDocument2* document)
{
    QString html;
    HeadlessDocument::GetHtml(document, html);
    return html;
}

QString FreshFolder(const QString& name)
{
    QDir folder(QString::fromStdString(TestHome::Root()) + u'/' + name);
    // Deletes what an earlier call with the same name left, so two folders needed at once must
    // have different names.
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    // The slash at the end lets callers append a file name directly.
    return folder.path() + u'/';
}

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    // Returned so that a call can be nested where the path is needed; the file is closed when it
    // goes out of scope here.
    return path;
}

QByteArray PictureBytes(int seed, int size)
{
    QByteArray bytes(size, 0);
    // Neighbouring bytes differ by 7 and the seed shifts the start: seed 1 gives 13, 20, 27, seed
    // 2 starts at 26. Pictures with the different small seeds used here therefore never compare
    // equal.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed * 13) & 0xFF);
    return bytes;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as one with no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SetSectionContent(SectionTemplate& section, const QString& html)
{
    section.m_content = html;
    // Without this step the editor document would not hold the new pictures, and a save could not
    // find them there.
    section.ApplyToDocument(section.GetEditorDocument());
}

void SetOwnBody(BodyTemplate& body, const QString& html)
{
    body.m_hasOwnBody = true;
    body.m_ownBody = html;
    body.ApplyToDocument(body.GetEditorDocument());
}

void FillTemplate(LetterTemplate& letter, const QString& pictureFolder, int pictureBytes)
{
    const QString logo = WriteFile(pictureFolder + u"logo.gif"_qs, PictureBytes(1, pictureBytes));
    // Seven times the size of the others, so it can be told apart by length too; the name has a
    // letter outside ASCII to exercise path handling.
    const QString background = WriteFile(pictureFolder + u"t\u0142o.jpg"_qs, PictureBytes(2, pictureBytes * 7));
    const QString stamp = WriteFile(pictureFolder + u"stamp.png"_qs, PictureBytes(3, pictureBytes));

    BodyTemplate& body = letter.Body();
    body.m_backgroundPicture = background;
    body.m_tile = true;
    body.m_vertical = 2;
    body.m_horizontal = 0;
    body.m_backgroundColorSet = true;
    body.m_backgroundColor = 0xF0E0D0;
    body.m_textColorSet = true;
    body.m_textColor = 0x202020;
    body.m_linkColorSet = true;
    body.m_linkColor = 0xFF0000;
    body.m_visitedColorSet = true;
    body.m_visitedColor = 0x800080;
    body.m_fontFace = u"Verdana"_qs;
    body.m_fontSize = 12;
    // Comes after the other body settings because it applies the part, which shows them all in the
    // editor at once.
    SetOwnBody(body, u"<p>Szanowni Pa\u0144stwo,</p><p><img src=\""_qs + stamp + u"\"></p>"_qs);

    using Place = SectionTemplate::Place;
    SetSectionContent(letter.Section(Place::Top), u"<div align=\"center\"><img src=\""_qs + logo + u"\"> Firma \u017b\u00f3\u0142ty</div>"_qs);
    letter.Section(Place::Top).m_backgroundSet = true;
    letter.Section(Place::Top).m_background = 0x00FFFF;
    SetSectionContent(letter.Section(Place::Bottom), u"<p>ul. D\u0142uga 1, Gda\u0144sk</p>"_qs);
    SetSectionContent(letter.Section(Place::Left), u"<img src=\"file://"_qs + logo + u"\">"_qs);
    letter.Section(Place::Left).m_valign = u"top"_qs;
    // A section with no text but with a background and an alignment of its own.
    SetSectionContent(letter.Section(Place::Right), QString());
    letter.Section(Place::Right).m_backgroundSet = true;
    letter.Section(Place::Right).m_background = 0x0000C0;
    letter.Section(Place::Right).m_valign = u"bottom"_qs;

    CommonTemplate& common = letter.Common();
    common.m_leftMargin = 10;
    common.m_rightMargin = 20;
    common.m_topMargin = 30;
    common.m_subject = u"Oferta \u2013 grudzie\u0144"_qs;
    common.m_setsSubject = true;
    common.m_friendlyName = u"Firmowy"_qs;
}

QList<std::pair<QString, QString>> MailBodies(const QStringList& folders, const QString& pictureFolder)
{
    QList<std::pair<QString, QString>> bodies;
    for (const QString& folder : folders) {
        // Sorted by name, so a body keeps its position between runs; the apply test chooses by
        // position whether the template brings its own text.
        for (const QFileInfo& file : QDir(folder).entryInfoList({u"*.html"_qs}, QDir::Files, QDir::Name)) {
            QString html = QString::fromUtf8(ReadAll(file.filePath()));
            html.replace(u"@PICTURES@"_qs, pictureFolder);
            bodies.append({file.fileName(), html});
        }
    }
    return bodies;
}

HtmlPtr<IHTMLDocument2> ApplyToMail(LetterTemplate& letter, const QString& html)
{
    const auto preview = Parse(LetterTemplate::kPreviewHtml);
    // The preview has to show the parts before ApplyLetterTemplate is given it along with them.
    for (TemplatePart* part : letter.Parts())
        part->ApplyToDocument(preview.Get());
    auto message = Parse(html);
    // Changes message in place, and that document is returned.
    ApplyLetterTemplate(letter.Parts(), message.Get(), preview.Get());
    return message;
}

} // namespace TemplateFixture

#pragma once
// Templates and pictures made for the letter template tests.
#include "modules/letters/model/LetterTemplate.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace TemplateFixture {

// A headless document, one reference held by the caller.
HtmlPtr<IHTMLDocument2> Parse(const QString& html);
QString Markup(IHTMLDocument2* document);
// A folder of its own under the test home, made empty.
QString FreshFolder(const QString& name);
// Writes bytes to path; a small picture-like file with recognisable bytes by default.
QString WriteFile(const QString& path, const QByteArray& bytes);
QByteArray PictureBytes(int seed, int size = 300);
QByteArray ReadAll(const QString& path);

// A section's content shown in its editor, as after typing it.
void SetSectionContent(SectionTemplate& section, const QString& html);
void SetOwnBody(BodyTemplate& body, const QString& html);

// Every setting away from its default: four sections, own body, background picture,
// colours, font, margins, subject and friendly name. Pictures of about pictureBytes go
// under pictureFolder.
void FillTemplate(LetterTemplate& letter, const QString& pictureFolder, int pictureBytes = 300);

// The HTML mail bodies of the corpus folders, "@PICTURES@" pointing at pictureFolder: name
// and text of each.
QList<std::pair<QString, QString>> MailBodies(const QStringList& folders, const QString& pictureFolder);
// The mail's document after Apply of the filled template, shown in a fresh preview first.
HtmlPtr<IHTMLDocument2> ApplyToMail(LetterTemplate& letter, const QString& html);

} // namespace TemplateFixture

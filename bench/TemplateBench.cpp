// Saves and opens a letter template holding five 2 MB pictures, and applies a template with
// four sections to a 1 MB message on the headless document; the median of several rounds.
#include "HtmlMessageMaker.h"

#include "foundation/html/document/HeadlessDocument.h"
#include "modules/letters/model/ApplyLetterTemplate.h"
#include "modules/letters/model/LetterTemplate.h"
#include "modules/letters/model/LetterTemplateFile.h"
#include "MedianTime.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRounds = 5;

// Sets the section's content and applies it to the section's own editor document, so that the two
// agree before the template is used.
void ShowInEditor(SectionTemplate& section, const QString& html)
{
    section.m_content = html;
    section.ApplyToDocument(section.GetEditorDocument());
}

// Four sections with colours and text, the body's colours and font, margins and subject.
void FillSections(LetterTemplate& letter, const QStringList& pictures)
{
    using Place = SectionTemplate::Place;
    const Place places[] = {Place::Top, Place::Bottom, Place::Left, Place::Right};
    for (int i = 0; i < 4; ++i) {
        QString html = QStringLiteral("<p>Section %1</p>").arg(i);
        // Deals the pictures out in steps of four: of five, section 0 gets pictures 0 and 4 and
        // the others one each. An empty list leaves just the paragraph.
        for (qsizetype p = i; p < pictures.size(); p += 4)
            html += QStringLiteral("<img src=\"%1\">").arg(pictures[p]);
        ShowInEditor(letter.Section(places[i]), html);
        letter.Section(places[i]).m_backgroundSet = true;
        // Gives each section its own colour without a carry between the bytes; the fourth is
        // 0x4080C0.
        letter.Section(places[i]).m_background = COLORREF(0x102030 * (i + 1));
    }
    BodyTemplate& body = letter.Body();
    body.m_backgroundColorSet = true;
    body.m_backgroundColor = 0xF0F0F0;
    body.m_fontFace = QStringLiteral("Verdana");
    body.m_fontSize = 12;
    letter.Common().m_leftMargin = 10;
    letter.Common().m_subject = QStringLiteral("Bench");
    letter.Common().m_setsSubject = true;
}
}

int main()
{
    // The folder and all files in it are deleted when main returns, on the early returns too.
    QTemporaryDir folder;
    const QString work = folder.path() + QStringLiteral("/");
    QStringList pictures;
    for (int i = 0; i < 5; ++i) {
        const QString path = work + QStringLiteral("picture%1.jpg").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray bytes(2 * 1024 * 1024, 0);
        // The filling differs by picture, so no two files are equal: picture 1 starts with 1, 132,
        // 7. The bytes are not a real image.
        for (qsizetype b = 0; b < bytes.size(); ++b)
            bytes[b] = char((b * 131 + i) & 0xFF);
        file.write(bytes);
        pictures << path;
    }

    std::vector<double> saveOpen;
    for (int round = 0; round < kRounds; ++round) {
        LetterTemplate letter(work);
        FillSections(letter, pictures);
        // Started after the sections are filled, so the time covers writing the file, preparing an
        // empty template and preview, and reading it back.
        QElapsedTimer timer;
        timer.start();
        QString error;
        const QString path = work + QStringLiteral("bench.cvl");
        // The exit code tells the failed step: 1 for making a picture, 2 for writing the template,
        // 3 for reading it.
        if (!LetterTemplateFile::Write(path, letter.Parts(), work, error))
            return 2;
        // Reading uses a folder of its own, apart from the one that holds the source pictures.
        const QString readFolder = work + QStringLiteral("read/");
        LetterTemplate read(readFolder);
        HtmlPtr<IHTMLDocument2> preview;
        HeadlessDocument::Create(LetterTemplate::kPreviewHtml, preview.Out());
        if (!LetterTemplateFile::Read(path, preview.Get(), read.Parts(), readFolder, error))
            return 3;
        saveOpen.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const QString message = MakeHtmlMessage(1024 * 1024);
    std::vector<double> apply;
    for (int round = 0; round < kRounds; ++round) {
        LetterTemplate letter(work);
        // No pictures here: this round measures applying the sections to a large message, not
        // handling image files.
        FillSections(letter, {});
        letter.Body().m_hasOwnBody = false;
        HtmlPtr<IHTMLDocument2> preview;
        HeadlessDocument::Create(LetterTemplate::kPreviewHtml, preview.Out());
        // The preview must already show every part, because ApplyLetterTemplate is given it along
        // with the message.
        for (TemplatePart* part : letter.Parts())
            part->ApplyToDocument(preview.Get());
        HtmlPtr<IHTMLDocument2> document;
        // A new message document each round, so that a template is never applied on top of the
        // previous round's result.
        HeadlessDocument::Create(message, document.Out());
        QElapsedTimer timer;
        timer.start();
        ApplyLetterTemplate(letter.Parts(), document.Get(), preview.Get());
        apply.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("bench template_save_open_10mb: %.0f ms (target <= 300)\n", Median(saveOpen));
    std::printf("bench template_apply_1mb: %.0f ms (target <= 300)\n", Median(apply));
    return 0;
}

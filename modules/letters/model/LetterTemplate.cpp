/*
 * Builds the six parts of a letter template over one working folder and gives the body and the
 * four sections a headless editor document. Parts() fixes the order in which the parts are walked,
 * and GetStateString joins their states in that order. The template owns the parts; the pointers
 * handed out live as long as it does.
 */
#include "modules/letters/model/LetterTemplate.h"

#include "foundation/html/document/HeadlessDocument.h"

const QString LetterTemplate::kPreviewHtml =
    u"<html><body leftmargin=\"0\" topmargin=\"0\" rightmargin=\"0\" bottommargin=\"0\"><DIV>&nbsp;</DIV></body></html>"_qs;
const QString LetterTemplate::kSectionEditorHtml =
    u"<html><body leftmargin=\"0\" topmargin=\"0\" rightmargin=\"0\" bottommargin=\"0\" id=\"MarginBody\"></body></html>"_qs;

namespace {
void GiveEditor(TemplatePart& part, const QString& html)
{
    HtmlPtr<IHTMLDocument2> editor;
    // When parsing fails the part is left without this document, so code using GetEditorDocument
    // has to expect null.
    if (SUCCEEDED(HeadlessDocument::Create(html, editor.Out())))
        part.SetEditorDocument(editor.Get());
}
}

LetterTemplate::LetterTemplate(const QString& workingFolder)
    : m_workingFolder(workingFolder)
    , m_body(std::make_unique<BodyTemplate>(workingFolder))
    , m_common(std::make_unique<CommonTemplate>(workingFolder))
{
    GiveEditor(*m_body, kPreviewHtml);
    // This order must match the values of Place, since Section() uses the place as index: Left is
    // 2 and so m_sections[2].
    const SectionTemplate::Place places[] = {SectionTemplate::Place::Top, SectionTemplate::Place::Bottom,
                                             SectionTemplate::Place::Left, SectionTemplate::Place::Right};
    for (int i = 0; i < 4; ++i) {
        m_sections[i] = std::make_unique<SectionTemplate>(places[i], workingFolder);
        GiveEditor(*m_sections[i], kSectionEditorHtml);
    }
}

SectionTemplate& LetterTemplate::Section(SectionTemplate::Place place)
{
    return *m_sections[int(place)];
}

QList<TemplatePart*> LetterTemplate::Parts() const
{
    return {m_body.get(), m_sections[0].get(), m_sections[1].get(), m_sections[2].get(), m_sections[3].get(), m_common.get()};
}

QString LetterTemplate::GetStateString() const
{
    QString state;
    for (const TemplatePart* part : Parts())
        state += part->GetStateString();
    return state;
}

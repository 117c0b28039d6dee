#pragma once
// A whole letter template without windows: its six parts in their fixed order (body, top,
// bottom, left, right, common), each with an editor document of its own parsed from the
// same start pages the composer's editors load. The composer's pages replace the editor
// documents with their views' ones.
#include "modules/letters/model/BodyTemplate.h"
#include "modules/letters/model/CommonTemplate.h"
#include "modules/letters/model/SectionTemplate.h"

#include <QList>

#include <memory>

class LetterTemplate {
public:
    // The preview's and the body editor's start page: a body without margins holding an
    // empty paragraph.
    static const QString kPreviewHtml;
    // The section editors' start page: a body without margins, id "MarginBody".
    static const QString kSectionEditorHtml;

    explicit LetterTemplate(const QString& workingFolder);

    BodyTemplate& Body() { return *m_body; }
    SectionTemplate& Section(SectionTemplate::Place place);
    CommonTemplate& Common() { return *m_common; }
    // The parts in page order.
    QList<TemplatePart*> Parts() const;
    QString GetWorkingFolder() const { return m_workingFolder; }
    // Every part's state, in page order.
    QString GetStateString() const;

private:
    QString m_workingFolder;
    std::unique_ptr<BodyTemplate> m_body;
    std::unique_ptr<SectionTemplate> m_sections[4];
    std::unique_ptr<CommonTemplate> m_common;
};

#pragma once
// The settings a template makes for the whole message beyond its looks: the body's
// margins, a subject it imposes on the mail, and the template's friendly name.
#include "modules/letters/model/TemplatePart.h"

class CommonTemplate : public TemplatePart {
public:
    static constexpr int kMaxMargin = 500;

    explicit CommonTemplate(const QString& workingFolder);

    void ReadArchive(CArchive& archive) override;
    void ReadDocument(IHTMLDocument2* document) override;
    void WriteArchive(CArchive& archive, ImageCollection& images) override;
    void ApplyToDocument(IHTMLDocument2* document) override;
    QString GetStateString() const override;

    // "CvTitle" of the part's document follows the subject flag.
    void ApplySubjectFlag();

    // Settings.
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    int m_topMargin = 0;
    QString m_subject;
    bool m_setsSubject = false;
    QString m_friendlyName;
};

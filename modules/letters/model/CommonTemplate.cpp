/*
 * Carries the margins, subject and friendly name between a document, the member fields and a
 * template archive. The subject flag lives in the "CvTitle" attribute as "1" or "0", and both read
 * methods finish their work on it by calling ApplySubjectFlag, so the part's own document agrees
 * with the field. WriteArchive and ReadArchive must list the same fields in the same order.
 */
#include "modules/letters/model/CommonTemplate.h"

#include "modules/letters/model/TemplateHtml.h"

#include <algorithm>

namespace {
constexpr uint32_t kCommonBlockVersion = 1;
}

CommonTemplate::CommonTemplate(const QString& workingFolder)
    : TemplatePart(workingFolder)
{
}

// Does nothing while the part has no document, so ReadArchive can call it at any time.
void CommonTemplate::ApplySubjectFlag()
{
    if (GetDocument())
        SetTemplateAttribute(GetDocument(), u"CvTitle"_qs, m_setsSubject ? u"1"_qs : u"0"_qs);
}

void CommonTemplate::ReadDocument(IHTMLDocument2* document)
{
    GetDocHorzMargin(document, m_leftMargin, true);
    GetDocHorzMargin(document, m_rightMargin, false);
    GetDocVertMargin(document, m_topMargin, true);
    GetDocTitle(document, m_subject);
    QString flag;
    GetTemplateAttribute(document, u"CvTitle"_qs, flag);
    // Anything but "1", an empty value included, means that the subject is not imposed.
    m_setsSubject = flag == u"1"_qs;
    ApplySubjectFlag();
    // Emptied first so that a name from an earlier document cannot stay behind.
    m_friendlyName.clear();
    GetTemplateAttribute(document, u"CvFriendlyName"_qs, m_friendlyName);
}

void CommonTemplate::ApplyToDocument(IHTMLDocument2* document)
{
    SetDocHorzMargin(document, m_leftMargin, true);
    SetDocHorzMargin(document, m_rightMargin, false);
    SetDocVertMargin(document, m_topMargin, true);
    if (m_setsSubject) {
        SetTemplateAttribute(document, u"CvTitle"_qs, u"1"_qs);
        SetDocTitle(document, m_subject);
    } else {
        // The title is not touched here, so the mail keeps the subject it has.
        SetTemplateAttribute(document, u"CvTitle"_qs, u"0"_qs);
    }
    SetTemplateAttribute(document, u"CvFriendlyName"_qs, m_friendlyName);
}

QString CommonTemplate::GetStateString() const
{
    QString state;
    AppendNumber(state, m_leftMargin);
    AppendNumber(state, m_rightMargin);
    AppendNumber(state, m_topMargin);
    state += m_subject + m_friendlyName;
    AppendNumber(state, m_setsSubject ? 1 : 0);
    return state;
}

void CommonTemplate::WriteArchive(CArchive& archive, ImageCollection&)
{
    archive << kCommonBlockVersion << int32_t(m_leftMargin) << int32_t(m_rightMargin) << int32_t(m_topMargin) << m_subject
            << uint32_t(m_setsSubject ? 1 : 0) << m_friendlyName;
}

void CommonTemplate::ReadArchive(CArchive& archive)
{
    uint32_t version = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    uint32_t setsSubject = 0;
    archive >> version >> left >> right >> top >> m_subject >> setsSubject >> m_friendlyName;
    // The margins' range holds for files made elsewhere too.
    m_leftMargin = std::clamp(left, 0, kMaxMargin);
    // A stored margin of -5 becomes 0 and one of 900 becomes 500.
    m_rightMargin = std::clamp(right, 0, kMaxMargin);
    m_topMargin = std::clamp(top, 0, kMaxMargin);
    m_setsSubject = setsSubject != 0;
    ApplySubjectFlag();
}

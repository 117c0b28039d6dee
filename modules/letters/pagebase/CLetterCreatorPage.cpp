/*
 * Forwards the dialog's page operations to the page's template part, turning yes-or-no answers
 * into exactly TRUE or FALSE, and after a load has the controls refreshed from the part.
 */
#include "modules/letters/pagebase/CLetterCreatorPage.h"

CLetterCreatorPage::CLetterCreatorPage(TemplatePart& part, QWidget* parent)
    : CResizablePage(u" "_qs, parent)
    , m_part(part)
{
}

BOOL CLetterCreatorPage::LoadFromArchive(IHTMLDocument2* document, CArchive& archive)
{
    m_part.LoadFromArchive(document, archive);
    // The part has to be loaded first: RefreshControls is virtual, and a derived page copies the
    // part's new settings into its controls.
    RefreshControls();
    return TRUE;
}

BOOL CLetterCreatorPage::LoadFromDocument(IHTMLDocument2* document, IHTMLDocument2* source)
{
    m_part.LoadFromDocument(document, source);
    RefreshControls();
    return TRUE;
}

BOOL CLetterCreatorPage::IsModified()
{
    return m_part.IsModified() ? TRUE : FALSE;
}

// Unlike LoadFromArchive, this leaves the controls as they are; a caller that wants them to show
// the new settings has to call RefreshControls as well.
void CLetterCreatorPage::ReadArchive(CArchive& archive)
{
    m_part.ReadArchive(archive);
}

void CLetterCreatorPage::ReadDocument(IHTMLDocument2* document)
{
    m_part.ReadDocument(document);
}

void CLetterCreatorPage::WriteArchive(CArchive& archive, ImageCollection& images)
{
    m_part.WriteArchive(archive, images);
}

void CLetterCreatorPage::ApplyToDocument(IHTMLDocument2* document)
{
    m_part.ApplyToDocument(document);
}

BOOL CLetterCreatorPage::RelinkImages(ImageCollection& images)
{
    return m_part.RelinkImages(images) ? TRUE : FALSE;
}

void CLetterCreatorPage::TakeSnapshot()
{
    m_part.TakeSnapshot();
}

// This and RelinkImagesIn call static functions of TemplatePart, so they work on the given
// document and not on this page's part.
BOOL CLetterCreatorPage::StoreImages(IHTMLDocument2* document, ImageCollection& images, QString& html)
{
    return TemplatePart::StoreImages(document, images, html) ? TRUE : FALSE;
}

BOOL CLetterCreatorPage::RelinkImagesIn(IHTMLDocument2* document, ImageCollection& images)
{
    return TemplatePart::RelinkImagesIn(document, images) ? TRUE : FALSE;
}

QString CLetterCreatorPage::GetStateString()
{
    return m_part.GetStateString();
}

void CLetterCreatorPage::RefreshControls()
{
}

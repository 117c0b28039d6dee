#pragma once
// The base of the letter composer's pages. The dialog drives every page through these
// operations, in the page order body, top, bottom, left, right, common, and never looks
// inside one; the settings themselves live in the page's template part, which works
// without the window.
#include "foundation/controls/CResizablePage.h"
#include "modules/letters/model/TemplatePart.h"

class CLetterCreatorPage : public CResizablePage {
    Q_OBJECT
public:
    // Every page's caption is one blank: the dialog sets the tab texts itself.
    explicit CLetterCreatorPage(TemplatePart& part, QWidget* parent = nullptr);

    virtual BOOL LoadFromArchive(IHTMLDocument2* document, CArchive& archive);
    virtual BOOL LoadFromDocument(IHTMLDocument2* document, IHTMLDocument2* source);
    virtual BOOL IsModified();
    virtual void ReadArchive(CArchive& archive);
    virtual void ReadDocument(IHTMLDocument2* document);
    virtual void WriteArchive(CArchive& archive, ImageCollection& images);
    virtual void ApplyToDocument(IHTMLDocument2* document);
    virtual BOOL RelinkImages(ImageCollection& images);
    virtual void TakeSnapshot();
    virtual BOOL StoreImages(IHTMLDocument2* document, ImageCollection& images, QString& html);
    virtual BOOL RelinkImagesIn(IHTMLDocument2* document, ImageCollection& images);
    virtual QString GetStateString();
    // Moves the part's settings into the page's controls; pages with controls override it.
    virtual void RefreshControls();

    TemplatePart& Part() { return m_part; }

private:
    TemplatePart& m_part;
};

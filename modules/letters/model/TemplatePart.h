#pragma once
// The settings of one part of a letter template (the body, a section, the common
// settings) without any window: read from and written into template documents and template
// file blocks, with a snapshot that tells whether they changed. The composer's pages hold
// one each; the parts are driven in the order body, top, bottom, left, right, common.
#include "foundation/html/document/HtmlPtr.h"
#include "foundation/html/document/IHTMLDocument2.h"
#include "modules/letters/model/ImageCollection.h"
#include "platform/CArchive.h"

#include <QString>

class TemplatePart {
public:
    // The folder pictures of template files are extracted into.
    explicit TemplatePart(const QString& workingFolder);
    virtual ~TemplatePart();
    TemplatePart(const TemplatePart&) = delete;
    TemplatePart& operator=(const TemplatePart&) = delete;

    // The part's document is the first one it is loaded into and stays that one.
    void LoadFromArchive(IHTMLDocument2* document, CArchive& archive);
    // With a source: read the source and write the settings into document; without one:
    // read document.
    void LoadFromDocument(IHTMLDocument2* document, IHTMLDocument2* source);
    bool IsModified() const { return GetStateString() != m_snapshot; }
    void TakeSnapshot() { m_snapshot = GetStateString(); }

    virtual void ReadArchive(CArchive& archive) = 0;
    virtual void ReadDocument(IHTMLDocument2* document) = 0;
    // Registers the part's pictures in images and writes its block.
    virtual void WriteArchive(CArchive& archive, ImageCollection& images) = 0;
    virtual void ApplyToDocument(IHTMLDocument2* document) = 0;
    // Points the part's pictures at the files extracted from a template file; true when
    // something changed.
    virtual bool RelinkImages(ImageCollection& images);
    // Every setting in a fixed order, numbers in decimal, no separators.
    virtual QString GetStateString() const = 0;

    // Registers the loaded local pictures of document and puts their stored names into the
    // src and background values of html (a copy about to be written). A picture found in no
    // value, neither as its source nor as its path, raises CArchiveException.
    static bool StoreImages(IHTMLDocument2* document, ImageCollection& images, QString& html);
    // Points every local picture of document whose file name is a stored name at the
    // extracted file; true when one changed.
    static bool RelinkImagesIn(IHTMLDocument2* document, ImageCollection& images);

    IHTMLDocument2* GetDocument() const { return m_document.Get(); }
    // The document of the part's own editor (body and sections); one reference is held.
    IHTMLDocument2* GetEditorDocument() const { return m_editorDocument.Get(); }
    void SetEditorDocument(IHTMLDocument2* document);
    QString GetWorkingFolder() const { return m_workingFolder; }

protected:
    static void AppendNumber(QString& text, int value);
    // Shows the current settings in the editor document, when there is one.
    void ShowInEditor();

private:
    void SetDocumentOnce(IHTMLDocument2* document);

    HtmlPtr<IHTMLDocument2> m_document;
    HtmlPtr<IHTMLDocument2> m_editorDocument;
    QString m_snapshot;
    QString m_workingFolder;
};

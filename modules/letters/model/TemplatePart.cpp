/*
 * Carries a part's settings between archives, documents and the part's editor, leaving the format
 * itself to the virtual methods. Both loads fix the part's document, read the settings, write them
 * out where needed and finish by showing them in the editor document. The static helpers handle
 * pictures in opposite directions: StoreImages swaps local sources for stored names in text about
 * to be written, and RelinkImagesIn turns stored names back into paths of extracted files.
 */
#include "modules/letters/model/TemplatePart.h"

#include "foundation/html/document/HeadlessDocument.h"
#include "foundation/html/document/IHTMLElementCollection.h"
#include "modules/letters/model/ImageSource.h"
#include "modules/letters/model/TemplateHtml.h"
#include "modules/letters/model/ScopedBstr.h"
#include "modules/letters/model/ScopedVariant.h"

#include <string>

namespace {
// Gives newValue to every src and background value equal to oldValue; the count of changes.
int ReplaceSourceValues(IHTMLDocument2* document, const QString& oldValue, const QString& newValue)
{
    HtmlPtr<IHTMLElementCollection> all;
    if (FAILED(document->get_all(all.Out())) || !all)
        return 0;
    LONG length = 0;
    all->get_length(&length);
    int changed = 0;
    for (LONG i = 0; i < length; ++i) {
        ScopedVariant index;
        ScopedVariant::MakeNumber(index, i);
        ScopedVariant none;
        HtmlPtr<IHTMLElement> element;
        if (FAILED(all->item(index.Get(), none.Get(), element.Out())) || !element)
            continue;
        // An element holding the value in both attributes counts twice; StoreImages only compares
        // the count with zero.
        for (const QString& name : {u"src"_qs, u"background"_qs}) {
            QString value;
            if (GetElementAttribute(element.Get(), name, value) && value == oldValue
                && SUCCEEDED(SetElementAttribute(element.Get(), name, newValue)))
                ++changed;
        }
    }
    return changed;
}
}

TemplatePart::TemplatePart(const QString& workingFolder)
    : m_workingFolder(workingFolder)
{
    // An empty folder stays empty, since a slash alone would name the root.
    if (!m_workingFolder.isEmpty() && !m_workingFolder.endsWith(u'/'))
        m_workingFolder += u'/';
}

TemplatePart::~TemplatePart() = default;

void TemplatePart::SetDocumentOnce(IHTMLDocument2* document)
{
    if (!m_document && document)
        m_document = HtmlPtr<IHTMLDocument2>::Query(document);
}

void TemplatePart::LoadFromArchive(IHTMLDocument2* document, CArchive& archive)
{
    SetDocumentOnce(document);
    ReadArchive(archive);
    // The settings go to the document of this call, which on a later load may differ from the one
    // GetDocument returns.
    ApplyToDocument(document);
    ShowInEditor();
}

void TemplatePart::LoadFromDocument(IHTMLDocument2* document, IHTMLDocument2* source)
{
    SetDocumentOnce(document);
    if (source) {
        ReadDocument(source);
        ApplyToDocument(document);
    } else {
        ReadDocument(document);
    }
    ShowInEditor();
}

bool TemplatePart::RelinkImages(ImageCollection&)
{
    return false;
}

void TemplatePart::SetEditorDocument(IHTMLDocument2* document)
{
    m_editorDocument = HtmlPtr<IHTMLDocument2>::Query(document);
}

void TemplatePart::ShowInEditor()
{
    if (m_editorDocument)
        ApplyToDocument(m_editorDocument.Get());
}

void TemplatePart::AppendNumber(QString& text, int value)
{
    text += QString::asprintf("%d", value);
}

bool TemplatePart::StoreImages(IHTMLDocument2* document, ImageCollection& images, QString& html)
{
    QStringList sources;
    if (!document || FAILED(GetDocImageSources(document, sources, true)))
        return true;
    // Needed for correctness: the first pass over a source replaces all its occurrences, so a
    // repeated entry would find nothing left and end in the exception below. Two images showing
    // logo.gif give a count of 2 in one pass.
    sources.removeDuplicates();
    sources.removeIf([](const QString& source) { return IsRemoteImageSource(source); });
    if (sources.isEmpty())
        return true;
    // The names go only into attribute values: a search over the whole text would also
    // rewrite longer names that end the same way and the visible text.
    HtmlPtr<IHTMLDocument2> copy;
    // The replacement runs on a parsed copy, so document keeps its real paths. The body wrapper
    // lets get_body hand the fragment back; if parsing fails, html stays as it was.
    if (FAILED(HeadlessDocument::Create(u"<body>"_qs + html + u"</body>"_qs, copy.Out())))
        return true;
    for (const QString& source : sources) {
        QString path = source;
        ImageUrlToPath(path);
        images.AddImage(path);
        QString storedName;
        images.GetStoredName(path, storedName);
        // The text may spell the picture as the document reports it or as a plain path, so the
        // path is tried when the source changed nothing. Throwing here happens before html is
        // assigned, so the caller's text is untouched.
        if (ReplaceSourceValues(copy.Get(), source, storedName) == 0
            && ReplaceSourceValues(copy.Get(), path, storedName) == 0) {
            const std::string where = (u"\nImage Template File:\n["_qs + source + u"]\n["_qs + path + u"]\n"_qs).toStdString();
            throw CArchiveException(CArchiveException::genericException, where.c_str());
        }
    }
    HtmlPtr<IHTMLElement> body;
    ScopedBstr rewritten;
    if (SUCCEEDED(copy->get_body(body.Out())) && body && SUCCEEDED(body->get_innerHTML(rewritten.Out())))
        html = rewritten.Text();
    return true;
}

bool TemplatePart::RelinkImagesIn(IHTMLDocument2* document, ImageCollection& images)
{
    QStringList sources;
    if (!document || FAILED(GetDocImageSources(document, sources, false)))
        return false;
    sources.removeDuplicates();
    bool changed = false;
    for (const QString& source : sources) {
        if (IsRemoteImageSource(source))
            continue;
        QString path;
        // The lookup uses the file name alone, so the folder in front of a stored name does not
        // matter. A source with an unknown name keeps its value.
        if (images.FindPathByStoredName(FileNameOfSource(source), path)) {
            ReplaceDocImageSource(document, source, path);
            changed = true;
        }
    }
    return changed;
}

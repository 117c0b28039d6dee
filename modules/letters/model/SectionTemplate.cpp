/*
 * Keeps one outer section of a template in step between its fields, its editor document and the
 * letter document. In the editor the section is BODY, with the alignment kept in HEAD; elsewhere
 * it is a td found by its id. ReadDocument fills the fields, ApplyToDocument and SyncToDocument
 * write them out, first taking an empty section out of the layout. A missing cell is created only
 * when there is content or a background to put in it.
 */
#include "modules/letters/model/SectionTemplate.h"

#include "modules/letters/model/HtmlColor.h"
#include "modules/letters/model/ScopedBstr.h"
#include "modules/letters/model/TemplateHtml.h"

namespace {
constexpr uint32_t kSectionBlockVersion = 2;
const QString kTableId = u"TemplateTable"_qs;

QString ContentOf(IHTMLElement* element)
{
    if (!element)
        return QString();
    ScopedBstr html;
    element->get_innerHTML(html.Out());
    return html.Text();
}

QString CellBackgroundOf(IHTMLElement* cell)
{
    QString color;
    return GetElementAttribute(cell, u"bgcolor"_qs, color) ? NormalizeHtmlColor(color) : QString();
}

QString CellValignOf(IHTMLElement* cell)
{
    QString align;
    GetElementAttribute(cell, u"valign"_qs, align);
    return align;
}
}

const QString SectionTemplate::kEmptyContent = u"<DIV>&nbsp;</DIV>"_qs;

SectionTemplate::SectionTemplate(Place place, const QString& workingFolder)
    : TemplatePart(workingFolder)
    , m_place(place)
{
}

QString SectionTemplate::GetRowId() const
{
    switch (m_place) {
    case Place::Top: return u"TopRow"_qs;
    case Place::Bottom: return u"BottomRow"_qs;
    // Left and right share the row that also holds the message text.
    default: return u"CenterRow"_qs;
    }
}

QString SectionTemplate::GetCellId() const
{
    switch (m_place) {
    case Place::Top: return u"TopMargin"_qs;
    case Place::Bottom: return u"BottomMargin"_qs;
    case Place::Left: return u"LeftMargin"_qs;
    case Place::Right: return u"RightMargin"_qs;
    }
    return QString();
}

int SectionTemplate::GetRowPosition() const
{
    switch (m_place) {
    case Place::Top: return 0;
    case Place::Bottom: return -1;
    // One row down, below the top row.
    default: return 1;
    }
}

int SectionTemplate::GetCellPosition() const
{
    // Left goes in front of the message cell, right behind the last cell.
    return m_place == Place::Right ? -1 : 0;
}

int SectionTemplate::GetColumnSpan() const
{
    // The middle row can hold left, message and right cells, so a full-width row spans 3.
    return m_place == Place::Top || m_place == Place::Bottom ? 3 : 1;
}

bool SectionTemplate::HasValignBar() const
{
    return m_place == Place::Left || m_place == Place::Right;
}

bool SectionTemplate::IsRemovableRow() const
{
    // A top or bottom row holds just its section and can go as a whole. Left and right sit beside
    // the message, so for them only the cell may go.
    return !HasValignBar() && IsEmptySection();
}

bool SectionTemplate::IsRemovableCell() const
{
    return HasValignBar() && IsEmptySection();
}

bool SectionTemplate::IsEmptyContent(const QString& html)
{
    // Ignoring case lets "<div>&nbsp;</div>" count as empty too, as a document may write its tags
    // in either case.
    return html.isEmpty() || html.compare(kEmptyContent, Qt::CaseInsensitive) == 0;
}

bool SectionTemplate::IsEmptySection() const
{
    return !m_backgroundSet && IsEmptyContent(m_content);
}

IHTMLDocument2* SectionTemplate::Target(IHTMLDocument2* document) const
{
    return document ? document : GetDocument();
}

bool SectionTemplate::IsEditor(IHTMLDocument2* document) const
{
    return document && document == GetEditorDocument();
}

HRESULT SectionTemplate::SectionElement(IHTMLDocument2* document, HtmlPtr<IHTMLElement>& element) const
{
    // S_OK does not mean found: the look-up also succeeds with an empty element, so callers test
    // the element as well.
    if (IsEditor(document))
        return FindElementById(document, u"Body"_qs, u"MarginBody"_qs, element);
    return FindElementById(document, u"td"_qs, GetCellId(), element);
}

QString SectionTemplate::ReadSectionContent(IHTMLDocument2* document) const
{
    document = Target(document);
    HtmlPtr<IHTMLElement> element;
    if (FAILED(SectionElement(document, element)))
        return QString();
    return ContentOf(element.Get());
}

void SectionTemplate::WriteSectionContent(const QString& html, IHTMLDocument2* document) const
{
    document = Target(document);
    HtmlPtr<IHTMLElement> element;
    SectionElement(document, element);
    // Blank content is no reason to build a cell, or the table around it; an existing cell still
    // receives it.
    if (!element && !IsEditor(document) && !IsEmptyContent(html) && SUCCEEDED(EnsureSectionCell(document)))
        SectionElement(document, element);
    if (element) {
        ScopedBstr text(html);
        element->put_innerHTML(text.Get());
    }
}

QString SectionTemplate::ReadSectionBackground(IHTMLDocument2* document) const
{
    document = Target(document);
    QString color;
    if (IsEditor(document)) {
        GetDocBodyColor(document, color, false);
        return color;
    }
    HtmlPtr<IHTMLElement> element;
    if (FAILED(SectionElement(document, element)))
        return QString();
    return CellBackgroundOf(element.Get());
}

void SectionTemplate::WriteSectionBackground(const QString& color, IHTMLDocument2* document) const
{
    document = Target(document);
    if (IsEditor(document)) {
        SetDocBodyColor(document, color, false);
        return;
    }
    HtmlPtr<IHTMLElement> element;
    SectionElement(document, element);
    // An empty colour clears the background of an existing cell but never creates one.
    if (!element && !color.isEmpty() && SUCCEEDED(EnsureSectionCell(document)))
        SectionElement(document, element);
    if (element)
        SetElementAttribute(element.Get(), u"bgcolor"_qs, color);
}

QString SectionTemplate::ReadSectionValign(IHTMLDocument2* document) const
{
    document = Target(document);
    QString align;
    if (IsEditor(document)) {
        GetTemplateAttribute(document, u"CvValign"_qs, align);
        return align;
    }
    HtmlPtr<IHTMLElement> element;
    if (FAILED(SectionElement(document, element)))
        return QString();
    return CellValignOf(element.Get());
}

void SectionTemplate::WriteSectionValign(const QString& align, IHTMLDocument2* document) const
{
    document = Target(document);
    if (IsEditor(document)) {
        SetTemplateAttribute(document, u"CvValign"_qs, align);
        return;
    }
    HtmlPtr<IHTMLElement> element;
    // Alignment alone does not create a cell, unlike content or a colour.
    if (SUCCEEDED(SectionElement(document, element)) && element)
        SetElementAttribute(element.Get(), u"valign"_qs, align);
}

HRESULT SectionTemplate::EnsureSectionCell(IHTMLDocument2* document) const
{
    // Succeeds when the row is already there. The cell below is added without such a check, so
    // calling this for a section that has its cell would give it a second one.
    HRESULT hr = InsertTableRow(document, kTableId, GetRowId(), GetRowPosition());
    if (FAILED(hr))
        return hr;
    HtmlPtr<IHTMLElement> cell;
    hr = InsertTableCell(document, GetRowId(), GetCellPosition(), cell);
    if (FAILED(hr))
        return hr;
    SetElementAttribute(cell.Get(), u"colspan"_qs, QString::number(GetColumnSpan()));
    SetElementAttribute(cell.Get(), u"height"_qs, u"20"_qs);
    SetElementAttribute(cell.Get(), u"width"_qs, u"20"_qs);
    // The id comes last and its result is returned, because without the id SectionElement could
    // not find the new cell.
    return SetElementAttribute(cell.Get(), u"id"_qs, GetCellId());
}

void SectionTemplate::ReadDocument(IHTMLDocument2* document)
{
    QString background;
    if (IsEditor(Target(document))) {
        m_content = ReadSectionContent(document);
        background = ReadSectionBackground(document);
        m_valign = ReadSectionValign(document);
    } else {
        // One look-up of the cell for all three: each is a walk over the whole message.
        HtmlPtr<IHTMLElement> cell;
        if (FAILED(SectionElement(Target(document), cell)))
            cell.Reset();
        // Without a cell all three come back empty, the alignment included, which replaces its
        // "middle" default.
        m_content = ContentOf(cell.Get());
        background = CellBackgroundOf(cell.Get());
        m_valign = CellValignOf(cell.Get());
    }
    // The flag tells "no background" from black, whose colour value is 0 as well.
    m_backgroundSet = !background.isEmpty();
    ParseHtmlColor(background, m_background);
}

void SectionTemplate::ApplyToDocument(IHTMLDocument2* document)
{
    if (!IsEditor(document)) {
        // Removal comes before writing. For an empty section WriteSettings then finds no cell and,
        // having neither colour nor content to write, does not build it again.
        if (IsRemovableRow()) {
            DeleteTableRow(document, kTableId, GetRowId());
        } else if (IsRemovableCell()) {
            HtmlPtr<IHTMLElement> cell;
            if (SUCCEEDED(FindElementById(document, u"td"_qs, GetCellId(), cell)) && cell)
                DeleteTableCell(document, GetRowId(), GetCellId(), GetCellPosition());
        }
    }
    if (m_content.isEmpty())
        m_content = kEmptyContent;
    WriteSettings(document);
}

void SectionTemplate::WriteSettings(IHTMLDocument2* document)
{
    const QString background = m_backgroundSet ? FormatHtmlColor(m_background) : QString();
    if (IsEditor(document)) {
        WriteSectionBackground(background, document);
        WriteSectionContent(m_content, document);
        WriteSectionValign(m_valign, document);
        return;
    }
    // One look-up of the cell for all three: each is a walk over the whole message.
    HtmlPtr<IHTMLElement> cell;
    SectionElement(document, cell);
    // Same condition as in WriteSectionContent and WriteSectionBackground taken together.
    if (!cell && (!background.isEmpty() || !IsEmptyContent(m_content)) && SUCCEEDED(EnsureSectionCell(document)))
        SectionElement(document, cell);
    if (!cell)
        return;
    SetElementAttribute(cell.Get(), u"bgcolor"_qs, background);
    ScopedBstr html(m_content);
    cell->put_innerHTML(html.Get());
    SetElementAttribute(cell.Get(), u"valign"_qs, m_valign);
}

void SectionTemplate::SyncToDocument()
{
    if (!GetEditorDocument() || !GetDocument())
        return;
    // Only the content is taken from the editor; background and alignment are written from the
    // fields, so a change to those must be stored there first.
    m_content = ReadSectionContent(GetEditorDocument());
    if (IsRemovableRow())
        DeleteTableRow(GetDocument(), kTableId, GetRowId());
    else if (IsRemovableCell())
        DeleteTableCell(GetDocument(), GetRowId(), GetCellId(), GetCellPosition());
    else
        WriteSettings(GetDocument());
}

QString SectionTemplate::GetStateString() const
{
    QString state;
    AppendNumber(state, m_backgroundSet ? 1 : 0);
    AppendNumber(state, int(m_background));
    return state + m_content + m_valign;
}

void SectionTemplate::WriteArchive(CArchive& archive, ImageCollection& images)
{
    // A copy goes to StoreImages, so whatever it rewrites for the file leaves m_content as it is.
    QString content = m_content;
    StoreImages(GetEditorDocument(), images, content);
    // ReadArchive reads these fields in the same order; a new one belongs at the end, with a
    // higher block version.
    archive << kSectionBlockVersion << uint32_t(m_backgroundSet ? 1 : 0) << uint32_t(m_background) << content << m_valign;
}

void SectionTemplate::ReadArchive(CArchive& archive)
{
    uint32_t version = 0;
    uint32_t backgroundSet = 0;
    uint32_t background = 0;
    archive >> version >> backgroundSet >> background >> m_content;
    m_backgroundSet = backgroundSet != 0;
    m_background = background;
    // Version 1 blocks end after the content. Reading on would take bytes of the next part, so the
    // alignment keeps its present value.
    if (version > 1)
        archive >> m_valign;
}

bool SectionTemplate::RelinkImages(ImageCollection& images)
{
    if (!RelinkImagesIn(GetEditorDocument(), images))
        return false;
    // Relinking changed the editor document, so its content has to be carried into m_content and
    // the letter document.
    SyncToDocument();
    return true;
}

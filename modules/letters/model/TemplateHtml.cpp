/*
 * Finds, reads and changes the pieces of a template inside an HTML document through the IHTML
 * interfaces. The layout is a table with the id "TemplateTable": its CenterRow holds the message
 * in the cell BodyText, and the section rows and cells are placed around that. Public functions
 * look an element up by tag and id, or take BODY or HEAD, then work on one attribute, style
 * declaration or block of HTML. Nothing is remembered between calls; ids, attributes, HEAD's style
 * and a STYLE element carry the state. Many getters return S_OK and leave the output alone when
 * something is missing, so callers set defaults first.
 */
#include "modules/letters/model/TemplateHtml.h"

#include "foundation/html/document/IHTMLBodyElement.h"
#include "foundation/html/document/IHTMLDOMNode.h"
#include "foundation/html/document/IHTMLDocument3.h"
#include "foundation/html/document/IHTMLElementCollection.h"
#include "foundation/html/document/HeadlessDocument.h"
#include "modules/letters/model/CssDeclarations.h"
#include "modules/letters/model/HtmlColor.h"
#include "modules/letters/model/ScopedBstr.h"
#include "modules/letters/model/ScopedVariant.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

using ElementList = std::vector<HtmlPtr<IHTMLElement>>;

// The attribute as text; false when the element has none.
bool ReadAttribute(IHTMLElement* element, const QString& name, QString& value)
{
    ScopedBstr attribute(name);
    ScopedVariant result;
    if (FAILED(element->getAttribute(attribute.Get(), 0, result.Out())) || !(result.IsText() || result.IsNumber()))
        return false;
    // Reached for text and whole numbers alone. For an empty or null VARIANT value stays as the
    // caller set it, which ReadMargin uses to keep a default.
    value = result.Text();
    return true;
}

HRESULT WriteAttribute(IHTMLElement* element, const QString& name, const QString& value)
{
    ScopedBstr attribute(name);
    ScopedVariant text;
    ScopedVariant::MakeText(text, value);
    return element->setAttribute(attribute.Get(), text.Get(), 1);
}

QString TagName(IHTMLElement* element)
{
    ScopedBstr tag;
    element->get_tagName(tag.Out());
    return tag.Text();
}

QString StyleText(IHTMLElement* element)
{
    QString style;
    // The result may be ignored: without the attribute style stays empty, which reads as no
    // declarations.
    ReadAttribute(element, u"style"_qs, style);
    return style;
}

HRESULT SetStyleText(IHTMLElement* element, const QString& css)
{
    // Blank CSS takes the attribute away instead of leaving an empty style="" in the markup.
    if (css.trimmed().isEmpty()) {
        ScopedBstr attribute(u"style"_qs);
        VARIANT_BOOL removed = VARIANT_FALSE;
        return element->removeAttribute(attribute.Get(), 0, &removed);
    }
    return WriteAttribute(element, u"style"_qs, css);
}

HRESULT SetStyleValue(IHTMLElement* element, const QString& name, const QString& value)
{
    // The whole style is read, changed and written back, so the element's other declarations
    // survive. If the last one is removed, SetStyleText drops the attribute.
    CssDeclarations style(StyleText(element));
    if (value.isEmpty())
        style.Remove(name);
    else
        style.SetValue(name, value);
    return SetStyleText(element, style.Text());
}

HRESULT ChildElements(IHTMLElement* parent, ElementList& children)
{
    HtmlPtr<IHTMLElementCollection> collection;
    HRESULT hr = parent->get_children(collection.Out());
    // Success without a collection is turned into a failure, so the pointer can be used below.
    if (FAILED(hr) || !collection)
        return FAILED(hr) ? hr : E_FAIL;
    LONG length = 0;
    collection->get_length(&length);
    for (LONG i = 0; i < length; ++i) {
        ScopedVariant index;
        ScopedVariant::MakeNumber(index, i);
        ScopedVariant none;
        HtmlPtr<IHTMLElement> child;
        // Items that cannot be read are skipped. Children are appended, so the caller passes an
        // empty list.
        if (SUCCEEDED(collection->item(index.Get(), none.Get(), child.Out())) && child)
            children.push_back(std::move(child));
    }
    return S_OK;
}

bool IsTag(IHTMLElement* element, const char* tag)
{
    return TagName(element).compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

// The rows of a table itself (directly or in its head, bodies and foot), not those of
// tables nested in its cells.
ElementList TableRows(IHTMLElement* table)
{
    ElementList rows;
    ElementList children;
    ChildElements(table, children);
    // Rows are numbered across the sections as they stand in the markup: with one THEAD row and
    // two TBODY rows, index 2 is the second body row. InsertRow relies on this numbering.
    for (auto& child : children) {
        if (IsTag(child.Get(), "TR")) {
            rows.push_back(std::move(child));
        } else if (IsTag(child.Get(), "TBODY") || IsTag(child.Get(), "THEAD") || IsTag(child.Get(), "TFOOT")) {
            ElementList sectionRows;
            ChildElements(child.Get(), sectionRows);
            for (auto& row : sectionRows)
                if (IsTag(row.Get(), "TR"))
                    rows.push_back(std::move(row));
        }
    }
    return rows;
}

ElementList RowCells(IHTMLElement* row)
{
    ElementList cells;
    ElementList children;
    ChildElements(row, children);
    // Header cells count as well, so an index into this list is a position among TD and TH
    // together.
    for (auto& child : children)
        if (IsTag(child.Get(), "TD") || IsTag(child.Get(), "TH"))
            cells.push_back(std::move(child));
    return cells;
}

// Places a new element into parent: before reference, or at the end without one.
HRESULT PlaceElement(IHTMLElement* parent, IHTMLElement* element, IHTMLElement* reference)
{
    auto parentNode = HtmlPtr<IHTMLDOMNode>::Query(parent);
    auto node = HtmlPtr<IHTMLDOMNode>::Query(element);
    if (!parentNode || !node)
        return E_FAIL;
    HtmlPtr<IHTMLDOMNode> placed;
    if (!reference)
        return parentNode->appendChild(node.Get(), placed.Out());
    auto referenceNode = HtmlPtr<IHTMLDOMNode>::Query(reference);
    if (!referenceNode)
        return E_FAIL;
    // A plain VARIANT, not a ScopedVariant: the pointer is borrowed from referenceNode, and
    // VariantClear would release a reference that this value does not own.
    VARIANT before;
    VariantInit(&before);
    before.vt = VT_UNKNOWN;
    before.punkVal = referenceNode.Get();
    return parentNode->insertBefore(node.Get(), before, placed.Out());
}

HRESULT ParentOf(IHTMLElement* element, HtmlPtr<IHTMLElement>& parent)
{
    HRESULT hr = element->get_parentElement(parent.Out());
    // No parent is a failure, so after success callers may use parent unchecked.
    return SUCCEEDED(hr) && !parent ? E_FAIL : hr;
}

HRESULT NewElement(IHTMLDocument2* document, const QString& tag, HtmlPtr<IHTMLElement>& element)
{
    ScopedBstr name(tag);
    // The element belongs to the document but is not part of its tree until PlaceElement puts it
    // there.
    HRESULT hr = document->createElement(name.Get(), element.Out());
    return SUCCEEDED(hr) && !element ? E_FAIL : hr;
}

HRESULT RemoveElement(IHTMLElement* element)
{
    auto node = HtmlPtr<IHTMLDOMNode>::Query(element);
    if (!node)
        return E_FAIL;
    HtmlPtr<IHTMLDOMNode> removed;
    // VARIANT_TRUE removes the element with everything in it; otherwise its children would stay
    // behind in its place.
    return node->removeNode(VARIANT_TRUE, removed.Out());
}

// A row inserted like the table's insertRow: before the row at index, at the end for -1
// or the row count, in a new body section when the table has no rows.
HRESULT InsertRow(IHTMLDocument2* document, IHTMLElement* table, int index, HtmlPtr<IHTMLElement>& row)
{
    ElementList rows = TableRows(table);
    const int count = int(rows.size());
    // With two rows, -1 to 2 are accepted: 0 and 1 insert before a row, -1 and 2 append.
    if (index < -1 || index > count)
        return E_INVALIDARG;
    HRESULT hr = NewElement(document, u"tr"_qs, row);
    if (FAILED(hr))
        return hr;
    if (index >= 0 && index < count) {
        // insertBefore needs the direct parent of the reference row, which may be a TBODY and not
        // the table.
        HtmlPtr<IHTMLElement> parent;
        hr = ParentOf(rows[size_t(index)].Get(), parent);
        return FAILED(hr) ? hr : PlaceElement(parent.Get(), row.Get(), rows[size_t(index)].Get());
    }
    if (count > 0) {
        HtmlPtr<IHTMLElement> parent;
        // Appending to the parent of the last row keeps the new row in the same section as that
        // one.
        hr = ParentOf(rows.back().Get(), parent);
        return FAILED(hr) ? hr : PlaceElement(parent.Get(), row.Get(), nullptr);
    }
    // Without any row there is no parent to borrow, so a TBODY is made and attached first.
    HtmlPtr<IHTMLElement> section;
    hr = NewElement(document, u"tbody"_qs, section);
    if (SUCCEEDED(hr))
        hr = PlaceElement(table, section.Get(), nullptr);
    return FAILED(hr) ? hr : PlaceElement(section.Get(), row.Get(), nullptr);
}

// A cell inserted like the row's insertCell: before the cell at index, at the end for -1.
HRESULT InsertCell(IHTMLDocument2* document, IHTMLElement* row, int index, HtmlPtr<IHTMLElement>& cell)
{
    ElementList cells = RowCells(row);
    const int count = int(cells.size());
    if (index < -1 || index > count)
        return E_INVALIDARG;
    HRESULT hr = NewElement(document, u"td"_qs, cell);
    if (FAILED(hr))
        return hr;
    // A null reference makes PlaceElement append, which covers -1 as well as an index equal to the
    // count.
    return PlaceElement(row, cell.Get(), index >= 0 && index < count ? cells[size_t(index)].Get() : nullptr);
}

HRESULT Body(IHTMLDocument2* document, HtmlPtr<IHTMLBodyElement>& body)
{
    if (!document)
        return E_INVALIDARG;
    HtmlPtr<IHTMLElement> element;
    HRESULT hr = document->get_body(element.Out());
    if (FAILED(hr))
        return hr;
    body = HtmlPtr<IHTMLBodyElement>::Query(element.Get());
    // get_body may hand out an element that is no BODY, such as a frameset; this then gives
    // E_FAIL.
    return body ? S_OK : E_FAIL;
}

HRESULT BodyElement(IHTMLDocument2* document, HtmlPtr<IHTMLElement>& body)
{
    if (!document)
        return E_INVALIDARG;
    HRESULT hr = document->get_body(body.Out());
    // Unlike Body() this takes any body element, as its callers need nothing beyond the general
    // element interface.
    return SUCCEEDED(hr) && !body ? E_FAIL : hr;
}

// The first element of that tag in the document; S_OK and empty when there is none. HEAD
// is looked for among the root's children first, which spares a walk over a large body.
HRESULT FirstElement(IHTMLDocument2* document, const QString& tag, HtmlPtr<IHTMLElement>& element)
{
    element.Reset();
    if (!document)
        return E_INVALIDARG;
    if (tag.compare(u"head"_qs, Qt::CaseInsensitive) == 0) {
        auto withRoot = HtmlPtr<IHTMLDocument3>::Query(document);
        HtmlPtr<IHTMLElement> root;
        ElementList children;
        if (withRoot && SUCCEEDED(withRoot->get_documentElement(root.Out())) && root && SUCCEEDED(ChildElements(root.Get(), children)))
            for (auto& child : children)
                if (IsTag(child.Get(), "HEAD")) {
                    element = std::move(child);
                    return S_OK;
                }
    }
    // Other tags, and a HEAD not found under the root, go through the full collection.
    HtmlPtr<IHTMLElementCollection> all;
    HRESULT hr = document->get_all(all.Out());
    if (FAILED(hr) || !all)
        return FAILED(hr) ? hr : E_FAIL;
    ScopedVariant name;
    ScopedVariant::MakeText(name, tag);
    HtmlPtr<IHTMLElementCollection> tagged;
    hr = all->tags(name.Get(), tagged.Out());
    if (FAILED(hr) || !tagged)
        return FAILED(hr) ? hr : E_FAIL;
    ScopedVariant first;
    ScopedVariant::MakeNumber(first, 0);
    ScopedVariant none;
    return tagged->item(first.Get(), none.Get(), element.Out());
}

HRESULT ReadBodyAttribute(IHTMLDocument2* document, const QString& name, QString& value)
{
    HtmlPtr<IHTMLElement> body;
    HRESULT hr = BodyElement(document, body);
    // A missing attribute is no error: hr still reports success and value is unchanged, so callers
    // tell the cases apart by value itself.
    if (SUCCEEDED(hr))
        ReadAttribute(body.Get(), name, value);
    return hr;
}

HRESULT WriteBodyAttribute(IHTMLDocument2* document, const QString& name, const QString& value)
{
    HtmlPtr<IHTMLElement> body;
    HRESULT hr = BodyElement(document, body);
    return FAILED(hr) ? hr : WriteAttribute(body.Get(), name, value);
}

HRESULT ReadMargin(IHTMLDocument2* document, const QString& name, int& pixels)
{
    QString value;
    HtmlPtr<IHTMLElement> body;
    HRESULT hr = BodyElement(document, body);
    // " 12 " gives 12; text that is no whole number gives 0. Without the attribute pixels keeps
    // the caller's default.
    if (SUCCEEDED(hr) && ReadAttribute(body.Get(), name, value))
        pixels = value.trimmed().toInt();
    return hr;
}

// The elements of the tag in document order.
HRESULT ElementsByTag(IHTMLDocument2* document, const QString& tag, HtmlPtr<IHTMLElementCollection>& tagged)
{
    HtmlPtr<IHTMLElementCollection> all;
    HRESULT hr = document->get_all(all.Out());
    if (FAILED(hr) || !all)
        return FAILED(hr) ? hr : E_FAIL;
    ScopedVariant name;
    ScopedVariant::MakeText(name, tag);
    hr = all->tags(name.Get(), tagged.Out());
    if (FAILED(hr) || !tagged)
        return FAILED(hr) ? hr : E_FAIL;
    // On success tagged is set, so callers use it without a further test.
    return S_OK;
}

// The index of the first element in [first, end) (end -1: to the last) whose id equals id
// ignoring case, with the element; -1 when none does.
LONG FindIdIn(IHTMLElementCollection* tagged, const QString& id, LONG first, LONG end, HtmlPtr<IHTMLElement>& element)
{
    LONG length = 0;
    tagged->get_length(&length);
    // end can only shorten the range, so an end beyond the collection does no harm.
    if (end >= 0)
        length = std::min(length, end);
    for (LONG i = first; i < length; ++i) {
        ScopedVariant index;
        ScopedVariant::MakeNumber(index, i);
        ScopedVariant none;
        HtmlPtr<IHTMLElement> candidate;
        if (FAILED(tagged->item(index.Get(), none.Get(), candidate.Out())) || !candidate)
            continue;
        // An element without an id is compared as an empty one; searching for an empty id
        // therefore finds the first element of the tag that has none.
        QString candidateId;
        ReadAttribute(candidate.Get(), u"id"_qs, candidateId);
        if (candidateId.compare(id, Qt::CaseInsensitive) == 0) {
            element = std::move(candidate);
            return i;
        }
    }
    return -1;
}

bool ReadMarkup(IHTMLDocument3* document, QString& markup)
{
    HtmlPtr<IHTMLElement> root;
    ScopedBstr text;
    // The tests run from left to right, each one guarding the pointer the next one uses.
    if (!document || FAILED(document->get_documentElement(root.Out())) || !root || FAILED(root->get_outerHTML(text.Out())))
        return false;
    markup = text.Text();
    return true;
}

// Whether some element in the markup has the id ignoring case (the serialisers write every
// attribute as name="value" after a blank).
bool MarkupHasId(const QString& markup, const QString& id)
{
    // The blank before id keeps out names like data-id, and the closing quote keeps "TopRow" from
    // matching "TopRow2". Escaping makes any pattern characters in the id literal.
    const QRegularExpression attribute(u"\\sid=\""_qs + QRegularExpression::escape(id) + u'"',
                                       QRegularExpression::CaseInsensitiveOption);
    return markup.contains(attribute);
}

// Whether an attribute value comes out of serialising as it went in: the markup escapes
// '&', '"' and the no-break space, and some writers also '<' and '>'.
bool IsKeptInMarkup(const QString& value)
{
    // An id "A&B" stands in the markup as "A&amp;B", so a plain search would miss it. For such ids
    // the caller must not take a miss in the markup as proof that the element is absent.
    for (QChar c : value)
        if (c == u'&' || c == u'"' || c == u'<' || c == u'>' || c == QChar(0xA0))
            return false;
    return true;
}

} // namespace

HRESULT FindElementById(IHTMLDocument2* document, const QString& tag, const QString& id, HtmlPtr<IHTMLElement>& element)
{
    // Cleared first, so that S_OK with an empty element can mean "not found". Failures are left
    // for a null document or collections that cannot be read.
    element.Reset();
    if (!document)
        return E_INVALIDARG;
    // The template's own elements carry their ids exactly as written, and the document finds
    // an exact id without listing every element; only when that gives nothing of the tag
    // are the elements of the tag compared ignoring case.
    QString markup;
    if (!id.isEmpty()) {
        auto byId = HtmlPtr<IHTMLDocument3>::Query(document);
        ScopedBstr wanted(id);
        HtmlPtr<IHTMLElement> exact;
        // The tag is checked too, because getElementById may return an element of another kind
        // that carries the same id.
        if (byId && SUCCEEDED(byId->getElementById(wanted.Get(), exact.Out())) && exact
            && TagName(exact.Get()).compare(tag, Qt::CaseInsensitive) == 0) {
            element = std::move(exact);
            return S_OK;
        }
        // In a view every element read is a call of its own, which a long message makes
        // take minutes; one read of the markup tells whether any element can match. A
        // headless document reads its elements in memory.
        if (!dynamic_cast<HeadlessDocument*>(byId.Get()) && ReadMarkup(byId.Get(), markup) && IsKeptInMarkup(id)
            && !MarkupHasId(markup, id))
            return S_OK;
    }
    HtmlPtr<IHTMLElementCollection> tagged;
    HRESULT hr = ElementsByTag(document, tag, tagged);
    if (FAILED(hr))
        return hr;
    // Where the markup's own document has the match is where the view has it, unless
    // the two differ; then every element is compared.
    if (!markup.isEmpty()) {
        // The markup is parsed into a document in memory, searched there, and only the position is
        // carried over to the view. A match at 7 means that a single view element, the one at 7,
        // has to be read.
        HtmlPtr<IHTMLDocument2> copy;
        HtmlPtr<IHTMLElementCollection> copyTagged;
        LONG at = -1;
        if (SUCCEEDED(HeadlessDocument::Create(markup, copy.Out())) && SUCCEEDED(ElementsByTag(copy.Get(), tag, copyTagged)))
            at = FindIdIn(copyTagged.Get(), id, 0, -1, element);
        // The element found belongs to the copy; returning it would make callers edit a document
        // nobody sees.
        element.Reset();
        if (at >= 0 && FindIdIn(tagged.Get(), id, at, at + 1, element) == at)
            return S_OK;
    }
    // Its return value is not needed: without a match element stays empty, which is the answer.
    FindIdIn(tagged.Get(), id, 0, -1, element);
    return S_OK;
}

HRESULT CreateTemplateTable(IHTMLDocument2* document, const QString& tableId)
{
    // BODY itself rather than a look-up by empty id, so that a body carrying an id keeps
    // its text.
    HtmlPtr<IHTMLElement> body;
    HRESULT hr = BodyElement(document, body);
    if (FAILED(hr))
        return hr;
    // The body's style moves to the message cell at the end. It is cleared here so that its rules
    // do not apply to both the page and the cell.
    const QString savedStyle = StyleText(body.Get());
    SetStyleText(body.Get(), QString());
    auto bodyNode = HtmlPtr<IHTMLDOMNode>::Query(body.Get());
    if (!bodyNode)
        return E_FAIL;
    // The message's nodes move into the cell as they are, rather than as text parsed again:
    // nothing in them changes and a large message is not parsed twice.
    std::vector<HtmlPtr<IHTMLDOMNode>> content;
    // The nodes are listed before the table is appended to BODY; otherwise the table would be
    // among them and would have to move into its own cell.
    HtmlPtr<IHTMLDOMNode> child;
    bodyNode->get_firstChild(child.Out());
    while (child) {
        HtmlPtr<IHTMLDOMNode> next;
        child->get_nextSibling(next.Out());
        content.push_back(std::move(child));
        child = std::move(next);
    }

    HtmlPtr<IHTMLElement> table;
    hr = NewElement(document, u"table"_qs, table);
    if (FAILED(hr))
        return hr;
    hr = PlaceElement(body.Get(), table.Get(), nullptr);
    if (FAILED(hr))
        return hr;
    // The id must be set before InsertTableRow runs. That function looks the table up by id and,
    // not finding it, would call back into this one.
    WriteAttribute(table.Get(), u"id"_qs, tableId);
    WriteAttribute(table.Get(), u"width"_qs, u"99%"_qs);
    WriteAttribute(table.Get(), u"height"_qs, u"100%"_qs);

    // The new table has no rows, so this also creates its TBODY.
    hr = InsertTableRow(document, tableId, u"CenterRow"_qs, 0);
    if (FAILED(hr))
        return hr;
    HtmlPtr<IHTMLElement> row;
    hr = FindElementById(document, u"tr"_qs, u"CenterRow"_qs, row);
    if (FAILED(hr) || !row)
        return FAILED(hr) ? hr : E_FAIL;
    HtmlPtr<IHTMLElement> cell;
    hr = InsertCell(document, row.Get(), 0, cell);
    if (FAILED(hr))
        return hr;
    // GetMessageTextElement finds the message by this id once a table is in place.
    WriteAttribute(cell.Get(), u"id"_qs, u"BodyText"_qs);

    auto cellNode = HtmlPtr<IHTMLDOMNode>::Query(cell.Get());
    for (auto& node : content) {
        HtmlPtr<IHTMLDOMNode> placed;
        // appendChild moves a node that is already in the tree, so each one leaves BODY as it
        // enters the cell, and the order is kept.
        if (cellNode)
            cellNode->appendChild(node.Get(), placed.Out());
    }
    // The former body style is kept except for these two values, which make the message start at
    // the top and fill the height of the cell.
    CssDeclarations style(savedStyle);
    style.SetValue(u"vertical-align"_qs, u"top"_qs);
    style.SetValue(u"height"_qs, u"100%"_qs);
    SetStyleText(cell.Get(), style.Text());
    return S_OK;
}

HRESULT InsertTableRow(IHTMLDocument2* document, const QString& tableId, const QString& rowId, int index)
{
    // The first round may have to build the table, the second then inserts into it. Asked for
    // "CenterRow" in a document without a table, the second round finds the row that
    // CreateTemplateTable has just made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        HtmlPtr<IHTMLElement> existing;
        HRESULT hr = FindElementById(document, u"tr"_qs, rowId, existing);
        // An existing row is a success and stays where it is; index plays no part then.
        if (FAILED(hr) || existing)
            return hr;
        HtmlPtr<IHTMLElement> table;
        hr = FindElementById(document, u"table"_qs, tableId, table);
        if (FAILED(hr))
            return hr;
        if (table) {
            HtmlPtr<IHTMLElement> row;
            hr = InsertRow(document, table.Get(), index, row);
            if (SUCCEEDED(hr))
                WriteAttribute(row.Get(), u"id"_qs, rowId);
            return hr;
        }
        if (attempt == 0) {
            hr = CreateTemplateTable(document, tableId);
            if (FAILED(hr))
                return hr;
        }
    }
    // Reached when the table cannot be found even after it was created.
    return E_FAIL;
}

HRESULT DeleteTableRow(IHTMLDocument2* document, const QString& tableId, const QString& rowId)
{
    HtmlPtr<IHTMLElement> row;
    HRESULT hr = FindElementById(document, u"tr"_qs, rowId, row);
    // Nothing to delete counts as success, so callers need not check first.
    if (FAILED(hr) || !row)
        return hr;
    HtmlPtr<IHTMLElement> table;
    hr = FindElementById(document, u"table"_qs, tableId, table);
    if (FAILED(hr) || !table)
        return hr;
    // The table's own row of that id: a row of the same id in a nested table stays.
    for (auto& candidate : TableRows(table.Get())) {
        QString id;
        ReadAttribute(candidate.Get(), u"id"_qs, id);
        if (id.compare(rowId, Qt::CaseInsensitive) == 0)
            return RemoveElement(candidate.Get());
    }
    return S_OK;
}

HRESULT DeleteTableCell(IHTMLDocument2* document, const QString& rowId, const QString& cellId, int index)
{
    HtmlPtr<IHTMLElement> row;
    HRESULT hr = FindElementById(document, u"tr"_qs, rowId, row);
    if (FAILED(hr) || !row)
        return hr;
    HtmlPtr<IHTMLElement> cell;
    // This look-up guards the removal below, which goes by position. Without a left cell, position
    // 0 is the message cell, and deleting it would take the message along.
    hr = FindElementById(document, u"td"_qs, cellId, cell);
    if (FAILED(hr) || !cell)
        return hr;
    ElementList cells = RowCells(row.Get());
    const int count = int(cells.size());
    // -1 means the last cell: of three cells that is index 2.
    const int at = index == -1 ? count - 1 : index;
    if (at < 0 || at >= count)
        return E_INVALIDARG;
    return RemoveElement(cells[size_t(at)].Get());
}

bool IsEmptyTemplateTable(IHTMLDocument2* document)
{
    HtmlPtr<IHTMLElement> table;
    if (FAILED(FindElementById(document, u"table"_qs, u"TemplateTable"_qs, table)) || !table)
        return false;
    for (const QString& id : {u"TopMargin"_qs, u"BottomMargin"_qs, u"LeftMargin"_qs, u"RightMargin"_qs}) {
        HtmlPtr<IHTMLElement> cell;
        // A failed look-up counts as "not empty", so the table is kept when in doubt.
        if (FAILED(FindElementById(document, u"td"_qs, id, cell)) || cell)
            return false;
    }
    return true;
}

HRESULT RemoveEmptyTemplateTable(IHTMLDocument2* document)
{
    // A null document also ends up here and gives E_INVALIDARG; a table that is missing or still
    // in use is S_OK.
    if (!IsEmptyTemplateTable(document))
        return document ? S_OK : E_INVALIDARG;
    HtmlPtr<IHTMLElement> table;
    HRESULT hr = FindElementById(document, u"table"_qs, u"TemplateTable"_qs, table);
    return FAILED(hr) || !table ? hr : RemoveElement(table.Get());
}

HRESULT GetElementHtml(IHTMLDocument2* document, const QString& tag, const QString& id, QString& html)
{
    HtmlPtr<IHTMLElement> element;
    HRESULT hr = FindElementById(document, tag, id, element);
    // For a missing element the result is S_OK with html unchanged, so success alone does not
    // prove that anything was read.
    if (FAILED(hr) || !element)
        return hr;
    ScopedBstr text;
    hr = element->get_innerHTML(text.Out());
    if (SUCCEEDED(hr) && !text.IsNull())
        html = text.Text();
    return hr;
}

HRESULT SetElementHtml(IHTMLDocument2* document, const QString& tag, const QString& id, const QString& html)
{
    HtmlPtr<IHTMLElement> element;
    HRESULT hr = FindElementById(document, tag, id, element);
    // A missing element is passed over with S_OK, while SetElementCss reports E_FAIL for it.
    if (FAILED(hr) || !element)
        return hr;
    ScopedBstr text(html);
    return element->put_innerHTML(text.Get());
}

HRESULT GetElementCss(IHTMLDocument2* document, const QString& tag, const QString& id, QString& css)
{
    HtmlPtr<IHTMLElement> element;
    HRESULT hr = FindElementById(document, tag, id, element);
    // An element without a style sets css to an empty text; a missing element leaves it alone.
    if (SUCCEEDED(hr) && element)
        css = StyleText(element.Get());
    return hr;
}

HRESULT SetElementCss(IHTMLDocument2* document, const QString& tag, const QString& id, const QString& css)
{
    HtmlPtr<IHTMLElement> element;
    HRESULT hr = FindElementById(document, tag, id, element);
    if (FAILED(hr))
        return hr;
    // Replaces the whole style, and blank css removes the attribute. SetElementHeight and
    // SetElementVerticalAlign change one declaration and keep the rest.
    return element ? SetStyleText(element.Get(), css) : E_FAIL;
}

HRESULT SetElementHeight(IHTMLDocument2* document, const QString& tag, const QString& id, const QString& height)
{
    HtmlPtr<IHTMLElement> element;
    HRESULT hr = FindElementById(document, tag, id, element);
    if (FAILED(hr))
        return hr;
    // An empty height removes the declaration.
    return element ? SetStyleValue(element.Get(), u"height"_qs, height) : E_FAIL;
}

HRESULT SetElementVerticalAlign(IHTMLDocument2* document, const QString& tag, const QString& id, const QString& align)
{
    HtmlPtr<IHTMLElement> element;
    HRESULT hr = FindElementById(document, tag, id, element);
    if (FAILED(hr))
        return hr;
    return element ? SetStyleValue(element.Get(), u"vertical-align"_qs, align) : E_FAIL;
}

HRESULT GetStyleFontFamily(IHTMLElement* element, QString& face)
{
    if (!element)
        return E_FAIL;
    // Looks at the element's own style attribute, not at fonts that come from a style sheet or a
    // parent.
    const QString value = CssDeclarations(StyleText(element)).Value(u"font-family"_qs);
    if (!value.isNull())
        face = CssDeclarations::Unquote(value);
    return S_OK;
}

HRESULT SetStyleFontFamily(IHTMLElement* element, const QString& face)
{
    if (!element)
        return E_FAIL;
    // A bare ';' would end the declaration early, so names with such characters are quoted.
    // "Arial" is written as it is, and an empty name removes the declaration.
    const bool plain = !face.contains(u'"') && !face.contains(u';') && !face.contains(u'\\');
    return SetStyleValue(element, u"font-family"_qs, plain || face.isEmpty() ? face : CssDeclarations::Quote(face));
}

HRESULT GetStyleFontSizePt(IHTMLElement* element, int& points)
{
    if (!element)
        return E_FAIL;
    const QString size = CssDeclarations(StyleText(element)).Value(u"font-size"_qs).trimmed();
    // "12pt" loses its last two characters and gives 12. A size in another unit, such as "16px",
    // leaves points as it was.
    if (size.contains(u"pt"_qs, Qt::CaseInsensitive) && size.size() >= 2)
        points = size.left(size.size() - 2).trimmed().toInt();
    return S_OK;
}

HRESULT SetStyleFontSizePt(IHTMLElement* element, int points)
{
    if (!element)
        return E_FAIL;
    return SetStyleValue(element, u"font-size"_qs, QString::asprintf("%dpt", points));
}

HRESULT GetTemplateAttribute(IHTMLDocument2* document, const QString& name, QString& text)
{
    HtmlPtr<IHTMLElement> head;
    HRESULT hr = FirstElement(document, u"head"_qs, head);
    if (FAILED(hr) || !head)
        return E_FAIL;
    // Template settings are kept as declarations in HEAD's style attribute, such as a section's
    // CvValign. Unlike the element getters, this one reports a missing value as E_FAIL.
    const QString value = CssDeclarations(StyleText(head.Get())).Value(name);
    if (value.isNull())
        return E_FAIL;
    text = CssDeclarations::Unquote(value);
    return S_OK;
}

HRESULT SetTemplateAttribute(IHTMLDocument2* document, const QString& name, const QString& text)
{
    HtmlPtr<IHTMLElement> head;
    HRESULT hr = FirstElement(document, u"head"_qs, head);
    if (FAILED(hr) || !head)
        return E_FAIL;
    CssDeclarations style(StyleText(head.Get()));
    // Quoting lets the text hold characters that would otherwise end the declaration;
    // GetTemplateAttribute takes the quotes off again.
    style.SetValue(name, CssDeclarations::Quote(text));
    return SetStyleText(head.Get(), style.Text());
}

HRESULT GetDocBackground(IHTMLDocument2* document, QString& url)
{
    HtmlPtr<IHTMLBodyElement> body;
    HRESULT hr = Body(document, body);
    if (FAILED(hr))
        return hr;
    ScopedBstr value;
    hr = body->get_background(value.Out());
    // Without a background url keeps the caller's value.
    if (SUCCEEDED(hr) && !value.IsNull())
        url = value.Text();
    return hr;
}

HRESULT SetDocBackground(IHTMLDocument2* document, const QString& url)
{
    HtmlPtr<IHTMLBodyElement> body;
    HRESULT hr = Body(document, body);
    if (FAILED(hr))
        return hr;
    ScopedBstr value(url);
    return body->put_background(value.Get());
}

HRESULT GetDocBodyColor(IHTMLDocument2* document, QString& color, bool textColor)
{
    HtmlPtr<IHTMLBodyElement> body;
    HRESULT hr = Body(document, body);
    if (FAILED(hr))
        return hr;
    ScopedVariant value;
    hr = textColor ? body->get_text(value.Out()) : body->get_bgColor(value.Out());
    // The colour can arrive as text or as a number. Either one is brought to the common form, and
    // a value of another type leaves color unchanged.
    if (SUCCEEDED(hr) && (value.IsText() || value.IsNumber()))
        color = NormalizeHtmlColor(value.Text());
    return hr;
}

HRESULT SetDocBodyColor(IHTMLDocument2* document, const QString& color, bool textColor)
{
    HtmlPtr<IHTMLBodyElement> body;
    HRESULT hr = Body(document, body);
    if (FAILED(hr))
        return hr;
    ScopedVariant value;
    ScopedVariant::MakeText(value, color);
    return textColor ? body->put_text(value.Get()) : body->put_bgColor(value.Get());
}

HRESULT GetDocLinkColor(IHTMLDocument2* document, QString& color, bool visited)
{
    QString value;
    HRESULT hr = ReadBodyAttribute(document, visited ? u"vlink"_qs : u"link"_qs, value);
    // A null value means that the attribute is missing; one that is present but empty is still
    // passed on.
    if (!value.isNull())
        color = NormalizeHtmlColor(value);
    return hr;
}

HRESULT SetDocLinkColor(IHTMLDocument2* document, const QString& color, bool visited)
{
    return WriteBodyAttribute(document, visited ? u"vlink"_qs : u"link"_qs, color);
}

HRESULT GetDocHorzMargin(IHTMLDocument2* document, int& pixels, bool left)
{
    // Margins are attributes of BODY, not style declarations; a missing one leaves pixels alone.
    return ReadMargin(document, left ? u"leftmargin"_qs : u"rightmargin"_qs, pixels);
}

HRESULT SetDocHorzMargin(IHTMLDocument2* document, int pixels, bool left)
{
    return WriteBodyAttribute(document, left ? u"leftmargin"_qs : u"rightmargin"_qs, QString::asprintf("%d", pixels));
}

HRESULT GetDocVertMargin(IHTMLDocument2* document, int& pixels, bool top)
{
    return ReadMargin(document, top ? u"topmargin"_qs : u"bottommargin"_qs, pixels);
}

HRESULT SetDocVertMargin(IHTMLDocument2* document, int pixels, bool top)
{
    return WriteBodyAttribute(document, top ? u"topmargin"_qs : u"bottommargin"_qs, QString::asprintf("%d", pixels));
}

HRESULT GetDocTitle(IHTMLDocument2* document, QString& title)
{
    if (!document)
        return E_INVALIDARG;
    ScopedBstr value;
    HRESULT hr = document->get_title(value.Out());
    if (FAILED(hr))
        return hr;
    // No title is E_FAIL here, so title changes only together with S_OK.
    if (value.IsNull())
        return E_FAIL;
    title = value.Text();
    return S_OK;
}

HRESULT SetDocTitle(IHTMLDocument2* document, const QString& title)
{
    if (!document)
        return E_INVALIDARG;
    ScopedBstr value(title);
    return document->put_title(value.Get());
}

namespace {
// The template keeps its body rule in a style sheet of its own, so that a message's own
// style sheet is never overwritten; templates applied before that used the first sheet.
const QString kTemplateStyleId = u"CvTemplateStyle"_qs;

// The template's sheet is one of HEAD's children: a look-up there spares a walk over a large
// message.
HRESULT TemplateStyleSheet(IHTMLDocument2* document, HtmlPtr<IHTMLElement>& sheet)
{
    HtmlPtr<IHTMLElement> head;
    HRESULT hr = FirstElement(document, u"head"_qs, head);
    if (FAILED(hr) || !head)
        return hr;
    ElementList children;
    ChildElements(head.Get(), children);
    // When no child fits, sheet stays empty and the result is still S_OK; callers decide what a
    // missing sheet means.
    for (auto& child : children) {
        QString id;
        if (IsTag(child.Get(), "STYLE") && ReadAttribute(child.Get(), u"id"_qs, id)
            && id.compare(kTemplateStyleId, Qt::CaseInsensitive) == 0) {
            sheet = std::move(child);
            break;
        }
    }
    return S_OK;
}
}

HRESULT GetStyleSheetText(IHTMLDocument2* document, QString& css)
{
    HtmlPtr<IHTMLElement> sheet;
    HRESULT hr = TemplateStyleSheet(document, sheet);
    // The fallback to the document's first STYLE is for reading alone; SetStyleSheetText never
    // writes to that one.
    if (SUCCEEDED(hr) && !sheet)
        hr = FirstElement(document, u"style"_qs, sheet);
    if (FAILED(hr) || !sheet)
        return hr;
    ScopedBstr text;
    hr = sheet->get_innerHTML(text.Out());
    if (SUCCEEDED(hr) && !text.IsNull())
        css = text.Text();
    return hr;
}

HRESULT SetStyleSheetText(IHTMLDocument2* document, const QString& css)
{
    HtmlPtr<IHTMLElement> sheet;
    HRESULT hr = TemplateStyleSheet(document, sheet);
    // Empty css does not create a sheet, but it does clear one that exists.
    if (FAILED(hr) || (!sheet && css.isEmpty()))
        return hr;
    if (!sheet) {
        HtmlPtr<IHTMLElement> head;
        hr = FirstElement(document, u"head"_qs, head);
        if (FAILED(hr) || !head)
            return FAILED(hr) ? hr : E_FAIL;
        hr = NewElement(document, u"style"_qs, sheet);
        if (FAILED(hr))
            return hr;
        WriteAttribute(sheet.Get(), u"id"_qs, kTemplateStyleId);
        // The sheet goes in front of HEAD's other children, so the message's own rules come later
        // and win where both have the same weight.
        ElementList children;
        ChildElements(head.Get(), children);
        hr = PlaceElement(head.Get(), sheet.Get(), children.empty() ? nullptr : children.front().Get());
        if (FAILED(hr))
            return hr;
    }
    ScopedBstr text(css);
    return sheet->put_innerHTML(text.Get());
}

HRESULT GetDocImageSources(IHTMLDocument2* document, QStringList& sources, bool loadedOnly)
{
    // The document interfaces carry no load state, so every picture counts as loaded.
    (void)loadedOnly;
    // Sources are listed as written in the markup and in document order; a picture used twice
    // appears twice.
    if (!document)
        return E_INVALIDARG;
    HtmlPtr<IHTMLElementCollection> images;
    HRESULT hr = document->get_images(images.Out());
    if (FAILED(hr) || !images)
        return FAILED(hr) ? hr : E_FAIL;
    LONG length = 0;
    images->get_length(&length);
    for (LONG i = 0; i < length; ++i) {
        ScopedVariant index;
        ScopedVariant::MakeNumber(index, i);
        ScopedVariant none;
        HtmlPtr<IHTMLElement> image;
        QString source;
        if (SUCCEEDED(images->item(index.Get(), none.Get(), image.Out())) && image && IsTag(image.Get(), "IMG")
            && ReadAttribute(image.Get(), u"src"_qs, source))
            sources << source;
    }
    return S_OK;
}

HRESULT ReplaceDocImageSource(IHTMLDocument2* document, const QString& oldSource, const QString& newSource)
{
    if (!document)
        return E_INVALIDARG;
    HtmlPtr<IHTMLElementCollection> images;
    HRESULT hr = document->get_images(images.Out());
    if (FAILED(hr) || !images)
        return E_FAIL;
    LONG length = 0;
    images->get_length(&length);
    for (LONG i = 0; i < length; ++i) {
        ScopedVariant index;
        ScopedVariant::MakeNumber(index, i);
        ScopedVariant none;
        HtmlPtr<IHTMLElement> image;
        QString source;
        // The comparison is exact, case included, so oldSource has to be spelt as
        // GetDocImageSources returned it. Every matching picture is changed, and hr ends up as the
        // result of the last write.
        if (SUCCEEDED(images->item(index.Get(), none.Get(), image.Out())) && image
            && ReadAttribute(image.Get(), u"src"_qs, source) && source == oldSource)
            hr = WriteAttribute(image.Get(), u"src"_qs, newSource);
    }
    return hr;
}

HRESULT InsertTableCell(IHTMLDocument2* document, const QString& rowId, int index, HtmlPtr<IHTMLElement>& cell)
{
    HtmlPtr<IHTMLElement> row;
    HRESULT hr = FindElementById(document, u"tr"_qs, rowId, row);
    // The row must exist already; callers run InsertTableRow first. The new cell has no id yet,
    // which is left to the caller.
    if (FAILED(hr) || !row)
        return FAILED(hr) ? hr : E_FAIL;
    return InsertCell(document, row.Get(), index, cell);
}

bool GetElementAttribute(IHTMLElement* element, const QString& name, QString& value)
{
    // A null element reads as "no such attribute", so a section without a cell needs no test of
    // its own.
    return element && ReadAttribute(element, name, value);
}

HRESULT SetElementAttribute(IHTMLElement* element, const QString& name, const QString& value)
{
    return element ? WriteAttribute(element, name, value) : E_POINTER;
}

HRESULT GetMessageTextElement(IHTMLDocument2* document, HtmlPtr<IHTMLElement>& element)
{
    // With a template applied the message is in its cell; without one BODY itself is the message,
    // so callers need not know which case they have.
    HRESULT hr = FindElementById(document, u"td"_qs, u"BodyText"_qs, element);
    if (FAILED(hr) || element)
        return hr;
    return BodyElement(document, element);
}

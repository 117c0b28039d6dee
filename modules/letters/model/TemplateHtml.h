#pragma once
// The letter composer changes documents only through these functions: elements by tag and
// id, the template table, element content and style, the template's own attributes kept in
// the document, the body's properties, the style sheet and the pictures. They take a
// borrowed document (the view's or a headless one) and return the failing call's result,
// else S_OK. A missing element is no failure unless a function says E_FAIL; text results
// are written only when the document gave a value.
//
// Layout a template gives the message: BODY holds the table "TemplateTable" (width 99%,
// height 100%) with the rows "TopRow" (cell "TopMargin", column span 3), "CenterRow" (cells
// "LeftMargin", "BodyText", "RightMargin") and "BottomRow" (cell "BottomMargin"). "BodyText"
// holds the message text.
#include "foundation/html/document/HtmlPtr.h"
#include "foundation/html/document/IHTMLDocument2.h"
#include "foundation/html/document/IHTMLElement.h"
#include "platform/HResult.h"

#include <QString>
#include <QStringList>

// The first element with that tag whose "id" equals id ignoring case; the empty id finds
// the first of that tag without an id. Nothing found: S_OK and an empty element.
HRESULT FindElementById(IHTMLDocument2* document, const QString& tag, const QString& id, HtmlPtr<IHTMLElement>& element);

HRESULT CreateTemplateTable(IHTMLDocument2* document, const QString& tableId);
// Index -1 appends. Builds the template table first when the document has none.
HRESULT InsertTableRow(IHTMLDocument2* document, const QString& tableId, const QString& rowId, int index);
HRESULT DeleteTableRow(IHTMLDocument2* document, const QString& tableId, const QString& rowId);
// Deletes the row's cell at index (-1: the last).
HRESULT DeleteTableCell(IHTMLDocument2* document, const QString& rowId, const QString& cellId, int index);
// A cell inserted into the row of that id at index (-1: at the end); E_FAIL without the row.
HRESULT InsertTableCell(IHTMLDocument2* document, const QString& rowId, int index, HtmlPtr<IHTMLElement>& cell);
// Whether the document has a template table without any section cell.
bool IsEmptyTemplateTable(IHTMLDocument2* document);
// A template table without any section cell goes, with all it holds.
HRESULT RemoveEmptyTemplateTable(IHTMLDocument2* document);

HRESULT GetElementHtml(IHTMLDocument2* document, const QString& tag, const QString& id, QString& html);
HRESULT SetElementHtml(IHTMLDocument2* document, const QString& tag, const QString& id, const QString& html);
HRESULT GetElementCss(IHTMLDocument2* document, const QString& tag, const QString& id, QString& css);
HRESULT SetElementCss(IHTMLDocument2* document, const QString& tag, const QString& id, const QString& css);
HRESULT SetElementHeight(IHTMLDocument2* document, const QString& tag, const QString& id, const QString& height);
HRESULT SetElementVerticalAlign(IHTMLDocument2* document, const QString& tag, const QString& id, const QString& align);
// The element's style declarations stand in for its style object: E_FAIL for no element.
HRESULT GetStyleFontFamily(IHTMLElement* element, QString& face);
HRESULT SetStyleFontFamily(IHTMLElement* element, const QString& face);
// Written "%dpt"; read only from a size holding "pt" (other sizes leave points alone).
HRESULT GetStyleFontSizePt(IHTMLElement* element, int& points);
HRESULT SetStyleFontSizePt(IHTMLElement* element, int points);

// Named texts kept as declarations in the HEAD element's style attribute; names ignore case.
// E_FAIL when there is no HEAD or no such attribute (text unchanged).
HRESULT GetTemplateAttribute(IHTMLDocument2* document, const QString& name, QString& text);
HRESULT SetTemplateAttribute(IHTMLDocument2* document, const QString& name, const QString& text);

HRESULT GetDocBackground(IHTMLDocument2* document, QString& url);
HRESULT SetDocBackground(IHTMLDocument2* document, const QString& url);
// Colours read back as "#rrggbb" (short forms widened); names stay as they are.
HRESULT GetDocBodyColor(IHTMLDocument2* document, QString& color, bool textColor);
HRESULT SetDocBodyColor(IHTMLDocument2* document, const QString& color, bool textColor);
HRESULT GetDocLinkColor(IHTMLDocument2* document, QString& color, bool visited);
HRESULT SetDocLinkColor(IHTMLDocument2* document, const QString& color, bool visited);
HRESULT GetDocHorzMargin(IHTMLDocument2* document, int& pixels, bool left);
HRESULT SetDocHorzMargin(IHTMLDocument2* document, int pixels, bool left);
HRESULT GetDocVertMargin(IHTMLDocument2* document, int& pixels, bool top);
HRESULT SetDocVertMargin(IHTMLDocument2* document, int pixels, bool top);
HRESULT GetDocTitle(IHTMLDocument2* document, QString& title);
HRESULT SetDocTitle(IHTMLDocument2* document, const QString& title);
// The text of the template's style sheet (the one with id "CvTemplateStyle", else the
// document's first); setting makes the template's own at the top of HEAD when there is
// none, leaving the message's style sheets alone.
HRESULT GetStyleSheetText(IHTMLDocument2* document, QString& css);
HRESULT SetStyleSheetText(IHTMLDocument2* document, const QString& css);

// The sources of the document's pictures in document order, repeats kept.
HRESULT GetDocImageSources(IHTMLDocument2* document, QStringList& sources, bool loadedOnly);
// Every picture whose source equals oldSource exactly gets newSource.
HRESULT ReplaceDocImageSource(IHTMLDocument2* document, const QString& oldSource, const QString& newSource);

// An element's attribute as text: false when it has none.
bool GetElementAttribute(IHTMLElement* element, const QString& name, QString& value);
HRESULT SetElementAttribute(IHTMLElement* element, const QString& name, const QString& value);

// The element that holds the message text: the cell "BodyText" when there is one, else BODY.
HRESULT GetMessageTextElement(IHTMLDocument2* document, HtmlPtr<IHTMLElement>& element);

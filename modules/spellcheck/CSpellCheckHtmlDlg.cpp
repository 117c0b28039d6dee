/*
 * Runs the same spelling dialog over an HTML document by overriding how the base reads, selects
 * and writes text. Sentences are found in the plain text made from the checked element's HTML, and
 * positions count its characters without the sentence breaks. A correction is mapped back into the
 * markup and set as the element's inner HTML. A selection is wrapped in a span with a generated
 * id, and that span, in place of the body, is then the checked element. HTML and text are cached
 * together, so a change to the document must be followed by a fresh read.
 */
#include "modules/spellcheck/CSpellCheckHtmlDlg.h"

#include "foundation/html/document/HtmlBstr.h"
#include "foundation/html/document/IHTMLElementCollection.h"
#include "foundation/html/document/IHTMLSelectionObject.h"
#include "foundation/html/document/IHTMLTxtRange.h"
#include "modules/spellcheck/html/HtmlMarkupScanner.h"
#include "modules/spellcheck/html/SpellHtmlRewrite.h"
#include "modules/spellcheck/html/SpellHtmlText.h"
#include "modules/spellcheck/html/SpellHtmlWalk.h"
#include "platform/Messaging.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

namespace {
// Blanks before a sentence are not part of it; in a document the "&nbsp;" that keeps
// leading blanks visible counts too.
bool IsSentenceBlank(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u' ' || c == u'\t' || c == QChar::Nbsp;
}

// A BSTR of the text for one call; freed when it goes.
class CallText {
public:
    // The length is passed explicitly, so the string is not cut at a null character. A temporary
    // of this class lives until the end of the full expression, long enough for the call that
    // takes it.
    explicit CallText(const QString& text)
        : m_bstr(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size())))
    {
    }
    ~CallText() { SysFreeString(m_bstr); }
    CallText(const CallText&) = delete;
    CallText& operator=(const CallText&) = delete;
    BSTR Get() const { return m_bstr; }

private:
    BSTR m_bstr;
};

// Elements that never hold content, so their start tag opens nothing.
bool IsVoidElement(const QString& name)
{
    static const QStringList names{u"area"_qs, u"base"_qs,  u"br"_qs,    u"col"_qs,    u"embed"_qs,
                                   u"hr"_qs,   u"img"_qs,   u"input"_qs, u"link"_qs,   u"meta"_qs,
                                   u"param"_qs, u"source"_qs, u"track"_qs, u"wbr"_qs};
    return names.contains(name);
}

// Moves the tags that begin the HTML and then its leading breaks and blanks (as "&nbsp;")
// to the front, so that the checked text starts at the first visible character.
QString LeadingMarkup(const QString& html, qsizetype& at)
{
    // Everything passed over is returned, and the index is left at the first character not taken:
    // "<b>  Word</b>" gives "<b>&nbsp;&nbsp;" and index 5.
    QString lead;
    while (at < html.size() && html.at(at) == u'<') {
        const HtmlPiece piece = HtmlMarkupScanner::PieceAt(html, at);
        if (piece.kind != HtmlPiece::Tag && piece.kind != HtmlPiece::Hidden)
            break;
        lead += QStringView(html).mid(at, piece.end - at);
        at = piece.end;
    }
    for (; at < html.size() && IsSentenceBlank(html.at(at)); ++at) {
        const QChar c = html.at(at);
        lead += c == u' ' || c == u'\t' ? u"&nbsp;"_qs : QString(c);
    }
    return lead;
}
} // namespace

// The base gets no editor, because the functions that read and write the checked text are
// overridden here.
CSpellCheckHtmlDlg::CSpellCheckHtmlDlg(CSpellEngine& engine, IHTMLDocument2* document, QWidget* owner)
    : CSpellCheckDlg(engine, nullptr, owner)
    , m_document(HtmlPtr<IHTMLDocument2>::Query(document))
{
}

CSpellCheckHtmlDlg::~CSpellCheckHtmlDlg() = default;

HtmlPtr<IHTMLElement> CSpellCheckHtmlDlg::Body() const
{
    HtmlPtr<IHTMLElement> body;
    if (m_document)
        m_document->get_body(body.Out());
    return body;
}

// The base clears m_selectionMode when the user goes on from the selection to the whole text, and
// that alone switches the check from the span to the body.
HtmlPtr<IHTMLElement> CSpellCheckHtmlDlg::CheckedElement() const
{
    if (m_selectionMode && m_marker)
        return HtmlPtr<IHTMLElement>::Query(m_marker.Get());
    return Body();
}

// Gives an empty string for a null element or a failed call. The BSTR belongs to the caller and is
// freed once its text is copied.
QString CSpellCheckHtmlDlg::InnerHtml(IHTMLElement* element)
{
    BSTR html = nullptr;
    if (!element || FAILED(element->get_innerHTML(&html)))
        return QString();
    const QString text = FromBstr(html);
    SysFreeString(html);
    return text;
}

void CSpellCheckHtmlDlg::SetInnerHtml(IHTMLElement* element, const QString& html)
{
    if (element)
        element->put_innerHTML(CallText(html).Get());
}

// Looks the span up by its id and takes the first match. The result is null without a document or
// an id, or when the span is not found.
HtmlPtr<IHTMLElement> CSpellCheckHtmlDlg::FindMarker() const
{
    HtmlPtr<IHTMLElementCollection> all;
    HtmlPtr<IHTMLElement> marker;
    if (!m_document || m_markerId.isEmpty() || FAILED(m_document->get_all(all.Out())) || !all)
        return marker;
    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(m_markerId.utf16()), UINT(m_markerId.size()));
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 0;
    all->item(name, index, marker.Out());
    // Also frees the BSTR that the variant holds.
    VariantClear(&name);
    return marker;
}

const QString& CSpellCheckHtmlDlg::CheckedHtml()
{
    const bool selection = m_selectionMode && m_marker;
    // Reads again not only after a change but also when the check moves between span and body,
    // since the cached HTML then belongs to the other element.
    if (!m_read || m_readSelection != selection) {
        m_html = InnerHtml(CheckedElement().Get());
        m_text = SpellHtmlText::HtmlToText(m_html);
        m_read = true;
        m_readSelection = selection;
    }
    return m_html;
}

const QString& CSpellCheckHtmlDlg::CheckedText()
{
    // Called for its effect: it refreshes m_text along with m_html.
    CheckedHtml();
    return m_text;
}

// Starts from "no selection", and each early return leaves it so, which means the body is checked.
// Only when the wrapped selection is pasted and its span found again does selection mode begin.
void CSpellCheckHtmlDlg::PrepareSelection()
{
    Changed();
    m_selectionStart = m_selectionEnd = 0;
    m_selectionMode = false;
    m_sentenceIndex = m_sentenceStart = 0;
    m_scanText.clear();
    HtmlPtr<IHTMLSelectionObject> selection;
    HtmlPtr<IHTMLTxtRange> range;
    if (!m_document || FAILED(m_document->get_selection(selection.Out())) || !selection ||
        FAILED(selection->createRange(range.Out())) || !range)
        return;
    BSTR text = nullptr;
    BSTR html = nullptr;
    range->get_text(&text);
    const bool selected = !FromBstr(text).trimmed().isEmpty();
    SysFreeString(text);
    if (!selected || FAILED(range->get_htmlText(&html)))
        return;
    QString markup = FromBstr(html);
    SysFreeString(html);
    m_markerId = SpellHtmlText::MarkerIdentifier(int(QRandomGenerator::global()->bounded(1, 1 << 30)));
    // Takes out marker spans that the selected markup already contains, so that they do not pile
    // up inside the new one.
    SpellHtmlText::RemoveMarkerSpans(markup);
    qsizetype at = 0;
    const QString lead = LeadingMarkup(markup, at);
    const QString wrapped = u"<span id='"_qs + m_markerId + u"'>"_qs + lead + markup.mid(at) + u"</span>"_qs;
    range->pasteHTML(CallText(wrapped).Get());
    m_marker = FindMarker();
    if (!m_marker)
        return;
    m_selectionMode = true;
    // Not a position here: the base only tests whether it is above 0 to see that a selection was
    // checked.
    m_selectionEnd = 1;
}

void CSpellCheckHtmlDlg::RestoreSelection()
{
    HtmlPtr<IHTMLSelectionObject> selection;
    HtmlPtr<IHTMLTxtRange> range;
    if (!m_selectionMode || !m_marker || FAILED(m_document->get_selection(selection.Out())) || !selection ||
        FAILED(selection->createRange(range.Out())) || !range)
        return;
    if (SUCCEEDED(range->moveToElementText(m_marker.Get())))
        range->select();
}

// Unlike the base version, this also ends a sentence at a break character, so a heading without a
// full stop does not run into the next paragraph. It selects nothing and always scans the whole
// checked element.
BOOL CSpellCheckHtmlDlg::GetSentence(int n, int* start, QString& sentence)
{
    const QString& text = CheckedText();
    // The scan goes on where the one for an earlier sentence of the same text stopped.
    Scan scan;
    if (m_scanText == text && m_scan.ended <= n)
        scan = m_scan;
    sentence.clear();
    const auto ended = [&](qsizetype next) {
        ++scan.ended;
        if (scan.ended != n + 1) {
            sentence.clear();
            m_scan = scan;
            // The saved scan keeps its count of breaks too; without it, positions after resuming
            // would be too high.
            m_scan.position = next;
        }
    };
    qsizetype i = scan.position;
    for (; i < text.size() && scan.ended < n + 1; ++i) {
        const QChar c = text.at(i);
        if (c == QChar(SpellHtmlText::kSentenceBreak)) {
            ++scan.breaks;
            // A break before any text ends nothing, so several in a row make no empty sentences.
            if (!sentence.isEmpty())
                ended(i + 1);
            continue;
        }
        if (!(sentence.isEmpty() && IsSentenceBlank(c))) {
            // Breaks have no place in the visible text, so those passed are subtracted. With
            // "Title", a break and "Go on.", the second sentence begins at index 6 but its start
            // is 5.
            if (sentence.isEmpty())
                *start = int(i) - scan.breaks;
            sentence += c;
        }
        if (IsSentenceBlank(c))
            scan.address = false;
        else if (c == u'.' && scan.address) {
        } else if (c == u'.' || c == u'!' || c == u'?')
            ended(i + 1);
        else if (c == u':' && QStringView(text).mid(i + 1, 2) == u"//")
            scan.address = true;
    }
    m_scanText = text;
    return scan.ended == n + 1 || (scan.ended == n && !sentence.isEmpty()) ? TRUE : FALSE;
}

QString CSpellCheckHtmlDlg::WholeText() const
{
    return InnerHtml(Body().Get());
}

void CSpellCheckHtmlDlg::WriteSentence(const QString& text)
{
    // The element is read again here, so that a change made under the dialog is seen.
    Changed();
    const HtmlPtr<IHTMLElement> checked = CheckedElement();
    // Goes past the cache on purpose: CheckedHtml would store the HTML that is about to be
    // replaced.
    const QString html = InnerHtml(checked.Get());
    const QString visible = SpellHtmlText::WithoutBreaks(SpellHtmlText::HtmlToText(html));
    // A body changed under the dialog no longer has the sentence there: it is left alone.
    if (!SpellHtmlRewrite::SameText(visible.mid(m_sentenceStart, m_sentenceLength), m_sentenceCopy))
        return;
    const QString rewritten =
        SpellHtmlRewrite::Apply(SpellHtmlText::StripHtmlForRewrite(html), visible, m_sentenceStart, m_sentenceLength, text,
                                [this](QChar c) { return IsDelimiter(c); });
    // Only the content of the element is replaced. A marker span therefore stays the same element
    // and m_marker remains usable, but the selection has to be set again.
    SetInnerHtml(checked.Get(), rewritten);
    RestoreSelection();
}

void CSpellCheckHtmlDlg::RestoreWholeText(const QString& text)
{
    Changed();
    SetInnerHtml(Body().Get(), text);
    // The new body content creates a new span, so the pointer to the old one must be replaced by a
    // lookup with the same id.
    if (m_selectionMode)
        m_marker = FindMarker();
}

void CSpellCheckHtmlDlg::ScrollToSentence()
{
    // The last element opened before the sentence is counted by tag name within the
    // checked element's child that holds it, so only that child's elements are searched.
    const HtmlPtr<IHTMLElement> checked = CheckedElement();
    const QString& html = CheckedHtml();
    const QString visible = SpellHtmlText::WithoutBreaks(CheckedText());
    QHash<QString, int> counts;
    QString last;
    int depth = 0;
    LONG child = -1;
    SpellHtmlWalk walk(html, visible);
    // Follows the nesting of tags up to the sentence. For "<div><p>..</p><p>" it ends with child
    // 0, last tag "p" and a count of 2, so the second P within the first child is scrolled to.
    walk.OnTag([&](const HtmlPiece& piece) {
        const QString name = HtmlMarkupScanner::TagName(html, piece);
        if (name.startsWith(u'!') || name.startsWith(u'?'))
            return;
        if (name.startsWith(u'/')) {
            // Held at 0, so that a stray end tag cannot make a later top-level element look nested
            // and spoil the child index.
            depth = std::max(depth - 1, 0);
            return;
        }
        // A start tag at depth 0 opens the next child of the checked element, and the counts apply
        // within one child only.
        if (depth == 0) {
            ++child;
            counts.clear();
        }
        ++counts[name];
        last = name;
        // These open no level, as no separate end tag will lower the depth again.
        const bool closed = piece.kind == HtmlPiece::Hidden || IsVoidElement(name) ||
            QStringView(html).mid(piece.end - 2, 2) == u"/>";
        if (!closed)
            ++depth;
    });
    walk.AdvanceTo(m_sentenceStart);
    HtmlPtr<IHTMLElementCollection> children;
    HtmlPtr<IHTMLElement> holder;
    // A sentence that comes before the first element has nothing to scroll to.
    if (last.isEmpty() || !checked || FAILED(checked->get_children(children.Out())) || !children)
        return;
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = child;
    int counter = 0;
    HtmlPtr<IHTMLElement> found;
    // A successful result alone does not mean a hit, so the pointer is tested as well. The name is
    // upper-cased because the search compares it exactly with the element's tag name.
    if (SUCCEEDED(children->item(index, index, holder.Out())) && holder &&
        SUCCEEDED(FindNthElementByTag(holder.Get(), last.toUpper(), counts.value(last), &counter, found.Out())) && found)
        found->scrollIntoView(VARIANT_TRUE);
}

// Finds the n-th element, counted from 1, with the given tag in the root and its subtree. The
// counter carries the matches seen so far. When there are too few, it grows by their number, the
// result is S_OK and found stays null.
HRESULT CSpellCheckHtmlDlg::FindNthElementByTag(IHTMLElement* root, const QString& name, int n, int* counter,
                                                IHTMLElement** found)
{
    if (!root || !counter || !found)
        return E_POINTER;
    *found = nullptr;
    BSTR tag = nullptr;
    root->get_tagName(&tag);
    const bool matches = FromBstr(tag) == name;
    SysFreeString(tag);
    if (matches && ++*counter == n) {
        // The caller receives a reference of its own and has to release it.
        root->AddRef();
        *found = root;
        return S_OK;
    }
    // The rest of the subtree in document order is the element's all collection: one call
    // instead of one per child, which matters in a view's document.
    HtmlPtr<IHTMLElementCollection> all;
    HtmlPtr<IHTMLElementCollection> tagged;
    LONG length = 0;
    VARIANT wanted;
    VariantInit(&wanted);
    wanted.vt = VT_BSTR;
    wanted.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(name.utf16()), UINT(name.size()));
    const bool listed = SUCCEEDED(root->get_all(all.Out())) && all && SUCCEEDED(all->tags(wanted, tagged.Out())) &&
        tagged && SUCCEEDED(tagged->get_length(&length));
    VariantClear(&wanted);
    if (!listed)
        return S_OK;
    if (*counter + length < n) {
        *counter += int(length);
        return S_OK;
    }
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    // The collection counts from 0 and leaves out matches already counted: for n = 2 with a root
    // that does not match, the index is 2 - 0 - 1 = 1.
    index.lVal = n - *counter - 1;
    *counter = n;
    return tagged->item(index, index, found);
}

int RunSpellCheckOnDocument(CSpellEngine& engine, IHTMLDocument2* document, HWND owner)
{
    CSpellCheckHtmlDlg dialog(engine, document, qobject_cast<QWidget*>(WindowObject(owner)));
    return dialog.DoModal();
}

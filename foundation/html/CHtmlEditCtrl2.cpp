/*
 * Edits the shown document by sending small scripts through the base view's RunScript and turning
 * the answers into HRESULTs. A command method goes through Exec, which checks QueryStatus, to
 * ExecCommand, which looks up the engine's command name in a table and runs document.execCommand.
 * Body attributes, markup and image sources go through ReadText instead. EnsureDocument comes
 * before these scripts, as many of them reach into document.body. Store keeps the latest outcome
 * in m_lastResult, though QueryFlag and QueryStatus leave it alone. A script call waits in a local
 * event loop, so other events can run in the middle of a method.
 */
#include "foundation/html/CHtmlEditCtrl2.h"

#include "foundation/html/HtmlAddressDialog.h"
#include "foundation/html/HtmlClipboard.h"
#include "foundation/html/HtmlFindDialog.h"
#include "foundation/html/HtmlSourceDialog.h"
#include "foundation/html/LiveDocument.h"
#include "foundation/html/ScriptLiteral.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <limits>

namespace {
// One row of the table that joins a command id to a script command. A row with a value of its own
// overrides whatever argument the caller passes.
struct EditCommand {
    DWORD id;
    const char* name;  // the engine's execCommand name
    const char* value; // a fixed value, or nullptr
};

// Ids have to be unique, as FindCommand stops at the first match. Names may repeat: 2234, 2233 and
// 2180 lead to formatBlock, and 2180 brings its own value "p", so Paragraph needs no argument.
constexpr EditCommand kCommands[] = {
    {55, "foreColor", nullptr},      {51, "hiliteColor", nullptr},      {2234, "formatBlock", nullptr},
    {18, "fontName", nullptr},       {19, "fontSize", nullptr},         {2124, "createLink", nullptr},
    {2168, "insertImage", nullptr},  {2184, "insertOrderedList", nullptr}, {2185, "insertUnorderedList", nullptr},
    {2150, "insertHorizontalRule", nullptr}, {2180, "formatBlock", "p"}, {52, "bold", nullptr},
    {56, "italic", nullptr},         {63, "underline", nullptr},        {91, "strikeThrough", nullptr},
    {2247, "subscript", nullptr},    {2248, "superscript", nullptr},    {59, "justifyLeft", nullptr},
    {57, "justifyCenter", nullptr},  {60, "justifyRight", nullptr},     {2186, "indent", nullptr},
    {2187, "outdent", nullptr},      {43, "undo", nullptr},             {29, "redo", nullptr},
    {15, "copy", nullptr},           {16, "cut", nullptr},              {26, "paste", nullptr},
    {31, "selectAll", nullptr},      {2230, "removeFormat", nullptr},   {2233, "formatBlock", nullptr},
    {2151, "insertLineBreak", nullptr},
};

// The block elements that formatBlock turns a paragraph into.
constexpr const char* kBlockFormats[] = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "address",
                                         "blockquote", "div", "dl", "dt", "dd", "article", "aside",
                                         "footer", "header", "hgroup", "main", "nav", "section"};

// The result points into the constant table, so it stays valid and is not freed. An id without a
// row gives nullptr, which callers turn into E_FAIL or a zero state.
const EditCommand* FindCommand(DWORD id)
{
    for (const EditCommand& command : kCommands)
        if (command.id == id)
            return &command;
    return nullptr;
}

// A colour value (0x00BBGGRR) as "#rrggbb".
QString ColorText(COLORREF color)
{
    // Red sits in the lowest byte, so the bytes are written from low to high: 0x00FF8000 gives 00,
    // 80, ff and so "#0080ff". The zero fill keeps two digits for values below 16.
    return QStringLiteral("#%1%2%3")
        .arg(color & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

// Turns the caller's argument into text for the script. A null QString stands for no argument; a
// missing VARIANT, a null BSTR and the types not listed here end that way.
QString VariantArgument(const VARIANT* in)
{
    if (!in)
        return QString();
    switch (in->vt) {
    // The length comes from the BSTR itself, so text with an embedded null character is not cut
    // short.
    case VT_BSTR: return in->bstrVal ? QString::fromUtf16(in->bstrVal, SysStringLen(in->bstrVal)) : QString();
    case VT_I2: return QString::number(in->iVal);
    case VT_I4: return QString::number(in->lVal);
    default: return QString();
    }
}
} // namespace

CHtmlEditCtrl2::CHtmlEditCtrl2(QWidget* parent)
    : CWebBrowser2(parent)
{
    // ContentChanged therefore also fires when just the selection moves; a listener cannot take it
    // as proof of an edit.
    connect(page(), &QWebEnginePage::selectionChanged, this, &CHtmlEditCtrl2::ContentChanged);
    // The cached interface object belongs to one page. Dropping our reference as a load starts
    // makes the next GetDocument build a new one, while references already handed out stay with
    // their holders.
    connect(page(), &QWebEnginePage::loadStarted, this, [this] { m_document.Reset(); });
}

HRESULT CHtmlEditCtrl2::GetDocument(IHTMLDocument2** document)
{
    if (!document)
        return E_POINTER;
    *document = nullptr;
    // The object is created at the first request and reused until the next load starts.
    if (!m_document && (!EnsureDocument() || FAILED(LiveDocument::Create(this, m_document.Out()))))
        return Store(E_NOINTERFACE);
    // This reference is the caller's to release; the cached one remains ours.
    m_document->AddRef();
    *document = m_document.Get();
    return Store(S_OK);
}

BOOL CHtmlEditCtrl2::EnsureDocument()
{
    QVariant present;
    // The double negation turns the body element or null into a plain boolean that a QVariant can
    // carry. A script that times out counts as no document.
    return SUCCEEDED(RunScript(u"!!document.body"_qs, &present)) && present.toBool();
}

BOOL CHtmlEditCtrl2::IsDesignModeOn(const QString& mode)
{
    // The comparison is case-sensitive: "on" gives FALSE, which is why GetDesignMode converts the
    // engine's answer first.
    return mode == u"On";
}

BOOL CHtmlEditCtrl2::SetDesignMode(BOOL on)
{
    if (!EnsureDocument())
        return FALSE;
    // The trailing true gives the script a simple value to return. Success is judged by whether
    // the engine answered, not by that value.
    const QString script = on ? u"document.designMode = 'on'; document.body.focus(); true"_qs
                              : u"document.designMode = 'off'; true"_qs;
    return SUCCEEDED(Store(RunScript(script)));
}

BOOL CHtmlEditCtrl2::GetDesignMode()
{
    QString mode;
    // The engine answers in lower case; the document interface speaks "On" and "Off".
    if (FAILED(ReadText(u"document.designMode === 'on' ? 'On' : 'Off'"_qs, mode)))
        return FALSE;
    return IsDesignModeOn(mode);
}

// Runs a script that yields a string and stores the outcome. On failure the caller's text keeps
// its old content, so the HRESULT has to be checked before the text is used.
HRESULT CHtmlEditCtrl2::ReadText(const QString& script, QString& text)
{
    if (!EnsureDocument())
        return Store(E_FAIL);
    QVariant value;
    const HRESULT result = RunScript(script, &value);
    if (SUCCEEDED(result))
        text = value.toString();
    return Store(result);
}

HRESULT CHtmlEditCtrl2::GetBodyBgColor(QString& color)
{
    // A missing attribute reads as an empty string, so callers cannot tell it from one that is
    // present but empty. This is the attribute as written, not the colour that style sheets
    // produce.
    return ReadText(u"document.body.getAttribute('bgcolor') || ''"_qs, color);
}

HRESULT CHtmlEditCtrl2::GetBodyTextColor(QString& color)
{
    return ReadText(u"document.body.getAttribute('text') || ''"_qs, color);
}

HRESULT CHtmlEditCtrl2::GetBodyBackground(QString& address)
{
    return ReadText(u"document.body.getAttribute('background') || ''"_qs, address);
}

HRESULT CHtmlEditCtrl2::SetBodyBackground(const QString& address)
{
    QString ignored;
    // A script run for its effect ends in an empty string, which goes into a text that is not
    // read. ScriptLiteral has to supply the quotes, since the template has none around the
    // address.
    return ReadText(u"document.body.setAttribute('background', %1); ''"_qs.arg(ScriptLiteral(address)), ignored);
}

HRESULT CHtmlEditCtrl2::GetBodyBgProperties(QString& properties)
{
    return ReadText(u"document.body.getAttribute('bgproperties') || ''"_qs, properties);
}

HRESULT CHtmlEditCtrl2::GetBodyCssText(QString& cssText)
{
    // This covers the inline style of the body element; rules from style sheets are not part of
    // it.
    return ReadText(u"document.body.style.cssText"_qs, cssText);
}

HRESULT CHtmlEditCtrl2::GetDocumentCharset(QString& charset)
{
    return ReadText(u"document.characterSet"_qs, charset);
}

HRESULT CHtmlEditCtrl2::SetDocumentCharset(const QString& charset)
{
    QString current;
    if (FAILED(GetDocumentCharset(current)))
        return m_lastResult;
    // Names are compared without regard to case, so asking for "utf-8" in a "UTF-8" document
    // succeeds without changing anything.
    return Store(current.compare(charset, Qt::CaseInsensitive) == 0 ? S_OK : E_FAIL);
}

// The doctype is serialized separately because outerHTML of the root element does not include it;
// a document without one starts at its root element. The flag is ignored.
HRESULT CHtmlEditCtrl2::GetDocumentHTML(QString& html, BOOL)
{
    // The engine hands the markup over as one text, so nothing is guessed per chunk.
    return ReadText(u"(document.doctype ? new XMLSerializer().serializeToString(document.doctype) : '')"
                    " + document.documentElement.outerHTML"_qs,
                    html);
}

unsigned CHtmlEditCtrl2::GetDocumentFileSize()
{
    if (!EnsureDocument() || !url().isLocalFile())
        return 0;
    // The size is read from the disk at this moment, so it reflects later changes to the file
    // rather than edits in the view.
    const qint64 size = QFileInfo(url().toLocalFile()).size();
    // A file above 4 GB is reported as 4294967295 instead of wrapping round to a small number.
    return unsigned(std::clamp<qint64>(size, 0, std::numeric_limits<unsigned>::max()));
}

HRESULT CHtmlEditCtrl2::GetImageSources(QStringList& sources)
{
    QString joined;
    // ReadText carries a single string, so the list travels as JSON. Two images, one with src
    // "a.png" and one without src, give ["a.png",""].
    const HRESULT result = ReadText(
        u"JSON.stringify(Array.from(document.images, i => i.getAttribute('src') || ''))"_qs, joined);
    // Sources are added to what the list already holds, one entry per image with repeats kept.
    // Callers that want a fresh list pass an empty one.
    if (SUCCEEDED(result))
        for (const QJsonValue& value : QJsonDocument::fromJson(joined.toUtf8()).array())
            sources.append(value.toString());
    return result;
}

HRESULT CHtmlEditCtrl2::ReplaceImageSource(const QString& oldSource, const QString& newSource)
{
    QString ignored;
    // The match is on the attribute text as written, not on the resolved address, and applies to
    // each image that carries it. No match still counts as success. Both literals go into one arg
    // call, so a "%2" inside the old source is not taken for a placeholder.
    return ReadText(u"for (const i of document.images) if (i.getAttribute('src') === %1) i.setAttribute('src', %2); ''"_qs
                        .arg(ScriptLiteral(oldSource), ScriptLiteral(newSource)),
                    ignored);
}

// Where 0 puts the caret at the start of the body and 1 at its end, with count ignored; other
// values move it by count characters from where it stands.
HRESULT CHtmlEditCtrl2::MoveCaret(int where, int count)
{
    QString script;
    if (where == 0 || where == 1) {
        // Each script runs in a block of its own: the world keeps top-level names between runs.
        script = u"{ const s = getSelection(); const r = document.createRange();"
                 " r.selectNodeContents(document.body); r.collapse(%1); s.removeAllRanges(); s.addRange(r); } ''"_qs
                     .arg(where == 0 ? u"true" : u"false");
    } else {
        // The sign of count picks the direction and its size the number of steps: -3 runs the loop
        // three times with "backward", and 0 does not move the caret.
        script = u"{ const s = getSelection(); for (let n = 0; n < %1; ++n) s.modify('move', '%2', 'character'); } ''"_qs
                     .arg(qAbs(count))
                     .arg(count < 0 ? u"backward" : u"forward");
    }
    QString ignored;
    return ReadText(script, ignored);
}

HRESULT CHtmlEditCtrl2::PasteHtml(const QString& html, BOOL caretBack)
{
    QVariant done;
    if (!EnsureDocument() || FAILED(Store(RunScript(u"document.execCommand('insertHTML', false, %1)"_qs.arg(ScriptLiteral(html)), &done))))
        return Store(E_FAIL);
    // An answer from the engine is not enough: execCommand returns false when it refuses, for
    // example when nothing editable holds the caret.
    if (!done.toBool())
        return Store(E_FAIL);
    emit ContentChanged();
    return caretBack ? MoveCaret(2, -int(html.size())) : S_OK;
}

// Asks the engine a yes/no question about a command. A missing document or a failed script reads
// as FALSE, and m_lastResult stays as it was. The names go between quotes unescaped, so they have
// to be plain literals like those below.
BOOL CHtmlEditCtrl2::QueryFlag(const char* query, const char* command)
{
    QVariant state;
    return EnsureDocument()
        && SUCCEEDED(RunScript(u"document.%1('%2')"_qs.arg(QLatin1String(query), QLatin1String(command)), &state))
        && state.toBool();
}

BOOL CHtmlEditCtrl2::IsBold() { return QueryFlag("queryCommandState", "Bold"); }
BOOL CHtmlEditCtrl2::IsUnderline() { return QueryFlag("queryCommandState", "Underline"); }
BOOL CHtmlEditCtrl2::IsItalic() { return QueryFlag("queryCommandState", "Italic"); }
BOOL CHtmlEditCtrl2::IsStrikeThrough() { return QueryFlag("queryCommandState", "StrikeThrough"); }
BOOL CHtmlEditCtrl2::CanCut() { return QueryFlag("queryCommandEnabled", "Cut"); }
BOOL CHtmlEditCtrl2::CanCopy() { return QueryFlag("queryCommandEnabled", "Copy"); }
BOOL CHtmlEditCtrl2::CanPaste() { return QueryFlag("queryCommandEnabled", "Paste"); }

// Takes the selection as HTML and as plain text in one script run, so both describe the same
// range, and writes them to the clipboard together. This is the fallback when the engine refuses
// its own copy or cut.
HRESULT CHtmlEditCtrl2::CopySelectionToClipboard(BOOL cut)
{
    QString pair;
    // The range is cloned into a detached div because a range has no innerHTML of its own. The
    // text is taken before deleteContents, which would leave the selection empty.
    const QString script = u"(() => { const s = getSelection(); if (!s.rangeCount) return '[\"\",\"\"]';"
                           " const r = s.getRangeAt(0); const d = document.createElement('div');"
                           " d.appendChild(r.cloneContents()); const t = s.toString();"
                           " if (%1) r.deleteContents(); return JSON.stringify([d.innerHTML, t]); })()"_qs
                               .arg(cut ? u"true" : u"false");
    if (FAILED(ReadText(script, pair)))
        return m_lastResult;
    const QJsonArray texts = QJsonDocument::fromJson(pair.toUtf8()).array();
    const QString html = texts.at(0).toString();
    const QString text = texts.at(1).toString();
    // No range, or a collapsed one, gives two empty strings; the clipboard then keeps its content.
    if (html.isEmpty() && text.isEmpty())
        return Store(E_FAIL);
    return Store(WriteHtmlClipboard(html, text));
}

// Gives the OLECMDF bits of a command, or 0 for an unknown id, no document or a failed script.
DWORD CHtmlEditCtrl2::QueryStatus(DWORD commandId)
{
    const EditCommand* command = FindCommand(commandId);
    QVariant flags;
    if (!command || !EnsureDocument())
        return 0;
    const QString name = ScriptLiteral(QLatin1String(command->name));
    // The one name fills the three places of %1. A command that is supported and enabled but not
    // on gives 1 | 2 = 3; once it is on, the result is 7.
    if (FAILED(RunScript(u"(document.queryCommandSupported(%1) ? 1 : 0) | (document.queryCommandEnabled(%1) ? 2 : 0)"
                         " | (document.queryCommandState(%1) ? 4 : 0)"_qs.arg(name),
                         &flags)))
        return 0;
    return DWORD(flags.toInt());
}

// Works in two ways: with out it reads the command's current value and changes nothing, without
// out it carries the command out. The option argument is ignored.
HRESULT CHtmlEditCtrl2::ExecCommand(DWORD commandId, DWORD, VARIANT* in, VARIANT* out)
{
    const EditCommand* command = FindCommand(commandId);
    if (!command || !EnsureDocument())
        return Store(E_FAIL);
    const QString name = ScriptLiteral(QLatin1String(command->name));
    QVariant result;
    if (out) {
        // Reading: the command's current value.
        if (FAILED(Store(RunScript(u"document.queryCommandValue(%1)"_qs.arg(name), &result))))
            return m_lastResult;
        // Whatever out held is overwritten without being freed, so it has to come in empty. The
        // new BSTR belongs to the caller, who frees it with VariantClear.
        VariantInit(out);
        const QString value = result.toString();
        out->vt = VT_BSTR;
        out->bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value.utf16()), UINT(value.size()));
        return Store(S_OK);
    }
    // The table's fixed value wins over the caller's. A null text selects the call without a value
    // argument, as for bold or undo.
    const QString argument = command->value ? QString::fromLatin1(command->value) : VariantArgument(in);
    const QString script = argument.isNull() ? u"document.execCommand(%1, false)"_qs.arg(name)
                                             : u"document.execCommand(%1, false, %2)"_qs.arg(name, ScriptLiteral(argument));
    if (FAILED(Store(RunScript(script, &result))))
        return m_lastResult;
    // The script ran, but false means the engine did not carry the command out, so no change is
    // announced.
    if (!result.toBool())
        return Store(E_FAIL);
    emit ContentChanged();
    // Stored again after the signal, because a connected slot may have run another command and
    // changed the last result.
    return Store(S_OK);
}

HRESULT CHtmlEditCtrl2::Exec(DWORD commandId, DWORD required, const QString& argument)
{
    // Each required bit has to be present: with kUsable (3) a state of 7 passes, while 1,
    // supported but disabled, fails before anything runs.
    if ((QueryStatus(commandId) & required) != required)
        return Store(E_FAIL);
    VARIANT in;
    VariantInit(&in);
    if (!argument.isNull()) {
        in.vt = VT_BSTR;
        in.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(argument.utf16()), UINT(argument.size()));
    }
    const HRESULT result = ExecCommand(commandId, OLECMDEXECOPT_DODEFAULT, argument.isNull() ? nullptr : &in, nullptr);
    // Frees the BSTR made above; for a command without an argument the variant is still empty and
    // this does nothing.
    VariantClear(&in);
    return result;
}

namespace {
// The state most commands need before they run; the link and picture commands ask for
// OLECMDF_SUPPORTED alone.
constexpr DWORD kUsable = OLECMDF_SUPPORTED | OLECMDF_ENABLED;
}

HRESULT CHtmlEditCtrl2::GetBlockFormatNames(QStringList& names)
{
    // One of the two bits is enough here, unlike in Exec, where the whole mask has to match.
    if (!(QueryStatus(2233) & (OLECMDF_ENABLED | OLECMDF_LATCHED)))
        return Store(E_FAIL);
    for (const char* format : kBlockFormats)
        names.append(QLatin1String(format));
    return Store(S_OK);
}

HRESULT CHtmlEditCtrl2::SetForeColor(COLORREF color) { return Exec(55, kUsable, ColorText(color)); }
// The text goes to the engine unchanged; a null string would send the command without a colour.
HRESULT CHtmlEditCtrl2::SetForeColor(const QString& color) { return Exec(55, kUsable, color); }
HRESULT CHtmlEditCtrl2::SetBackColor(COLORREF color) { return Exec(51, kUsable, ColorText(color)); }
HRESULT CHtmlEditCtrl2::SetBlockFormat(const QString& format) { return Exec(2234, kUsable, format); }
HRESULT CHtmlEditCtrl2::SetFontFace(const QString& face) { return Exec(18, kUsable, face); }
// The engine takes the size as text on the HTML scale of 1 to 7, not in points.
HRESULT CHtmlEditCtrl2::SetFontSize(short size) { return Exec(19, kUsable, QString::number(size)); }
HRESULT CHtmlEditCtrl2::CreateLink(const QString& address) { return ExecWithAddress(2124, address, true); }
HRESULT CHtmlEditCtrl2::InsertImage(const QString& address) { return ExecWithAddress(2168, address, false); }
// Commands without an argument, here and below, fail with E_FAIL when disabled, such as an undo
// with nothing to undo.
HRESULT CHtmlEditCtrl2::OrderList() { return Exec(2184, kUsable); }
HRESULT CHtmlEditCtrl2::UnorderList() { return Exec(2185, kUsable); }
HRESULT CHtmlEditCtrl2::HorizontalLine() { return Exec(2150, kUsable); }
HRESULT CHtmlEditCtrl2::LineBreakNormal() { return Exec(2151, kUsable); }
HRESULT CHtmlEditCtrl2::Paragraph() { return Exec(2180, kUsable); }
HRESULT CHtmlEditCtrl2::Bold() { return Exec(52, kUsable); }
HRESULT CHtmlEditCtrl2::Italic() { return Exec(56, kUsable); }
HRESULT CHtmlEditCtrl2::Underline() { return Exec(63, kUsable); }
HRESULT CHtmlEditCtrl2::StrikeThrough() { return Exec(91, kUsable); }
HRESULT CHtmlEditCtrl2::Subscript() { return Exec(2247, kUsable); }
HRESULT CHtmlEditCtrl2::Superscript() { return Exec(2248, kUsable); }
HRESULT CHtmlEditCtrl2::JustifyLeft() { return Exec(59, kUsable); }
HRESULT CHtmlEditCtrl2::JustifyCenter() { return Exec(57, kUsable); }
HRESULT CHtmlEditCtrl2::JustifyRight() { return Exec(60, kUsable); }
HRESULT CHtmlEditCtrl2::Indent() { return Exec(2186, kUsable); }
HRESULT CHtmlEditCtrl2::Outdent() { return Exec(2187, kUsable); }
HRESULT CHtmlEditCtrl2::Undo() { return Exec(43, kUsable); }
HRESULT CHtmlEditCtrl2::Redo() { return Exec(29, kUsable); }
HRESULT CHtmlEditCtrl2::Paste() { return Exec(26, kUsable); }
HRESULT CHtmlEditCtrl2::SelectAll() { return Exec(31, kUsable); }
HRESULT CHtmlEditCtrl2::RemoveFormat() { return Exec(2230, kUsable); }

HRESULT CHtmlEditCtrl2::Copy()
{
    // The fallback's own outcome replaces the E_FAIL that the refused command left in
    // m_lastResult.
    return SUCCEEDED(Exec(15, kUsable)) ? S_OK : CopySelectionToClipboard(FALSE);
}

HRESULT CHtmlEditCtrl2::Cut()
{
    // TRUE makes the fallback delete the selected content from the document as well.
    return SUCCEEDED(Exec(16, kUsable)) ? S_OK : CopySelectionToClipboard(TRUE);
}

HRESULT CHtmlEditCtrl2::ExecWithAddress(DWORD commandId, const QString& address, bool link)
{
    // The enabled state is not required on this path, so execCommand's own answer decides whether
    // the address was applied.
    if (!address.isEmpty())
        return Exec(commandId, OLECMDF_SUPPORTED, address);
    // Checked before the dialog opens, so the user is not asked for an address that could not be
    // used.
    if (!(QueryStatus(commandId) & OLECMDF_SUPPORTED))
        return Store(E_FAIL);
    HtmlAddressDialog dialog(link ? HtmlAddressDialog::Kind::Link : HtmlAddressDialog::Kind::Picture, this);
    if (dialog.exec() != QDialog::Accepted)
        return Store(E_ABORT);
    // Exec queries the state again, which matters because the modal dialog let events run and the
    // page may have changed meanwhile.
    return Exec(commandId, OLECMDF_SUPPORTED, dialog.Address());
}

HRESULT CHtmlEditCtrl2::Find()
{
    if (!EnsureDocument())
        return Store(E_FAIL);
    HtmlFindDialog dialog(page(), this);
    dialog.exec();
    // Closing the dialog counts as success whether or not anything was found.
    return Store(S_OK);
}

HRESULT CHtmlEditCtrl2::ViewSource()
{
    QString html;
    // The dialog gets a copy of the markup as it is now, including edits that are not in any file.
    if (FAILED(GetDocumentHTML(html, FALSE)))
        return m_lastResult;
    HtmlSourceDialog dialog(html, this);
    dialog.exec();
    return Store(S_OK);
}

HRESULT CHtmlEditCtrl2::GetFontFace(QString& face)
{
    VARIANT out;
    // ExecCommand leaves out untouched when it fails, so it has to be initialized here for
    // VariantClear to be valid on both paths.
    VariantInit(&out);
    const HRESULT result = ExecCommand(18, OLECMDEXECOPT_DODEFAULT, nullptr, &out);
    if (SUCCEEDED(result))
        face = QString::fromUtf16(out.bstrVal, SysStringLen(out.bstrVal));
    VariantClear(&out);
    return result;
}

HRESULT CHtmlEditCtrl2::GetFontSize(short& size)
{
    if (!(QueryStatus(19) & OLECMDF_SUPPORTED))
        return Store(E_FAIL);
    VARIANT out;
    VariantInit(&out);
    const HRESULT result = ExecCommand(19, OLECMDEXECOPT_DODEFAULT, nullptr, &out);
    // The value arrives as text, so "3" becomes 3; an empty or non-numeric answer becomes 0.
    if (SUCCEEDED(result))
        size = short(QString::fromUtf16(out.bstrVal, SysStringLen(out.bstrVal)).toInt());
    VariantClear(&out);
    return result;
}

// Feeds random HTML and a random corrected sentence through the spelling dialog's HTML
// work, as the dialog does it: the HTML is parsed and serialised by a document, its
// visible text read, a stretch of it replaced. The result must parse, and the words
// before and after the replaced stretch must still be there, in order.
//
// Input: two bytes choose the start and length of the stretch (in parts of the text), a
// 0x01 byte separates the HTML from the new sentence (both UTF-8).
#include "foundation/html/document/HeadlessDocument.h"
#include "foundation/html/document/HtmlBstr.h"
#include "foundation/html/document/HtmlPtr.h"
#include "foundation/html/document/IHTMLElement.h"
#include "modules/spellcheck/html/SpellHtmlRewrite.h"
#include "modules/spellcheck/html/SpellHtmlText.h"

#include <cstdint>
#include <cstdlib>

namespace {
bool IsDelimiter(QChar c)
{
    return !c.isLetterOrNumber();
}

// The body's HTML after a document took html as its body; false when none could be made.
bool Serialised(const QString& html, QString& out)
{
    HtmlPtr<IHTMLDocument2> document;
    HtmlPtr<IHTMLElement> body;
    if (FAILED(HeadlessDocument::Create(QString(), document.Out())) || FAILED(document->get_body(body.Out())) || !body)
        return false;
    BSTR in = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(html.utf16()), UINT(html.size()));
    BSTR result = nullptr;
    const bool done = SUCCEEDED(body->put_innerHTML(in)) && SUCCEEDED(body->get_innerHTML(&result));
    out = FromBstr(result);
    SysFreeString(in);
    SysFreeString(result);
    return done;
}

// Runs of letters and digits: an address joins words across punctuation in the dialog,
// and where an address ends depends on the text around it.
QStringList Words(const QString& text)
{
    QStringList words;
    QString word;
    for (const QChar c : text + u' ') {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    return words;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    const qsizetype split = input.indexOf('\x01');
    const QString source = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString sentence = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));

    // The dialog only ever sees HTML as a document writes it. A document whose writing
    // does not read back as itself (an element without a name is written "<>") says
    // nothing about the rewrite.
    QString html;
    QString again;
    if (!Serialised(source, html) || !Serialised(html, again) || again != html)
        return 0;
    const QString text = SpellHtmlText::WithoutBreaks(SpellHtmlText::HtmlToText(html));
    const qsizetype start = text.size() * data[0] / 256;
    const qsizetype length = (text.size() - start) * data[1] / 256;
    const QString rewritten =
        SpellHtmlRewrite::Apply(SpellHtmlText::StripHtmlForRewrite(html), text, start, length, sentence, IsDelimiter);
    QString reparsed;
    Require(Serialised(rewritten, reparsed));
    const QString after = SpellHtmlText::WithoutBreaks(SpellHtmlText::HtmlToText(reparsed));

    // The words wholly before and after the stretch stay (the ones at its edges may join
    // the new sentence's).
    QStringList before = Words(text.left(start));
    QStringList behind = Words(text.mid(start + length));
    if (!before.isEmpty())
        before.removeLast();
    if (!behind.isEmpty())
        behind.removeFirst();
    const QStringList now = Words(after);
    Require(now.size() >= before.size() + behind.size());
    Require(now.mid(0, before.size()) == before);
    Require(now.mid(now.size() - behind.size()) == behind);
    return 0;
}

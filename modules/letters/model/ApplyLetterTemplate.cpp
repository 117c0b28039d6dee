/*
 * Runs the template parts over a message in list order, then clears away a template table that is
 * left empty. The table is checked after the last part has run. The message text and its style are
 * read before the removal, and its element is looked up afresh afterwards, since the earlier one
 * may have gone with the table.
 */
#include "modules/letters/model/ApplyLetterTemplate.h"

#include "modules/letters/model/ScopedBstr.h"
#include "modules/letters/model/TemplateHtml.h"

namespace {
void ReadMessageText(IHTMLDocument2* message, QString& html, QString& css)
{
    HtmlPtr<IHTMLElement> text;
    GetMessageTextElement(message, text);
    if (!text)
        return;
    ScopedBstr inner;
    text->get_innerHTML(inner.Out());
    html = inner.Text();
    GetElementAttribute(text.Get(), u"style"_qs, css);
}

void WriteMessageText(IHTMLDocument2* message, const QString& html, const QString& css)
{
    HtmlPtr<IHTMLElement> text;
    GetMessageTextElement(message, text);
    if (!text)
        return;
    ScopedBstr inner(html);
    text->put_innerHTML(inner.Get());
    // With no style to restore, the attribute is taken off, so the element found now keeps none of
    // its own.
    if (css.isEmpty()) {
        ScopedBstr style(u"style"_qs);
        VARIANT_BOOL removed = VARIANT_FALSE;
        text->removeAttribute(style.Get(), 0, &removed);
    } else {
        SetElementAttribute(text.Get(), u"style"_qs, css);
    }
}
}

void ApplyLetterTemplate(const QList<TemplatePart*>& parts, IHTMLDocument2* message, IHTMLDocument2* preview)
{
    if (!message)
        return;
    for (TemplatePart* part : parts)
        part->LoadFromDocument(message, preview);
    // Only a table that goes takes the message text with it.
    if (!IsEmptyTemplateTable(message))
        return;
    QString html;
    QString css;
    ReadMessageText(message, html, css);
    RemoveEmptyTemplateTable(message);
    WriteMessageText(message, html, css);
}

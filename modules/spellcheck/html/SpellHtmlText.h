#pragma once
// The visible text of HTML as the spelling dialog reads it: what a reader sees (entities
// decoded, blanks collapsed, line breaks around blocks, nothing of comments and of
// raw-text elements such as scripts, styles and text areas), with a sentence break mark
// where a block element begins or ends or a line breaks. The mark is a private-use
// character that the parser passes through; one that stands in the HTML itself is read
// as U+FFFD, so the mark means a break and nothing else. Texts are kept in a module-wide
// cache by the exact fragment.
//
// The dialog also wraps the checked selection of a document in a marker span; these
// helpers find and unwrap such spans in HTML text.
#include "modules/spellcheck/html/HtmlTextCache.h"

#include <QString>

class SpellHtmlText {
public:
    static constexpr char16_t kSentenceBreak = u'\uF8FE';
    static constexpr const char16_t* kMarkerPrefix = u"spell_internalselection";

    static QString HtmlToText(const QString& html);
    static QString WithoutBreaks(QString text);
    // The HTML without script elements, every tag name lower-cased; comments, other raw-text
    // elements (styles, text areas...) and attribute values stay as they are.
    static QString StripHtmlForRewrite(const QString& html);
    // Unwraps every marker span (its content stays); true when one was found. Only a span
    // whose one attribute is an id of the prefix and digits counts, in any case and quoting.
    static bool RemoveMarkerSpans(QString& html);
    static QString MarkerIdentifier(int number);

    static HtmlTextCache& Cache();
};

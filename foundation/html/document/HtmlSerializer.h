#pragma once
// The document tree as HTML text, the way a browser's innerHTML writes it: lower-case tag
// names, attribute values in double quotes, "&amp;", "&lt;", "&gt;" and "&nbsp;" in text.
// What it writes parses back into the same tree: a raw-text element (script, style...)
// whose text holds its own end tag gets its text escaped, and an attribute whose name a
// parser would read as something else is left out.
#include "foundation/html/document/HtmlNode.h"

#include <QString>

class HtmlSerializer {
public:
    static QString InnerHtml(const HtmlNode& node);
    static QString OuterHtml(const HtmlNode& node);

private:
    static void Write(const HtmlNode& root, bool withRoot, QString& out);
};

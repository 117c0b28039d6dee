#pragma once
// The document tree as HTML text, the way a browser's innerHTML writes it: lower-case tag
// names, attribute values in double quotes, "&amp;", "&lt;", "&gt;" and "&nbsp;" in text.
#include "foundation/html/document/HtmlNode.h"

#include <QString>

class HtmlSerializer {
public:
    static QString InnerHtml(const HtmlNode& node);
    static QString OuterHtml(const HtmlNode& node);

private:
    static void Write(const HtmlNode& root, bool withRoot, QString& out);
};

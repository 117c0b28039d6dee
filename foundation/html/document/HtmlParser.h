#pragma once
// HTML text into the document tree, through gumbo after the nesting limit.
#include "foundation/html/document/HtmlNode.h"

#include <QString>

#include <memory>
#include <vector>

class HtmlParser {
public:
    // A whole document (HTML, HEAD and BODY are always there).
    static std::unique_ptr<HtmlNode> ParseDocument(const QString& html);
    // The nodes that the HTML makes inside an element with the context tag name.
    static std::vector<std::unique_ptr<HtmlNode>> ParseFragment(const QString& html, const QString& contextTag);
};

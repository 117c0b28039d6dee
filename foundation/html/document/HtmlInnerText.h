#pragma once
// The text of a node as a reader sees it: entities decoded, white space collapsed outside
// PRE, a line break ("\r\n") around blocks and for BR, a tab between table cells, nothing
// from scripts, styles and the head.
#include "foundation/html/document/HtmlNode.h"

#include <QString>

class HtmlInnerText {
public:
    static QString Of(const HtmlNode& node);
};

#include "modules/mailhelper/HtmlScriptBlocker.h"

#include "modules/mailhelper/AnsiText.h"

std::string HtmlScriptBlocker::BlockScripts(std::string_view html)
{
    const std::string scriptless =
        BlockPairs(html, "<script", "</script", "<!-- SCRIPT_BLOCKED_BY_CALVORO -->");
    return BlockPairs(scriptless, "<iframe", "</iframe", "<!-- IFRAME_BLOCKED_BY_CALVORO -->");
}

// Each block runs from its start tag through the ">" that closes the first end tag after
// it. An end tag standing before the first start tag must not end the blocking, and a
// block whose end tag is missing is blocked through the end of the text, as a browser
// would run it to the end.
std::string HtmlScriptBlocker::BlockPairs(std::string_view html, std::string_view start, std::string_view end,
                                          std::string_view marker)
{
    const std::string lower = AnsiText::Lower(html);
    std::string out;
    out.reserve(html.size());
    size_t pos = 0;
    for (size_t s; (s = lower.find(start, pos)) != AnsiText::npos;) {
        out.append(html, pos, s - pos);
        out.append(marker);
        const size_t c = lower.find(end, s + start.size());
        const size_t g = c == AnsiText::npos ? AnsiText::npos : lower.find('>', c + 1);
        if (g == AnsiText::npos)
            return out;
        pos = g + 1;
    }
    out.append(html, pos);
    return out;
}

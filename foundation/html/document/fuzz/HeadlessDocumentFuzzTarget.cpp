// Parses arbitrary bytes as a document and as a fragment, walks it, serialises it, reads its
// text and parses the serialised form again: none of it may crash, hang or read astray.
#include "foundation/html/document/HtmlInnerText.h"
#include "foundation/html/document/HtmlParser.h"
#include "foundation/html/document/HtmlSerializer.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto document = HtmlParser::ParseDocument(html);
    size_t attributeLength = 0;
    document->Walk([&](HtmlNode* node) {
        for (const auto& attribute : node->attributes)
            attributeLength += size_t(attribute.second.size());
        return true;
    });
    const QString markup = HtmlSerializer::InnerHtml(*document);
    (void)HtmlInnerText::Of(*document);
    const auto again = HtmlParser::ParseDocument(markup);
    (void)HtmlSerializer::InnerHtml(*again);
    for (auto& node : HtmlParser::ParseFragment(html, QStringLiteral("div")))
        (void)HtmlSerializer::OuterHtml(*node);
    (void)attributeLength;
    return 0;
}

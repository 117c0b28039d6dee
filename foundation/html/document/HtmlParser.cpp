#include "foundation/html/document/HtmlParser.h"

#include "foundation/html/document/HtmlNestingLimit.h"

#include <gumbo.h>

namespace {
// The tree builder's output can still grow deeper than its input nests (formatting
// elements are reopened); below this depth children join their ancestor instead.
constexpr int kMaxTreeDepth = HtmlNestingLimit::kDefaultMaxDepth * 2;

QString FromPiece(const char* text)
{
    return QString::fromUtf8(text);
}

QString TagName(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return FromPiece(gumbo_normalized_tagname(element.tag));
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    return QString::fromUtf8(original.data, qsizetype(original.length)).toLower();
}

void AppendChildren(HtmlNode& target, const GumboVector& children, int depth);

std::unique_ptr<HtmlNode> Convert(const GumboNode& source, int depth)
{
    auto node = std::make_unique<HtmlNode>();
    switch (source.type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        node->kind = HtmlNode::Kind::Text;
        node->text = FromPiece(source.v.text.text);
        break;
    case GUMBO_NODE_COMMENT:
        node->kind = HtmlNode::Kind::Comment;
        node->text = FromPiece(source.v.text.text);
        break;
    default: {
        const GumboElement& element = source.v.element;
        node->kind = HtmlNode::Kind::Element;
        node->name = TagName(element);
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            node->attributes.append({FromPiece(attribute->name), FromPiece(attribute->value)});
        }
        if (depth < kMaxTreeDepth)
            AppendChildren(*node, element.children, depth + 1);
        break;
    }
    }
    return node;
}

void AppendChildren(HtmlNode& target, const GumboVector& children, int depth)
{
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        auto converted = Convert(*child, depth);
        const bool flatten = depth >= kMaxTreeDepth && converted->kind == HtmlNode::Kind::Element;
        target.Insert(target.children.size(), std::move(converted));
        if (flatten && (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE))
            AppendChildren(target, child->v.element.children, depth);
    }
}

struct GumboParse {
    GumboParse(const QByteArray& utf8, GumboTag context)
        : input(HtmlNestingLimit().Apply(utf8))
    {
        options = kGumboDefaultOptions;
        options.max_errors = 0;
        options.fragment_context = context;
        output = gumbo_parse_with_options(&options, input.constData(), size_t(input.size()));
    }
    ~GumboParse() { gumbo_destroy_output(&options, output); }
    GumboParse(const GumboParse&) = delete;
    GumboParse& operator=(const GumboParse&) = delete;

    QByteArray input;
    GumboOptions options;
    GumboOutput* output;
};
} // namespace

std::unique_ptr<HtmlNode> HtmlParser::ParseDocument(const QString& html)
{
    const GumboParse parse(html.toUtf8(), GUMBO_TAG_LAST);
    auto document = std::make_unique<HtmlNode>();
    document->kind = HtmlNode::Kind::Document;
    const GumboDocument& source = parse.output->document->v.document;
    if (source.has_doctype) {
        auto doctype = std::make_unique<HtmlNode>();
        doctype->kind = HtmlNode::Kind::Doctype;
        doctype->name = FromPiece(source.name);
        document->Insert(0, std::move(doctype));
    }
    AppendChildren(*document, source.children, 0);
    return document;
}

std::vector<std::unique_ptr<HtmlNode>> HtmlParser::ParseFragment(const QString& html, const QString& contextTag)
{
    const QByteArray context = contextTag.toLower().toUtf8();
    GumboTag tag = gumbo_tag_enum(context.constData());
    if (tag == GUMBO_TAG_UNKNOWN || tag == GUMBO_TAG_HTML)
        tag = GUMBO_TAG_BODY;
    const GumboParse parse(html.toUtf8(), tag);
    HtmlNode holder;
    AppendChildren(holder, parse.output->root->v.element.children, 0);
    std::vector<std::unique_ptr<HtmlNode>> nodes;
    for (auto& child : holder.children) {
        child->parent = nullptr;
        nodes.push_back(std::move(child));
    }
    return nodes;
}

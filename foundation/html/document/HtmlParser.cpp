/*
 * Parses HTML with gumbo and copies the result into HtmlNode trees. The text becomes UTF-8, passes
 * the nesting limit and is parsed inside a GumboParse, whose arena holds gumbo's whole tree.
 * Convert and AppendChildren then call each other down that tree, copying every string they keep,
 * so the finished nodes outlive the GumboParse. Both entry points share this path and differ in
 * the context tag and in what they do with the top-level nodes.
 */
#include "foundation/html/document/HtmlParser.h"

#include "foundation/html/document/HtmlNestingLimit.h"

#include <gumbo.h>

#include <QHash>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace {
// The tree builder's output can still grow deeper than its input nests (formatting
// elements are reopened); below this depth children join their ancestor instead.
constexpr int kMaxTreeDepth = HtmlNestingLimit::kDefaultMaxDepth * 2;

QString FromPiece(const char* text)
{
    return QString::fromUtf8(text);
}

// Known tag names are made once and shared by every element that carries them.
const QString& KnownTagName(GumboTag tag)
{
    // Built on the first call and indexed by the enum value, so tag must be below GUMBO_TAG_LAST.
    // Copies of a QString share its text, which makes handing out these names cheap.
    static const auto names = [] {
        std::array<QString, GUMBO_TAG_LAST> made;
        for (int i = 0; i < GUMBO_TAG_LAST; ++i)
            made[size_t(i)] = FromPiece(gumbo_normalized_tagname(GumboTag(i)));
        return made;
    }();
    return names[size_t(tag)];
}

// Attribute names repeat throughout a document; equal names share one text.
class NameCache {
public:
    QString Get(const char* name)
    {
        const QByteArrayView key(name);
        const auto found = m_names.constFind(key);
        if (found != m_names.cend())
            return found.value();
        // Once 512 different names are held, further new ones are converted each time, which
        // bounds the cache for input full of made-up names.
        if (m_names.size() >= kMaxNames)
            return FromPiece(name);
        // The hash keys are only views, so their bytes are kept here. When the vector grows, the
        // QByteArrays move but their heap data stays put, and the views remain valid.
        m_keys.push_back(key.toByteArray());
        return m_names.insert(QByteArrayView(m_keys.back()), FromPiece(name)).value();
    }

private:
    static constexpr qsizetype kMaxNames = 512;
    std::vector<QByteArray> m_keys;
    QHash<QByteArrayView, QString> m_names;
};

QString TagName(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN && element.tag < GUMBO_TAG_LAST)
        return KnownTagName(element.tag);
    // A copy, because the next call narrows the piece in place from the whole tag to its name:
    // "<X-Card id=a>" becomes "X-Card", which the loop below turns into "x-card".
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    // Only ASCII letters fold, as a parser reads the name: "SCRİPT" must not come back
    // as a script.
    QByteArray name(original.data, qsizetype(original.length));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return QString::fromUtf8(name);
}

void AppendChildren(HtmlNode& target, const GumboVector& children, int depth, NameCache& names);

// depth is the level of the node being made. At kMaxTreeDepth the node is returned without its
// children, and AppendChildren places them after it.
std::unique_ptr<HtmlNode> Convert(const GumboNode& source, int depth, NameCache& names)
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
    // Elements and templates both keep their data in v.element, so a template's content becomes
    // ordinary children.
    default: {
        const GumboElement& element = source.v.element;
        node->kind = HtmlNode::Kind::Element;
        node->name = TagName(element);
        node->foreign = element.tag_namespace != GUMBO_NAMESPACE_HTML;
        node->attributes.reserve(qsizetype(element.attributes.length));
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            node->attributes.append({names.Get(attribute->name), FromPiece(attribute->value)});
        }
        if (depth < kMaxTreeDepth)
            AppendChildren(*node, element.children, depth + 1, names);
        break;
    }
    }
    return node;
}

void AppendChildren(HtmlNode& target, const GumboVector& children, int depth, NameCache& names)
{
    target.children.reserve(target.children.size() + children.length);
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        auto converted = Convert(*child, depth, names);
        // Worked out before the move below, which leaves converted empty.
        const bool flatten = depth >= kMaxTreeDepth && converted->kind == HtmlNode::Kind::Element;
        converted->parent = &target;
        target.children.push_back(std::move(converted));
        // At the depth limit the element's children are added to the same target with the same
        // depth, so they follow it as siblings in document order. With a limit of 800, a chain of
        // elements at levels 800, 801 and 802 ends up as three neighbours at level 800. The type
        // test guards the union: v.element is valid for these two types only.
        if (flatten && (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE))
            AppendChildren(target, child->v.element.children, depth, names);
    }
}

// Gumbo makes and frees many small blocks while it parses and again when its tree is
// destroyed. They come from large blocks here instead, given back all at once when the
// parse is over; a freed block is not reused (gumbo's growing buffers at most double
// what they finally hold).
class ParseArena {
public:
    ParseArena() = default;
    ~ParseArena()
    {
        for (void* block : m_blocks)
            std::free(block);
    }
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    static void* Allocate(void* arena, size_t size) { return static_cast<ParseArena*>(arena)->Take(size); }
    static void Release(void*, void*) {}

private:
    static constexpr size_t kBlockSize = size_t(1) << 20;
    static constexpr size_t kAlignment = alignof(std::max_align_t);

    void* Take(size_t size)
    {
        // Rounds up to a multiple of the alignment, which keeps every later m_next aligned. With
        // an alignment of 16, 20 bytes become 32, and a request for 0 still gets 16 bytes of its
        // own.
        size = (std::max<size_t>(size, 1) + kAlignment - 1) & ~(kAlignment - 1);
        // Requests above 256 KiB get their own block and leave the current one in use. So at most
        // 256 KiB is left over when a new shared block is started.
        if (size > kBlockSize / 4)
            return Keep(std::malloc(size));
        if (m_left < size) {
            m_next = static_cast<char*>(Keep(std::malloc(kBlockSize)));
            // After a failed malloc nothing is left, so the next call tries for a new block
            // instead of handing out a null m_next.
            m_left = m_next ? kBlockSize : 0;
            if (!m_next)
                return nullptr;
        }
        void* taken = m_next;
        m_next += size;
        m_left -= size;
        return taken;
    }
    void* Keep(void* block)
    {
        if (block)
            m_blocks.push_back(block);
        return block;
    }

    std::vector<void*> m_blocks;
    char* m_next = nullptr;
    size_t m_left = 0;
};

// The members must live together: gumbo's tree lies in arena and its original_tag pieces point
// into input. Anything read through output is valid only while this object exists.
struct GumboParse {
    GumboParse(const QByteArray& utf8, GumboTag context)
        : input(HtmlNestingLimit().Apply(utf8))
    {
        // The defaults come first, since this assignment overwrites every option. A max_errors of
        // 0 keeps gumbo from recording parse errors, and a context of GUMBO_TAG_LAST means a whole
        // document rather than a fragment.
        options = kGumboDefaultOptions;
        options.allocator = &ParseArena::Allocate;
        options.deallocator = &ParseArena::Release;
        options.userdata = &arena;
        options.max_errors = 0;
        options.fragment_context = context;
        output = gumbo_parse_with_options(&options, input.constData(), size_t(input.size()));
    }
    // The arena takes gumbo's tree with it; walking it to free each block would only cost time.
    ~GumboParse() = default;
    GumboParse(const GumboParse&) = delete;
    GumboParse& operator=(const GumboParse&) = delete;

    ParseArena arena;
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
        // Inserted before the other nodes are appended, so the doctype is the document's first
        // child.
        document->Insert(0, std::move(doctype));
    }
    NameCache names;
    AppendChildren(*document, source.children, 0, names);
    return document;
}

std::vector<std::unique_ptr<HtmlNode>> HtmlParser::ParseFragment(const QString& html, const QString& contextTag)
{
    const QByteArray context = contextTag.toLower().toUtf8();
    GumboTag tag = gumbo_tag_enum(context.constData());
    // The context decides which tags are accepted: "<td>" makes a cell inside "tr" but is dropped
    // inside "body". Names gumbo does not know, and "html" itself, are parsed as body content.
    if (tag == GUMBO_TAG_UNKNOWN || tag == GUMBO_TAG_HTML)
        tag = GUMBO_TAG_BODY;
    const GumboParse parse(html.toUtf8(), tag);
    // A temporary parent that lets AppendChildren do the work; for a fragment, gumbo puts the
    // resulting nodes under its root element.
    HtmlNode holder;
    NameCache names;
    AppendChildren(holder, parse.output->root->v.element.children, 0, names);
    std::vector<std::unique_ptr<HtmlNode>> nodes;
    for (auto& child : holder.children) {
        // holder is gone when this returns, so the link to it is cleared and the caller gets
        // parentless nodes, ready for Insert.
        child->parent = nullptr;
        nodes.push_back(std::move(child));
    }
    return nodes;
}

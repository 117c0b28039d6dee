/*
 * Builds and edits the document tree while keeping its two links in step: the parent's children
 * list owns a node, and the node's parent pointer leads back. Insert sets both and Detach undoes
 * both, so a move is Detach followed by Insert with the pointer it returned.
 */
#include "foundation/html/document/HtmlNode.h"

std::unique_ptr<HtmlNode> HtmlNode::MakeElement(const QString& tagName)
{
    auto node = std::make_unique<HtmlNode>();
    node->kind = Kind::Element;
    node->name = tagName.toLower();
    return node;
}

std::unique_ptr<HtmlNode> HtmlNode::MakeText(const QString& text)
{
    auto node = std::make_unique<HtmlNode>();
    node->kind = Kind::Text;
    node->text = text;
    return node;
}

// The comparison is exact, so tagName must already be in lower case, as MakeElement stores it.
bool HtmlNode::IsElement(const char* tagName) const
{
    return kind == Kind::Element && name == QLatin1String(tagName);
}

QString HtmlNode::Attribute(const QString& attributeName) const
{
    // A null result means absent, so an attribute stored with a null value comes back as empty but
    // not null.
    for (const auto& [key, value] : attributes)
        if (key.compare(attributeName, Qt::CaseInsensitive) == 0)
            return value.isNull() ? QString(u""_qs) : value;
    return QString();
}

void HtmlNode::SetAttribute(const QString& attributeName, const QString& value)
{
    for (auto& [key, existing] : attributes)
        if (key.compare(attributeName, Qt::CaseInsensitive) == 0) {
            existing = value;
            return;
        }
    attributes.append({attributeName.toLower(), value});
}

bool HtmlNode::RemoveAttribute(const QString& attributeName)
{
    for (qsizetype i = 0; i < attributes.size(); ++i)
        if (attributes[i].first.compare(attributeName, Qt::CaseInsensitive) == 0) {
            attributes.removeAt(i);
            return true;
        }
    return false;
}

// 0 stands both for a first child and for a node without a parent; Detach therefore tests parent
// before using it.
size_t HtmlNode::IndexInParent() const
{
    if (!parent)
        return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return i;
    return 0;
}

HtmlNode* HtmlNode::Insert(size_t position, std::unique_ptr<HtmlNode> child)
{
    child->parent = this;
    HtmlNode* raw = child.get();
    children.insert(children.begin() + std::min(position, children.size()), std::move(child));
    return raw;
}

std::unique_ptr<HtmlNode> HtmlNode::Detach()
{
    if (!parent)
        return nullptr;
    auto& siblings = parent->children;
    const auto at = siblings.begin() + IndexInParent();
    // Moving the pointer out first leaves an empty slot, so the erase does not destroy this node.
    std::unique_ptr<HtmlNode> self = std::move(*at);
    siblings.erase(at);
    parent = nullptr;
    return self;
}

bool HtmlNode::IsInside(const HtmlNode* candidate) const
{
    for (const HtmlNode* node = this; node; node = node->parent)
        if (node == candidate)
            return true;
    return false;
}

void HtmlNode::Walk(const std::function<bool(HtmlNode*)>& visit)
{
    std::vector<std::pair<HtmlNode*, size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->children.size()) {
            stack.pop_back();
            continue;
        }
        // next is advanced before the push below, which may move the stack's storage and end both
        // references.
        HtmlNode* child = node->children[next++].get();
        if (!visit(child))
            return;
        // Read after visit, so children that visit adds to this node are walked too; visit must
        // leave the node alive.
        if (!child->children.empty())
            stack.emplace_back(child, 0);
    }
}

HtmlNode* HtmlNode::FindElement(const char* tagName)
{
    HtmlNode* found = nullptr;
    Walk([&](HtmlNode* node) {
        if (node->IsElement(tagName))
            found = node;
        return !found;
    });
    return found;
}

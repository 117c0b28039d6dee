#include "foundation/html/document/HtmlSerializer.h"

#include <vector>

namespace {
bool IsVoid(const QString& name)
{
    static const QStringList names{u"area"_qs, u"base"_qs, u"basefont"_qs, u"bgsound"_qs, u"br"_qs, u"col"_qs,
                                   u"embed"_qs, u"frame"_qs, u"hr"_qs, u"img"_qs, u"input"_qs, u"keygen"_qs,
                                   u"link"_qs, u"meta"_qs, u"param"_qs, u"source"_qs, u"track"_qs, u"wbr"_qs};
    return names.contains(name);
}

// Elements whose text is written as it stands.
bool KeepsTextRaw(const HtmlNode* node)
{
    static const QStringList names{u"script"_qs, u"style"_qs, u"xmp"_qs, u"iframe"_qs, u"noembed"_qs,
                                   u"noframes"_qs, u"plaintext"_qs};
    return node && node->kind == HtmlNode::Kind::Element && names.contains(node->name);
}

void Escape(const QString& text, bool inAttribute, QString& out)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += u"&amp;"; break;
        case 0xA0: out += u"&nbsp;"; break;
        case '"': out += inAttribute ? u"&quot;" : u"\""; break;
        case '<': out += inAttribute ? u"<" : u"&lt;"; break;
        case '>': out += inAttribute ? u">" : u"&gt;"; break;
        default: out += c;
        }
    }
}

void Open(const HtmlNode& node, QString& out)
{
    switch (node.kind) {
    case HtmlNode::Kind::Text:
        if (KeepsTextRaw(node.parent))
            out += node.text;
        else
            Escape(node.text, false, out);
        return;
    case HtmlNode::Kind::Comment:
        out += u"<!--"_qs + node.text + u"-->"_qs;
        return;
    case HtmlNode::Kind::Doctype:
        out += u"<!DOCTYPE "_qs + node.name + u">"_qs;
        return;
    case HtmlNode::Kind::Document:
        return;
    case HtmlNode::Kind::Element:
        out += u'<';
        out += node.name;
        for (const auto& [name, value] : node.attributes) {
            out += u' ';
            out += name;
            out += u"=\"";
            Escape(value, true, out);
            out += u'"';
        }
        out += u'>';
        return;
    }
}

void Close(const HtmlNode& node, QString& out)
{
    if (node.kind == HtmlNode::Kind::Element && !IsVoid(node.name))
        {
        out += u"</";
        out += node.name;
        out += u'>';
    }
}
} // namespace

void HtmlSerializer::Write(const HtmlNode& root, bool withRoot, QString& out)
{
    if (withRoot)
        Open(root, out);
    std::vector<std::pair<const HtmlNode*, size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->children.size()) {
            if (stack.size() > 1 || withRoot)
                Close(*node, out);
            stack.pop_back();
            continue;
        }
        const HtmlNode* child = node->children[next++].get();
        Open(*child, out);
        stack.emplace_back(child, 0);
    }
}

QString HtmlSerializer::InnerHtml(const HtmlNode& node)
{
    QString out;
    Write(node, false, out);
    return out;
}

QString HtmlSerializer::OuterHtml(const HtmlNode& node)
{
    QString out;
    Write(node, true, out);
    return out;
}

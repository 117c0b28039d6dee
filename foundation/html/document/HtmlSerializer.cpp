#include "foundation/html/document/HtmlSerializer.h"

#include <QSet>

#include <vector>

namespace {
bool IsVoid(const QString& name)
{
    static const QSet<QString> names{u"area"_qs, u"base"_qs, u"basefont"_qs, u"bgsound"_qs, u"br"_qs, u"col"_qs,
                                   u"embed"_qs, u"frame"_qs, u"hr"_qs, u"img"_qs, u"input"_qs, u"keygen"_qs,
                                   u"link"_qs, u"meta"_qs, u"param"_qs, u"source"_qs, u"track"_qs, u"wbr"_qs};
    return names.contains(name);
}

// HTML elements whose text a parser reads raw, up to their own end tag.
bool HoldsRawText(const HtmlNode* node)
{
    static const QSet<QString> names{u"script"_qs, u"style"_qs, u"xmp"_qs, u"iframe"_qs, u"noembed"_qs,
                                   u"noframes"_qs, u"plaintext"_qs};
    return node && node->kind == HtmlNode::Kind::Element && !node->foreign && names.contains(node->name);
}

// Whether the text of such an element reads back as it stands: text made by editing can
// hold the element's own end tag, which would end it early and turn the rest into markup.
bool ReadsBackRaw(const QString& text, const QString& elementName)
{
    if (elementName == u"plaintext")
        return true;
    for (qsizetype at = text.indexOf(u"</"); at >= 0; at = text.indexOf(u"</", at + 1)) {
        const qsizetype after = at + 2 + elementName.size();
        if (after >= text.size())
            break;
        // Parsers fold only ASCII letters here.
        bool named = true;
        for (qsizetype i = 0; named && i < elementName.size(); ++i) {
            const char16_t c = text.at(at + 2 + i).unicode();
            named = (c >= 'A' && c <= 'Z' ? c + 32 : c) == elementName.at(i).unicode();
        }
        const QChar c = text.at(after);
        if (named && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'/' || c == u'>'))
            return false;
    }
    return true;
}

// An attribute name a parser reads back as the same name of its own attribute: one with
// a blank, '/', '>' or '=' would be cut into other attributes or end the tag, and quotes
// or '<' are read only as a parse error that other readers take differently.
bool IsWritableAttributeName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        switch (c.unicode()) {
        case ' ': case '\t': case '\n': case '\r': case '\f': case '/': case '>': case '=': case '"': case '\'':
        case '<': case 0:
            return false;
        default:
            break;
        }
    }
    return true;
}

void Escape(const QString& text, bool inAttribute, QString& out)
{
    // Plain runs are copied whole; only the characters that need an entity stop the copy.
    const QChar* run = text.constData();
    const QChar* const end = run + text.size();
    for (const QChar* at = run; at != end; ++at) {
        const char16_t c = at->unicode();
        if (c != '&' && c != 0xA0 && !(inAttribute ? c == '"' : (c == '<' || c == '>')))
            continue;
        out.append(run, at - run);
        run = at + 1;
        switch (c) {
        case '&': out += u"&amp;"; break;
        case 0xA0: out += u"&nbsp;"; break;
        case '"': out += u"&quot;"; break;
        case '<': out += u"&lt;"; break;
        default: out += u"&gt;"; break;
        }
    }
    out.append(run, end - run);
}

void Open(const HtmlNode& node, QString& out)
{
    switch (node.kind) {
    case HtmlNode::Kind::Text:
        if (HoldsRawText(node.parent) && ReadsBackRaw(node.text, node.parent->name))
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
            if (!IsWritableAttributeName(name))
                continue;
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

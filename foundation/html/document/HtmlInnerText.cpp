/*
 * Turns a node tree into readable text by walking it depth first with an explicit stack, so deep
 * nesting does not use up the call stack. Each frame holds a node and the index of its next child.
 * Text, block edges, line breaks and cell ends go to a writer, which looks at the text gathered so
 * far to decide whether a collapsed space or a block's line end is still due.
 */
#include "foundation/html/document/HtmlInnerText.h"

#include <QSet>

#include <vector>

namespace {
bool IsBlock(const QString& name)
{
    static const QSet<QString> names{u"address"_qs, u"article"_qs, u"aside"_qs, u"blockquote"_qs, u"center"_qs,
                                   u"dd"_qs, u"div"_qs, u"dl"_qs, u"dt"_qs, u"fieldset"_qs, u"footer"_qs,
                                   u"form"_qs, u"h1"_qs, u"h2"_qs, u"h3"_qs, u"h4"_qs, u"h5"_qs, u"h6"_qs,
                                   u"header"_qs, u"hr"_qs, u"li"_qs, u"ol"_qs, u"p"_qs, u"pre"_qs,
                                   u"section"_qs, u"table"_qs, u"tr"_qs, u"ul"_qs, u"caption"_qs};
    return names.contains(name);
}

bool IsHidden(const QString& name)
{
    static const QSet<QString> names{u"script"_qs, u"style"_qs, u"head"_qs, u"title"_qs, u"template"_qs,
                                   u"noscript"_qs};
    return names.contains(name);
}

class TextWriter {
public:
    // Acts only when there is text and its last line is still open, so nested or adjacent blocks
    // share one line end.
    void LineBreak()
    {
        if (!m_text.isEmpty() && !m_text.endsWith(u"\r\n"))
            m_text += u"\r\n";
    }
    // Unconditional, so two BR in a row leave an empty line.
    void Break() { m_text += u"\r\n"; }
    void Tab() { m_text += u'\t'; }
    void Text(const QString& text, bool preformatted)
    {
        if (preformatted) {
            m_text += text;
            return;
        }
        // Runs without white space are copied whole; white space becomes one space, none
        // at the start or after a space, tab or line end.
        const QChar* run = text.constData();
        const QChar* const end = run + text.size();
        for (const QChar* at = run; at != end; ++at) {
            if (!IsCollapsible(*at))
                continue;
            // For "a", two spaces and "b", the first space copies "a" and adds one space, the
            // second finds a space already there, and "b" is copied after the loop.
            m_text.append(run, at - run);
            run = at + 1;
            if (!m_text.isEmpty() && !EndsInSpace())
                m_text += u' ';
        }
        m_text.append(run, end - run);
    }
    QString Result()
    {
        // Trailing tabs are kept and stop the trimming.
        while (m_text.endsWith(u"\r\n") || m_text.endsWith(u' '))
            m_text.chop(m_text.endsWith(u' ') ? 1 : 2);
        return m_text;
    }

private:
    static bool IsCollapsible(QChar c)
    {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
    }
    bool EndsInSpace() const
    {
        const QChar last = m_text.back();
        return last == u' ' || last == u'\n' || last == u'\t';
    }

    QString m_text;
};
} // namespace

QString HtmlInnerText::Of(const HtmlNode& node)
{
    TextWriter writer;
    // A depth rather than a flag, so leaving an inner PRE does not end the outer one.
    int preformatted = 0;
    std::vector<std::pair<const HtmlNode*, size_t>> stack{{&node, 0}};
    if (node.kind == HtmlNode::Kind::Text)
        writer.Text(node.text, false);
    while (!stack.empty()) {
        auto& [current, next] = stack.back();
        if (next >= current->children.size()) {
            // The starting node is left out: it adds no breaks of its own and has no frame below
            // it to look at.
            if (stack.size() > 1 && current->kind == HtmlNode::Kind::Element) {
                if (current->name == u"pre")
                    --preformatted;
                if (IsBlock(current->name))
                    writer.LineBreak();
                // A cell is followed by a tab unless it is the last of its row; the row's
                // frame below already points past this cell.
                const auto& [row, afterCell] = stack[stack.size() - 2];
                if ((current->name == u"td" || current->name == u"th") && afterCell < row->children.size())
                    writer.Tab();
            }
            stack.pop_back();
            continue;
        }
        // Advanced before the push below, which may move the stack's storage and invalidate both
        // references.
        const HtmlNode* child = current->children[next++].get();
        if (child->kind == HtmlNode::Kind::Text) {
            writer.Text(child->text, preformatted > 0);
            continue;
        }
        if (child->kind != HtmlNode::Kind::Element || IsHidden(child->name))
            continue;
        if (child->name == u"br") {
            writer.Break();
            continue;
        }
        if (IsBlock(child->name))
            writer.LineBreak();
        if (child->name == u"pre")
            ++preformatted;
        stack.emplace_back(child, 0);
    }
    return writer.Result();
}

#pragma once
// The parsed document tree that the headless document edits and serialises. Children are
// owned by their parent; a node taken out of the tree is kept by its document until the
// document goes, so interface pointers handed out earlier never dangle.
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct HtmlNode {
    enum class Kind { Document, Element, Text, Comment, Doctype };

    Kind kind = Kind::Element;
    QString name; // lower-case tag name for elements, the doctype's name for a doctype
    // An SVG or MathML element: a "style" or "script" there holds parsed content, not raw text.
    bool foreign = false;
    QList<std::pair<QString, QString>> attributes; // names in lower case, in source order
    QString text; // for texts and comments
    HtmlNode* parent = nullptr;
    std::vector<std::unique_ptr<HtmlNode>> children;

    static std::unique_ptr<HtmlNode> MakeElement(const QString& tagName);
    static std::unique_ptr<HtmlNode> MakeText(const QString& text);

    bool IsElement(const char* tagName) const;
    // The attribute's value, a null QString when the element has none (names ignore case).
    QString Attribute(const QString& attributeName) const;
    void SetAttribute(const QString& attributeName, const QString& value);
    bool RemoveAttribute(const QString& attributeName);

    size_t IndexInParent() const;
    // Inserts child at position (clamped to the end) and returns it.
    HtmlNode* Insert(size_t position, std::unique_ptr<HtmlNode> child);
    // Takes this node out of its parent and hands it over.
    std::unique_ptr<HtmlNode> Detach();
    // Whether this node is candidate or lies below it.
    bool IsInside(const HtmlNode* candidate) const;
    // Calls visit for every node below this one (not itself) in document order, without
    // recursion; visit returns false to stop.
    void Walk(const std::function<bool(HtmlNode*)>& visit);
    // The first element below this node (not itself) with that lower-case tag name.
    HtmlNode* FindElement(const char* tagName);
};

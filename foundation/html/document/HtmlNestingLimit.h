#pragma once
// Caps the element nesting of HTML before it reaches the parser: the tree builder's work
// grows with the square of the depth (100,000 nested elements took gumbo 22 s), so start
// tags that would open an element deeper than the limit are left out. Their content stays.
#include <QByteArray>

class HtmlNestingLimit {
public:
    static constexpr int kDefaultMaxDepth = 400;

    explicit HtmlNestingLimit(int maxDepth = kDefaultMaxDepth) : m_maxDepth(maxDepth) {}

    // The input with the over-deep start tags removed (the input itself when none were).
    QByteArray Apply(const QByteArray& html) const;

private:
    int m_maxDepth;
};

#include "modules/mailhelper/HtmlReferenceBlocker.h"

#include "modules/mailhelper/AnsiText.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// One change of the source text: [from, to) is replaced.
struct Edit {
    size_t from;
    size_t to;
    std::string text;
};

bool IsUrlBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// The address as a browser reads it: blanks and control characters at both ends dropped,
// tabs and line breaks inside removed.
std::string CleanUrl(std::string_view value)
{
    size_t from = 0;
    size_t to = value.size();
    while (from < to && IsUrlBlank(value[from]))
        ++from;
    while (to > from && IsUrlBlank(value[to - 1]))
        --to;
    std::string out;
    for (char c : value.substr(from, to - from))
        if (c != '\t' && c != '\r' && c != '\n')
            out.push_back(c);
    return out;
}

// The scheme name in lower case, or empty when the address has none.
std::string SchemeOf(std::string_view url)
{
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return {};
    }
    return AnsiText::Lower(url.substr(0, colon));
}

bool IsSlash(char c)
{
    return c == '/' || c == '\\';
}

std::string AttributeText(std::string_view value)
{
    std::string out;
    for (char c : value) {
        if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out.push_back(c);
    }
    return out;
}

bool ContainsNoCase(std::string_view text, std::string_view lowerNeedle)
{
    return AnsiText::Lower(text).find(lowerNeedle) != std::string::npos;
}

// Which attributes of this element can load something from a server.
bool LoadsFrom(const GumboElement& element, std::string_view attribute)
{
    if (attribute == "src" || attribute == "background")
        return true;
    if (attribute == "href") // pictures drawn by SVG name theirs in href as well
        return element.tag == GUMBO_TAG_LINK || element.tag == GUMBO_TAG_BASE
            || element.tag_namespace == GUMBO_NAMESPACE_SVG;
    if (attribute == "value") // the movie parameter of an embedded player
        return ContainsNoCase({element.original_tag.data, element.original_tag.length}, "movie");
    return false;
}

class EditCollector {
public:
    EditCollector(const char* source, std::string_view message) : m_source(source), m_message(message) {}

    void Visit(const GumboElement& element)
    {
        const GumboAttribute* alt = nullptr;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            if (std::string_view(attribute->name) == "alt")
                alt = attribute;
        }
        bool noted = false;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            const std::string_view name = attribute->name;
            if (!attribute->original_value.data || !LoadsFrom(element, name)
                || !HtmlReferenceBlocker::IsRemote(attribute->value))
                continue;
            std::string text;
            // Links to style sheets and base addresses are only disarmed; everything else
            // tells the reader why it shows nothing.
            const bool note = name != "href" && !noted;
            if (note && alt && alt->original_value.data) {
                Replace(*alt, std::string(alt->original_name.data, alt->original_name.length) + "=\""
                                  + AttributeText(m_message) + " | " + AttributeText(alt->value) + "\"");
            } else if (note && !alt) {
                text = "alt=\"" + AttributeText(m_message) + "\" ";
            }
            noted = noted || note;
            text += std::string(attribute->original_name.data, attribute->original_name.length) + "=\""
                + AttributeText(HtmlReferenceBlocker::Disarm(attribute->value)) + "\"";
            Replace(*attribute, std::move(text));
        }
    }

    std::vector<Edit>& Edits() { return m_edits; }

private:
    void Replace(const GumboAttribute& attribute, std::string text)
    {
        const size_t from = static_cast<size_t>(attribute.original_name.data - m_source);
        const size_t to = static_cast<size_t>(attribute.original_value.data + attribute.original_value.length - m_source);
        m_edits.push_back({from, to, std::move(text)});
    }

    const char* m_source;
    std::string_view m_message;
    std::vector<Edit> m_edits;
};

} // namespace

bool HtmlReferenceBlocker::IsRemote(std::string_view value)
{
    const std::string url = CleanUrl(value);
    if (url.size() >= 2 && IsSlash(url[0]) && IsSlash(url[1]))
        return true;
    const std::string scheme = SchemeOf(url);
    return scheme == "http" || scheme == "https" || scheme == "ftp";
}

std::string HtmlReferenceBlocker::Disarm(std::string_view value)
{
    const std::string url = CleanUrl(value);
    const std::string scheme = SchemeOf(url);
    if (scheme.empty())
        return "http_cv_blocked:" + url;
    return scheme + "_cv_blocked" + url.substr(scheme.size());
}

std::string HtmlReferenceBlocker::BlockReferences(std::string_view html, std::string_view blockMessage)
{
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // the errors are not read; do not collect them
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());

    EditCollector collector(html.data(), blockMessage);
    // Walked with a stack of our own: nesting depth is the sender's choice.
    std::vector<const GumboNode*> pending{output->document};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        const GumboVector* children = nullptr;
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            collector.Visit(node->v.element);
            children = &node->v.element.children;
        } else if (node->type == GUMBO_NODE_DOCUMENT) {
            children = &node->v.document.children;
        }
        for (unsigned i = 0; children && i < children->length; ++i)
            pending.push_back(static_cast<const GumboNode*>(children->data[i]));
    }

    std::vector<Edit>& edits = collector.Edits();
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from < b.from; });
    std::string out;
    out.reserve(html.size() + edits.size() * (blockMessage.size() + 32));
    size_t pos = 0;
    for (const Edit& edit : edits) {
        if (edit.from < pos || edit.from > edit.to || edit.to > html.size())
            continue; // attributes of one tag never overlap; stay safe if the parser says so
        out.append(html, pos, edit.from - pos);
        out.append(edit.text);
        pos = edit.to;
    }
    out.append(html, pos);
    gumbo_destroy_output(&options, output);
    return out;
}

#include "modules/mailhelper/HtmlReferenceBlocker.h"

#include "modules/mailhelper/AnsiText.h"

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

struct Attribute {
    std::string name; // lower case
    size_t from;      // start of the name in the source
    size_t to;        // end of the value (its closing quote included)
    std::string_view rawName;
    std::string value; // character references decoded
    bool hasValue = false;
};

struct Tag {
    std::string name; // lower case
    std::string_view text;
    std::vector<Attribute> attributes;
};

bool IsHtmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The named references that can spell a part of an address; any other one that is left in
// the scheme makes the address count as remote, so nothing hides behind a name we lack.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kNamedReferences{{
    {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"colon", ":"},
    {"sol", "/"}, {"bsol", "\\"}, {"Tab", "\t"}, {"NewLine", "\n"}, {"period", "."}, {"nbsp", " "},
}};

void AppendUtf8(std::string& out, unsigned long code)
{
    if (code == 0 || code > 0x10FFFF)
        code = 0xFFFD;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string DecodeReferences(std::string_view raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size();) {
        if (raw[i] != '&') {
            out.push_back(raw[i++]);
            continue;
        }
        if (i + 2 < raw.size() && raw[i + 1] == '#') {
            const bool hex = raw[i + 2] == 'x' || raw[i + 2] == 'X';
            size_t j = i + (hex ? 3 : 2);
            unsigned long code = 0;
            const size_t digits = j;
            for (; j < raw.size() && j - digits < 8; ++j) {
                const char c = raw[j];
                int d = -1;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                if (d < 0)
                    break;
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(d);
            }
            if (j > digits) {
                AppendUtf8(out, code);
                i = j < raw.size() && raw[j] == ';' ? j + 1 : j;
                continue;
            }
        }
        bool named = false;
        for (const auto& [name, replacement] : kNamedReferences) {
            if (raw.substr(i + 1, name.size()) == name && raw.substr(i + 1 + name.size(), 1) == ";") {
                out.append(replacement);
                i += name.size() + 2;
                named = true;
                break;
            }
        }
        if (!named)
            out.push_back(raw[i++]);
    }
    return out;
}

// Reads the tag that starts at `lt` (a "<" followed by a letter) as an HTML tokenizer
// does. Returns the position after its ">", or npos when the text ends inside the tag
// (a browser drops such a tag).
size_t ReadTag(std::string_view html, size_t lt, Tag& tag)
{
    const size_t n = html.size();
    size_t i = lt + 1;
    while (i < n && !IsHtmlBlank(html[i]) && html[i] != '/' && html[i] != '>')
        ++i;
    tag.name = AnsiText::Lower(html.substr(lt + 1, i - lt - 1));
    while (true) {
        while (i < n && (IsHtmlBlank(html[i]) || html[i] == '/'))
            ++i;
        if (i >= n)
            return AnsiText::npos;
        if (html[i] == '>')
            break;
        Attribute attribute;
        attribute.from = i;
        size_t j = i + 1; // a "=" may begin a name
        while (j < n && !IsHtmlBlank(html[j]) && html[j] != '/' && html[j] != '>' && html[j] != '=')
            ++j;
        attribute.rawName = html.substr(i, j - i);
        attribute.name = AnsiText::Lower(attribute.rawName);
        attribute.to = j;
        size_t k = j;
        while (k < n && IsHtmlBlank(html[k]))
            ++k;
        if (k < n && html[k] == '=') {
            ++k;
            while (k < n && IsHtmlBlank(html[k]))
                ++k;
            if (k >= n)
                return AnsiText::npos;
            size_t valueEnd;
            if (html[k] == '"' || html[k] == '\'') {
                const size_t close = html.find(html[k], k + 1);
                if (close == AnsiText::npos)
                    return AnsiText::npos;
                attribute.value = DecodeReferences(html.substr(k + 1, close - k - 1));
                valueEnd = close + 1;
            } else {
                valueEnd = k;
                while (valueEnd < n && !IsHtmlBlank(html[valueEnd]) && html[valueEnd] != '>')
                    ++valueEnd;
                attribute.value = DecodeReferences(html.substr(k, valueEnd - k));
            }
            attribute.hasValue = true;
            attribute.to = valueEnd;
            j = valueEnd;
        }
        tag.attributes.push_back(std::move(attribute));
        i = j;
    }
    tag.text = html.substr(lt, i + 1 - lt);
    return i + 1;
}

// Which attributes of this tag can load something from a server.
bool LoadsFrom(const Tag& tag, std::string_view attribute)
{
    if (attribute == "src" || attribute == "background")
        return true;
    if (attribute == "href") // style sheets, base addresses, and pictures drawn by SVG
        return tag.name == "link" || tag.name == "base" || tag.name == "image" || tag.name == "use"
            || tag.name == "feimage";
    if (attribute == "value") // the movie parameter of an embedded player
        return AnsiText::Contains(AnsiText::Lower(tag.text), "movie");
    return false;
}

void CollectEdits(const Tag& tag, std::string_view message, std::vector<Edit>& edits)
{
    const Attribute* alt = nullptr;
    for (const Attribute& attribute : tag.attributes)
        if (attribute.name == "alt" && !alt)
            alt = &attribute;
    bool noted = false;
    for (const Attribute& attribute : tag.attributes) {
        if (!attribute.hasValue || !LoadsFrom(tag, attribute.name) || !HtmlReferenceBlocker::IsRemote(attribute.value))
            continue;
        std::string text;
        // Links to style sheets and base addresses are only disarmed; everything else
        // tells the reader why it shows nothing.
        const bool note = attribute.name != "href" && !noted;
        if (note && alt && alt->hasValue)
            edits.push_back({alt->from, alt->to,
                             std::string(alt->rawName) + "=\"" + AttributeText(message) + " | " + AttributeText(alt->value) + "\""});
        else if (note && !alt)
            text = "alt=\"" + AttributeText(message) + "\" ";
        noted = noted || note;
        text += std::string(attribute.rawName) + "=\"" + AttributeText(HtmlReferenceBlocker::Disarm(attribute.value)) + "\"";
        edits.push_back({attribute.from, attribute.to, std::move(text)});
    }
}

} // namespace

bool HtmlReferenceBlocker::IsRemote(std::string_view value)
{
    const std::string url = CleanUrl(value);
    if (url.size() >= 2 && IsSlash(url[0]) && IsSlash(url[1]))
        return true;
    const size_t schemeEnd = std::min(url.size(), url.find_first_of(":/\\?#"));
    if (url.find('&') < schemeEnd)
        return true; // a character reference we do not decode could spell a scheme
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
    std::vector<Edit> edits;
    for (size_t lt = html.find('<'); lt != AnsiText::npos;) {
        if (lt + 1 < html.size() && IsAsciiLetter(html[lt + 1])) {
            Tag tag;
            const size_t next = ReadTag(html, lt, tag);
            if (next == AnsiText::npos)
                break;
            CollectEdits(tag, blockMessage, edits);
            lt = html.find('<', next);
        } else {
            lt = html.find('<', lt + 1);
        }
    }
    // Edits come in source order, an alt edit never behind the attribute it notes.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from < b.from; });
    std::string out;
    out.reserve(html.size() + edits.size() * (blockMessage.size() + 32));
    size_t pos = 0;
    for (const Edit& edit : edits) {
        out.append(html, pos, edit.from - pos);
        out.append(edit.text);
        pos = edit.to;
    }
    out.append(html, pos);
    return out;
}

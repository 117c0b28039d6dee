/*
 * Turns HTML into plain text through a fixed chain of passes, each working on the result of the
 * one before: blanks are folded, line-breaking tags become line breaks, blocks such as scripts and
 * comments go with their content, the remaining tags are cut out, and entities are decoded. The
 * order carries the result, because each pass relies on what earlier ones have removed or left in
 * place. No state is kept between calls.
 */
#include "modules/mailhelper/HtmlTagStripper.h"

#include "modules/mailhelper/AnsiText.h"

#include <array>
#include <cstring>

namespace {

// Names are compared with exact case, since "Agrave" and "agrave" stand for different letters. The
// accented letters are single Latin-1 bytes, not UTF-8.
struct Entity {
    const char* name; // without "&" and ";"
    const char* replacement;
};

// Order matters only in that "&amp;" comes last, so "&amp;lt;" gives "&lt;".
constexpr std::array<Entity, 100> kEntities{{
    {"lt", "<"}, {"gt", ">"}, {"nbsp", " "}, {"middot", "\xB7"}, {"quot", "\""},
    {"iexcl", "\xA1"}, {"cent", "\xA2"}, {"pound", "\xA3"}, {"curren", "\xA4"}, {"yen", "\xA5"},
    {"brvbar", "\xA6"}, {"sect", "\xA7"}, {"uml", "\xA8"}, {"copy", "\xA9"}, {"ordf", "\xAA"},
    {"laquo", ""}, {"not", ""}, {"reg", "\xAE"}, {"macr", "\xAF"}, {"deg", "\xB0"},
    {"plusmn", "\xB1"}, {"sup2", "\xB2"}, {"sup3", "\xB3"}, {"acute", "\xB4"}, {"micro", "\xB5"},
    {"para", ""}, {"cedil", "\xB8"}, {"sup1", "\xB9"}, {"ordm", "\xBA"}, {"raquo", ""},
    {"frac14", "\xBC"}, {"frac12", "\xBD"}, {"frac34", "\xBE"}, {"iquest", "\xBF"}, {"Agrave", "\xC0"},
    {"Aacute", "\xC1"}, {"Acirc", "\xC2"}, {"Atilde", "\xC3"}, {"Auml", "\xC4"}, {"Aring", "\xC5"},
    {"AElig", "\xC6"}, {"Ccedil", "\xC7"}, {"Egrave", "\xC8"}, {"Eacute", "\xC9"}, {"Ecirc", "\xCA"},
    {"Euml", "\xCB"}, {"Igrave", "\xCC"}, {"Iacute", "\xCD"}, {"Icirc", "\xCE"}, {"Iuml", "\xCF"},
    {"ETH", "\xD0"}, {"Dstrok", "D"}, {"Ntilde", "\xD1"}, {"Ograve", "\xD2"}, {"Oacute", "\xD3"},
    {"Ocirc", "\xD4"}, {"Otilde", "\xD5"}, {"Ouml", "\xD6"}, {"times", "\xD7"}, {"Oslash", "\xD8"},
    {"Ugrave", "\xD9"}, {"Uacute", "\xDA"}, {"Ucirc", "\xDB"}, {"Uuml", "\xDC"}, {"Yacute", "\xDD"},
    {"THORN", "\xDE"}, {"szlig", "\xDF"}, {"agrave", "\xE0"}, {"aacute", "\xE1"}, {"acirc", "\xE2"},
    {"atilde", "\xE3"}, {"auml", "\xE4"}, {"aring", "\xE5"}, {"aelig", "\xE6"}, {"ccedil", "\xE7"},
    {"egrave", "\xE8"}, {"eacute", "\xE9"}, {"ecirc", "\xEA"}, {"euml", "\xEB"}, {"igrave", "\xEC"},
    {"iacute", "\xED"}, {"icirc", "\xEE"}, {"iuml", "\xEF"}, {"eth", "\xF0"}, {"ntilde", "\xF1"},
    {"ograve", "\xF2"}, {"oacute", "\xF3"}, {"ocirc", "\xF4"}, {"otilde", "\xF5"}, {"ouml", "\xF6"},
    {"divide", "\xF7"}, {"oslash", "\xF8"}, {"ugrave", "\xF9"}, {"uacute", "\xFA"}, {"ucirc", "\xFB"},
    {"uuml", "\xFC"}, {"yacute", "\xFD"}, {"thorn", "\xFE"}, {"yuml", "\xFF"}, {"amp", "&"},
}};

// Bounds the search for the ";" in DecodeEntities. A longer name added to the table would not be
// found unless this grows with it.
constexpr size_t kLongestEntityName = 6;

struct TagBreak {
    const char* tag;
    const char* replacement;
};

constexpr const char* kHorizontalRule = "\r\n_______________________________\r\n";

// Compared byte for byte: a tag in mixed case or with attributes, such as "<p class=x>", gives no
// line break and is cut out later by RemoveTags.
constexpr std::array<TagBreak, 16> kBreaks{{
    {"<BR>", "\r\n"}, {"<UL>", "\r\n"}, {"<ul>", "\r\n"}, {"<TR>", "\r\n"}, {"<tr>", "\r\n"},
    {"</UL>", "\r\n"}, {"</ul>", "\r\n"}, {"<br>", "\r\n"}, {"<p>", "\r\n"}, {"<P>", "\r\n"},
    {"<div>", "\r\n"}, {"<DIV>", "\r\n"}, {"<li>", "\r\n * "}, {"<LI>", "\r\n * "},
    {"<HR>", kHorizontalRule}, {"<hr>", kHorizontalRule},
}};

// A start written without its ">" also matches a tag that carries attributes. Each pair gets its
// own pass, in this order.
constexpr std::array<std::pair<const char*, const char*>, 5> kDroppedBlocks{{
    {"<style>", "</style>"}, {"<title", "</title>"}, {"<script", "</script>"},
    {"<noscript", "</noscript>"}, {"<!-", "-->"},
}};

// Makes each CR LF a blank and each run of blanks a single one, so "a \r\n  b" gives "a b". Tabs
// and a lone CR or LF stay. The output cannot outgrow the input, so a buffer of the input's size
// is enough.
std::string FoldBlanks(std::string_view text)
{
    std::string out(text.size(), '\0');
    char* to = out.data();
    const char* const begin = to;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            c = ' ';
            ++i;
        }
        // The test against begin keeps to[-1] inside the buffer; a blank at the very start is
        // therefore written.
        if (c == ' ' && to != begin && to[-1] == ' ')
            continue;
        *to++ = c;
    }
    out.resize(static_cast<size_t>(to - begin));
    return out;
}

// Every line-breaking tag of the table replaced in one pass. The tags begin with "<" and
// end at the first ">" after it, and their replacements hold neither, so no two matches
// overlap and no replacement makes a new one: one pass gives what a pass per tag would.
std::string ReplaceBreakTags(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    // pos moves only on a match, so tags not in the table are copied unchanged along with the text
    // around them.
    for (size_t lt = text.find('<'); lt != std::string_view::npos; lt = text.find('<', lt + 1)) {
        const std::string_view rest = text.substr(lt);
        for (const TagBreak& b : kBreaks) {
            if (rest.starts_with(b.tag)) {
                out.append(text, pos, lt - pos);
                out.append(b.replacement);
                pos = lt + std::strlen(b.tag);
                break;
            }
        }
    }
    out.append(text, pos);
    return out;
}

// Cuts from each "<" through the next ">", whatever lies between: "1 < 2 <b>x</b>" gives "1 x". A
// "<" with no ">" after it stays as text.
std::string RemoveTags(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Found once, so the loop can tell cheaply whether a "<" still has a ">" behind it. Without
    // that check a failed find would give npos + 1, which is 0, and send the loop back to the
    // start.
    const size_t lastClose = text.rfind('>');
    size_t pos = 0;
    for (size_t lt = text.find('<'); lt != std::string_view::npos && lastClose != std::string_view::npos
         && lastClose > lt;
         lt = text.find('<', pos)) {
        out.append(text, pos, lt - pos);
        pos = text.find('>', lt) + 1; // exists: lastClose lies after lt
    }
    out.append(text, pos);
    return out;
}

} // namespace

// tagsOnly switches off just the folding, so the source's own blanks and line breaks survive;
// tags, blocks and entities are treated the same either way.
std::string HtmlTagStripper::StripTags(std::string_view html, bool tagsOnly)
{
    // Folding must come before the break tags are replaced, or it would turn the new line breaks
    // back into blanks. The string is a local of its own because the next line takes a view of it.
    const std::string folded = tagsOnly ? std::string() : FoldBlanks(html);
    std::string text = ReplaceBreakTags(tagsOnly ? html : std::string_view(folded));
    // Blocks must go while their tags are still there to mark them; after RemoveTags, script text
    // would remain as ordinary text.
    for (const auto& [start, end] : kDroppedBlocks)
        text = RemoveTagBlocks(text, start, end);
    // Entities come last, so "&lt;b&gt;" ends up as the visible text "<b>" and is not cut out as a
    // tag.
    return DecodeEntities(RemoveTags(text));
}

std::string HtmlTagStripper::RemoveTagBlocks(std::string_view text, std::string_view start, std::string_view end)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t s = AnsiText::FindNoCase(text, start, pos);
        // The search starts one past s, not behind the whole start, because the two may overlap:
        // in "<!-->" the start is at 0 and the end "-->" at 2, and the block is complete.
        const size_t e = s == AnsiText::npos ? AnsiText::npos : AnsiText::FindNoCase(text, end, s + 1);
        // A start with no end after it stops the removal, and everything from pos on is kept.
        if (e == AnsiText::npos)
            break;
        out.append(text, pos, s - pos);
        pos = e + end.size();
    }
    if (pos < text.size())
        out.append(text, pos);
    return out;
}

std::string HtmlTagStripper::DecodeEntities(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (size_t amp; (amp = text.find('&', pos)) != AnsiText::npos;) {
        out.append(text, pos, amp - pos);
        pos = amp + 1;
        // The view ends 8 characters after the start of the entity: "&", up to 6 for the name, and
        // ";", as in "&middot;". A stray "&" therefore costs a short look, not a scan of the whole
        // text.
        const size_t semi = text.substr(0, std::min(text.size(), amp + kLongestEntityName + 2)).find(';', amp + 1);
        const Entity* found = nullptr;
        if (semi != AnsiText::npos) {
            const std::string_view name = text.substr(amp + 1, semi - amp - 1);
            for (const Entity& entity : kEntities)
                if (name == entity.name) {
                    found = &entity;
                    break;
                }
        }
        if (found) {
            out.append(found->replacement);
            pos = semi + 1;
        } else {
            // Only the "&" is written and the scan goes on right behind it, so "&&lt;" gives "&<".
            // Names not in the table, numeric references such as "&#65;" among them, stay as
            // written.
            out.push_back('&');
        }
    }
    out.append(text, std::min(pos, text.size()));
    return out;
}

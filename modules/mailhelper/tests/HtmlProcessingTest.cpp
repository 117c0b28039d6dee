/*
 * Checks the text and HTML conversions used on mail: stripping tags to readable text, turning
 * plain text and addresses into markup, and blocking scripts and remote references. The functions
 * are called independently, each taking a whole string and returning a new one, and most checks
 * compare the complete output, so a stray blank or quote fails. The last test feeds them large,
 * repetitive input, where a search that restarts from the beginning at each step would become very
 * slow.
 */
#include "modules/mailhelper/HtmlReferenceBlocker.h"
#include "modules/mailhelper/HtmlScriptBlocker.h"
#include "modules/mailhelper/HtmlTagStripper.h"
#include "modules/mailhelper/HtmlTextMarkup.h"

#include <gtest/gtest.h>

namespace {

// In the script test, expected is a pattern with placeholders; in the other tables it is the
// literal output.
struct Case {
    const char* input;
    const char* expected;
};

} // namespace

TEST(HtmlTagStripper, ReadableText)
{
    // Source line breaks and indentation collapse to one blank, while BR, LI and HR create their
    // own breaks. Entities are decoded once: &amp;lt; becomes &lt; and must not go on to become <.
    // Named letters turn into single bytes such as \xE9, numeric and unknown entities stay as
    // written, and &laquo; and &raquo; disappear. A < without a closing > is ordinary text.
    const Case cases[] = {
        {"<p>Hello&nbsp;<b>world</b></p>", "\r\nHello world"},
        {"<style>p{}</style><title>T</title>a<!-- c -->b", "ab"},
        {"line\r\n  one<BR>two<li>x<HR>", "line one\r\ntwo\r\n * x\r\n_______________________________\r\n"},
        {"a<b", "a<b"},
        {"&amp;lt; &lt; &eacute; &Eacute; &#233; &bogus; &laquo;x&raquo;", "&lt; < \xE9 \xC9 &#233; &bogus; x"},
        {"<script>alert(1)", "alert(1)"}, // no end tag: only the tags go
        {"<SCRIPT>x</script>y<Br/>z", "yz"},
        {"&", "&"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlTagStripper::StripTags(c.input, false), c.expected) << c.input;
    // With true as the second argument, line breaks and indentation of the source survive; with
    // false the same kind of input collapses to one blank.
    EXPECT_EQ(HtmlTagStripper::StripTags("a\r\n  b", true), "a\r\n  b");
}

TEST(HtmlTextMarkup, Fragment)
{
    // CRLF gets a <BR> in front and a tab becomes two &nbsp;, but a lone LF passes through without
    // a <BR>.
    EXPECT_EQ(HtmlTextMarkup::PlainTextToFragment("a<b & c\r\n\td\ne"), "a&lt;b &amp; c<BR>\r\n&nbsp;&nbsp;d\ne");
}

TEST(HtmlTextMarkup, Links)
{
    // The first address is a prefix of the second, so replacing text without checking where an
    // address ends would damage the longer link. Target numbers follow the scheme, not the
    // position: in the second row http gets 0, https 1 and ftp 2, although ftp comes first. A
    // repeated address shares its number. An address ends before ) or <, and one inside a tag is
    // left alone.
    const Case cases[] = {
        {"see http://ab.com/x and http://ab.com/xyz", "see <A HREF=\"http://ab.com/x\" target=\"_new0\">http://ab.com/x</A>"
                                                      " and <A HREF=\"http://ab.com/xyz\" target=\"_new1\">http://ab.com/xyz</A>"},
        {"ftp://files.org/a https://s.org/b http://p.org/c",
         "<A HREF=\"ftp://files.org/a\" target=\"_new2\">ftp://files.org/a</A> <A HREF=\"https://s.org/b\" "
         "target=\"_new1\">https://s.org/b</A> <A HREF=\"http://p.org/c\" target=\"_new0\">http://p.org/c</A>"},
        {"http://ab", "http://ab"},
        {"(http://ab.com/q)<br>", "(<A HREF=\"http://ab.com/q\" target=\"_new0\">http://ab.com/q</A>)<br>"},
        {"http://ab.com/q<br>x", "<A HREF=\"http://ab.com/q\" target=\"_new0\">http://ab.com/q</A><br>x"},
        {"<html xmlns=\"http://www.w3.org/1999/xhtml\">", "<html xmlns=\"http://www.w3.org/1999/xhtml\">"},
        {"http://a.org/1 http://a.org/1", "<A HREF=\"http://a.org/1\" target=\"_new0\">http://a.org/1</A> "
                                          "<A HREF=\"http://a.org/1\" target=\"_new0\">http://a.org/1</A>"},
        // An https address inside an http one stays part of it.
        {"http://a.org/?u=https://b.org", "<A HREF=\"http://a.org/?u=https://b.org\" target=\"_new0\">"
                                          "http://a.org/?u=https://b.org</A>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlTextMarkup::AddHrefsToUrls(c.input), c.expected) << c.input;
}

TEST(HtmlScriptBlocker, Blocks)
{
    // The markers are compared byte for byte, so a change to the blocker's wording must be
    // repeated here.
    const std::string script = "<!-- SCRIPT_BLOCKED_BY_CALVORO -->";
    const std::string frame = "<!-- IFRAME_BLOCKED_BY_CALVORO -->";
    const Case cases[] = {
        {"a<script>x()</script>b<script>x()</script>c", "a{S}b{S}c"},
        {"<SCRIPT type=x>y</Script >z", "{S}z"},
        {"<iframe src=x></iframe>t", "{F}t"},
        // A stray end tag in front of the first script does not end the blocking.
        {"</script><p><script>evil()</script>", "</script><p>{S}"},
        // A script that never ends is blocked to the end of the text.
        {"ok<script>evil()", "ok{S}"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        std::string expected = c.expected;
        // Ends because the inserted marker does not itself contain {S}. For "a{S}b{S}c" it
        // replaces twice, 3 characters each time, and the third search finds nothing.
        for (size_t p; (p = expected.find("{S}")) != std::string::npos;)
            expected.replace(p, 3, script);
        for (size_t p; (p = expected.find("{F}")) != std::string::npos;)
            expected.replace(p, 3, frame);
        EXPECT_EQ(HtmlScriptBlocker::BlockScripts(c.input), expected) << c.input;
    }
}

TEST(HtmlReferenceBlocker, BlocksRemoteReferencesInAnySpelling)
{
    // The scheme is recognised after decoding: &#104;ttp&colon; reads as http:, and a line break
    // inside it or a blank before it is dropped. Addresses that start with // or two backslashes
    // count as http. The rewritten value is always in double quotes, but the attribute name keeps
    // its spelling. The note goes into alt, joined to an existing one as "NOTE | x"; link and base
    // get none. In the title row, src= is only text inside another attribute's value.
    const Case cases[] = {
        {"<img src='http://a/b.gif'>", "<img alt=\"NOTE\" src=\"http_cv_blocked://a/b.gif\">"},
        {"<img alt=\"x\" src=\"http://a\">", "<img alt=\"NOTE | x\" src=\"http_cv_blocked://a\">"},
        {"<IMG SRC=https://a/p.png>", "<IMG alt=\"NOTE\" SRC=\"https_cv_blocked://a/p.png\">"},
        {"<img Src = \" HTTP://a\">", "<img alt=\"NOTE\" Src=\"http_cv_blocked://a\">"},
        {"<img src=\"&#104;ttp&colon;//a\">", "<img alt=\"NOTE\" src=\"http_cv_blocked://a\">"},
        {"<img src=\"ht\ntp://a\">", "<img alt=\"NOTE\" src=\"http_cv_blocked://a\">"},
        {"<img src=//a/t.gif>", "<img alt=\"NOTE\" src=\"http_cv_blocked://a/t.gif\">"},
        {"<img src=\"\\\\a\\t.gif\">", "<img alt=\"NOTE\" src=\"http_cv_blocked:\\\\a\\t.gif\">"},
        {"<body background=\"http://a/bg.png\">t", "<body alt=\"NOTE\" background=\"http_cv_blocked://a/bg.png\">t"},
        {"<link rel=stylesheet href=\"http://a/s.css\">", "<link rel=stylesheet href=\"http_cv_blocked://a/s.css\">"},
        {"<base HREF=http://a/>", "<base HREF=\"http_cv_blocked://a/\">"},
        {"<param name=movie value=\"http://a/m.swf\">", "<param name=movie alt=\"NOTE\" value=\"http_cv_blocked://a/m.swf\">"},
        // Local and ordinary references stay.
        {"<img src=\"cid:part1\"><a href=\"http://a\" class=\"footer-link\">x</a>",
         "<img src=\"cid:part1\"><a href=\"http://a\" class=\"footer-link\">x</a>"},
        {"<img src=\"data:image/png;base64,AAAA\">", "<img src=\"data:image/png;base64,AAAA\">"},
        {"<p title=\"src=http://x\">t</p>", "<p title=\"src=http://x\">t</p>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlReferenceBlocker::BlockReferences(c.input, "NOTE"), c.expected) << c.input;
}

TEST(HtmlReferenceBlocker, NoteIsQuotedAndEveryTagIsBlocked)
{
    // The note lands inside a double-quoted attribute, so its own quotes must become &quot; or
    // they would end the value early. The three images, two adjacent and one nested, show that
    // blocking does not stop at the first hit.
    const std::string out =
        HtmlReferenceBlocker::BlockReferences("<img src=http://a><img src=http://a><div><img src=http://b></div>", "say \"x\"");
    EXPECT_EQ(out, "<img alt=\"say &quot;x&quot;\" src=\"http_cv_blocked://a\"><img alt=\"say &quot;x&quot;\" "
                   "src=\"http_cv_blocked://a\"><div><img alt=\"say &quot;x&quot;\" src=\"http_cv_blocked://b\"></div>");
}

TEST(HtmlProcessing, DeepNestingAndLargeInputStayLinear)
{
    // 100000 open tags that are never closed: handling that recursed once per level could exhaust
    // the stack. The image comes last, so it is blocked only if the whole input is processed.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<div>";
    deep += "<img src=http://x>";
    EXPECT_NE(HtmlReferenceBlocker::BlockReferences(deep, "n").find("http_cv_blocked://x"), std::string::npos);
    std::string comments;
    for (int i = 0; i < 100000; ++i)
        comments += "<!-- c -->text <script>x</script>";
    // Only "text " survives from each repetition, 5 characters, and 5 * 100000 = 500000.
    EXPECT_EQ(HtmlTagStripper::StripTags(comments, false).size(), 500000u);
    EXPECT_EQ(HtmlScriptBlocker::BlockScripts(comments).find("<script"), std::string::npos);
    std::string urls;
    // Gives 150000 scheme starts in a row with no blank between them, so a scan to the end of the
    // address from each start would be quadratic.
    for (int i = 0; i < 50000; ++i)
        urls += "http://http://http://";
    EXPECT_FALSE(HtmlTextMarkup::AddHrefsToUrls(urls).empty());
}

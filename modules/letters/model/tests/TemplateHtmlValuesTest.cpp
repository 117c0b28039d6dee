// The template HTML layer's values without a document: colours, picture sources and the
// names pictures are stored under.
#include "modules/letters/model/HtmlColor.h"
#include "modules/letters/model/ImageCollection.h"
#include "modules/letters/model/ImageSource.h"

#include <gtest/gtest.h>

namespace {

TEST(Colours, ParseAndFormat)
{
    // A COLORREF keeps blue in its high byte and red in its low one: 0xFF8000 is blue FF, green
    // 80, red 00, hence #0080ff.
    EXPECT_EQ(FormatHtmlColor(0xFF8000), u"#0080ff"_qs);
    struct Case {
        QString text;
        COLORREF expected;
        QString textAfter;
    };
    const Case cases[] = {
        {u"#ff0000"_qs, 0x0000FF, u"ff0000"_qs},
        {u"##00FF00"_qs, 0x00FF00, u"00FF00"_qs},
        {u"red"_qs, 0x123456, u"red"_qs},
        {u""_qs, 0x123456, u""_qs},
        {u"#abc"_qs, 0x00BC0A, u"abc"_qs}, // read as "0abc": red 0x0A, green 0xBC, blue 0
    };
    // The case is copied because ParseHtmlColor also strips the leading # signs from its argument.
    // The preset 0x123456 comes back for "red" and for the empty text, so text it cannot read
    // leaves the colour alone.
    for (Case c : cases) {
        COLORREF color = 0x123456;
        ParseHtmlColor(c.text, color);
        EXPECT_EQ(color, c.expected) << c.textAfter.toStdString();
        EXPECT_EQ(c.text, c.textAfter);
    }
}

TEST(PictureSources, UnescapePathsAndRemoteSources)
{
    EXPECT_EQ(UrlUnescape("a+b%41%2f"), "a bA/");
    // One hex digit at the end still counts, giving byte 4, while a lone percent sign, a zero byte
    // and a pair that is not hex all vanish.
    EXPECT_EQ(UrlUnescape("x%4"), "x\x04");
    EXPECT_EQ(UrlUnescape("x%"), "x");
    EXPECT_EQ(UrlUnescape("%00y%zz"), "y");

    const std::pair<QString, QString> paths[] = {
        {u"file:///home/ala/My%20Pictures/logo%23.gif"_qs, u"/home/ala/My Pictures/logo#.gif"_qs},
        {u"file:///C:/My%20Pictures/logo.gif"_qs, u"C:/My Pictures/logo.gif"_qs},
        {u"images\\a.gif"_qs, u"images/a.gif"_qs},
        {u"/tmp/x.png"_qs, u"/tmp/x.png"_qs},
        {u"file:///home/%C5%BC%C3%B3%C5%82w.png"_qs, u"/home/\u017c\u00f3\u0142w.png"_qs},
    };
    // The pair is copied since ImageUrlToPath rewrites its argument. A home path keeps its leading
    // slash, but a drive path loses it.
    for (auto [source, expected] : paths) {
        ImageUrlToPath(source);
        EXPECT_EQ(source, expected);
    }

    for (const QString& remote : {u"HTTP://example.org/a.gif"_qs, u"https://example.org/a.gif"_qs, u"ftp://h/x"_qs,
                                  u"http_cv_blocked:abc"_qs, u"Gopher://h/x"_qs})
        EXPECT_TRUE(IsRemoteImageSource(remote)) << remote.toStdString();
    // Only a scheme at the start counts, so "https" inside a file name and a drive letter both
    // stay local.
    for (const QString& local : {u"file:///home/a.gif"_qs, u"/tmp/https.gif"_qs, u"C:\\P\\a.gif"_qs, u"a.gif"_qs})
        EXPECT_FALSE(IsRemoteImageSource(local)) << local.toStdString();
}

TEST(PictureSources, CollectionNamesAndImageLists)
{
    ImageCollection images(u"/tmp/work"_qs);
    EXPECT_EQ(images.AddImage(u"C:\\P\\Logo.GIF"_qs), 1);
    // The same path in another case gets its old number back.
    EXPECT_EQ(images.AddImage(u"c:\\p\\logo.gif"_qs), 1);
    EXPECT_EQ(images.AddImage(u"C:\\P\\mask"_qs), 2);
    EXPECT_EQ(images.AddImage(u"/home/a.b/pic"_qs), 3);
    QString name;
    EXPECT_TRUE(images.GetStoredName(u"c:\\p\\LOGO.gif"_qs, name));
    EXPECT_EQ(name, u"CvTmpl_Image1.GIF"_qs);
    images.GetStoredName(u"C:\\P\\mask"_qs, name);
    EXPECT_EQ(name, u"CvTmpl_Image2"_qs);
    images.GetStoredName(u"/home/a.b/pic"_qs, name);
    // The dot belongs to the folder a.b, so the stored name gets no extension.
    EXPECT_EQ(name, u"CvTmpl_Image3"_qs);
    QString path;
    EXPECT_TRUE(images.FindPathByStoredName(u"cvtmpl_image1.gif"_qs, path));
    EXPECT_EQ(path, u"C:\\P\\Logo.GIF"_qs);
    EXPECT_FALSE(images.FindPathByStoredName(u"CvTmpl_Image9.gif"_qs, path));
    EXPECT_EQ(images.GetWorkingFolder(), u"/tmp/work/"_qs);
}

} // namespace

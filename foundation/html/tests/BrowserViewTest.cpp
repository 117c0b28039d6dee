/*
 * Checks what a mail page shown in the browser view may load, run and open. The view tests write a
 * page into a new folder, navigate to it, wait for the load to finish and then look at the local
 * web server's log, the view's address or values fetched by script. The last two tests ask the
 * request filter directly, with no view and no page. One server is shared by the whole suite, so
 * tests that read its log mark it before they navigate.
 */
#include "HtmlTestApp.h"

#include "foundation/html/CWebBrowser2.h"
#include "foundation/html/RemoteContentInterceptor.h"
#include "testsupport/LighttpdServer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace {
// Exists from the suite's set-up to its tear-down and is null outside that time.
LighttpdServer* g_server = nullptr;

class BrowserView : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Comes first because Qt widgets such as the view need an application object before they
        // are created.
        HtmlTest::EnsureApplication();
        g_server = new LighttpdServer();
        ASSERT_TRUE(g_server->Start()) << g_server->LogText();
    }
    static void TearDownTestSuite()
    {
        delete g_server;
        g_server = nullptr;
    }

    // A message that refers to the server every way a page can.
    static QString WritePage(const QString& folder)
    {
        const QString base = QString::fromStdString(g_server->BaseUrl());
        // BASE stands for the server's address and is replaced below. The list mixes plain loads
        // with hints such as preconnect, which may open a connection without sending a request.
        // The last image is relative and so points into the page's own folder.
        QString html = uR"(<!DOCTYPE html><html><head>
<meta http-equiv="refresh" content="0;url=BASE/refresh">
<link rel="stylesheet" href="BASE/style.css">
<link rel="preconnect" href="BASE/">
<link rel="dns-prefetch" href="BASE/">
<link rel="prefetch" href="BASE/prefetch.html">
<link rel="preload" as="image" href="BASE/preload.png">
<style>@import url("BASE/import.css");
@font-face { font-family: Remote; src: url(BASE/font.woff); }
p { font-family: Remote; } div.bg { background: url(BASE/cssbg.png); height: 10px; }</style>
<script src="BASE/script.js"></script>
<script>document.title = "script ran";</script>
</head><body background="BASE/bgattr.png">
<p>Zażółć gęślą jaźń</p><div class="bg"></div>
<img src="BASE/img.png"><img srcset="BASE/srcset.png 1x">
<iframe src="BASE/frame.html"></iframe><object data="BASE/object.html"></object>
<video poster="BASE/poster.png"></video>
<a id="link" href="BASE/clicked.html">link</a>
<img src="local.png">
</body></html>)"_qs;
        html.replace(u"BASE"_qs, base);
        QFile file(folder + u"/message.html"_qs);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html.toUtf8());
        // The file is closed when it goes out of scope here, so the page is completely on disk by
        // the time the caller navigates to it.
        return file.fileName();
    }

    // RunScript works although the page's own scripts do not run, so the title tells whether the
    // page's script has changed it.
    static QString Title(CWebBrowser2& view)
    {
        QVariant title;
        EXPECT_EQ(view.RunScript(u"document.title"_qs, &title), S_OK);
        return title.toString();
    }
};
} // namespace

TEST_F(BrowserView, BlockedMessageNeverReachesTheServerAndRunsNoScript)
{
    CWebBrowser2 view;
    view.resize(640, 480);
    view.show();
    EXPECT_EQ(view.GetReadyState(), CWebBrowser2::Uninitialized);
    // Nothing has been set yet, so this pins blocking as the state a new view starts in.
    EXPECT_TRUE(view.BlockRemoteContent());
    g_server->MarkLogs();
    view.Navigate(WritePage(HtmlTest::NewFolder()));
    ASSERT_TRUE(view.WaitUntilComplete(30000));
    EXPECT_EQ(view.GetReadyState(), CWebBrowser2::Complete);
    // A round trip through the page after the load, so that late loads would have started.
    QVariant text;
    ASSERT_EQ(view.RunScript(u"document.body.innerText"_qs, &text), S_OK);
    EXPECT_TRUE(text.toString().contains(u"Zażółć gęślą jaźń"_qs));
    EXPECT_NE(Title(view), u"script ran"_qs);
    // Still the message: the refresh did not navigate away.
    EXPECT_TRUE(view.url().isLocalFile());
    HtmlTest::SaveScreenshot(&view, u"html_view_blocked"_qs);
    const auto requests = g_server->Requests();
    // The streamed part is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(requests.empty()) << requests.front();
    // Checked besides the requests because a preconnect can open a connection and send nothing,
    // which the request list would not show.
    EXPECT_EQ(g_server->AcceptedConnections(), 0);
}

TEST_F(BrowserView, UnblockedMessageReachesTheServerButStillRunsNoScript)
{
    CWebBrowser2 view;
    view.resize(640, 480);
    view.show();
    // Set before navigating, so that it already holds for the page's first load.
    view.SetBlockRemoteContent(false);
    g_server->MarkLogs();
    view.Navigate(WritePage(HtmlTest::NewFolder()));
    ASSERT_TRUE(view.WaitUntilComplete(30000));
    EXPECT_NE(Title(view), u"script ran"_qs);
    EXPECT_TRUE(view.url().isLocalFile());
    HtmlTest::SaveScreenshot(&view, u"html_view_unblocked"_qs);
    std::string all;
    for (const auto& line : g_server->Requests())
        all += line + "\n";
    // Takes one path for each of several ways to load: an image, a style sheet, a body attribute,
    // a frame and a font named in a style rule.
    for (const char* path : {"/img.png", "/style.css", "/bgattr.png", "/frame.html", "/font.woff"})
        EXPECT_NE(all.find(std::string("GET ") + path), std::string::npos) << path << " in\n" << all;
    EXPECT_GT(g_server->AcceptedConnections(), 0);
}

TEST_F(BrowserView, LinkClickGoesToTheOwner)
{
    CWebBrowser2 view;
    view.show();
    QSignalSpy clicked(&view, &CWebBrowser2::LinkClicked);
    view.Navigate(WritePage(HtmlTest::NewFolder()));
    ASSERT_TRUE(view.WaitUntilComplete(30000));
    ASSERT_EQ(view.RunScript(u"document.getElementById('link').click()"_qs), S_OK);
    // The signal may have arrived while the script ran. Waiting alone would then look for a second
    // one and time out, so the count is tested first.
    ASSERT_TRUE(clicked.count() > 0 || clicked.wait(10000));
    EXPECT_EQ(clicked.first().first().toUrl().path(), u"/clicked.html"_qs);
    EXPECT_TRUE(view.url().isLocalFile());
}

TEST_F(BrowserView, InlinePartsComeFromTheOwner)
{
    const QString path = HtmlTest::NewFolder() + u"/message.html"_qs;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The %40 has to reach the callback decoded as "@". The second id has no part to give, and the
    // third image names no id at all.
    file.write(R"(<html><body><img id="known" src="cid:logo%40calvoro"><img id="missing" src="cid:gone@calvoro">)"
               R"(<img id="empty" src="cid:"></body></html>)");
    // Closed before navigating, so that the view does not read a file whose content is still in
    // the buffer.
    file.close();
    CWebBrowser2 view;
    view.show();
    QStringList asked;
    view.SetInlinePartSource([&](const QString& contentId, QByteArray& contentType, QByteArray& bytes) {
        // Noted before the answer is chosen, so the list also holds ids that are turned down.
        asked.append(contentId);
        if (contentId != u"logo@calvoro")
            return false;
        contentType = "image/png";
        // A 1x1 picture.
        bytes = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
        return true;
    });
    view.Navigate(path);
    ASSERT_TRUE(view.WaitUntilComplete(30000));
    QVariant widths;
    ASSERT_EQ(view.RunScript(u"Array.from(document.images, i => i.complete + ':' + i.naturalWidth).join(' ')"_qs, &widths), S_OK);
    // A width of 1 is the supplied picture. "true:0" means that the image finished loading without
    // a picture, so a missing part neither hangs the page nor shows something else.
    EXPECT_EQ(widths.toString(), u"true:1 true:0 true:0"_qs);
    EXPECT_TRUE(asked.contains(u"logo@calvoro"_qs) && asked.contains(u"gone@calvoro"_qs)) << asked.join(u' ').toStdString();
}

TEST_F(BrowserView, FilesLoadOnlyFromTheViewsFolder)
{
    const QString folder = HtmlTest::NewFolder();
    QDir(folder).mkpath(u"inner"_qs);
    for (const char* name : {"/inner/a.png", "/outside.png"})
        QFile(folder + QString::fromLatin1(name)).open(QIODevice::WriteOnly);
    RemoteContentInterceptor filter;
    filter.SetAllowedFolder(folder + u"/inner"_qs);
    struct Case {
        QUrl url;
        bool allowed;
    };
    // The third address starts with the allowed folder's path but leaves it through "..", so a
    // plain comparison of prefixes would let it pass.
    const Case cases[] = {
        {QUrl::fromLocalFile(folder + u"/inner/a.png"_qs), true},
        {QUrl::fromLocalFile(folder + u"/outside.png"_qs), false},
        {QUrl::fromLocalFile(folder + u"/inner/../outside.png"_qs), false},
        {QUrl(u"file:///etc/passwd"_qs), false},
        {QUrl(u"data:image/png;base64,AAAA"_qs), true},
        {QUrl(u"cid:part1@example"_qs), true},
        {QUrl(u"https://example.com/x.png"_qs), false},
        {QUrl(u"ftp://example.com/x.png"_qs), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filter.Allows(c.url), c.allowed) << c.url.toString().toStdString();
    // Turning blocking off opens web addresses alone; files outside the folder stay refused.
    filter.SetBlocking(false);
    EXPECT_TRUE(filter.Allows(QUrl(u"https://example.com/x.png"_qs)));
    EXPECT_FALSE(filter.Allows(QUrl(u"file:///etc/passwd"_qs)));
}

TEST_F(BrowserView, OnlyPicturesOfTheExceptedAddressPassWhileBlocking)
{
    RemoteContentInterceptor filter;
    // The exception is made of a host with its port and a path that ends in a slash. The slash
    // keeps /CVOnlineX/ out, which shares the letters but is another folder.
    filter.SetImageException(u"online.example:8080"_qs, u"/CVOnline/"_qs);
    struct Case {
        const char16_t* url;
        bool image;
        bool allowed;
    };
    // The host matches in either case, but a missing port, https, a user name in the address or a
    // longer host name that merely starts the same is refused. The third address lies under the
    // right path and fails because it is not asked for as an image.
    const Case cases[] = {
        {u"http://online.example:8080/CVOnline/mailwatch/mailwatch.php?srmid=1", true, true},
        {u"http://ONLINE.example:8080/CVOnline/x.png", true, true},
        {u"http://online.example:8080/CVOnline/frame.html", false, false},
        {u"http://online.example:8080/other/x.png", true, false},
        {u"http://online.example/CVOnline/x.png", true, false},
        {u"https://online.example:8080/CVOnline/x.png", true, false},
        {u"http://online.example.evil.test:8080/CVOnline/x.png", true, false},
        {u"http://user@online.example:8080/CVOnline/x.png", true, false},
        {u"http://online.example:8080/CVOnlineX/x.png", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filter.Allows(QUrl(QString::fromUtf16(c.url)), c.image), c.allowed) << QString::fromUtf16(c.url).toStdString();
    filter.SetImageException(QString(), QString());
    EXPECT_FALSE(filter.HasImageException());
    // The first address passed above, so its refusal now shows that the exception is really gone.
    EXPECT_FALSE(filter.Allows(QUrl(QString::fromUtf16(cases[0].url)), true));
}

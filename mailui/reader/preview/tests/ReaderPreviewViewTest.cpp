// Previews shown in the real engine under the reader's content policy, against the real web
// server of testsupport: while blocking is on nothing reaches the server, whatever the page
// says and whether or not the text blocker ran; unticking the image blocking from the menu
// brings the pictures; no script of a message ever runs. Screenshots of every view go to
// screenshots/ of the build folder.
#include "HtmlTestApp.h"
#include "PreviewFixtures.h"

#include "foundation/RegistryAccess.h"
#include "foundation/html/CWebBrowser2.h"
#include "mailui/reader/preview/ReaderPreview.h"
#include "testsupport/LighttpdServer.h"

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace PreviewTest;

namespace {
LighttpdServer* g_server = nullptr;

QString Base()
{
    return QString::fromStdString(g_server->BaseUrl());
}

// The online server as the live-update list names it: the same web server under another
// name, so that only its tracking pictures are excepted.
QString OnlineServer()
{
    return u"localhost:"_qs + QString::number(g_server->Port());
}

std::string AllRequests()
{
    std::string all;
    for (const auto& line : g_server->Requests())
        all += line + "\n";
    return all;
}

void SetOption(LPCWSTR name, int value)
{
    ASSERT_TRUE(WriteRegInt(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
}

void ClearOption(LPCWSTR name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, name);
        RegCloseKey(key);
    }
}

class ReaderPreviewView : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        HtmlTest::EnsureApplication();
        g_server = new LighttpdServer();
        ASSERT_TRUE(g_server->Start()) << g_server->LogText();
        g_server->PutFile("img.png", "not really a picture");
        Install(OnlineServer());
    }
    static void TearDownTestSuite()
    {
        delete g_server;
        g_server = nullptr;
    }
    void SetUp() override
    {
        for (LPCWSTR name : {u"Block_hotlinked_images", u"Block_scripts", u"Block_CVOnline_images", u"Email_reader_view_type"})
            ClearOption(name);
        view.resize(800, 600);
        view.show();
    }

    // A message that refers to the server every way a page can, and tries to run a script.
    static std::string HostileBody()
    {
        QString html = uR"(<html><head>
<meta http-equiv="refresh" content="0;url=BASE/refresh">
<link rel="stylesheet" href="BASE/style.css">
<link rel="prefetch" href="BASE/prefetch.html">
<link rel="preconnect" href="BASE/"><link rel="dns-prefetch" href="BASE/">
<link rel="preload" as="image" href="BASE/preload.png">
<style>@import url("BASE/import.css"); div.bg { background: url(BASE/cssbg.png); height: 10px; }</style>
<script src="BASE/script.js"></script>
<script>document.title = "script ran"; new Image().src = "BASE/fromscript.png";</script>
</head><body background="BASE/bgattr.png" onload="document.title='onload ran'">
<p>Zaz&#x307;o&#769;&#322;c&#769; & friends</p><div class="bg"></div>
<img src="BASE/img.png"><img srcset="BASE/srcset.png 1x">
<img src="//HOSTPORT/relative.png">
<img src="&#104;&#116;&#116;&#112;&#58;//HOSTPORT/entity.png">
<iframe src="BASE/frame.html"></iframe>
<img src="http://OTHERNAME/CVOnline/not-tracking.png">
</body></html>)"_qs;
        html.replace(u"BASE"_qs, Base());
        html.replace(u"HOSTPORT"_qs, Base().mid(7));
        html.replace(u"OTHERNAME"_qs, Base().mid(7));
        return html.toStdString();
    }

    PreviewResult Show(const std::string& header, const std::string& body, int viewType,
                       const ReaderViewOptions& options, bool ownSent = false)
    {
        folder = HtmlTest::NewFolder();
        WriteParts(folder);
        parts = HtmlParts();
        message = Message(header, body);
        PreviewRequest request;
        request.viewType = viewType;
        request.folder = folder;
        request.message = &message;
        request.attachments = &parts;
        request.ownSentMessage = ownSent;
        const PreviewResult result = BuildPreviewFile(request, options);
        EXPECT_TRUE(result.written);
        ApplyReaderContentPolicy(view);
        g_server->MarkLogs();
        view.Navigate(result.path);
        EXPECT_TRUE(view.WaitUntilComplete(30000));
        // A round trip through the page after the load, so that late loads would have started.
        QVariant text;
        EXPECT_EQ(view.RunScript(u"document.body ? document.body.innerText : ''"_qs, &text), S_OK);
        shownText = text.toString();
        return result;
    }

    // The engine paints a loaded page a little later; the picture must show this page.
    void Screenshot(const QString& name)
    {
        QTest::qWait(400);
        HtmlTest::SaveScreenshot(&view, name);
    }

    QString Title()
    {
        QVariant title;
        EXPECT_EQ(view.RunScript(u"document.title"_qs, &title), S_OK);
        return title.toString();
    }

    CWebBrowser2 view;
    QString folder;
    ReaderAttachments parts;
    MAILDETAILS message;
    QString shownText;
};

const std::string kHtmlOnly = "Content-Type: text/html; charset=utf-8";
} // namespace

TEST_F(ReaderPreviewView, WithDefaultsNothingReachesTheServerEvenPastTheTextBlocker)
{
    // The stored options, and then the text blocker left out: the network layer alone holds.
    ReaderViewOptions bypassed;
    bypassed.blockImages = false;
    bypassed.blockScripts = false;
    for (const ReaderViewOptions& options : {ReaderViewOptions::Load(), bypassed}) {
        SCOPED_TRACE(options.blockImages ? "stored options" : "text blocker bypassed");
        Show(kHtmlOnly, HostileBody(), kViewHtml, options);
        EXPECT_TRUE(shownText.contains(u"friends"_qs)) << shownText.toStdString();
        EXPECT_EQ(Title().contains(u"ran"_qs), false);
        EXPECT_TRUE(view.url().isLocalFile());
        const std::string requests = AllRequests();
        EXPECT_TRUE(requests.empty()) << requests;
        EXPECT_EQ(g_server->AcceptedConnections(), 0);
    }
    Screenshot(u"reader_preview_blocked"_qs);
}

TEST_F(ReaderPreviewView, UntickingImageBlockingBringsThePicturesButNoScript)
{
    SetOption(u"Block_scripts", 0);
    ReaderViewOptions options = ReaderViewOptions::Load();
    ASSERT_TRUE(options.IsChecked(kCommandBlockImages));
    ASSERT_TRUE(options.ApplyMenuCommand(kCommandBlockImages));
    options.StoreViewType();
    Show(kHtmlOnly, HostileBody(), options.viewType, ReaderViewOptions::Load());
    EXPECT_FALSE(view.BlockRemoteContent());
    const std::string requests = AllRequests();
    for (const char* path : {"/img.png", "/srcset.png", "/style.css", "/import.css", "/bgattr.png", "/cssbg.png",
                             "/frame.html", "/entity.png"})
        EXPECT_NE(requests.find(std::string("GET ") + path), std::string::npos) << path << " in\n" << requests;
    EXPECT_EQ(requests.find("script.js"), std::string::npos) << requests;
    EXPECT_EQ(requests.find("fromscript"), std::string::npos) << requests;
    EXPECT_FALSE(Title().contains(u"ran"_qs));
    EXPECT_TRUE(view.url().isLocalFile());
    Screenshot(u"reader_preview_images_shown"_qs);
}

TEST_F(ReaderPreviewView, OnlyTheOnlineServersTrackingPictureIsExcepted)
{
    const std::string body = "<html><body><p>tracked</p><img src=\"http://" + OnlineServer().toStdString() +
        "/CVOnline/mailwatch/mailwatch.php?srmid=7&img=1\"><img src=\"http://" + OnlineServer().toStdString() +
        "/img.png\"><iframe src=\"http://" + OnlineServer().toStdString() + "/CVOnline/frame.html\"></iframe></body></html>";
    Show(kHtmlOnly, body, kViewHtml, ReaderViewOptions::Load());
    const std::vector<std::string> requests = g_server->Requests();
    ASSERT_EQ(requests.size(), 1u) << AllRequests();
    EXPECT_EQ(requests[0].rfind("GET /CVOnline/mailwatch/mailwatch.php?srmid=7", 0), 0u) << requests[0];

    // The user's own sent message does not report itself read.
    Show(kHtmlOnly, body, kViewHtml, ReaderViewOptions::Load(), true);
    EXPECT_TRUE(g_server->Requests().empty()) << AllRequests();

    SetOption(u"Block_CVOnline_images", 1);
    Show(kHtmlOnly, body, kViewHtml, ReaderViewOptions::Load());
    EXPECT_TRUE(g_server->Requests().empty()) << AllRequests();
}

TEST_F(ReaderPreviewView, EveryViewShowsTheMessageAndRawViewsTakeTheMessageCharset)
{
    struct Shown {
        int viewType;
        const char16_t* screenshot;
        const char16_t* expected;
    };
    for (const Shown& s : {Shown{kViewPlainText, u"reader_view_plain_text", u"Zażółć gęślą jaźń"},
                           Shown{kViewHtml, u"reader_view_html", u"Zażółć gęślą jaźń"},
                           Shown{kViewRawText, u"reader_view_raw_text", u"Za=BF=F3=B3=E6"},
                           Shown{kViewRawWithHeaders, u"reader_view_raw_with_headers", u"Subject: Spotkanie"},
                           Shown{kViewWrappedText, u"reader_view_wrapped_text", u"Zażółć gęślą jaźń"}}) {
        SCOPED_TRACE(s.viewType);
        Show(kHtmlHeader, kHtmlBody, s.viewType, ReaderViewOptions::Load());
        EXPECT_TRUE(shownText.contains(QString::fromUtf16(s.expected))) << shownText.toStdString();
        Screenshot(QString::fromUtf16(s.screenshot));
    }

    // An 8-bit body shown raw is read again in the charset the correction asks for, once.
    const std::string raw = "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: 8bit";
    const PreviewResult result = Show(raw, "\xF0\xD2\xC9\xD7\xC5\xD4 \xCD\xC9\xD2\r\n", kViewRawText,
                                      ReaderViewOptions::Load());
    EXPECT_TRUE(result.armCharsetTimer);
    EXPECT_FALSE(view.DocumentCharset().isEmpty());
    ASSERT_TRUE(view.ReloadInCharset(u"koi8-r"_qs));
    ASSERT_TRUE(view.WaitUntilComplete(30000));
    QVariant text;
    ASSERT_EQ(view.RunScript(u"document.body.innerText"_qs, &text), S_OK);
    EXPECT_TRUE(text.toString().contains(u"Привет мир"_qs)) << text.toString().toStdString();
    EXPECT_FALSE(view.ReloadInCharset(u"windows-1251"_qs));

    // A decoded view keeps its own encoding whatever the correction asks for.
    Show(kHtmlHeader, kHtmlBody, kViewPlainText, ReaderViewOptions::Load());
    EXPECT_EQ(view.DocumentCharset().toLower(), u"utf-8"_qs);
    EXPECT_FALSE(view.ReloadInCharset(u"windows-1251"_qs));
    EXPECT_TRUE(shownText.contains(u"Zażółć gęślą jaźń"_qs)) << shownText.toStdString();
}

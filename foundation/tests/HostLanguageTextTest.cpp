// Language texts from the main window for modules without a language file: each request
// finds the window through "HWND" and keeps it until it has gone.
#include "foundation/HostLanguageText.h"
#include "foundation/RegistryAccess.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/LanguageHostWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <thread>

namespace {
const QString kLanguageFile = QStringLiteral(CALVORO_ENGLISH_LAN);

// Preparation runs before every single test here, because the tests publish different window
// handles.
class HostLanguageClient : public testing::Test {
protected:
    void SetUp() override { DialogTest::Prepare(); }
};

// Stores the handle as text, after making sure the key exists. A failed ASSERT leaves just this
// helper, so the calling test would still go on.
void PublishHandle(const QString& value)
{
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    ASSERT_TRUE(WriteRegString(u"HWND", value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
}

TEST_F(HostLanguageClient, WithoutAMainWindowEveryRequestIsEmptyAndSendsNothing)
{
    // The values stand for no window, a number that belongs to no window and text that is no
    // number.
    for (const QString& value : {QStringLiteral("0"), QStringLiteral("987654"), QStringLiteral("not a number")}) {
        PublishHandle(value);
        EXPECT_EQ(HostLanguageText::Get(1540), QString()) << value.toStdString();
        // Without a host even the text after the number is not used as a fallback; the caller gets
        // an empty string.
        EXPECT_EQ(HostLanguageText::TranslateText(QStringLiteral("$1540 CVOnline service")), QString());
        EXPECT_EQ(GetLanguageText(1540), std::string());
        EXPECT_EQ(HostTranslateText("$1540 x"), std::string());
        HostTranslateWindow(1);
    }
}

TEST_F(HostLanguageClient, TheHostAnswersLinesAndReferences)
{
    LanguageHostWindow host(kLanguageFile);
    // The requests run while the array is being built, so they are done before the host's counter
    // is read below. For "$1603 Communication error" the line from the file replaces the text
    // after the number.
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } const cases[] = {
        {"line", GetLanguageText(1540), "CVOnline service"},
        {"line the file lacks", GetLanguageText(9999), ""},
        {"line 0", GetLanguageText(0), ""},
        {"reference", HostTranslateText("$1603 Communication error"), "Communication error. Please try again later!"},
        {"ordinary text", HostTranslateText("Server is working"), "Server is working"},
        {"empty text", HostTranslateText(""), ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.text, test.expected) << test.name;
    // Taken as a difference, since the requests above have already moved the counter. Translating
    // a window costs the host one answer.
    const int before = host.Answered();
    HostTranslateWindow(host.Handle());
    EXPECT_EQ(host.Answered(), before + 1);
}

TEST_F(HostLanguageClient, EachRequestKeepsItsWindowAndFindsTheNextOnItsOwn)
{
    // Held by pointer so that it can be destroyed in the middle of the test while the second
    // window lives on.
    auto first = std::make_unique<LanguageHostWindow>(kLanguageFile);
    // These two calls are made for their side effect: Get and TranslateText each remember the
    // first window.
    HostLanguageText::Get(1540);
    HostLanguageText::TranslateText(QStringLiteral("x"));
    // A second window published while the first lives: the requests that found the first
    // keep it, the one that has not asked yet finds the second.
    LanguageHostWindow second(kLanguageFile);
    const int firstBefore = first->Answered();
    EXPECT_EQ(HostLanguageText::Get(1540), QStringLiteral("CVOnline service"));
    EXPECT_EQ(first->Answered(), firstBefore + 1);
    EXPECT_EQ(second.Answered(), 0);

    // Once the first has gone, each request reads "HWND" again by itself.
    first.reset();
    // Published again after the first window's end, so that "HWND" names the second one whatever
    // the steps before left there.
    second.Publish();
    EXPECT_EQ(HostLanguageText::TranslateText(QStringLiteral("$1540 x")), QStringLiteral("CVOnline service"));
    EXPECT_EQ(second.Answered(), 1);
    EXPECT_EQ(HostLanguageText::Get(1539), QStringLiteral("Please stand by..."));
    EXPECT_EQ(second.Answered(), 2);
}

TEST_F(HostLanguageClient, AWorkerThreadGetsItsTextWhileTheHostThreadRunsEvents)
{
    LanguageHostWindow host(kLanguageFile);
    // Set after the text is written, so a true value also means the text is complete.
    std::atomic<bool> done{false};
    std::string text;
    std::thread worker([&] {
        text = GetLanguageText(1604);
        done = true;
    });
    // This thread owns the host window and has to run events for the worker's request to be
    // answered. Joining first would leave both threads waiting for each other.
    const bool answered = RunEventsUntil([&] { return done.load(); }, 10000);
    // The join comes before the ASSERT, because returning from the test with a joinable thread
    // would terminate the program.
    worker.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(text, "Error detected (code: %d)");
}
} // namespace

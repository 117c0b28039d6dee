// The main window's services to modules, offscreen and in-process: language lines and text
// references, the progress relay, balloons, composer requests and the refusals of a bad
// forwarding request.
#include "foundation/BalloonQueue.h"
#include "foundation/BstrConversion.h"
#include "foundation/CLang.h"
#include "foundation/HostLanguageText.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "modules/clients/ComModuleClients.h"
#include "mail/tests/StoreTestInstall.h"
#include "modules/mailhelper/IEmailHelper.h"
#include "platform/ComRuntime.h"
#include "platform/SafeArray.h"
#include "platform/Bstr.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/SharedMemoryBlock.h"
#include "platform/WindowHandle.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/CTrayArea.h"
#include "foundation/ComposeRequestBlock.h"
#include "shell/ComposerOpener.h"
#include "shell/MailCheckProgressRelay.h"
#include "shell/MobileForwarder.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <cstring>
#include <vector>

namespace {
// Gives a string the caller owns; unless a handler takes it over, the test must free it, or
// TearDown counts a leak.
BSTR Text(const char* text)
{
    return QStringToBstr(QString::fromUtf8(text));
}

// Runs a real main window sheet in this process, records composer requests instead of opening
// composers, and balances the string allocations of each test body. Messages go to Main(), and the
// rules on who frees a text are checked by the counts in TearDown.
class HostMessages : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        DialogService::SetPresenter(&m_presenter);
        m_sheet = std::make_unique<CPropertyAPPLICATION>(CQuillonApp::WindowTitle());
        m_sheet->SetTrayAvailable(true);
        m_sheet->OnInitDialog();
        ComposerOpener::Set([this](const ComposerRequest& request) { m_opened.push_back(request); });
        // Counting starts last and ends first in TearDown, so strings made while the sheet is
        // built or destroyed do not enter it.
        BstrCheckingBegin();
    }
    void TearDown() override
    {
        const BstrCheckReport report = BstrCheckingEnd();
        EXPECT_EQ(report.leaked, 0u);
        EXPECT_EQ(report.badFrees, 0u);
        ComposerOpener::Set(nullptr);
        m_sheet.reset();
        // The queue outlives the test; a balloon left in it could be taken by a later test as its
        // own.
        ClearBalloonQueue();
        DialogService::SetPresenter(nullptr);
        DialogService::SetClosing(false);
    }
    HWND Main() const { return m_sheet->GetSafeHwnd(); }

    ScriptedDialogPresenter m_presenter;
    std::unique_ptr<CPropertyAPPLICATION> m_sheet;
    std::vector<ComposerRequest> m_opened;
};
} // namespace

TEST_F(HostMessages, LanguageLinesAndTextReferences)
{
    const WPARAM beyondLast = WPARAM(GetAppLang().GetMaxId()) + 1;
    struct LineCase {
        WPARAM line;
        const char* expected; // null: the sender's text stays as it was
    };
    const LineCase lines[] = {{1319, "iso-8859-1"}, {45, "ERROR!"}, {beyondLast, nullptr}, {1317, nullptr}};
    for (const LineCase& c : lines) {
        // The handler puts in a new string without freeing the old one, so the second pointer
        // keeps the old one reachable; it is freed once below in either case.
        BSTR untouched = Text("kept");
        BSTR text = untouched;
        EXPECT_EQ(SendMessage(Main(), WM_GET_LANGUAGE_TEXT, c.line, reinterpret_cast<LPARAM>(&text)), 0);
        if (c.expected) {
            EXPECT_NE(text, untouched) << c.line;
            EXPECT_EQ(TakeBstrText(text), QString::fromUtf8(c.expected)) << c.line;
        } else {
            EXPECT_EQ(text, untouched) << c.line;
        }
        SysFreeString(untouched);
    }

    struct ReferenceCase {
        const char* reference;
        const char* expected;
    };
    const ReferenceCase references[] = {
        {"$1319 latin", "iso-8859-1"},
        {"$0045 ERROR", "ERROR!"},
        {"no reference", "no reference"},
    };
    for (const ReferenceCase& c : references) {
        // Unlike above, the sender frees only what comes back, so a handler that replaces the
        // string must free the original.
        BSTR text = Text(c.reference);
        EXPECT_EQ(SendMessage(Main(), WM_TRANSLATE_TEXT, 0, reinterpret_cast<LPARAM>(&text)), 0);
        EXPECT_EQ(TakeBstrText(text), QString::fromUtf8(c.expected)) << c.reference;
    }
    // A text reference beside a non-zero wParam, or no text at all, is left alone.
    BSTR text = Text("$1319 latin");
    BSTR before = text;
    SendMessage(Main(), WM_TRANSLATE_TEXT, 1, reinterpret_cast<LPARAM>(&text));
    EXPECT_EQ(text, before);
    SysFreeString(text);
    BSTR none = nullptr;
    SendMessage(Main(), WM_TRANSLATE_TEXT, 0, reinterpret_cast<LPARAM>(&none));
    EXPECT_EQ(none, nullptr);
}

TEST(MailCheckProgress, HeldWhileThePageHasNoWindow)
{
    // A page of 0 stands for a page without a window. The lParam carries the total or the size of
    // a step; the negative wParam values are the signals named below, and 0 is a plain step.
    struct Step {
        HWND page;
        WPARAM wParam;
        LPARAM lParam;
    };
    using Sent = std::vector<std::pair<intptr_t, LPARAM>>;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Sent sent;
    };
    const WPARAM start = WPARAM(-3), total = WPARAM(-2), done = WPARAM(-1);
    // In the second case 90 is held as total and 10 + 15 = 25 as steps. The first message with a
    // page, a step of 5, is not sent itself; -2 with 90 and 0 with 25 go out instead, and the next
    // step of 1 passes unchanged. Without a held total the 25 is dropped and the 5 goes through.
    // In the last case the total of 60 wipes the earlier 40, leaving 3.
    const Case cases[] = {
        {"relayed as it comes", {{7, start, 0}, {7, total, 90}, {7, 0, 10}, {7, done, 0}},
         {{-3, 0}, {-2, 90}, {0, 10}, {-1, 0}}},
        {"total and steps replayed in place of the first message",
         {{0, total, 90}, {0, 0, 10}, {0, 0, 15}, {7, 0, 5}, {7, 0, 1}},
         {{-2, 90}, {0, 25}, {0, 1}}},
        {"steps without a total are summed, not replayed", {{0, 0, 10}, {0, 0, 15}, {7, 0, 5}}, {{0, 5}}},
        {"done clears the steps, not the total", {{0, total, 90}, {0, 0, 10}, {0, done, 0}, {7, start, 0}},
         {{-2, 90}, {0, 0}}},
        {"a new total restarts the sum", {{0, 0, 40}, {0, total, 60}, {0, 0, 3}, {7, done, 0}}, {{-2, 60}, {0, 3}}},
    };
    for (const Case& c : cases) {
        Sent sent;
        // The relay holds state between messages, so each case gets its own. Held messages must
        // not reach this function at all, as its page is checked to be 7.
        MailCheckProgressRelay relay([&sent](HWND page, WPARAM wParam, LPARAM lParam) {
            EXPECT_EQ(page, 7u);
            sent.emplace_back(intptr_t(wParam), lParam);
        });
        for (const Step& step : c.steps)
            relay.Relay(step.page, step.wParam, step.lParam);
        EXPECT_EQ(sent, c.sent) << c.name;
    }
}

TEST_F(HostMessages, BalloonsThroughTheQueueOrTheModuleFreeTheirTexts)
{
    EXPECT_EQ(SendMessage(Main(), WM_SHOW_BALLOON, 0, 0), -1);
    StoreTestInstall::Prepare();
    // The module shows it through the program's balloons too, without the link.
    for (const BOOL throughModule : {FALSE, TRUE}) {
        SCOPED_TRACE(throughModule);
        BALLOON_INFO atPoint;
        atPoint.title = Text("Reminder");
        atPoint.text = Text("Dentist at 9");
        atPoint.url = Text("https://example.org/");
        atPoint.x = 300;
        atPoint.y = 200;
        atPoint.timeout = 8000;
        atPoint.icon = 32516;
        atPoint.useCommonModule = throughModule;
        // Success moves the three texts to the handler, which sets the members to null; the test
        // frees none of them, and TearDown would report a leak.
        EXPECT_EQ(SendMessage(Main(), WM_SHOW_BALLOON, reinterpret_cast<WPARAM>(&atPoint), 0), 0);
        EXPECT_EQ(atPoint.title, nullptr);
        EXPECT_EQ(atPoint.text, nullptr);
        EXPECT_EQ(atPoint.url, nullptr);
        std::unique_ptr<CBalloonThreadInfo> queued = TakeQueuedBalloon();
        ASSERT_TRUE(queued);
        EXPECT_EQ(queued->title, QStringLiteral("Reminder"));
        EXPECT_EQ(queued->content, QStringLiteral("Dentist at 9"));
        EXPECT_EQ(queued->url, throughModule ? QString() : QStringLiteral("https://example.org/"));
        EXPECT_EQ(QPoint(queued->x, queued->y), QPoint(300, 200));
        EXPECT_EQ(queued->timeoutMs, 8000);
        EXPECT_EQ(queued->icon, 32516);
        EXPECT_EQ(queued->options, 0x1C00u);
        EXPECT_EQ(queued->parent, HWND(0));
    }

    // No point and no window: the balloon points at the program's own icon.
    BALLOON_INFO atIcon;
    atIcon.title = Text("t");
    atIcon.text = Text("x");
    EXPECT_EQ(SendMessage(Main(), WM_SHOW_BALLOON, reinterpret_cast<WPARAM>(&atIcon), 0), 0);
    const std::unique_ptr<CBalloonThreadInfo> queued = TakeQueuedBalloon();
    ASSERT_TRUE(queued);
    const QRect tray = m_sheet->Tray()->Position().GetTrayRect();
    EXPECT_TRUE(tray.adjusted(-1, -1, 1, 1).contains(QPoint(queued->x, queued->y)))
        << queued->x << "," << queued->y;
}

TEST_F(HostMessages, ComposeRequestsReachTheOpener)
{
    EXPECT_EQ(SendMessage(Main(), WM_COMPOSE_MESSAGE, reinterpret_cast<WPARAM>(Text("Hello")),
                          reinterpret_cast<LPARAM>(Text("Greeting"))),
              0);
    EXPECT_EQ(SendMessage(Main(), WM_COMPOSE_HTML_MESSAGE, reinterpret_cast<WPARAM>(Text("<b>Hi</b>")),
                          reinterpret_cast<LPARAM>(Text("Html"))),
              0);
    ASSERT_EQ(m_opened.size(), 2u);
    EXPECT_EQ(m_opened[0].mode, ComposerRequest::Mode::NewMessage);
    EXPECT_EQ(m_opened[0].body, QStringLiteral("Hello"));
    EXPECT_EQ(m_opened[0].subject, QStringLiteral("Greeting"));
    EXPECT_EQ(m_opened[1].mode, ComposerRequest::Mode::HtmlMessage);
    EXPECT_EQ(m_opened[1].body, QStringLiteral("<b>Hi</b>"));

    // Without one of the texts nothing opens and the other text stays the sender's.
    BSTR body = Text("kept");
    // With the subject missing the handler takes nothing; had it freed the body, the read and the
    // free below would hit a released string.
    EXPECT_EQ(SendMessage(Main(), WM_COMPOSE_MESSAGE, reinterpret_cast<WPARAM>(body), 0), 0);
    EXPECT_EQ(BstrToQString(body), QStringLiteral("kept"));
    SysFreeString(body);
    EXPECT_EQ(m_opened.size(), 2u);
}

TEST_F(HostMessages, ComposeRequestBlockIsReadNoFurtherThanItsLength)
{
    // A writer that filled the whole block and left no terminator.
    SharedMemoryBlock block;
    ASSERT_TRUE(block.CreateOrOpen(QString::fromUtf16(COMPOSE_REQUEST_BLOCK_NAME), COMPOSE_REQUEST_BLOCK_SIZE));
    // No byte of the block is zero after these two lines, so only the length limit can end the
    // reading.
    std::memset(block.Data(), 'a', COMPOSE_REQUEST_BLOCK_SIZE);
    std::memcpy(block.Data(), "mailto:", 7);
    EXPECT_TRUE(PostMessage(Main(), WM_COMPOSE_REQUEST, 0, 0));
    // The message is posted, so the block is read only when events run. Waiting here also keeps
    // the second text from overwriting the block before the first has been read.
    ASSERT_TRUE(RunEventsUntil([this] { return !m_opened.empty(); }, 5000));
    EXPECT_EQ(m_opened[0].mode, ComposerRequest::Mode::Mailto);
    EXPECT_EQ(m_opened[0].mailto.size(), qsizetype(ComposeRequestBlock::MAX_TEXT_BYTES));
    EXPECT_TRUE(m_opened[0].mailto.startsWith(QStringLiteral("mailto:aaa")));

    // strcpy writes the terminator, and the rest of the block is still full of a's, so the exact
    // match shows that reading stops there. The single byte E9 must arrive as é, so the text is
    // read as 8-bit characters and not as UTF-8.
    std::strcpy(reinterpret_cast<char*>(block.Data()), "mailto:ann@example.org?subject=Caf\xe9");
    EXPECT_TRUE(PostMessage(Main(), WM_COMPOSE_REQUEST, 0, 0));
    ASSERT_TRUE(RunEventsUntil([this] { return m_opened.size() == 2; }, 5000));
    EXPECT_EQ(m_opened[1].mailto, QStringLiteral("mailto:ann@example.org?subject=Caf\u00e9"));
}

TEST_F(HostMessages, BadForwardingRequestsStayTheSenders)
{
    // Fills the six texts in order; the last two, done and owner, are window handles written as
    // numbers in text.
    auto block = [](const char* done, const char* owner) {
        auto* info = new FORWARD_TO_MOBILE_INFO;
        const char* texts[] = {"me", "body", "subject", "tag", done, owner};
        for (int i = 0; i < FORWARD_TO_MOBILE_INFO::COUNT; ++i)
            info->texts[i] = texts[i] ? Text(texts[i]) : nullptr;
        return info;
    };
    struct Case {
        const char* name;
        FORWARD_TO_MOBILE_INFO* info;
        LPARAM count;
    };
    // Each row breaks one condition and keeps the others: six texts present, a count of 6, and
    // numbers in the last two places.
    const Case cases[] = {
        {"one text missing", block("12", nullptr), 6},
        {"count other than six", block("12", "13"), 5},
        {"handle that is no number", block("12x", "13"), 6},
        {"owner that is no number", block("12", "window"), 6},
    };
    for (const Case& c : cases) {
        // The answer alone does not show who owns the block; the frees below do, since a handler
        // that had freed a text would make them double and raise the bad-free count.
        EXPECT_EQ(SendMessage(Main(), WM_FORWARD_TO_MOBILE, reinterpret_cast<WPARAM>(c.info), c.count), 0) << c.name;
        // Still the sender's: freeing it here must be the only free.
        for (BSTR text : c.info->texts)
            SysFreeString(text);
        delete c.info;
    }
    EXPECT_EQ(SendMessage(Main(), WM_FORWARD_TO_MOBILE, 0, 6), 0);
}

TEST(MobileForwarding, BodyCutToTheLimitKeepsCharactersWhole)
{
    const QString clef = QString::fromUtf16(u"ab\U0001D11Ecd"); // a, b, two units, c, d
    struct Case {
        QString body;
        int limit;
        QString expected;
    };
    // A limit of 0 or below means no cut. For the clef text a limit of 3 would split the pair
    // after its first unit, so the cut moves back to 2 and gives ab; a limit of 4 ends right
    // behind the pair and keeps it.
    const Case cases[] = {
        {QStringLiteral("abcdef"), 0, QStringLiteral("abcdef")},
        {QStringLiteral("abcdef"), 6, QStringLiteral("abcdef")},
        {QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        {clef, 3, QStringLiteral("ab")},
        {clef, 4, clef.left(4)},
        {QStringLiteral("abc"), -5, QStringLiteral("abc")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MobileForwarder::CutToLimit(c.body, c.limit), c.expected) << c.limit;
}

TEST_F(HostMessages, RememberedPageOutOfRangeOpensTheFirst)
{
    CQuillonApp app({QStringLiteral("--start2")});
    for (int remembered : {-3, m_sheet->GetPageCount() + 1}) {
        // Starting from the last page makes index 0 a result of the message and not of the
        // previous round.
        m_sheet->SetActivePage(m_sheet->GetPageCount() - 1);
        app.SetLastPageIndex(remembered);
        SendMessage(Main(), WM_AFTER_INIT, 0, 0);
        EXPECT_EQ(m_sheet->GetActiveIndex(), 0) << remembered;
    }
}

// Run by the test below as another process, the way the start-up program hands over a
// mailto line: the whole block written without a terminator, then the message.
TEST(ComposeRequestWriter, DISABLED_WritesTheBlockAndPosts)
{
    DialogTest::Prepare();
    // The window number comes from the registry, so the writer only finds the window when it
    // shares the settings of the process that started it.
    const auto mainWindow = static_cast<HWND>(ReadRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    ASSERT_NE(mainWindow, 0u);
    ASSERT_FALSE(IsWindowOfThisProcess(mainWindow));
    SharedMemoryBlock block;
    ASSERT_TRUE(block.CreateOrOpen(QString::fromUtf16(COMPOSE_REQUEST_BLOCK_NAME), COMPOSE_REQUEST_BLOCK_SIZE));
    std::memset(block.Data(), 'b', COMPOSE_REQUEST_BLOCK_SIZE);
    std::memcpy(block.Data(), "mailto:", 7);
    ASSERT_TRUE(PostMessage(mainWindow, WM_COMPOSE_REQUEST, 0, 0));
}

TEST_F(HostMessages, ComposeRequestFromAnotherProcess)
{
    ChildProcess writer;
    // Starts this test program again with a filter for the writer only. The second switch is
    // needed because the DISABLED_ prefix keeps the writer out of ordinary runs.
    ASSERT_TRUE(writer.Start({QCoreApplication::applicationFilePath().toStdString(),
                              "--gtest_filter=ComposeRequestWriter.*", "--gtest_also_run_disabled_tests"},
                             TestHome::Root() + "/compose-writer.log"));
    ASSERT_TRUE(RunEventsUntil([this] { return !m_opened.empty(); }, 20000));
    EXPECT_EQ(m_opened[0].mode, ComposerRequest::Mode::Mailto);
    EXPECT_EQ(m_opened[0].mailto, QStringLiteral("mailto:") + QString(ComposeRequestBlock::MAX_TEXT_BYTES - 7, u'b'));
}

TEST_F(HostMessages, FirstRestoreShowsTheWizardThenTheTipAndNoLaterOne)
{
    WriteRegInt(u"Show_cfg_wizard", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"Dont_show_tips_on_startup", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    QStringList shown;
    QTimer closer;
    // Each dialog runs its own modal loop inside the restore, where the timer still fires; it
    // notes the dialog's name and rejects it, as otherwise the loop would not return.
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown << dialog->objectName();
            dialog->reject();
        }
    });
    closer.start(20);
    // A message posted after the restore's own arrives once the restore's has been handled.
    bool handled = false;
    WindowHandle marker([&handled](UINT, WPARAM, LPARAM) {
        handled = true;
        return LRESULT(0);
    });
    for (int restore = 1; restore <= 2; ++restore) {
        handled = false;
        m_sheet->ShowFromTray();
        PostMessage(marker.Handle(), WM_USER, 0, 0);
        ASSERT_TRUE(RunEventsUntil([&handled] { return handled; }, 20000)) << restore;
    }
    // Both restores add to one list, so two names in total mean the second restore showed nothing.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("CConfWizard"), QStringLiteral("CTip")}));
    // The wizard's flag is cleared even though the wizard was rejected, so cancelling does not
    // bring it back.
    EXPECT_EQ(ReadRegInt(u"Show_cfg_wizard", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 0);
}

TEST_F(HostMessages, ConnectionStateShowsOnTheMainIcon)
{
    QSystemTrayIcon& icon = m_sheet->Tray()->MainIcon();
    // The tip is compared with the first 127 characters of the language line, and the check for
    // emptiness keeps an empty tip from matching.
    const QString lost = GetAppLang().GetText(511).left(127);
    ASSERT_FALSE(lost.isEmpty());
    struct Case {
        WPARAM state;
        bool lost;
    };
    // States 0 and 1 both count as lost, 2 does not. Each lost state is followed by 2, so the tip
    // must go away again as well as appear.
    for (const Case& c : {Case{0, true}, Case{2, false}, Case{1, true}, Case{2, false}}) {
        EXPECT_EQ(SendMessage(Main(), WM_SET_CONNECTION_STATE, c.state, 0), 0);
        EXPECT_EQ(icon.toolTip() == lost, c.lost) << c.state;
    }
}

TEST_F(HostMessages, ModuleWindowIsTranslatedThroughItsHandle)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("$0045 ERROR"));
    auto* label = new QLabel(QStringLiteral("$1319 latin"), &dialog);
    WindowHandle named([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    named.SetObject(&dialog);
    HostLanguageText::TranslateWindow(named.Handle());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ERROR!"));
    EXPECT_EQ(label->text(), QStringLiteral("iso-8859-1"));

    // Handles that lead to no widget of this program change nothing and answer 0.
    QDialog other;
    other.setWindowTitle(QStringLiteral("$0045 ERROR"));
    WindowHandle unnamed([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    for (HWND handle : {unnamed.Handle(), HWND(0), named.Handle() + 100000})
        EXPECT_EQ(SendMessage(Main(), WM_TRANSLATE_WINDOW, handle, 0), 0);
    EXPECT_EQ(other.windowTitle(), QStringLiteral("$0045 ERROR"));
}


TEST_F(HostMessages, MailHelperModuleTakesTheMailCharsetOfTheProgramsLanguage)
{
    StoreTestInstall::Prepare();
    // A Central European language file: its mail charset differs from every default.
    const QString language = QString::fromStdString(TestHome::Root()) + QStringLiteral("/Polski.lan");
    QFile file(language);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1319 iso-8859-2\r\n");
    file.close();
    // This replaces the program's language for the whole process; the next SetUp loads the English
    // file again.
    ASSERT_TRUE(GetAppLang().Load(language));

    IEmailHelper* helper = nullptr;
    ASSERT_TRUE(CreateEmailHelperObject(IID_IEmailHelper, reinterpret_cast<void**>(&helper)));
    const char16_t header[] = u"Content-Type: multipart/mixed; boundary=\"mix\"\r\n";
    const char16_t body[] = u"--mix\r\nContent-Type: text/plain\r\n\r\nhi\r\n"
                            u"--mix\r\nContent-Type: application/octet-stream; name=\"=?utf-8?Q?=C5=82=C3=B3d=C5=BA.bin?=\"\r\n"
                            u"Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n--mix--\r\n";
    INT count = 0;
    SAFEARRAY* array = nullptr;
    // The strings created in the call are not freed here, so the helper has to free them, or
    // TearDown counts them.
    EXPECT_EQ(helper->ExtractAttachmentsFromMINEMessage(&count, nullptr, SysAllocString(body), SysAllocString(header),
                                                        0, 0, SysAllocString(u"Saving"), &array),
              S_OK);
    helper->Release();
    CoUninitialize();
    ASSERT_NE(array, nullptr);
    LONG first = 0;
    ATTACHMENT_INFO item{};
    EXPECT_EQ(SafeArrayGetElement(array, &first, &item), S_OK);
    // SafeArrayGetElement has copied the element, and its texts are read and freed after the array
    // is gone, so they belong to the test and not to the array.
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    // "łódź" in ISO-8859-2 (B3 F3 64 BC), one byte per character as the module hands
    // 8-bit text back; without the program's line the name would not convert.
    EXPECT_EQ(BstrToQString(item.m_bstrFileName), QStringLiteral("\u00B3\u00F3d\u00BC.bin"));
    for (BSTR text : {item.m_bstrFileName, item.m_bstrFileType, item.m_bstrContentID, item.m_bstrBoundaryName,
                      item.m_bstrReserved})
        SysFreeString(text);
}

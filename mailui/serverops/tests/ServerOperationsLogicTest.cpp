// Reply subjects, quoted plain text, the network time-out, the responder's decisions, the
// outside reader's file and the page's buttons, marks and check progress,
// without servers.
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CPieProgress.h"
#include "foundation/controls/CResizableSheetNonModal.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/store/MessageFlags.h"
#include "mail/store/MessageLog.h"
#include "mail/tests/StoreTestInstall.h"
#include "mail/worker/GetAccountPassword.h"
#include "mail/accounts/GetNetworkTimeoutMs.h"
#include "mailui/serverops/AutoResponder.h"
#include "mailui/serverops/BuildQuotedPlainText.h"
#include "mailui/serverops/BuildReplySubject.h"
#include "mailui/serverops/PageServerOperations.h"
#include "mailui/CEmailPP.h"
#include "mailui/CListCtrlViewRich.h"
#include "foundation/HostMessages.h"
#include "mailui/tests/EmailPageFixture.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QUrl>

#include <array>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Checks the logic around replies, automatic answers, the outside reader and the page's controls
// with no server in reach. The functions under test take their settings from the registry, the
// shared account list and log files in the temporary folder, so a test first writes what it
// depends on and then calls the function. Message boxes go to a scripted presenter that is
// installed for the length of a test and taken out at its end. Tests of the page build it through
// AccountPage, which fills the shared mail data before the page is activated. That shared state
// outlives a test, hence the clean-up and the fresh names.
class Environment : public testing::Environment {
public:
    // googletest calls this once, ahead of the first test, so the tests can rely on the prepared
    // page fixture and store without preparing them again.
    void SetUp() override
    {
        EmailPageFixture::Prepare();
        // The mail helper module reads the senders' addresses, as in the program.
        StoreTestInstall::Prepare();
    }
};
// The initialiser runs before main, which registers the environment in time for the run.
// googletest owns the object and deletes it; the variable exists only so that the call happens.
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Environment);

// The log functions of the responder take a bare file name, and the tests find the resulting files
// by resolving the same name in this folder.
QString TempFile(const QString& name)
{
    return QDir(QString::fromUtf16(GetTempFilesFolder())).filePath(name);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a comparison
    // with expected content fails in either case.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a received record without a body or server identifier. Header text and parsed fields are
// set independently, which lets a test tell which of the two a function reads.
MAILDETAILS Received(const std::string& header, const QString& from)
{
    MAILDETAILS record;
    record.sRawHeader = header;
    record.sFrom = from;
    record.sFromRaw = from;
    // Subject and date are the same for all these records. The log test finds them again in the
    // line written for a message that has no Message-ID.
    record.sSubject = QStringLiteral("offer");
    record.sDateText = QStringLiteral("Mon, 1 Jan 2024");
    return record;
}

void Pump()
{
    // Handling one event may post another, so several rounds are run. None of them waits, so a
    // timer that is not yet due does not fire.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The page on the tab of its only account, "Alpha", with the given messages.
struct AccountPage {
    explicit AccountPage(const std::vector<MAILDETAILS>& records)
    {
        // The page member is already constructed when this body runs. Accounts come before
        // messages, and both before OnSetActive, so the page is activated with its data in place.
        EmailPageFixture::SetAccounts({QStringLiteral("Alpha")});
        EmailPageFixture::AddMessages(0, records);
        page.resize(900, 500);
        page.show();
        page.OnSetActive();
        Pump();
        // The account tabs start at 1: page 1 of the sheet is account 0, which the button test
        // confirms through SelectedAccount.
        page.Sheet()->SetActivePage(1);
        Pump();
    }
    // Selects the first count rows as whole rows; 0 leaves nothing selected. The list must hold at
    // least count rows.
    void Select(int count)
    {
        CListCtrlViewRich* list = page.CurrentList();
        // Without this the rows of the previous case would stay selected, and going from two rows
        // to one would change nothing.
        list->clearSelection();
        for (int row = 0; row < count; ++row)
            list->selectionModel()->select(list->Model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Works on the shared mail data, the same object the marking test locks and reads directly, so
    // both see one set of records.
    CEmailPP page{TheEmailData()};
};

} // namespace

// The desktop's "open this file": records what the program asked to open.
class RecordingDesktop : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its slot name, so "Open" must stay a slot taking a QUrl. While it is
    // registered, openUrl for a local file ends up here instead of starting a program.
    RecordingDesktop() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    // Qt keeps a pointer to the handler object, so it has to be unregistered before the object is
    // gone.
    ~RecordingDesktop() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened << url; }
};

TEST(ReplySubject, CountsRepliesAndForwards)
{
    struct Case {
        const char* subject;
        bool forward;
        const char* expected;
    };
    // A bare prefix counts as one, so the next is [2], and a number n becomes n+1 up to 999. At
    // 999, or with 0, a negative or an oversized number, or with no text behind the colon, the old
    // prefix is treated as plain text and a new one goes in front. The prefix is matched without
    // regard to case. Replies and forwards are counted apart: forwarding "Re: x" gives "Fw: Re:
    // x", while "Fwd" keeps its own spelling as "Fwd[2]".
    const Case cases[] = {
        {"hello", false, "Re: hello"},
        {"Re: hello", false, "Re[2]: hello"},
        {"RE: x", false, "Re[2]: x"},
        {"Re[2]: hello", false, "Re[3]: hello"},
        {"re[998]: Big", false, "Re[999]: Big"},
        {"Re[999]: hello", false, "Re: Re[999]: hello"},
        {"Re[2]:", false, "Re: Re[2]:"},
        {"Re[0]: x", false, "Re: Re[0]: x"},
        {"Re[-3]: x", false, "Re: Re[-3]: x"},
        {"Re[12345678901234]: x", false, "Re: Re[12345678901234]: x"},
        {"Fwd: x", true, "Fwd[2]: x"},
        {"Fw[4]: x", true, "Fw[5]: x"},
        {"x", true, "Fw: x"},
        {"Re: x", true, "Fw: Re: x"},
        {"", false, "Re: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildReplySubject(QString::fromLatin1(c.subject), c.forward ? TRUE : FALSE),
                  QString::fromLatin1(c.expected))
            << c.subject;
}

TEST(QuotedPlainText, QuotesRepliesAndHeadsForwards)
{
    const QString header = QStringLiteral("From: Annabel <annabel@example.org>\r\nContent-Type: text/plain");
    // The second line ends in a doubled carriage return, which the quoting has to treat as a
    // single line end.
    const QString body = QStringLiteral("line one\r\nline two\r\r\n");
    // An empty setting makes the default cut of three characters apply. It is written explicitly
    // because a value left in the registry would change the prefixes expected below.
    WriteRegString(u"Tweak_no_of_chars_in_repply", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const QString reply = BuildQuotedPlainText(body, header, 2, QStringLiteral("Annabel <annabel@example.org>"),
                                               QString(), QString(), QString());
    // Mode 2 is a reply. The name part "annabel" is cut to "ann", three line breaks leave room for
    // the answer, and the first quoted line has one space more than the others. The empty piece
    // after the last line end gets a prefix as well.
    EXPECT_EQ(reply, QStringLiteral("\r\n\r\n\r\nann>   line one\r\nann>  line two\r\nann>  "));
    // A name one character longer than the cut is kept whole.
    EXPECT_TRUE(BuildQuotedPlainText(body, header, 2, QStringLiteral("anna@example.org"), QString(), QString(), QString())
                    .contains(QStringLiteral("\r\nanna>  line two")));
    // A sender without an address gives no name to quote with, so the prefix shrinks to a bare
    // ">".
    EXPECT_TRUE(BuildQuotedPlainText(body, header, 2, QStringLiteral("no address"), QString(), QString(), QString())
                    .contains(QStringLiteral("\r\n>  line two")));
    // With a cut of 5, "annabel" has seven characters, more than one above the cut, and becomes
    // "annab".
    WriteRegString(u"Tweak_no_of_chars_in_repply", QStringLiteral("5"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_TRUE(BuildQuotedPlainText(body, header, 2, QStringLiteral("annabel@example.org"), QString(), QString(),
                                     QString())
                    .contains(QStringLiteral("\r\nannab>  line two")));
    // Mode 1 is a forward: the recipient, date and subject arguments, left empty for the replies,
    // now appear in the heading.
    const QString forward = BuildQuotedPlainText(body, header, 1, QStringLiteral("Annabel <annabel@example.org>"),
                                                 QStringLiteral("me@example.org"), QStringLiteral("Mon 1 Jan"),
                                                 QStringLiteral("offer"));
    // The forwarded lines carry no prefix, but the doubled carriage return is still reduced to one
    // line end.
    EXPECT_EQ(forward, QStringLiteral("\r\n----- Original Message -----\r\nFrom: Annabel <annabel@example.org>\r\n"
                                      "Recipient: me@example.org\r\nDate and time: Mon 1 Jan\r\nSubject: offer\r\n\r\n"
                                      "line one\r\nline two\r\n"));
    // Mode 3 adds neither prefix nor heading and leaves just the tidied line ends.
    EXPECT_EQ(BuildQuotedPlainText(body, header, 3, QString(), QString(), QString(), QString()),
              QStringLiteral("line one\r\nline two\r\n"));
}

TEST(NetworkTimeout, NeverBelowFifteenSeconds)
{
    // The setting is in seconds and the result in milliseconds. 15 is the lowest value that passes
    // through, 16 shows that the next one is not rounded, and a negative value ends at the floor
    // too.
    const std::pair<int, int> cases[] = {{10, 15000}, {15, 15000}, {16, 16000}, {30, 30000}, {-5, 15000}};
    for (const auto& [seconds, ms] : cases) {
        // Rewritten between calls, so this also shows that the function reads the setting afresh
        // instead of remembering the first value.
        WriteRegInt(u"_Setup_Email_Network_TimeOut", seconds, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        EXPECT_EQ(GetNetworkTimeoutMs(), ms) << seconds;
    }
}

TEST(AccountPassword, PromptAnsweredOrCancelled)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    EmailAccountSettings account;
    account.sShortName = QStringLiteral("Work");
    account.sEmail = QStringLiteral("me@example.org");
    account.POP3_passwd = QStringLiteral("stored");
    QString password;
    // With prompting off, the stored password is handed out as it is; no answer has been scripted
    // for a box at this point.
    EXPECT_TRUE(GetAccountPassword(account, password));
    EXPECT_EQ(password, QStringLiteral("stored"));
    account.bPromptForPassword = TRUE;
    presenter.AnswerNextPassword(QStringLiteral("typed"));
    EXPECT_TRUE(GetAccountPassword(account, password));
    EXPECT_EQ(password, QStringLiteral("typed"));
    // An empty optional stands for Cancel. The password variable still holds "typed" from the
    // previous call, so the check below shows that a cancelled prompt clears it.
    presenter.AnswerNextPassword(std::nullopt);
    EXPECT_FALSE(GetAccountPassword(account, password));
    EXPECT_TRUE(password.isEmpty());
    // The presenter records a box as kind, title and text joined by bars; the text names the
    // account by short name and address so the user knows which password is wanted.
    EXPECT_EQ(presenter.Shown().first(),
              QStringLiteral("password|E-mail checker|Enter password for account: Work [me@example.org]"));
    // The presenter is a local object, so the service must let go of it before the test returns.
    DialogService::SetPresenter(nullptr);
}

TEST(AutoResponse, AutomatedMailIsRecognised)
{
    struct Case {
        const char* header;
        const char* from;
        bool automated;
    };
    // Sets header fields that mark mail sent by programs against the same fields with harmless
    // values: "Auto-Submitted: no", "Precedence: first-class" and a filled Return-Path must not
    // count. An empty Return-Path is the mark of a delivery report. "Junk" with a capital shows
    // that the value is compared without regard to case.
    const Case cases[] = {
        {"From: a@x.org\r\nAuto-Submitted: auto-replied", "a@x.org", true},
        {"From: a@x.org\r\nAuto-Submitted: auto-generated", "a@x.org", true},
        {"From: a@x.org\r\nAuto-Submitted: no", "a@x.org", false},
        {"From: a@x.org\r\nPrecedence: bulk", "a@x.org", true},
        {"From: a@x.org\r\nPrecedence: Junk", "a@x.org", true},
        {"From: a@x.org\r\nPrecedence: list", "a@x.org", true},
        {"From: a@x.org\r\nPrecedence: first-class", "a@x.org", false},
        {"Return-Path: <>\r\nFrom: a@x.org", "a@x.org", true},
        {"Return-Path: <a@x.org>\r\nFrom: a@x.org", "a@x.org", false},
        {"From: Mail Delivery System <MAILER-DAEMON@x.org>", "MAILER-DAEMON@x.org", true},
        {"From: Ann <ann@x.org>\r\nSubject: hi", "ann@x.org", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAutomatedMessage(Received(c.header, QString::fromLatin1(c.from))), c.automated) << c.header;
}

TEST(AutoResponse, LogsKeepMessagesAndWholeSenders)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    // The checks below write to these logs as they test. A line left by an earlier run would turn
    // the first answer into TRUE.
    QFile::remove(TempFile(QStringLiteral("t_answered.log")));
    QFile::remove(TempFile(QStringLiteral("t_senders.log")));
    const MAILDETAILS first = Received("From: ann@x.org\r\nMessage-ID: <One@x.org>\r\nSubject: a", "ann@x.org");
    // Asking also records: the first call finds nothing and writes the identifier, so the same
    // question right after it is answered TRUE.
    EXPECT_FALSE(IsAlreadyAnswered(first, QStringLiteral("t_answered.log")));
    EXPECT_TRUE(IsAlreadyAnswered(first, QStringLiteral("t_answered.log")));
    // Field name and identifier are stored in lower case, and the second call added no further
    // line.
    EXPECT_EQ(ReadAll(TempFile(QStringLiteral("t_answered.log"))), QByteArray("message-id: <one@x.org>\r\n"));
    // A field that merely ends in "message-id:" is not the message's identifier.
    const MAILDETAILS other =
        Received("From: bo@x.org\r\nX-Original-Message-ID: <one@x.org>\r\nMessage-ID: <two@x.org>", "bo@x.org");
    EXPECT_FALSE(IsAlreadyAnswered(other, QStringLiteral("t_answered.log")));
    // Without a Message-ID: logged, the user told once, never answered.
    const MAILDETAILS anonymous = Received("From: cy@x.org\r\nSubject: a", "cy@x.org");
    presenter.AnswerNextBox(IDOK);
    // TRUE here means "do not answer", although the message was never seen before: without an
    // identifier a repeat could not be recognised.
    EXPECT_TRUE(IsAlreadyAnswered(anonymous, QStringLiteral("t_answered.log")));
    // The line is made of sender, subject and date from the parsed fields; the header says
    // "Subject: a", while the log shows "offer".
    EXPECT_TRUE(ReadAll(TempFile(QStringLiteral("t_answered.log"))).endsWith("cy@x.org|offer|Mon, 1 Jan 2024\r\n"));
    EXPECT_EQ(presenter.Shown().size(), 1);
    // Another writer's lines count at once; a line cut short by a crash names nothing.
    {
        // The inner scope closes the file, so both lines are on disk before the next check reads
        // the log.
        QFile log(TempFile(QStringLiteral("t_answered.log")));
        ASSERT_TRUE(log.open(QIODevice::Append));
        // The second entry has no line end, the mark of a write that was not completed, and
        // therefore must not count.
        log.write("message-id: <elsewhere@x.org>\r\nmessage-id: <cut@x.org>");
    }
    EXPECT_TRUE(IsAlreadyAnswered(Received("Message-ID: <elsewhere@x.org>", "dee@x.org"), QStringLiteral("t_answered.log")));
    EXPECT_FALSE(IsAlreadyAnswered(Received("Message-ID: <cut@x.org>", "eve@x.org"), QStringLiteral("t_answered.log")));

    // Senders: newest first, whole addresses only.
    EXPECT_FALSE(IsSenderAlreadyAnswered(Received("", "JoAnn@x.org"), QStringLiteral("t_senders.log")));
    EXPECT_FALSE(IsSenderAlreadyAnswered(Received("", "ann@x.org"), QStringLiteral("t_senders.log")));
    EXPECT_TRUE(IsSenderAlreadyAnswered(Received("", "Ann@X.org"), QStringLiteral("t_senders.log")));
    // "a@b" is neither found nor written: the log compared below holds just the other two
    // addresses.
    EXPECT_FALSE(IsSenderAlreadyAnswered(Received("", "a@b"), QStringLiteral("t_senders.log")));
    EXPECT_EQ(ReadAll(TempFile(QStringLiteral("t_senders.log"))), QByteArray("ann@x.org\r\njoann@x.org\r\n"));
    DialogService::SetPresenter(nullptr);
}

TEST(AutoResponse, IgnoreListNamesWholeAddresses)
{
    EmailPageFixture::SetAccounts({QStringLiteral("Alpha")});
    WriteRegInt(u"_AUTO_RESPONDER_ENABLED", 1, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"AUTO_RESPONDER_send_mul_resp_to_one_sender", 1, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    // One entry has a display name and an angle-bracketed address, the other is bare, so both ways
    // of writing the list are covered.
    WriteRegString(u"AUTO_RESPONDER_IGONORE_LIST", QStringLiteral("Ann <ann@x.org>; list@y.org"), EMAIL_ACCOUNTS_KEY,
                   HKEY_CURRENT_USER);
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    struct Case {
        const char* sender;
        bool offered;
    };
    const Case cases[] = {
        {"ann@x.org", false}, {"ANN@X.ORG", false}, {"list@y.org", false},
        {"joann@x.org", true}, {"ann@x.org.evil", true}, {"user0@example.org", false}, // the account's own
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString from = QString::fromLatin1(c.sender);
        // The counter gives each record its own Message-ID. With a shared one, the later cases
        // would be refused as already answered and the ignore list would not be tested.
        MAILDETAILS record = Received(QStringLiteral("From: %1\r\nMessage-ID: <ignore%2@x.org>").arg(from).arg(n++).toStdString(), from);
        // The presenter collects boxes over the whole loop, so a case is judged by whether the
        // number grew, not by its value.
        const qsizetype before = presenter.Shown().size();
        // The question before sending is answered No, so nothing leaves.
        if (c.offered)
            presenter.AnswerNextBox(IDNO);
        AutoResponder::Instance().QueueAutoResponse(record, 0);
        // The responder asks through the dialog service, which this thread serves.
        ASSERT_TRUE(RunEventsUntil([] { return AutoResponder::Instance().WaitUntilIdle(0); }, 10000));
        EXPECT_EQ(presenter.Shown().size() > before, c.offered) << c.sender;
    }
    // A box nobody scripted would mean that a sender on the list was asked about after all.
    EXPECT_EQ(presenter.Unscripted(), 0);
    DialogService::SetPresenter(nullptr);
}

TEST(ExternalReader, WritesAFreshPrivateFileEvenOverAPlantedLink)
{
    RecordingDesktop desktop;
    const QString folder = QString::fromUtf16(GetTempFilesFolder());
    // The program's temporary folder may not exist yet, and the files below are created straight
    // in it.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("_CV_TEMP_MAIL_MESSAGE.EML"));
    const QString victim = QDir(folder).filePath(QStringLiteral("victim.txt"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // A link cannot be created over an existing file, so a message file from an earlier run has to
    // go first.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(victim, path));
    // The byte E9 on its own is not valid UTF-8; it shows that the body is written byte for byte
    // and not converted as text.
    OpenInExternalReader("Subject: hi\r\nFrom: a@x.org", "body \xE9");
    // Writing through the link would have changed this file. It is unchanged, and the path is now
    // a regular file, so the link was replaced.
    EXPECT_EQ(ReadAll(victim), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    // The header comes without its closing blank line; the writer adds the two line ends that
    // separate it from the body.
    EXPECT_EQ(ReadAll(path), QByteArray("Subject: hi\r\nFrom: a@x.org\r\n\r\nbody \xE9"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Only the owner may read or write the file, as it holds a private message in a temporary
    // folder.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0].toLocalFile(), path);
    // A second message replaces the first.
    OpenInExternalReader("Subject: two", "");
    // Shorter than the first message, so leftovers would show. An empty body still gets the
    // separating blank line.
    EXPECT_EQ(ReadAll(path), QByteArray("Subject: two\r\n\r\n"));
}

TEST(PageActions, ButtonsFollowTheSelectionAndTheBusyAccount)
{
    using EmailPageFixture::Message;
    AccountPage shown({Message(QStringLiteral("one"), false), Message(QStringLiteral("two"), false)});
    ASSERT_EQ(shown.page.SelectedAccount(), 0);
    struct Case {
        int selected;
        bool busy;
        bool bodies;
        // Read, Delete, Forward, Bounce, Reply
        std::array<bool, 5> enabled;
    };
    // Without a selection nothing is enabled, and two selected messages on an idle account leave
    // Delete and Bounce. A busy account takes Delete away, because that needs its own connection.
    // In the last case the account does not download bodies, so reading might need the server too
    // and Read goes as well.
    const Case cases[] = {
        {0, false, true, {false, false, false, false, false}},
        {1, false, true, {true, true, true, true, true}},
        {2, false, true, {false, true, false, true, false}},
        {0, true, true, {false, false, false, false, false}},
        {1, true, true, {true, false, true, true, true}},
        {2, true, true, {true, false, false, true, false}},
        {1, true, false, {false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        EmailAccountSettings account;
        ASSERT_TRUE(TheAccountList().GetAccount(0, account));
        account.bDloadBody = c.bodies ? 1 : 0;
        // The changed setting is saved first and then reloaded, since the shared account list
        // takes it from the stored settings.
        ASSERT_TRUE(account.SaveAccountSettings(0));
        TheAccountList().Reload();
        TheAccountList().SetBusy(0, c.busy ? TRUE : FALSE);
        shown.Select(c.selected);
        shown.page.OnUpdateMailButtons();
        // The order follows the enabled array (Read, Delete, Forward, Bounce, Reply), not the size
        // of the numbers, so 1459 stands before 1056.
        const int ids[] = {1052, 1054, 1058, 1459, 1056};
        for (size_t n = 0; n < 5; ++n)
            EXPECT_EQ(shown.page.Button(ids[n])->isEnabled(), c.enabled[n])
                << "button " << ids[n] << " selected " << c.selected << " busy " << c.busy << " bodies " << c.bodies;
    }
    // The account list is shared with later tests, which would otherwise find account 0 busy.
    TheAccountList().SetBusy(0, FALSE);
}

TEST(PageActions, StoredMessagesShowTheStatePicturesOfListedOnes)
{
    // Pictures 0 to 2 are for read messages and 3 to 5 for unread ones: plain, forwarded, replied,
    // with forwarded winning over replied. The bounce marks win over those: bounced gives 6 even
    // with the failure flag set, and a failure alone gives 7 even on a read message. The spam flag
    // has no picture of its own here.
    const std::pair<int32_t, int> cases[] = {
        {MessageFlags::FlagRead, 0},
        {MessageFlags::FlagRead | MessageFlags::FlagForwarded | MessageFlags::FlagReplied, 1},
        {MessageFlags::FlagRead | MessageFlags::FlagReplied, 2},
        {0, 3},
        {MessageFlags::FlagSpam | MessageFlags::FlagForwarded, 4},
        {MessageFlags::FlagReplied, 5},
        {MessageFlags::FlagBounced | MessageFlags::FlagBounceFailed, 6},
        {MessageFlags::FlagRead | MessageFlags::FlagBounceFailed, 7},
    };
    for (const auto& [word, image] : cases) {
        MessageFlags flags;
        flags.SetFlags(word);
        EXPECT_EQ(GetCachedMessageStateImage(flags), image) << word;
    }
}

TEST(PageActions, CheckProgressMovesThePie)
{
    AccountPage shown({});
    CPieProgress* pie = shown.page.Pie();
    // SendMessage returns after the page has handled the message, so the position read next
    // already includes it.
    const auto send = [&](int wParam, LPARAM lParam) {
        SendMessage(shown.page.Handle(), WM_MAILCHECK_PROGRESS, WPARAM(wParam), lParam);
        return pie->GetPos();
    };
    // Code -2 starts a run with a total of 400 and the pie at 0. Code 0 then adds its value: 150,
    // then 300.
    EXPECT_EQ(send(-2, 400), 0);
    EXPECT_EQ(send(0, 150), 150);
    EXPECT_EQ(send(0, 150), 300); // beyond 100: the new total holds
    EXPECT_EQ(send(7, 50), 300);  // not a progress code
    // Code -1 ends the run at 100, from where a further 50 adds nothing; -3 puts the pie back to
    // 0.
    EXPECT_EQ(send(-1, 0), 100);
    EXPECT_EQ(send(0, 50), 100); // full stays full
    EXPECT_EQ(send(-3, 0), 0);
}

TEST(PageActions, MarkingWhatIsMarkedAlreadyWritesNoLogEntry)
{
    using EmailPageFixture::Message;
    MAILDETAILS message = Message(QStringLiteral("one"), false);
    message.sMessageId = QStringLiteral("<marked@x.org>");
    AccountPage shown({message});
    const QString readLog = QStringLiteral("__read_messages.log");
    // Asks the log without changing it. The lock lasts for this call alone, so it is released
    // before the page marks anything.
    const auto logged = [&] {
        std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
        return UpdateMessageLog(TheEmailData().lists[0][0], MessageLogTest, readLog, 50000) != FALSE;
    };
    shown.Select(1);
    shown.page.MarkSelectedMessages(CEmailPP::MARK_READ);
    EXPECT_TRUE(logged());
    // Taken out of the log behind the page's back: a second marking does not write it again.
    {
        std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
        // Record and log now disagree on purpose: the record is still marked read while its entry
        // is missing. Only an unneeded write could bring the entry back.
        ASSERT_TRUE(UpdateMessageLog(TheEmailData().lists[0][0], MessageLogRemove, readLog, 50000));
    }
    shown.page.MarkSelectedMessages(CEmailPP::MARK_READ);
    EXPECT_FALSE(logged());
    // A real change of state, which leaves the record unread; the log had no entry for it at this
    // point.
    shown.page.MarkSelectedMessages(CEmailPP::MARK_UNREAD);
    {
        std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
        // The opposite disagreement: the entry is put back while the record says unread. Marking
        // it unread again must leave the log alone, so the entry survives.
        ASSERT_TRUE(UpdateMessageLog(TheEmailData().lists[0][0], MessageLogAdd, readLog, 50000));
    }
    shown.page.MarkSelectedMessages(CEmailPP::MARK_UNREAD);
    EXPECT_TRUE(logged());
}

#include "ServerOperationsLogicTest.moc"

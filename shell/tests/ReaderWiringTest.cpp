// The reader as the main window opens it: Read on the e-mail page shows the selected
// message, and Next in the reader goes on to the message below it in the page's list.
#include "foundation/CLang.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "mailui/CEmailPP.h"
#include "mailui/CListCtrlViewRich.h"
#include "mailui/reader/CEmailViewMessage.h"
#include "mailui/tests/EmailPageFixture.h"
#include "platform/Clock.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "testsupport/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTimer>

TEST(ReaderWiring, ReadOnTheEmailPageOpensTheReaderAndNextStepsDownTheList)
{
    EmailPageFixture::Prepare();
    WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"APPLICATION_DONT_HIDE", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // The file names the loopback address as its server, so a reader of it is not pointed at an
    // outside host.
    QFile list(QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat2"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[COMMON]\r\nCVO_SERVER=127.0.0.1\r\n");
    list.close();
    EmailPageFixture::SetAccounts({QStringLiteral("Home")});
    std::vector<MAILDETAILS> records;
    for (const char* subject : {"First", "Second"}) {
        // The subject goes into both the record and its raw header. The two subjects must differ,
        // because the poll below tells one shown message from the next by subject alone.
        MAILDETAILS record = EmailPageFixture::Message(QString::fromLatin1(subject), false);
        record.sRawHeader = std::string("From: Sender <sender@example.org>\r\nSubject: ") + subject;
        record.Body.SetText(std::string("The text of ") + subject + "\r\n");
        records.push_back(record);
    }
    EmailPageFixture::AddMessages(0, records);

    CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
    sheet.SetTrayAvailable(true);
    sheet.OnInitDialog();
    sheet.ShowMainWindow();
    CEmailPP& page = *sheet.EmailPage();
    page.RefreshMessageList(TRUE);
    // The list may fill after the refresh returns, so both rows are awaited before one is looked
    // up.
    ASSERT_TRUE(RunEventsUntil([&] { return page.CurrentList() && page.CurrentList()->GetItemCount() == 2; }, 10000));
    const int firstRow = page.RowOfMessage(0, 0);
    ASSERT_GE(firstRow, 0);
    page.CurrentList()->selectionModel()->setCurrentIndex(page.CurrentList()->model()->index(firstRow, 0),
                                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    // Each reader that comes up is looked at once: the first steps on, the second closes.
    QStringList shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* reader = qobject_cast<CEmailViewMessage*>(QApplication::activeModalWidget());
        // A tick is skipped until a reader is up and knows its attachments. It is also skipped
        // while the subject is the one last noted: after Next is clicked, "First" can still be
        // showing, and acting on it again would count it twice.
        if (!reader || !reader->AttachmentsKnown() || (!shown.isEmpty() && shown.back() == reader->m_details.sSubject))
            return;
        shown << reader->m_details.sSubject;
        // Moves the program's clock on by a second before each click or close, without the test
        // having to wait.
        Clock::SetNow(Clock::NowMs() + 1000);
        if (shown.size() == 1)
            reader->Button(1166)->click();
        else
            reader->reject();
    });
    poll.start(20);
    // The poll is already running at this point, because a modal reader can hold this call in its
    // own event loop and only the timer could then work it. The wait that follows ends once both
    // subjects were noted and no modal window is left.
    page.OnReadMessage();
    ASSERT_TRUE(RunEventsUntil([&] { return shown.size() == 2 && !QApplication::activeModalWidget(); }, 30000));
    poll.stop();
    Clock::UseSystemTime();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    sheet.OnOK();
}

/*
 * Drives the mail page and its helpers through dates, column settings, folder choices, tabs,
 * status reports, painting, menus and deletes. A typical page test sets the accounts, fills the
 * shared data behind TheEmailData(), shows a ShownPage on it and then calls handlers or sends
 * WM_ACCOUNT_STATUS, because records changed behind the page reach the list only with a refresh.
 * Server, reply and settings actions go to lambdas in EmailPageCommands that record what was asked
 * for. Settings travel through the registry and time through Clock, which the fixture pins so that
 * the year limits and the refresh window can be stepped by hand.
 */
#include "foundation/BCManagedMenu.h"
#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CResizableSheetNonModal.h"
#include "foundation/controls/ListItemModel.h"
#include "foundation/controls/CPieProgress.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/store/MailFolders.h"
#include "mail/store/MessageLog.h"
#include "mailui/CEmailBrowseFolder.h"
#include "mailui/CEmailPP.h"
#include "mailui/CEmailStat.h"
#include "mailui/EmailColumns.h"
#include "mailui/FolderChoice.h"
#include "mail/store/FormatMessageDate.h"
#include "mailui/MessageCellDelegate.h"
#include "mailui/MessageRowKey.h"
#include "mailui/SenderMenu.h"
#include "mailui/tests/EmailPageFixture.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QKeyEvent>
#include <QSizeGrip>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <mutex>

using namespace EmailPageFixture;

namespace {

// Starts each test from the default columns and a fixed time, because both are state that outlives
// a single test: the columns sit in the registry and the clock is shared by the process.
class EmailPage : public testing::Test {
protected:
    void SetUp() override
    {
        Prepare();
        ToggleEmailColumn(EMAIL_COLUMNS_RESET);
        // Noon on 1 June 2026 decides which mail dates count as sensible: with this clock 31
        // December 2027 is still formatted and 1 January 2028 is not.
        Clock::SetNow(QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
    }
    // Without this the pinned time would stay in force for whatever runs after the test.
    void TearDown() override { Clock::UseSystemTime(); }
};

// Gives noon UTC on 1 June of the year in milliseconds since the epoch, the unit that
// Clock::SetNow takes.
int64_t Ms(int year)
{
    return QDateTime(QDate(year, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
}

// Handles pending events in three passes, so that events posted while earlier ones run, such as
// layout after a show, get their turn too. It does not wait, so a timer that is not yet due stays
// pending.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The texts come in row order, which is the current sort order, so a position found with indexOf
// in the result is also the row number in the list.
QStringList Column(CListCtrlViewRich* list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->GetItemCount(); ++row)
        texts << list->GetItemText(row, column);
    return texts;
}

// A shown page on the all-accounts tab with three accounts: "Alpha", one without a short
// name and "Gamma".
struct ShownPage {
    // The page shows what the shared data and the registry hold at this moment, so a test sets its
    // accounts, messages and remembered tab before it makes this object.
    ShownPage()
    {
        page.resize(900, 500);
        page.show();
        page.OnSetActive();
        Pump();
    }
    CEmailPP page{TheEmailData()};
    // Tab 0 is the one for all accounts and the named accounts follow, so account 0 is usually on
    // tab 1. An account without a short name gets no tab, which shifts those after it.
    QTabWidget* Tabs() const { return page.Sheet()->GetTabControl(); }
};

// The menu as it would show, every command visible.
class MenuProbe : public BCManagedMenu {
public:
    // BuildMenu is made public below, so that a test can fill the menu and build its items without
    // opening it on the screen.
    MenuProbe()
        : BCManagedMenu(QString(), QString(), 3, 20)
    {
    }
    using BCManagedMenu::BuildMenu;
};

// The item of a command anywhere in the menu or its sub-menus.
QAction* FindItem(const QMenu* menu, UINT id)
{
    for (QAction* action : menu->actions()) {
        // An item that opens a sub-menu is searched, not compared itself, and the search goes on
        // with the next item when the sub-menu holds no match.
        if (action->menu() != nullptr) {
            if (QAction* found = FindItem(action->menu(), id))
                return found;
        } else if (!action->isSeparator() && BCMenu::CommandOf(action) == id) {
            return action;
        }
    }
    // Null tells the caller one level up to keep looking; at the top level it means that the id is
    // nowhere in the menu.
    return nullptr;
}

// Replaces the selection with the rows whose subject is in the list. An empty list of subjects
// leaves nothing selected, and two rows with the same subject are both selected.
void SelectRows(CListCtrlViewRich* list, const QStringList& subjects, int subjectColumn)
{
    list->clearSelection();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        if (subjects.contains(list->GetItemText(row, subjectColumn)))
            list->selectionModel()->select(list->Model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// The reference points into the shared list itself, so it shows the changes that page commands
// make, and it must be used before records are added or erased.
const MAILDETAILS& Record(int account, int index)
{
    return TheEmailData().lists[size_t(account)][size_t(index)];
}

} // namespace

TEST_F(EmailPage, FormatsDatesByTypeInAFixedLocaleWithinSensibleYears)
{
    const COleDateTime date(2024, 3, 5, 14, 7, 9);
    // The zone and the one-digit day are there on purpose: a text built from the date reads "05
    // Mar" without a zone, so the two cannot be taken for each other.
    const QString received = QStringLiteral("Tue, 5 Mar 2024 14:07:09 +0100");
    struct Case {
        int type;
        QString text;
        COleDateTime date;
        QString expected;
    };
    // The day is padded with a blank to two places, hence the two spaces before the 5.
    const QString cLong = QStringLiteral("Tue Mar  5 14:07:09 2024");
    // Types 1 to 5 build the text from the date, while 0 and 6 keep the received text; with no
    // received text, type 0 falls back to one built from the date. The upper limit goes by
    // calendar year: with the clock in June 2026, 31 December 2027 passes although it is more than
    // twelve months away. The last row is past the limit and has no received text, so it gets the
    // fallback and not the layout of type 3.
    const Case cases[] = {
        {0, received, date, received},
        {0, QString(), date, QStringLiteral("Tue, 05 Mar 2024 14:07:09")},
        {1, received, date, QStringLiteral("Tue, ") + cLong},
        {2, received, date, QStringLiteral("Tuesday, ") + cLong},
        {3, received, date, cLong + QStringLiteral(", Tue")},
        {4, received, date, cLong + QStringLiteral(", Tuesday")},
        {5, received, date, QStringLiteral("05-03-2024, Tuesday")},
        {6, received, date, received},
        // Mail of 2021 and later follows the setting (the clock says mid-2026).
        {5, received, COleDateTime(2021, 1, 4, 0, 0, 0), QStringLiteral("04-01-2021, Monday")},
        {5, received, COleDateTime(2027, 12, 31, 0, 0, 0), QStringLiteral("31-12-2027, Friday")},
        {5, received, COleDateTime(1990, 1, 1, 0, 0, 0), QStringLiteral("01-01-1990, Monday")},
        // Outside 1990 .. a year after now: as received.
        {5, received, COleDateTime(2028, 1, 1, 0, 0, 0), received},
        {5, received, COleDateTime(1989, 12, 31, 0, 0, 0), received},
        {3, QString(), COleDateTime(9999, 12, 31, 23, 59, 59), QStringLiteral("Fri, 31 Dec 9999 23:59:59")},
    };
    // The type and the year go into the failure message, because several cases share the same
    // received text and would look alike.
    for (const Case& c : cases)
        EXPECT_EQ(FormatMessageDateInLocale(c.text, c.date, c.type, "C"), c.expected) << c.type << " " << c.date.GetYear();
    // An invalid date leaves nothing to build from, so the received text comes back whatever the
    // type, even when it is empty.
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(FormatMessageDateInLocale(QString(), invalid, 2, "C"), QString());
    EXPECT_EQ(FormatMessageDateInLocale(received, invalid, 2, "C"), received);
    // Type -1 means that the type is read from this registry value, so the result must equal that
    // of type 5 in the table.
    ASSERT_TRUE(WriteRegInt(u"Tweak_EMAIL_SHOW_DATE_TYPE", 5, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    EXPECT_EQ(FormatMessageDateInLocale(received, date, -1, "C"), QStringLiteral("05-03-2024, Tuesday"));
    // A value that is not a number counts as no choice, and the received text is shown.
    ASSERT_TRUE(WriteRegString(u"Tweak_EMAIL_SHOW_DATE_TYPE", QStringLiteral("garbage"), CALVORO_MAIN_KEY,
                               HKEY_CURRENT_USER));
    EXPECT_EQ(FormatMessageDateInLocale(received, date, -1, "C"), received);
    // Clock moves on: next year's mail counts as sensible then.
    Clock::SetNow(Ms(2027));
    // The year 2028 was refused above with the clock in 2026; with the clock in 2027 it is the
    // following year and gets the layout of type 5.
    EXPECT_EQ(FormatMessageDateInLocale(received, COleDateTime(2028, 1, 3, 0, 0, 0), 5, "C"),
              QStringLiteral("03-01-2028, Monday"));
}

TEST_F(EmailPage, ColumnHelpersKeepDefaultsTogglesResetsAndWidths)
{
    // Writes one digit for each column with column 0 on the left, so "110011111" means that
    // columns 2 and 3 are hidden and the other seven are shown.
    auto shown = [] {
        QString flags;
        for (int column = 0; column < EMAIL_COLUMN_COUNT; ++column)
            flags += IsEmailColumnShown(column) ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    };
    EXPECT_EQ(shown(), QStringLiteral("110011111"));
    // Toggling each column once must give the exact opposite of the defaults, which shows that no
    // toggle touches a neighbour.
    for (int column = 0; column < EMAIL_COLUMN_COUNT; ++column)
        ToggleEmailColumn(column);
    EXPECT_EQ(shown(), QStringLiteral("001100000"));
    // Columns run from 0 to 8, so neither of these numbers names one, and both must leave the
    // flags as they are.
    ToggleEmailColumn(10);
    ToggleEmailColumn(-1);
    EXPECT_EQ(shown(), QStringLiteral("001100000"));
    ToggleEmailColumn(EMAIL_COLUMNS_RESET);
    EXPECT_EQ(shown(), QStringLiteral("110011111"));
    // Damaged values give the defaults.
    ASSERT_TRUE(WriteRegString(u"EmailCol_3", QStringLiteral("x1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    ASSERT_TRUE(WriteRegString(u"EmailCol_1", QStringLiteral(""), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    // Column 3 is hidden by default and column 1 is shown, so each damaged value has to fall back
    // to the default of its own column and not to one common answer.
    EXPECT_EQ(shown(), QStringLiteral("110011111"));
    ToggleEmailColumn(EMAIL_COLUMNS_RESET);

    // The first width, 22, belongs to the state column and the others follow the shown columns in
    // order: 0, 1, 4, 5, 6, 7 and 8. The first flag adds two columns of 135, one before and one
    // after the last 30; the second flag drops that last 30.
    EXPECT_EQ(BuildDefaultEmailColumnWidths(false, false), (std::vector<int>{22, 50, 120, 225, 50, 30, 135, 30}));
    EXPECT_EQ(BuildDefaultEmailColumnWidths(true, false), (std::vector<int>{22, 50, 120, 225, 50, 30, 135, 135, 30, 135}));
    EXPECT_EQ(BuildDefaultEmailColumnWidths(false, true), (std::vector<int>{22, 50, 120, 225, 50, 30, 135}));
    // With this value at 0 the first flag gives the same seven widths as the second flag alone.
    ASSERT_TRUE(WriteRegDword(u"EmailFolder_CVOSent", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    EXPECT_EQ(BuildDefaultEmailColumnWidths(true, false), (std::vector<int>{22, 50, 120, 225, 50, 30, 135}));
    // Turning on columns 2 and 3 puts their widths, 250 and 120, between the 120 of column 1 and
    // the 225 of column 4.
    ToggleEmailColumn(2);
    ToggleEmailColumn(3);
    EXPECT_EQ(BuildDefaultEmailColumnWidths(false, false),
              (std::vector<int>{22, 50, 120, 250, 120, 225, 50, 30, 135, 30}));
    // The layout for the second flag leaves columns 2 and 3 out even when they are turned on.
    EXPECT_EQ(BuildDefaultEmailColumnWidths(false, true), (std::vector<int>{22, 50, 120, 225, 50, 30, 135}));

    // The menu has no parent that would delete it, so the test owns it.
    std::unique_ptr<QMenu> menu(BuildEmailColumnsMenu(nullptr, 500));
    const QList<QAction*> actions = menu->actions();
    // The nine columns stand at positions 0 to 8 with the ids 500 to 508. The reset item is at
    // position 10 but has the id 509, so beyond the columns an id cannot be worked out from the
    // position.
    ASSERT_EQ(actions.size(), 11);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Account:"));
    // Column 2 is ticked because it was toggled on for the width checks above.
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_EQ(EmailColumnsMenuId(actions[8]), 508);
    EXPECT_EQ(actions[10]->text(), QStringLiteral("Default settings"));
    EXPECT_EQ(EmailColumnsMenuId(actions[10]), 509);
    menu->popup(QPoint(0, 0));
    Pump();
    DialogTest::SaveScreenshot(menu.get(), QStringLiteral("email_columns_menu"));
    menu->close();
}

TEST_F(EmailPage, FolderChoicesMeanTheirIdentifiersInTheActiveLanguage)
{
    // User folders are directories below the mail root whose names start with USER_, so they must
    // exist before Load looks for them.
    ASSERT_TRUE(QDir().mkpath(GetMailRoot() + QStringLiteral("/USER_Drafts")));
    ASSERT_TRUE(QDir().mkpath(GetMailRoot() + QStringLiteral("/USER_Projects")));
    CUserDefMailFolders folders;
    ASSERT_TRUE(folders.Load());
    const QStringList builtIn{"CV_drafts", "CV_sent", "CV_trash", "CV_spam"};
    const QStringList user{"USER_Drafts", "USER_Projects"};
    auto ids = [&](BOOL userFolder, const QString& text) {
        // The list starts with a leftover entry to prove that the call replaces the contents, even
        // when the text matches no folder and the result is empty.
        QStringList out{"stale"};
        GetFolderIdsForChoice(out, userFolder, text, folders);
        return out;
    };
    // Runs the same checks for one language. "Calvoro" is not a parameter, because the root has
    // the same name in both languages and stands for the built-in and the user folders together.
    auto run = [&](const QString& local, const QString& userText, const QString& drafts, const QString& sent,
                   const QString& deleted, const QString& spam) {
        EXPECT_EQ(ids(FALSE, QStringLiteral("Calvoro")), builtIn + user);
        EXPECT_EQ(ids(FALSE, local), builtIn);
        EXPECT_EQ(ids(FALSE, userText), user);
        EXPECT_EQ(ids(FALSE, drafts), QStringList{"CV_drafts"});
        EXPECT_EQ(ids(FALSE, sent), QStringList{"CV_sent"});
        EXPECT_EQ(ids(FALSE, deleted), QStringList{"CV_trash"});
        EXPECT_EQ(ids(FALSE, spam), QStringList{"CV_spam"});
        // The flag settles a clash of names: in English "Drafts" means CV_drafts without it and
        // USER_Drafts with it.
        EXPECT_EQ(ids(TRUE, QStringLiteral("Drafts")), QStringList{"USER_Drafts"});
        EXPECT_EQ(ids(FALSE, QStringLiteral("Elsewhere")), QStringList{});
    };
    run("Local folders", "User-definied folders", "Drafts", "Sent Items", "Deleted Items", "Auto-deleted spam");
    QTemporaryDir dir;
    const QString german = dir.filePath(QStringLiteral("Deutsch.lan"));
    QFile file(german);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Language files are in the language's code page (1252 here).
    file.write("0001://Calvoro language file: Deutsch\r\n1360:Entw\xfcrfe\r\n1361:Lokale Ordner\r\n"
               "1362:Gesendet\r\n1363:Gel\xf6scht\r\n1364:Spam\r\n1378:Eigene Ordner\r\n");
    // Closing writes out what is still buffered, so that Load below reads the complete file.
    file.close();
    ASSERT_TRUE(GetAppLang().Load(german));
    // These are the same words as in the file but in UTF-8: the single byte fc there is the pair
    // c3 bc here. The lookup works only if Load has converted the code page.
    run(QString::fromUtf8("Lokale Ordner"), "Eigene Ordner", QString::fromUtf8("Entw\xc3\xbcrfe"), "Gesendet",
        QString::fromUtf8("Gel\xc3\xb6scht"), "Spam");
    // The English texts mean nothing in the other language.
    EXPECT_EQ(ids(FALSE, QStringLiteral("Sent Items")), QStringList{});
    // The language belongs to the whole process, so the usual file is loaded again for the tests
    // that follow.
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)));
}

TEST_F(EmailPage, ChooserPreviewsInItsBoxAndAcceptsWhenTheCursorLeaves)
{
    ASSERT_TRUE(QDir().mkpath(GetMailRoot() + QStringLiteral("/USER_Drafts")));
    QWidget owner;
    auto* box = new QLineEdit(&owner);
    box->setGeometry(10, 10, 200, 24);
    owner.resize(400, 80);
    owner.show();
    Pump();

    // The box, the position and the current text are set before opening, because the chooser
    // starts on the item that the current text names.
    CEmailBrowseFolder chooser(&owner);
    chooser.SetOwnerBox(box);
    chooser.SetPosition(box->mapToGlobal(QPoint(0, box->height())));
    chooser.SetCurrentText(QStringLiteral("Sent Items"));
    // open() returns at once, unlike exec(), so the test can go on and work with the visible
    // chooser.
    chooser.open();
    Pump();
    ASSERT_NE(chooser.Tree()->currentItem(), nullptr);
    EXPECT_EQ(chooser.Tree()->currentItem()->text(0), QStringLiteral("Sent Items"));
    DialogTest::SaveScreenshot(&chooser, QStringLiteral("email_folder_chooser"));
    // The user's "Drafts" under the user folders: the preview shows it at once.
    QTreeWidgetItem* userFolders = chooser.Tree()->topLevelItem(0)->child(1);
    // Checked first, because the next step takes a child of this node by position and a different
    // tree order would select some other folder.
    ASSERT_EQ(userFolders->text(0), QStringLiteral("User-definied folders"));
    chooser.Tree()->setCurrentItem(userFolders->child(0));
    EXPECT_EQ(box->text(), QStringLiteral("Drafts"));
    // Over the chooser or the box it stays; away from both it accepts, not cancels.
    chooser.CheckCursor(chooser.frameGeometry().center());
    // The positions are passed in directly, so the real mouse pointer plays no part in the result.
    chooser.CheckCursor(box->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(chooser.isVisible());
    // The chooser sits right below the box, so a point 300 pixels beyond its lower right corner is
    // outside both.
    chooser.CheckCursor(chooser.frameGeometry().bottomRight() + QPoint(300, 300));
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    // Starts as FALSE so that the TRUE below must come from GetResult. The flag matters here
    // because a built-in folder is called "Drafts" too.
    BOOL userFolder = FALSE;
    EXPECT_EQ(chooser.GetResult(userFolder), QStringLiteral("Drafts"));
    EXPECT_TRUE(userFolder);
}

TEST_F(EmailPage, TabsCountMessagesAndAnAccountWithoutShortNameShowsOnAllAccounts)
{
    SetAccounts({QStringLiteral("Alpha"), QString(), QStringLiteral("Gamma")});
    // Of the six messages in "Alpha" four are read, which leaves 2 new, and of the four in the
    // unnamed account three are read, which leaves 1 new.
    std::vector<MAILDETAILS> alpha, hidden;
    for (int i = 0; i < 6; ++i)
        alpha.push_back(Message(QStringLiteral("alpha %1").arg(i), i < 4));
    for (int i = 0; i < 4; ++i)
        hidden.push_back(Message(QStringLiteral("hidden %1").arg(i), i < 3));
    AddMessages(0, alpha);
    AddMessages(1, hidden);
    ShownPage shown;
    ASSERT_EQ(shown.Tabs()->count(), 3);
    // The unnamed account is counted here although it has no tab: 2 + 1 new and 6 + 4 in all.
    EXPECT_EQ(shown.Tabs()->tabText(0), QStringLiteral("All accounts  new:3 / all:10"));
    EXPECT_EQ(shown.Tabs()->tabText(1), QStringLiteral("Alpha  2/6"));
    // An account without messages shows just its name, with no counts.
    EXPECT_EQ(shown.Tabs()->tabText(2), QStringLiteral("Gamma"));
    EXPECT_FALSE(shown.Tabs()->tabIcon(1).isNull());
    // The value -1 stands for all accounts together.
    EXPECT_EQ(shown.page.SelectedAccount(), -1);
    ASSERT_NE(shown.page.CurrentList(), nullptr);
    EXPECT_EQ(shown.page.CurrentList()->GetItemCount(), 10);
    EXPECT_EQ(shown.page.Button(1050)->text(), QStringLiteral("&Check all"));
    DialogTest::SaveScreenshot(&shown.page, QStringLiteral("email_page"));

    // The account's tab shows its own rows; the check button checks that account.
    shown.page.Sheet()->SetActivePage(1);
    Pump();
    EXPECT_EQ(shown.page.SelectedAccount(), 0);
    EXPECT_EQ(shown.page.CurrentList()->GetItemCount(), 6);
    EXPECT_EQ(shown.page.Button(1050)->text(), QStringLiteral("&Check this"));
    shown.page.OnCheckNow();
    // The request holds the account's index plus one, so account 0 gives 1. Reading it with
    // exchange also clears it, so the request does not linger in the shared data.
    EXPECT_EQ(TheEmailData().nCheckRequest.exchange(0), 1);
    // The tab is remembered; a damaged remembered value gives the first tab.
    shown.page.Sheet()->SetActivePage(2);
    Pump();
    // The second account has no tab, so tab 2 belongs to account 2. The page must therefore map
    // tabs to accounts and cannot just subtract one.
    EXPECT_EQ(shown.page.SelectedAccount(), 2);
}

TEST_F(EmailPage, LastTabIsRestoredAndDamagedValueGivesTheFirst)
{
    SetAccounts({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    // The stored number is that of the tab, not of the account: 2 opens the tab of "Beta", which
    // is account 1.
    ASSERT_TRUE(WriteRegInt(u"LastSelEmailAccount_inview", 2, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    {
        ShownPage shown;
        EXPECT_EQ(shown.page.Sheet()->GetActiveIndex(), 2);
        EXPECT_EQ(shown.page.SelectedAccount(), 1);
    }
    // The three values are a number past the last tab, a text that is no number and a negative
    // number.
    for (const QString& damaged : {QStringLiteral("77"), QStringLiteral("tab"), QStringLiteral("-4")}) {
        ASSERT_TRUE(WriteRegString(u"LastSelEmailAccount_inview", damaged, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
        // Made anew in each round, after the value is written, so that each page starts from the
        // damaged value.
        ShownPage shown;
        EXPECT_EQ(shown.page.Sheet()->GetActiveIndex(), 0) << damaged.toStdString();
        EXPECT_EQ(shown.page.SelectedAccount(), -1);
    }
}

TEST_F(EmailPage, StatusCodesRefreshRetitleAndMergeBurstsOnTheClock)
{
    SetAccounts({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    AddMessages(0, {Message(QStringLiteral("first"), false)});
    ShownPage shown;
    shown.page.Sheet()->SetActivePage(1);
    Pump();
    CListCtrlViewRich* list = shown.page.CurrentList();
    ASSERT_EQ(list->GetItemCount(), 1);
    // Showing the page may already have refreshed the list, so the counts below are taken relative
    // to this number.
    const int before = shown.page.RefreshCount();

    // Two 112 within 300 ms: one refresh at once, the other when the timer runs out.
    Clock::Advance(1000);
    AddMessages(0, {Message(QStringLiteral("second"), false)});
    // The last argument is the status code; the one before it is the account or, for 202, the
    // percentage. The message is handled before the call returns, so the checks need no Pump.
    SendMessage(shown.page.Handle(), WM_ACCOUNT_STATUS, 0, 112);
    EXPECT_EQ(shown.page.RefreshCount(), before + 1);
    EXPECT_EQ(list->GetItemCount(), 2);
    // Only 120 ms after the refresh, so the next report falls inside the 300 ms window and has to
    // wait.
    Clock::Advance(120);
    AddMessages(0, {Message(QStringLiteral("third"), false)});
    SendMessage(shown.page.Handle(), WM_ACCOUNT_STATUS, 0, 112);
    EXPECT_EQ(shown.page.RefreshCount(), before + 1);
    EXPECT_TRUE(shown.page.IsTimerActive(CEmailPP::NEW_ROWS_TIMER));
    // A report past the window while the merged refresh still waits joins that refresh.
    Clock::Advance(300);
    SendMessage(shown.page.Handle(), WM_ACCOUNT_STATUS, 0, 112);
    EXPECT_EQ(shown.page.RefreshCount(), before + 1);
    // The timer is fired by hand, because moving the test clock does not make a real timer run
    // out.
    shown.page.OnTimer(CEmailPP::NEW_ROWS_TIMER);
    EXPECT_EQ(shown.page.RefreshCount(), before + 2);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_FALSE(shown.page.IsTimerActive(CEmailPP::NEW_ROWS_TIMER));

    // 112 for the account not shown only retitles its tab.
    AddMessages(1, {Message(QStringLiteral("beta"), false)});
    // Steps well past the window, so that a refresh would happen at once if the page took this
    // report for the shown account.
    Clock::Advance(1000);
    SendMessage(shown.page.Handle(), WM_ACCOUNT_STATUS, 1, 112);
    EXPECT_EQ(shown.page.RefreshCount(), before + 2);
    EXPECT_EQ(shown.Tabs()->tabText(2), QStringLiteral("Beta  1/1"));
    EXPECT_FALSE(shown.page.IsTimerActive(CEmailPP::NEW_ROWS_TIMER));

    // 111 refreshes in full (a record the worker dropped disappears); 110 at once.
    {
        std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
        TheEmailData().lists[0].erase(TheEmailData().lists[0].begin());
    }
    SendMessage(shown.page.Handle(), WM_ACCOUNT_STATUS, 0, 111);
    // Three rows become two: a report that only added new rows would have left the erased record
    // in the list.
    EXPECT_EQ(list->GetItemCount(), 2);
    SendMessage(shown.page.Handle(), WM_ACCOUNT_STATUS, 0, 110);
    // One refresh for 111 and one for 110 on top of the earlier two. The clock has not moved
    // between them, so neither code waits for the window.
    EXPECT_EQ(shown.page.RefreshCount(), before + 4);
    SendMessage(shown.page.Handle(), WM_ACCOUNT_STATUS, 57, 202);
    // The bar and the pie show the same percentage, and both have to follow the one message.
    EXPECT_EQ(shown.page.findChild<QProgressBar*>(QStringLiteral("1229"))->value(), 57);
    EXPECT_EQ(shown.page.Pie()->GetPos(), 57);
    // Activation codes: 101 all accounts, n one account.
    SendMessage(shown.page.Handle(), WM_ACCOUNT_STATUS, 0, 101);
    EXPECT_EQ(shown.page.SelectedAccount(), -1);
    // The pointer was taken on the tab of "Alpha" and now counts the rows of all accounts, two
    // from "Alpha" and one from "Beta".
    EXPECT_EQ(list->GetItemCount(), 3);
    SendMessage(shown.page.Handle(), WM_ACCOUNT_STATUS, 0, 1);
    // The code is the account's index, so 1 selects "Beta", which is on tab 2.
    EXPECT_EQ(shown.page.SelectedAccount(), 1);
    // 203: the accounts changed, the tabs are made again.
    SetAccounts({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Delta")});
    SendMessage(shown.page.Handle(), WM_ACCOUNT_STATUS, 0, 203);
    Pump();
    // Three named accounts and the tab for all of them.
    EXPECT_EQ(shown.Tabs()->count(), 4);
}

TEST_F(EmailPage, CellsShowUnknownCountsInlineCountsSizesAndCutTexts)
{
    SetAccounts({QStringLiteral("Alpha")});
    // A size of 1536 bytes divided by 1024 gives the "1.50 kb" expected below.
    MAILDETAILS unknown = Message(QStringLiteral("unknown"), true, 1536);
    // A count of -1 means not known yet and is shown as a question mark, unlike a known count of
    // 0.
    unknown.nAttachments = -1;
    MAILDETAILS counted = Message(QString(5000, QLatin1Char('s')), true, 0);
    // One number holds two counts: the upper 16 bits hold 2 and the lower 16 bits hold 3. The cell
    // shows the lower one unless the inline setting is on.
    counted.nAttachments = (2 << 16) | 3;
    counted.nRating = -7;
    AddMessages(0, {unknown, counted});
    ShownPage shown;
    CListCtrlViewRich* list = shown.page.CurrentList();
    CEmailAccountPage* tab = shown.page.PageOfTab(0);
    // Sorting by size fixes the row order for the checks below: the message of 0 bytes comes
    // first, then the one of 1536.
    list->SortByColumn(tab->ColumnOf(5));
    EXPECT_EQ(Column(list, tab->ColumnOf(5)), (QStringList{"0.00 kb", "1.50 kb"}));
    EXPECT_EQ(Column(list, tab->ColumnOf(6)), (QStringList{"3", "?"}));
    EXPECT_EQ(Column(list, tab->ColumnOf(8)), (QStringList{"-7", "0"}));
    EXPECT_EQ(list->GetItemText(0, tab->ColumnOf(4)).size(), CEmailPP::CELL_LIMIT);
    EXPECT_EQ(list->GetItemText(0, tab->ColumnOf(0)), QStringLiteral("Alpha"));
    // A hidden column has no place in the list, which ColumnOf reports as -1.
    EXPECT_EQ(tab->ColumnOf(2), -1);
    EXPECT_EQ(tab->ColumnOf(3), -1);
    ASSERT_TRUE(WriteRegInt(u"Tweak_ShowInlineAttachments", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    // The cells hold finished texts, so the changed setting shows only after they are filled
    // again.
    shown.page.RefreshMessageList(TRUE);
    list->SortByColumn(tab->ColumnOf(5));
    // This sort may have turned the order round, so the row is looked up by its question mark.
    // With two rows, the exclusive or with 1 gives the other one: 0 becomes 1 and 1 becomes 0.
    EXPECT_EQ(list->GetItemText(Column(list, tab->ColumnOf(6)).indexOf(QStringLiteral("?")) ^ 1, tab->ColumnOf(6)),
              QStringLiteral("2"));
    WriteRegInt(u"Tweak_ShowInlineAttachments", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

TEST_F(EmailPage, StateScoresAndEveryColumnSort)
{
    MAILDETAILS answered = Message(QStringLiteral("a"), true);
    answered.bReplied = answered.bForwarded = 1;
    MAILDETAILS spam = Message(QStringLiteral("b"), false);
    spam.bSpam = 1;
    // A read message scores 100, and replied and forwarded add 6 together. The spam message is
    // unread, so it has only the 50 for spam.
    EXPECT_EQ(CEmailAccountPage::StateScore(answered), 106);
    EXPECT_EQ(CEmailAccountPage::StateScore(spam), 50);
    EXPECT_EQ(GetMessageStateImage(answered), 1);
    // Spam does not change the picture: 3 is also what a plain unread message gets.
    EXPECT_EQ(GetMessageStateImage(spam), 3);

    // Turned on before the page is made, so that its list has a place for each column in the table
    // below.
    ToggleEmailColumn(2);
    ToggleEmailColumn(3);
    SetAccounts({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    std::vector<MAILDETAILS> records;
    const char* subjects[] = {"delta", "alpha", "charlie", "bravo"};
    // The formulas give the four records different values in each of the columns 1 to 8, so those
    // orders have no ties. The sizes, for example, come out as 4000, 12000, 2000 and 1000, and the
    // days as 1, 4, 3 and 2.
    for (int i = 0; i < 4; ++i) {
        MAILDETAILS record = Message(QString::fromLatin1(subjects[i]), i % 2 == 0, 1000 * (4 - i) + (i == 1 ? 9000 : 0),
                                     1 + (i * 7) % 4);
        record.sSenderName = QStringLiteral("S%1").arg(3 - i);
        record.sFrom = QStringLiteral("F%1").arg((i + 2) % 4);
        record.sFromRaw = QStringLiteral("<m%1@x.org>").arg((i + 1) % 4);
        // The rating 100 among one-digit ratings shows whether the column compares numbers, since
        // as text "100" would come before "6".
        record.nRating = (i == 2) ? 100 : 9 - i;
        record.nAttachments = (i * 3) % 4;
        records.push_back(record);
    }
    // Two records in each account make ties in the account column, which show that the sort keeps
    // the earlier order of equal rows.
    AddMessages(0, {records[0], records[1]});
    AddMessages(1, {records[2], records[3]});
    ShownPage shown;
    CListCtrlViewRich* list = shown.page.CurrentList();
    CEmailAccountPage* tab = shown.page.PageOfTab(0);
    // Subjects are unique, so they identify the rows whichever column was sorted.
    auto subjectsInOrder = [&] { return Column(list, tab->ColumnOf(4)).join(QLatin1Char(',')); };
    struct Sort {
        int column; // -1 the state column
        QString ascending;
    };
    const Sort sorts[] = {
        {-1, "alpha,bravo,delta,charlie"},  // unread (0) first, then read (100)
        {0, "delta,alpha,charlie,bravo"},   // Alpha, Alpha, Beta, Beta (stable)
        {1, "bravo,charlie,alpha,delta"},   // S0..S3
        {2, "charlie,bravo,delta,alpha"},   // F0..F3
        {3, "bravo,delta,alpha,charlie"},   // m0..m3
        {4, "alpha,bravo,charlie,delta"},
        {5, "bravo,charlie,delta,alpha"},   // 1000, 2000, 4000, 12000
        {6, "delta,bravo,charlie,alpha"},   // 0, 3, 2, 1 attachments
        {7, "delta,bravo,charlie,alpha"},   // days 1, 4, 3, 2
        {8, "bravo,alpha,delta,charlie"},   // 6, 8, 9, 100 as numbers
    };
    for (const Sort& sort : sorts) {
        // The state column has no number among the optional columns; it is always the first one in
        // the list.
        const int column = sort.column < 0 ? 0 : tab->ColumnOf(sort.column);
        ASSERT_GE(column, 0);
        list->SortByColumn(column);
        // Sorting by the column that is already sorted turns the direction round, so a second call
        // is made if the first one ended up descending.
        if (!list->GetSortDirection(column))
            list->SortByColumn(column);
        EXPECT_EQ(subjectsInOrder(), sort.ascending) << "column " << sort.column;
        // One more call on the same column gives the descending order.
        list->SortByColumn(column);
        QStringList reversed = sort.ascending.split(QLatin1Char(','));
        std::reverse(reversed.begin(), reversed.end());
        if (sort.column > 0) { // ties in the state and account columns keep their earlier order
            EXPECT_EQ(subjectsInOrder(), reversed.join(QLatin1Char(','))) << "column " << sort.column << " descending";
        }
    }
}

TEST_F(EmailPage, KeysNameTheirMessagesAndAStaleKeyRefreshesAndActsOnNothing)
{
    // The indexes lie on both sides of 65536 and go up to the largest int, so a key that kept only
    // 16 bits of the index would fail here.
    for (int index : {0, 1, 65535, 65536, 70000, 0x7FFFFFFF}) {
        for (int account : {0, 1, 99}) {
            const LPARAM key = MakeMessageRowKey(account, index);
            EXPECT_EQ(MessageRowAccount(key), account);
            EXPECT_EQ(MessageRowIndex(key), index);
        }
    }
    // With an index cut to 16 bits, 65541 would become 5, and a command on one message would act
    // on the other.
    EXPECT_NE(MakeMessageRowKey(0, 65536 + 5), MakeMessageRowKey(0, 5));

    SetAccounts({QStringLiteral("Alpha")});
    AddMessages(0, {Message(QStringLiteral("keep"), true), Message(QStringLiteral("gone"), true)});
    ShownPage shown;
    int reads = 0;
    EmailPageCommands commands;
    // Stands in for reading a message. It counts the calls and checks that the account and index
    // taken from the row's key lead to the selected message.
    commands.read = [&](int account, int index) {
        ++reads;
        EXPECT_EQ(TheEmailData().lists[size_t(account)][size_t(index)].sSubject, QStringLiteral("gone"));
    };
    shown.page.SetCommands(commands);
    CListCtrlViewRich* list = shown.page.CurrentList();
    CEmailAccountPage* tab = shown.page.PageOfTab(0);
    int goneRow = Column(list, tab->ColumnOf(4)).indexOf(QStringLiteral("gone"));
    list->selectRow(goneRow);
    shown.page.OnReadMessage();
    EXPECT_EQ(reads, 1);
    {
        std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
        // Erased without telling the page, so the list still has a row whose key points past the
        // end of the records.
        TheEmailData().lists[0].pop_back();
    }
    list->selectRow(Column(list, tab->ColumnOf(4)).indexOf(QStringLiteral("gone")));
    const int refreshes = shown.page.RefreshCount();
    shown.page.OnReadMessage();
    // The key is checked before the command runs, so the count stays at 1; the page refreshes
    // instead, and the dead row goes away.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(shown.page.RefreshCount(), refreshes + 1);
    EXPECT_EQ(list->GetItemCount(), 1);
}

TEST_F(EmailPage, RowsPaintHeavyUnreadWarningSpamAndEllipsis)
{
    SetAccounts({QStringLiteral("Alpha")});
    MAILDETAILS spam = Message(QStringLiteral("spam"), true);
    spam.bSpam = 1;
    AddMessages(0, {Message(QStringLiteral("unread"), false), Message(QStringLiteral("read"), true), spam});
    ShownPage shown;
    CListCtrlViewRich* list = shown.page.CurrentList();
    CEmailAccountPage* tab = shown.page.PageOfTab(0);
    list->SortByColumn(tab->ColumnOf(4));
    // The checks below use fixed row numbers, so the order must be ascending whatever direction
    // the first call gave.
    if (!list->GetSortDirection(tab->ColumnOf(4)))
        list->SortByColumn(tab->ColumnOf(4));
    ASSERT_EQ(Column(list, tab->ColumnOf(4)), (QStringList{"read", "spam", "unread"}));
    EXPECT_FALSE(list->StateOfRow(0).unread);
    EXPECT_TRUE(list->StateOfRow(1).spam);
    EXPECT_TRUE(list->StateOfRow(2).unread);
    // The image is as large as the viewport, so cell rectangles from visualRect can be used
    // directly as pixel positions.
    QImage image(list->viewport()->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    list->viewport()->render(&image);
    image.save(QStringLiteral("screenshots/email_rows.png"));
    // The spam row's subject cell holds the warning colour; the read row's does not.
    auto hasColour = [&](int row, QRgb colour) {
        const QRect cell = list->visualRect(list->Model()->index(row, tab->ColumnOf(4)));
        // One matching pixel is enough. The mask drops the alpha byte, so only red, green and blue
        // are compared.
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                    return true;
        return false;
    };
    EXPECT_TRUE(hasColour(1, MessageCellDelegate::SPAM_COLOUR));
    EXPECT_FALSE(hasColour(0, MessageCellDelegate::SPAM_COLOUR));
    // The unread row's subject is heavier: more ink than the same width of the read row.
    auto ink = [&](int row) {
        const QRect cell = list->visualRect(list->Model()->index(row, tab->ColumnOf(4)));
        // Counts the pixels darker than middle grey, so faint smoothing at the letter edges adds
        // nothing.
        int dark = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    // Compares with a factor of 1.25 in whole numbers: if "read" has 400 dark pixels, "unread"
    // needs more than 500.
    EXPECT_GT(ink(2) * 4, ink(0) * 5); // "unread" has two more letters; a heavy face adds more

    // A text that does not fit ends in " ... " 16 pixels before the cell's right edge.
    QImage narrow(200, 20, QImage::Format_ARGB32);
    narrow.fill(Qt::white);
    QPainter painter(&narrow);
    painter.setPen(Qt::black);
    painter.setBackground(Qt::white);
    const QFontMetrics metrics(painter.font());
    // QRect::right() is the left side plus the width minus one, so the last column inside the clip
    // is 199 - RIGHT_MARGIN and right() + 1 is the first one outside.
    const QRect clip(1, 0, 200 - 1 - CListCtrlViewRich::RIGHT_MARGIN, 20);
    MessageCellDelegate::DrawCellText(&painter, metrics, 5, clip.right() + 1, 2, QString(200, QLatin1Char('W')),
                                      Qt::AlignLeft, clip);
    // Painting is finished before the pixels are read.
    painter.end();
    // The dots region: white gaps between dots, unlike a run of W's.
    int whiteColumns = 0;
    // A column counts as white only when all of its 20 pixels are nearly white, so a single stroke
    // of a letter rules it out.
    for (int x = 200 - 16; x < clip.right(); ++x) {
        bool white = true;
        for (int y = 0; y < 20; ++y)
            white = white && qGray(narrow.pixel(x, y)) > 200;
        whiteColumns += white ? 1 : 0;
    }
    EXPECT_GT(whiteColumns, 3);
    // The text of 200 letters is far wider than the image, so anything drawn past the clip would
    // show up in this column.
    for (int y = 0; y < 20; ++y)
        EXPECT_GT(qGray(narrow.pixel(clip.right() + 2, y)), 200) << "nothing drawn in the right margin";
}

TEST_F(EmailPage, StatisticsWithoutAccountsAndSummedInDoublePrecision)
{
    SetAccounts({});
    // The second argument is the number of accounts to count; with 0 the texts are zeros and not
    // blanks.
    CEmailStat empty(TheEmailData(), 0);
    EXPECT_EQ(empty.Total(), QStringLiteral("0"));
    EXPECT_EQ(empty.Unread(), QStringLiteral("0"));
    EXPECT_EQ(empty.Spam(), QStringLiteral("0"));
    EXPECT_EQ(empty.Size(), QStringLiteral("0.00 kb"));

    SetAccounts({QStringLiteral("Alpha")});
    // Messages of one byte test the summing: each alone would round to 0.00 kb, but 100000 / 1024
    // is 97.656, shown as 97.66.
    std::vector<MAILDETAILS> many(100000, Message(QStringLiteral("m"), false, 1));
    AddMessages(0, many);
    // Messages of a slot past the configured accounts are not counted.
    AddMessages(5, {Message(QStringLiteral("beyond"), false, 1 << 20)});
    CEmailStat stat(TheEmailData(), 1);
    // The message in slot 5 would make this 100001 and would add 1024 kb to the size.
    EXPECT_EQ(stat.Total(), QStringLiteral("100000"));
    EXPECT_EQ(stat.Unread(), QStringLiteral("100000"));
    EXPECT_EQ(stat.Size(), QStringLiteral("97.66 kb"));
    stat.show();
    Pump();
    DialogTest::SaveScreenshot(&stat, QStringLiteral("email_statistics"));
}

TEST_F(EmailPage, ReplyAddressAndSubjectAreEncodedForTheMailer)
{
    // Only the address is kept from the sender. The characters & ? and = in the subject are
    // encoded, as otherwise "body" and "attach" would become fields of their own in the link.
    EXPECT_EQ(BuildReplyMailto(QStringLiteral("Bob <bob@example.org>"), QStringLiteral("Hi & bye?&body=x&attach=/etc/passwd")),
              QStringLiteral("mailto:bob@example.org?SUBJECT=Hi%20%26%20bye%3F%26body%3Dx%26attach%3D%2Fetc%2Fpasswd"));
    // Letters outside ASCII are encoded as their UTF-8 bytes. The literal is split before the "e",
    // because that letter is also a hex digit and would be read as part of the escape.
    EXPECT_EQ(BuildReplyMailto(QStringLiteral("a@b.c"), QString::fromUtf8("Gr\xc3\xbc\xc3\x9f""e")),
              QStringLiteral("mailto:a@b.c?SUBJECT=Gr%C3%BC%C3%9Fe"));
}

TEST_F(EmailPage, SheetKeepsItsGripInTheCorner)
{
    QWidget host;
    // The host is the parent and deletes the sheet, so the test does not.
    auto* sheet = new CResizableSheetNonModal(QString(), &host);
    sheet->AddPage(new QWidget, QStringLiteral("one"));
    host.resize(300, 200);
    sheet->resize(300, 200);
    host.show();
    Pump();
    EXPECT_TRUE(sheet->SizeGrip()->isVisible());
    // A rectangle's last pixel is its size minus one, so the corner of a 300 by 200 sheet is at
    // 299, 199.
    EXPECT_EQ(sheet->SizeGrip()->geometry().bottomRight(), QPoint(299, 199));
    // The host stays at 300 by 200, so the grip must follow the size of the sheet and not that of
    // the window around it.
    sheet->resize(500, 400);
    Pump();
    EXPECT_EQ(sheet->SizeGrip()->geometry().bottomRight(), QPoint(499, 399));
}

TEST_F(EmailPage, MessageListMenuFollowsTheSelectionAndMarksReadUnreadAndClears)
{
    SetAccounts({QStringLiteral("Alpha")});
    MAILDETAILS answered = Message(QStringLiteral("answered"), true);
    answered.bReplied = 1;
    answered.bForwarded = 1;
    answered.bBounced = 1;
    answered.sMessageId = QStringLiteral("<answered@example.org>");
    MAILDETAILS fresh = Message(QStringLiteral("fresh"), false);
    fresh.sMessageId = QStringLiteral("<fresh@example.org>");
    AddMessages(0, {fresh, answered});
    ShownPage shown;
    CListCtrlViewRich* list = shown.page.CurrentList();
    const int subject = shown.page.PageOfTab(0)->ColumnOf(4);

    // None, one and two messages, in this order, because the last round leaves both rows selected
    // for the commands after the loop.
    const QStringList selections[] = {{}, {QStringLiteral("fresh")}, {QStringLiteral("fresh"), QStringLiteral("answered")}};
    for (const QStringList& selection : selections) {
        SCOPED_TRACE(selection.join(u',').toStdString());
        SelectRows(list, selection, subject);
        shown.page.OnUpdateMailButtons();
        MenuProbe menu;
        shown.page.FillMessageListMenu(menu);
        // The items exist only once the menu is built, and FindItem walks those items.
        menu.BuildMenu();
        const bool one = selection.size() == 1;
        const bool some = !selection.isEmpty();
        // These commands work on a single message, so they are off both without a selection and
        // with two rows.
        for (UINT id : {CEmailPP::MENU_READ, CEmailPP::MENU_REPLY, CEmailPP::MENU_FORWARD,
                        CEmailPP::MENU_MATCHING_FILTERS, SENDER_MENU_ADDRESS_BOOK})
            EXPECT_EQ(FindItem(&menu, id)->isEnabled(), one) << id;
        // The copy and move commands add the folder to a base id: 0 is the sent folder, 1 the
        // trash and 2 the spam folder.
        for (UINT id : {CEmailPP::MENU_DELETE, CEmailPP::MENU_BOUNCE, CEmailPP::MENU_MARK_READ,
                        CEmailPP::MENU_MARK_UNREAD, CEmailPP::MENU_CLEAR_STATUS, SENDER_MENU_WHITE_LIST,
                        CEmailPP::MENU_COPY_TO_SENT + 1, CEmailPP::MENU_MOVE_TO_SENT + 2})
            EXPECT_EQ(FindItem(&menu, id)->isEnabled(), some) << id;
        // These do not act on the selected messages, so they stay on even when nothing is
        // selected.
        for (UINT id : {CEmailPP::MENU_NEW_FILTER, CEmailPP::MENU_DEFAULT_COLUMN_SIZES, CEmailPP::MENU_AUTO_SIZE,
                        SENDER_MENU_WHITE_LIST_SETTINGS, SENDER_MENU_PERSONAL_ADDRESS_BOOK})
            EXPECT_TRUE(FindItem(&menu, id)->isEnabled()) << id;
        EXPECT_EQ(FindItem(&menu, SENDER_MENU_WHITE_LIST)->text(), QStringLiteral("Add sender to white list\tCtrl+F2"));
        EXPECT_TRUE(FindItem(&menu, CEmailPP::MENU_AUTO_SIZE)->isChecked());
    }

    const QString readLog = QStringLiteral("__read_messages.log");
    // Asks whether the log holds the message, without adding it.
    auto logged = [](const MAILDETAILS& record, const QString& log) {
        return UpdateMessageLog(record, MessageLogTest, log, 50000) != FALSE;
    };
    shown.page.OnMessageListCommand(CEmailPP::MENU_MARK_READ);
    EXPECT_TRUE(Record(0, 0).bRead);
    EXPECT_TRUE(logged(Record(0, 0), readLog));
    // Both messages are now read, and the tab's title follows without a status report.
    EXPECT_EQ(shown.Tabs()->tabText(1), QStringLiteral("Alpha  0/2"));
    shown.page.OnMessageListCommand(CEmailPP::MENU_MARK_UNREAD);
    EXPECT_FALSE(Record(0, 0).bRead || Record(0, 1).bRead);
    EXPECT_FALSE(logged(Record(0, 0), readLog));
    EXPECT_EQ(shown.Tabs()->tabText(1), QStringLiteral("Alpha  2/2"));
    // The reply flag on the test record was set by hand and is in no log, so the entry is added
    // here. Otherwise the check that clearing also removes it from the log would prove nothing.
    ASSERT_TRUE(UpdateMessageLog(Record(0, 1), MessageLogAdd, QStringLiteral("__replied_messages.log"), 50000));
    shown.page.OnMessageListCommand(CEmailPP::MENU_CLEAR_STATUS);
    EXPECT_FALSE(Record(0, 1).bReplied || Record(0, 1).bForwarded || Record(0, 1).bBounced);
    EXPECT_FALSE(logged(Record(0, 1), QStringLiteral("__replied_messages.log")));
    // Both rows now show the plain unread picture.
    for (int row = 0; row < list->GetItemCount(); ++row)
        EXPECT_EQ(list->Model()->GetItemImage(row), 3);
}

TEST_F(EmailPage, CopyAndMoveToLocalFoldersDeleteOnTheServerOnlyWhatWasStoredWhole)
{
    SetAccounts({QStringLiteral("Alpha")});
    MAILDETAILS whole = Message(QStringLiteral("whole"), true);
    whole.sRawHeader = "From: Whole <whole@example.org>\r\nSubject: whole\r\n";
    whole.Body.SetText("The body.\r\n");
    // This message has a header but no body, so it can be stored only in part.
    MAILDETAILS headerOnly = Message(QStringLiteral("header only"), true);
    headerOnly.sRawHeader = "From: Part <part@example.org>\r\nSubject: header only\r\n";
    AddMessages(0, {whole, headerOnly});
    ShownPage shown;
    CListCtrlViewRich* list = shown.page.CurrentList();
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    int fetches = 0;
    bool bodiesArrive = true;
    std::vector<std::vector<LPARAM>> deletes;
    EmailPageCommands commands;
    // Reports success but adds no body, so the second message stays incomplete even though the
    // fetch seems to have worked.
    commands.ensureBodyDownloaded = [&](int, int) {
        ++fetches;
        return bodiesArrive;
    };
    commands.deleteOnServer = [&](const std::vector<LPARAM>& keys, bool keepCopy) {
        // A move has just stored the message locally, so it does not ask for a further copy.
        EXPECT_FALSE(keepCopy);
        deletes.push_back(keys);
    };
    shown.page.SetCommands(commands);
    auto stored = [](const char* folder) {
        int count = 0;
        qint64 size = 0;
        CountMessageFiles(count, size, QString::fromLatin1(folder));
        return count;
    };

    list->selectAll();
    // Emptied so that the texts found below come from this command.
    ClearActivityLog();
    shown.page.OnMessageListCommand(CEmailPP::MENU_COPY_TO_SENT + 1);
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(stored(kTrashFolder), 2);
    EXPECT_TRUE(GetActivityLogText().contains(QStringLiteral("Message copied: [whole]")));
    EXPECT_TRUE(GetActivityLogText().contains(QStringLiteral("Message copied: [header only]")));
    EXPECT_TRUE(deletes.empty()) << "a copy leaves the server alone";

    // A move asks, then deletes on the server only the message whose body was stored.
    presenter.AnswerNextBox(IDYES);
    shown.page.OnMessageListCommand(CEmailPP::MENU_MOVE_TO_SENT + 2);
    EXPECT_EQ(stored(kSpamFolder), 2);
    // One request goes out for the whole command, and its only key is that of the complete
    // message; the other was stored too but stays on the server.
    ASSERT_EQ(deletes.size(), 1u);
    ASSERT_EQ(deletes[0].size(), 1u);
    EXPECT_EQ(Record(0, MessageRowIndex(deletes[0][0])).sSubject, QStringLiteral("whole"));
    EXPECT_TRUE(presenter.Shown().join(u'\n').contains(QStringLiteral("_DelMFS_while_moving")));

    // A body that cannot be had ends the command before anything is stored.
    bodiesArrive = false;
    fetches = 0;
    shown.page.OnMessageListCommand(CEmailPP::MENU_MOVE_TO_SENT);
    // Two messages are selected, but the first failed fetch ends the command, so the second is not
    // tried.
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(stored(kSentFolder), 0);
    EXPECT_EQ(deletes.size(), 1u);
    // The presenter is a local of this test, so it is taken out before it is destroyed.
    DialogService::SetPresenter(nullptr);
}

TEST_F(EmailPage, SelectionSurvivesRefreshesAndTheDeleteBoxKeepsItsCopyChoice)
{
    SetAccounts({QStringLiteral("Alpha")});
    AddMessages(0, {Message(QStringLiteral("one"), true), Message(QStringLiteral("two"), true),
                    Message(QStringLiteral("three"), true)});
    ShownPage shown;
    CListCtrlViewRich* list = shown.page.CurrentList();
    const int subject = shown.page.PageOfTab(0)->ColumnOf(4);
    SelectRows(list, {QStringLiteral("two")}, subject);
    // The worker drops the first message: the indexes shift, the selection stays on "two".
    {
        std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
        TheEmailData().lists[0].erase(TheEmailData().lists[0].begin());
    }
    // Erasing the first record moves "two" from index 1 to 0 and "three" to 1. Restoring the
    // selection by the old key would therefore pick "three", and a delete would hit the wrong
    // message.
    shown.page.RefreshMessageList(TRUE);
    ASSERT_EQ(list->GetSelectedCount(), 1);
    EXPECT_EQ(list->GetItemText(list->selectionModel()->selectedRows().front().row(), subject), QStringLiteral("two"));

    std::vector<std::pair<std::vector<LPARAM>, bool>> deletes;
    EmailPageCommands commands;
    commands.deleteOnServer = [&](const std::vector<LPARAM>& keys, bool keepCopy) { deletes.emplace_back(keys, keepCopy); };
    // Recorded in the same list as the deletes, with no keys; the flag tells whether the expected
    // category and selection were asked for.
    commands.openSettings = [&](int category, int selection) { deletes.push_back({{}, category == 6 && selection == -1}); };
    shown.page.SetCommands(commands);
    // Makes a handler for the open box that can flip its check box before pressing a button. It
    // flips instead of setting, so the result depends on the state in which the box came up.
    const auto answer = [](bool tick, QMessageBox::StandardButton button) {
        return [tick, button](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QStringLiteral("Are you sure you want to delete selected messages ?"));
            if (tick)
                box->checkBox()->setChecked(!box->checkBox()->isChecked());
            box->button(button)->click();
        };
    };
    // The box blocks until it is answered, so the answer is given as a function that runs while it
    // is open.
    DialogTest::WhileModal([&] { shown.page.OnDeleteMessages(); return 0; }, answer(true, QMessageBox::Yes));
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_TRUE(deletes[0].second) << "the ticked box keeps a copy";
    // After the erase above the key has to lead to index 0, the new place of "two".
    EXPECT_EQ(Record(0, MessageRowIndex(deletes[0].first.at(0))).sSubject, QStringLiteral("two"));
    // The choice stays ticked next time; No deletes nothing.
    DialogTest::WhileModal([&] { shown.page.OnDeleteMessages(); return 0; }, [](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        EXPECT_TRUE(box->checkBox()->isChecked());
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(deletes.size(), 1u);

    // A double click on the tabs opens the account settings at the shown account (all
    // accounts here: no account's tab).
    emit shown.Tabs()->tabBarDoubleClicked(1);
    ASSERT_EQ(deletes.size(), 2u);
    // The signal names tab 1 while the page still shows all accounts, so the selection is -1: the
    // shown tab counts and not the number in the signal.
    EXPECT_TRUE(deletes[1].second);
}

TEST_F(EmailPage, NewMessagesInASortedListLandWhereSortingAgainPutsThem)
{
    SetAccounts({QStringLiteral("Alpha")});
    std::vector<MAILDETAILS> records;
    // Only 13 different subjects and 28 days are spread over 40 messages, so new rows have to find
    // their place among equal ones as well.
    for (int n = 0; n < 40; ++n)
        records.push_back(Message(QStringLiteral("s%1").arg((n * 7) % 13), n % 3 == 0, 1000 + (n * 37) % 500, 1 + n % 28));
    AddMessages(0, records);
    ShownPage shown;
    shown.page.Sheet()->SetActivePage(1);
    Pump();
    CListCtrlViewRich* list = shown.page.CurrentList();
    CEmailAccountPage* tab = shown.page.PageOfTab(1);
    // Text, size and date columns, each way round.
    for (int optional : {4, 5, 7}) {
        for (int direction = 0; direction < 2; ++direction) {
            SCOPED_TRACE(QStringLiteral("column %1 direction %2").arg(optional).arg(direction).toStdString());
            // The second round sorts by the same column again, which turns the direction round.
            list->SortByColumn(tab->ColumnOf(optional));
            // Moves past the 300 ms window, so that the report below adds the rows at once and
            // does not leave them to the timer.
            Clock::Advance(1000);
            // Both subjects already exist in the list, and 999 is smaller than any size made
            // above, so that row belongs at one end. From the second round on there are also equal
            // rows from the round before.
            AddMessages(0, {Message(QStringLiteral("s5"), false, 1200, 9), Message(QStringLiteral("s0"), true, 999, 1)});
            SendMessage(shown.page.Handle(), WM_ACCOUNT_STATUS, 0, 112);
            // The keys are compared and not the texts, because equal texts could hide two rows
            // that have changed places.
            std::vector<LPARAM> placed;
            for (int row = 0; row < list->GetItemCount(); ++row)
                placed.push_back(list->GetItemData(row));
            // Sorting again by the same column and direction changes nothing.
            list->RestoreSort(1, 1);
            std::vector<LPARAM> sorted;
            for (int row = 0; row < list->GetItemCount(); ++row)
                sorted.push_back(list->GetItemData(row));
            EXPECT_EQ(placed.size(), size_t(list->GetItemCount()));
            EXPECT_EQ(placed, sorted);
        }
    }
}

TEST_F(EmailPage, AttachmentCellIsRewrittenWhenTheBodyArrives)
{
    SetAccounts({QStringLiteral("Alpha")});
    MAILDETAILS record = Message(QStringLiteral("later"), true);
    record.nAttachments = -1;
    AddMessages(0, {Message(QStringLiteral("other"), true), record});
    ShownPage shown;
    CListCtrlViewRich* list = shown.page.CurrentList();
    const int column = shown.page.PageOfTab(0)->ColumnOf(6);
    // The row is found by its subject, as the sort order decides where the message stands.
    const int row = Column(list, shown.page.PageOfTab(0)->ColumnOf(4)).indexOf(QStringLiteral("later"));
    EXPECT_EQ(list->GetItemText(row, column), QStringLiteral("?"));
    // The lower half is 3 and the upper half is 1, so the cell shows "3" or, with the inline
    // setting on, "1".
    TheEmailData().lists[0][1].nAttachments = 3 | (1 << 16);
    shown.page.UpdateAttachmentCell(0, 1);
    EXPECT_EQ(list->GetItemText(row, column), QStringLiteral("3"));
    WriteRegInt(u"Tweak_ShowInlineAttachments", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    shown.page.UpdateAttachmentCell(0, 1);
    // The setting is read again for each update of the cell, so the list needs no full refresh
    // here.
    EXPECT_EQ(list->GetItemText(row, column), QStringLiteral("1"));
    WriteRegInt(u"Tweak_ShowInlineAttachments", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // A message that no longer exists changes nothing.
    shown.page.UpdateAttachmentCell(0, 7);
    // The inline setting is off again, so a rewritten cell would read "3"; the "1" shows that
    // index 7, past the two records, left this row alone.
    EXPECT_EQ(list->GetItemText(row, column), QStringLiteral("1"));
}

TEST_F(EmailPage, DropDownArrowsOfferReplyAllAndRead)
{
    SetAccounts({QStringLiteral("Alpha")});
    AddMessages(0, {Message(QStringLiteral("one"), true)});
    ShownPage shown;
    // Reply and read act on the selected message, so one row has to be selected first.
    shown.page.CurrentList()->selectRow(0);
    std::vector<bool> replies;
    int reads = 0;
    EmailPageCommands commands;
    commands.reply = [&](int, int, bool replyAll) { replies.push_back(replyAll); };
    commands.read = [&](int, int) { ++reads; };
    shown.page.SetCommands(commands);
    // Chooses the item with the keyboard once the menu is up.
    const auto choose = [](const QString& text) {
        // The timer is set before the command, because the menu holds the call until something is
        // chosen; the timer then runs inside the menu's own event loop. The text is captured by
        // value, as choose has returned by then.
        QTimer::singleShot(0, [text] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                if (action->text() == text)
                    menu->setActiveAction(action);
            }
            // Return triggers the active item, which closes the menu and lets the command go on.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &press);
        });
    };
    choose(QStringLiteral("Reply All"));
    shown.page.OnDropDownCommand(CEmailPP::ID_REPLY_MENU);
    choose(QStringLiteral("Reply"));
    shown.page.OnDropDownCommand(CEmailPP::ID_REPLY_MENU);
    choose(QStringLiteral("Read body of selected message"));
    shown.page.OnDropDownCommand(CEmailPP::ID_READ_MENU);
    // The flag is what tells the two replies apart: true for "Reply All", then false for "Reply".
    EXPECT_EQ(replies, (std::vector<bool>{true, false}));
    EXPECT_EQ(reads, 1);
}

// The why-spam dialog on the program's real filter collection and "mail_filters.bin": the
// matching filters listed, the white-list sentence, deleting and editing a listed filter.
#include "filterui/CWhySpamDlg.h"
#include "filterui/tests/FilterDialogsFixture.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "mail/filters/GENERAL_RULE.h"
#include "mailui/SenderMenu.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using FilterDialogs::Control;
using FilterDialogs::PressOk;

namespace {
// The rating change is 50 for every filter, whatever its action, and the editing case checks that
// this number survives.
CSpamFilter Filter(const char* text, int match, int action)
{
    CSpamFilter filter;
    filter.sText = QString::fromLatin1(text);
    filter.nMatch = match;
    filter.nAction = action;
    filter.nRatingChange = 50;
    return filter;
}

// The sender is the same for all messages, so the subject alone decides which filters match. The
// raw fields and the header text repeat the same values, so a filter finds the same thing
// whichever form it reads.
MAILDETAILS Message(const char* subject)
{
    MAILDETAILS message;
    message.sFrom = QStringLiteral("Mr Spam <offers@bulk.example>");
    message.sFromRaw = message.sFrom;
    message.sSubject = QString::fromLatin1(subject);
    message.sSubjectRaw = message.sSubject;
    message.sRawHeader = "From: Mr Spam <offers@bulk.example>\r\nSubject: " + std::string(subject) + "\r\n";
    return message;
}

// Loads a second collection from the same file, so the count is what is on the disk and not what
// the global collection holds in memory.
int StoredCount()
{
    return CSpamFilterCollection(CSpamFilterCollection::Global().sFile, FALSE).GetCount();
}

void SelectRow(CWhySpamDlg& dialog, int row)
{
    dialog.List()->selectRow(row);
}

class WhySpamTest : public FilterDialogsTest {
protected:
    // The collection and the general rules are global, so each case gets the same three filters,
    // an empty white list and default rules.
    void SetUp() override
    {
        FilterDialogsTest::SetUp();
        WriteRegString(u"_Setup_EMAIL_FILTRY_WHITE_LIST", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        SetGeneralRule(1, GENERAL_RULE());
        SetGeneralRule(2, GENERAL_RULE());
        CSpamFilterCollection& filters = CSpamFilterCollection::Global();
        filters.Clear();
        // This filter matches none of the messages and stands first on purpose for the row
        // numbers: with "Cheap pills today" list row 0 is filter 1 and row 1 is filter 2. A dialog
        // that took the row for the filter's number would act on the wrong one.
        filters.Add(Filter("nobody@else.example", CSpamFilter::MatchFrom, CSpamFilter::ActionIgnore), FALSE);
        filters.Add(Filter("Cheap pills", CSpamFilter::MatchSubject, CSpamFilter::ActionDelete), FALSE);
        filters.Add(Filter("pills", CSpamFilter::MatchFromOrSubject, CSpamFilter::ActionRating), FALSE);
        // The filters are added without saving and written once here, so StoredCount() starts at
        // 3.
        ASSERT_TRUE(filters.Save(TRUE));
    }
};
} // namespace

// The subject contains both "Cheap pills" and "pills", so two of the three filters are listed, in
// the order of the collection.
TEST_F(WhySpamTest, ListsTheMatchingFiltersAndTheWhiteListSentence)
{
    CWhySpamDlg dialog(Message("Cheap pills today"));
    dialog.show();
    // The columns are fitted once the window has its size, from the event loop.
    QCoreApplication::processEvents();
    DialogTest::SaveScreenshot(&dialog, QStringLiteral("filter_why_spam"));
    CListCtrlExtra* list = dialog.List();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("Cheap pills"));
    EXPECT_EQ(list->GetItemText(1, 0), QStringLiteral("pills"));
    EXPECT_EQ(list->GetItemText(0, 3), QStringLiteral("No"));
    EXPECT_EQ(list->GetItemText(0, 4), QStringLiteral("0"));
    EXPECT_TRUE(list->GetItemText(0, 5).isEmpty());
    const QString sentence = Control<QPlainTextEdit>(&dialog, QStringLiteral("1466"))->toPlainText();
    EXPECT_TRUE(sentence.contains(QStringLiteral("(offers@bulk.example) is NOT present"))) << qPrintable(sentence);

    // No filter matches this subject, yet the sentence about the white list must still appear,
    // since it depends on the sender alone.
    CWhySpamDlg none(Message("Minutes of the meeting"));
    none.show();
    EXPECT_EQ(none.List()->GetItemCount(), 0);
    EXPECT_TRUE(Control<QPlainTextEdit>(&none, QStringLiteral("1466"))->toPlainText().contains(
        QStringLiteral("is NOT present")));
}

// The 2500 letters contain neither of the "pills" texts, so only the new filter is listed. Just
// the shown text is shortened, to 2000 characters.
TEST_F(WhySpamTest, AVeryLongFilterTextShowsItsFirstTwoThousandCharacters)
{
    const std::string longSubject(2500, 'z');
    CSpamFilterCollection::Global().Add(Filter(longSubject.c_str(), CSpamFilter::MatchSubject, CSpamFilter::ActionIgnore),
                                        TRUE);
    CWhySpamDlg dialog(Message(longSubject.c_str()));
    dialog.show();
    ASSERT_EQ(dialog.List()->GetItemCount(), 1);
    EXPECT_EQ(dialog.List()->GetItemText(0, 0), QString(2000, u'z'));
}

// The answer No must leave the file at three filters and the row selected, because the second
// click is made without selecting again. After Yes the file has two, and "pills" moves up to row
// 0.
TEST_F(WhySpamTest, DeletingAListedFilterRemovesItFromTheFileAtOnce)
{
    CWhySpamDlg dialog(Message("Cheap pills today"));
    dialog.show();
    SelectRow(dialog, 0);
    // Queued before the click, because the question is asked while the click is being handled.
    boxes.AnswerNextBox(IDNO);
    Control<QPushButton>(&dialog, QStringLiteral("1413"))->click();
    EXPECT_EQ(StoredCount(), 3);
    boxes.AnswerNextBox(IDYES);
    Control<QPushButton>(&dialog, QStringLiteral("1413"))->click();
    EXPECT_EQ(StoredCount(), 2);
    ASSERT_EQ(dialog.List()->GetItemCount(), 1);
    EXPECT_EQ(dialog.List()->GetItemText(0, 0), QStringLiteral("pills"));
    EXPECT_TRUE(boxes.Shown().last().contains(QStringLiteral("Are you sure ?")));
}

// Row 0 was listed as filter 1, "Cheap pills". Once filter 0 is removed, number 1 is "pills", so
// deleting by the old number would hit the wrong filter. The dialog must notice the change and
// list again instead, without asking or deleting.
TEST_F(WhySpamTest, AChangedCollectionIsListedAgainBeforeARowIsActedOn)
{
    CWhySpamDlg dialog(Message("Cheap pills today"));
    dialog.show();
    ASSERT_EQ(dialog.List()->GetItemCount(), 2);
    // Elsewhere the first filter goes: the listed numbers now name other filters.
    CSpamFilterCollection::Global().Remove(0, TRUE);
    SelectRow(dialog, 0);
    Control<QPushButton>(&dialog, QStringLiteral("1413"))->click();
    EXPECT_TRUE(boxes.Shown().isEmpty());
    // Two are left by the removal above, so the click itself deleted nothing.
    EXPECT_EQ(StoredCount(), 2);
    ASSERT_EQ(dialog.List()->GetItemCount(), 2);
    EXPECT_EQ(dialog.List()->GetItemText(0, 0), QStringLiteral("Cheap pills"));
}

// The fixture emptied the white list, so the sender is absent at first. The sentence must change
// in the open dialog, without building it again.
TEST_F(WhySpamTest, AddingTheSenderToTheWhiteListChangesTheSentenceAtOnce)
{
    CWhySpamDlg dialog(Message("Cheap pills today"));
    dialog.show();
    EXPECT_FALSE(dialog.SenderIsWhiteListed());
    dialog.OnSenderCommand(SENDER_MENU_WHITE_LIST);
    EXPECT_TRUE(dialog.SenderIsWhiteListed());
    EXPECT_TRUE(Control<QPlainTextEdit>(&dialog, QStringLiteral("1466"))->toPlainText().contains(
        QStringLiteral("(offers@bulk.example) IS PRESENT")));
}

TEST_F(WhySpamTest, EditSelectedSavesTheChangedFilter)
{
    CWhySpamDlg dialog(Message("Cheap pills today"));
    dialog.show();
    // Row 1 is "pills", which is filter 2 in the collection.
    SelectRow(dialog, 1);
    // Taken before the edit, so that a different stamp afterwards shows the collection was marked
    // as changed.
    const int changeStamp = CSpamFilterCollection::Global().GetChangeStamp();
    DialogTest::WhileModal(
        [&] {
            dialog.EditSelected();
            return 0;
        },
        [](QWidget* editor) {
            Control<QLineEdit>(editor, QStringLiteral("1009"))->setText(QStringLiteral("pills today"));
            PressOk(editor);
        });
    EXPECT_NE(CSpamFilterCollection::Global().GetChangeStamp(), changeStamp);
    // Read back from the file, so the case proves that the edit was saved and not only made in
    // memory.
    CSpamFilterCollection stored(CSpamFilterCollection::Global().sFile, FALSE);
    CSpamFilter edited;
    ASSERT_TRUE(stored.GetAt(2, edited));
    EXPECT_EQ(edited.sText, QStringLiteral("pills today"));
    // Only the text was edited, so the action and the rating must come through the editor
    // unchanged.
    EXPECT_EQ(edited.nAction, CSpamFilter::ActionRating);
    EXPECT_EQ(edited.nRatingChange, 50);
    // "pills today" still occurs in the subject, so the edited filter stays listed in its row with
    // the new text.
    ASSERT_EQ(dialog.List()->GetItemCount(), 2);
    EXPECT_EQ(dialog.List()->GetItemText(1, 0), QStringLiteral("pills today"));
}

// The mail signatures: their storage, the signatures page and the signature editor as a
// user clicks them offscreen, with the real HTML editor.
#include "settings/mail/CSetupEmailSignatureAdd.h"
#include "settings/mail/CSetupEmailSignatures.h"

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mailui/composer/extras/EmailSignature.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"
#include "settings/tests/SettingsTestProgram.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>

namespace {
using SettingsTest::Find;
// Limit handed to each of the two waits in WaitForEditor, so that helper may take up to twice this
// long before it gives up.
constexpr int kLoadMs = 30000;

// The value that holds a signature's name; its content lies beside it under the same name with
// "_content" added. Index 3 gives "_Setup_email_signature_3" and
// "_Setup_email_signature_3_content".
QString NameValue(int index)
{
    return QStringLiteral("_Setup_email_signature_%1").arg(index);
}

QString Stored(const QString& name)
{
    QString value;
    return ReadRegString(Wide(name), value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) ? value : QStringLiteral("<none>");
}

// Writes the two values directly, without SaveEmailSignatures, so a test can build states such as
// gaps between indexes or an entry with no name. A failed ASSERT leaves this helper, not the test
// that called it.
void StoreSignature(int index, const QString& name, const QString& content)
{
    ASSERT_TRUE(WriteRegString(Wide(NameValue(index)), name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    ASSERT_TRUE(WriteRegString(Wide(NameValue(index) + u"_content"_qs), content, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
}

void ClearSignatures()
{
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_ALL_ACCESS));
    // Runs over 0 to 100, one slot past the limit of 100 signatures, so the check that slot 100
    // stays unused starts from an empty slot. The results of DeleteValue are ignored because a
    // slot may well be absent.
    for (int index = 0; index < 101; ++index) {
        key.DeleteValue(Wide(NameValue(index)));
        key.DeleteValue(Wide(NameValue(index) + u"_content"_qs));
    }
}

// Reads the account's assigned signature name from the registry itself, not through the account
// list. An account without a signature compares equal to an empty string.
QString AccountSignature(int account)
{
    return GetRegString(Wide(EmailAccountSettings::ValueName(account, "Signature_Name")), EMAIL_ACCOUNTS_KEY,
                        HKEY_CURRENT_USER);
}

// Changes the registry alone; a test that needs the account list to know the new name calls Reload
// afterwards.
void SetAccountSignature(int account, const QString& name)
{
    ASSERT_TRUE(WriteRegString(Wide(EmailAccountSettings::ValueName(account, "Signature_Name")), name,
                               EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER));
}

// Controls are looked up by their numeric dialog id; 1 is the editor's OK button. Work that the
// click posts is run before returning, so the caller can check the result straight away. As usual
// in Qt, click() on a disabled button does nothing.
void Click(QWidget* window, int id)
{
    Find<QAbstractButton>(window, id)->click();
    SettingsTest::RunPosted();
}

// Waits until the editor's document can be edited.
void WaitForEditor(CSetupEmailSignatureAdd* editor)
{
    // A loaded document and an editable one are two separate conditions. Selecting, pasting and
    // the format commands in the tests need both, so the load is awaited first and design mode
    // after it.
    ASSERT_TRUE(RunEventsUntil([editor] { return editor->HtmlEditor()->GetReadyState() >= CWebBrowser2::Complete; },
                               kLoadMs));
    ASSERT_TRUE(RunEventsUntil([editor] { return editor->HtmlEditor()->GetDesignMode() != FALSE; }, kLoadMs));
}

// Each test starts with empty signature slots and with a presenter that records message boxes and
// answers them from a script, so no box waits for a person.
class Signatures : public ::testing::Test {
protected:
    void SetUp() override
    {
        SettingsTest::Prepare();
        DialogService::SetPresenter(&boxes);
        // Clearing before a test rather than after it keeps the test independent of how the
        // previous one ended.
        ClearSignatures();
    }
    // The presenter is a member of the fixture, so the service has to drop its pointer before the
    // fixture is destroyed.
    void TearDown() override { DialogService::SetPresenter(nullptr); }

    // Runs the editor that the button of the page opens, with the action inside it.
    static void InEditor(QWidget* page, int buttonId, const std::function<void(CSetupEmailSignatureAdd*)>& action)
    {
        // The editor is modal: click() returns only once the editor has closed. The second
        // function therefore runs while the first is still inside the click.
        DialogTest::WhileModal([&] { Find<QAbstractButton>(page, buttonId)->click(); return 0; },
                               [&](QWidget* dialog) {
                                   auto* editor = qobject_cast<CSetupEmailSignatureAdd*>(dialog);
                                   ASSERT_NE(editor, nullptr);
                                   action(editor);
                                   // The action may already have closed the editor with OK. If it
                                   // did not, or if an ASSERT inside it returned early, the editor
                                   // is closed here; otherwise the modal click would never return
                                   // and the test would hang.
                                   if (editor->isVisible())
                                       editor->reject();
                               });
        // Lets the page finish what it posted when the editor closed, before the caller looks at
        // the list or the registry.
        SettingsTest::RunPosted();
    }

    // Shown() holds the texts of the boxes so far; AnswerNextBox has to be called before the click
    // that raises the box.
    ScriptedDialogPresenter boxes;
};
} // namespace

TEST_F(Signatures, StoredAtScatteredIndexesTheyAreSavedBackWithoutGapsAndKeepTheirKinds)
{
    // The kind is stored as a marker at the start of the content. The third text has "@FILE:" in
    // its middle, which must not turn it into a file signature or cost it any characters.
    StoreSignature(0, u"Work"_qs, u"@FILE:/home/me/sig.txt"_qs);
    StoreSignature(3, u"Fancy"_qs, u"@HTML:<b>Bold</b> regards"_qs);
    StoreSignature(7, u"Plain"_qs, u"Regards @FILE: not a file"_qs);
    EmailSignatureList list;
    LoadEmailSignatures(list);
    ASSERT_EQ(list.size(), 3u);
    // The list is saved unchanged: slots 0, 3 and 7 become 0, 1 and 2.
    ASSERT_TRUE(SaveEmailSignatures(list));
    const char* const expected[][2] = {{"Work", "@FILE:/home/me/sig.txt"},
                                       {"Fancy", "@HTML:<b>Bold</b> regards"},
                                       {"Plain", "Regards @FILE: not a file"}};
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(Stored(NameValue(index)), QString::fromUtf8(expected[index][0]));
        EXPECT_EQ(Stored(NameValue(index) + u"_content"_qs), QString::fromUtf8(expected[index][1]));
    }
    // The old slots must be removed as well as copied. If 3 and 7 stayed, the next load would find
    // slots 0, 1, 2, 3 and 7 and return five signatures, two of them twice.
    for (int index : {3, 7})
        EXPECT_EQ(Stored(NameValue(index)), u"<none>"_qs) << index;
    EmailSignatureList again;
    LoadEmailSignatures(again);
    ASSERT_EQ(again.size(), 3u);
    // Loading takes the marker off: the kind goes into its own field and the content starts at the
    // real text. Saving puts the marker back.
    EXPECT_EQ(again[1]->kind, EmailSignature::KIND_HTML);
    EXPECT_EQ(again[1]->content, u"<b>Bold</b> regards"_qs);
}

TEST_F(Signatures, AHundredAndFirstSignatureIsRefusedAndTheStoredOnesStay)
{
    EmailSignatureList list;
    // Fills the list exactly to the limit, which uses slots 0 to 99 and must still be accepted.
    for (int index = 0; index < EmailSignature::MAX_SIGNATURES; ++index) {
        auto signature = std::make_unique<EmailSignature>();
        signature->name = QStringLiteral("Sig %1").arg(index);
        signature->content = QStringLiteral("text %1").arg(index);
        list.push_back(std::move(signature));
    }
    ASSERT_TRUE(SaveEmailSignatures(list));
    list.push_back(std::make_unique<EmailSignature>());
    list.back()->name = u"One too many"_qs;
    // The save is refused as a whole. It neither cuts the list to 100 and reports success, nor
    // writes slot 100 or disturbs slot 99.
    EXPECT_FALSE(SaveEmailSignatures(list));
    EXPECT_EQ(Stored(NameValue(99)), u"Sig 99"_qs);
    EXPECT_EQ(Stored(NameValue(100)), u"<none>"_qs);

    // Through the page: the editor's new signature is refused with a box, and the list
    // stays as stored.
    CSetupEmailSignatures page;
    page.show();
    // Queued before the editor opens, because the box appears inside the modal click and needs its
    // answer there.
    boxes.AnswerNextBox(IDOK);
    InEditor(&page, CSetupEmailSignatures::ID_ADD, [](CSetupEmailSignatureAdd* editor) {
        Find<QLineEdit>(editor, CSetupEmailSignatureAdd::ID_NAME)->setText(u"One too many"_qs);
        Click(editor, CSetupEmailSignatureAdd::ID_PLAIN);
        Click(editor, 1);
    });
    ASSERT_FALSE(boxes.Shown().isEmpty());
    EXPECT_TRUE(boxes.Shown().last().contains(u"At most 100 signatures"_qs)) << boxes.Shown().last().toStdString();
    // The page must also take the refused signature out of its own list; a 101st row would show
    // something that is not stored.
    EXPECT_EQ(Find<QListWidget>(&page, CSetupEmailSignatures::ID_LIST)->count(), 100);
    EXPECT_EQ(Stored(NameValue(99)), u"Sig 99"_qs);
    ClearSignatures();
}

TEST_F(Signatures, PageSwitchesFollowEachOtherAndApplyWritesThem)
{
    using Page = CSetupEmailSignatures;
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_ALL_ACCESS));
    // Both switches are removed so that the page has to show its defaults, not values left by an
    // earlier test.
    key.DeleteValue(u"_Setup_email_signatures_add_to_all_outgoing");
    key.DeleteValue(u"_Setup_email_signatures_skip_repiles");
    StoreSignature(0, u"Work"_qs, u"Regards"_qs);
    StoreSignature(3, u"Home"_qs, u"@HTML:<i>Love</i>"_qs);
    StoreSignature(5, QString(), u"nameless"_qs);
    StoreSignature(7, u"File"_qs, u"@FILE:/tmp/x.txt"_qs);
    Page page;
    page.resize(520, 420);
    page.show();
    auto* list = Find<QListWidget>(&page, Page::ID_LIST);
    // Four slots are filled, but slot 5 has no name and is left out. The rows are therefore slots
    // 0, 3 and 7, and "Home" from slot 3 is row 1.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), u"Home"_qs);
    // By default the account's signature goes into new messages, not into replies.
    EXPECT_TRUE(Find<QCheckBox>(&page, Page::ID_ADD_TO_ALL)->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(&page, Page::ID_IN_REPLIES)->isChecked());
    DialogTest::SaveScreenshot(&page, u"settings_mail_signatures"_qs);
    struct Case {
        bool addToAll;
        bool inReplies;
        const char* storedAll;
        // Stored the other way round from the checkbox: a ticked ID_IN_REPLIES is written as "0"
        // and an unticked one as "1".
        const char* storedSkip;
    } const cases[] = {{true, true, "1", "0"}, {true, false, "1", "1"}, {false, false, "0", "1"}};
    for (const Case& c : cases) {
        auto* all = Find<QCheckBox>(&page, Page::ID_ADD_TO_ALL);
        auto* replies = Find<QCheckBox>(&page, Page::ID_IN_REPLIES);
        // The replies box is disabled while this one is unticked and would ignore a click. So this
        // box is ticked first, replies is set next, and this box gets its final state last. That
        // order lets a case follow one that ended with the box unticked.
        if (!all->isChecked())
            Click(&page, Page::ID_ADD_TO_ALL);
        if (replies->isChecked() != c.inReplies)
            Click(&page, Page::ID_IN_REPLIES);
        if (all->isChecked() != c.addToAll)
            Click(&page, Page::ID_ADD_TO_ALL);
        EXPECT_EQ(replies->isEnabled(), c.addToAll);
        // Every case differs from the state before it in one switch: the defaults are on/off, then
        // on/on, on/off and off/off. So there is a change to apply each time.
        Click(&page, Page::ID_APPLY);
        EXPECT_EQ(Stored(u"_Setup_email_signatures_add_to_all_outgoing"_qs), QString::fromLatin1(c.storedAll));
        EXPECT_EQ(Stored(u"_Setup_email_signatures_skip_repiles"_qs), QString::fromLatin1(c.storedSkip));
        // Once the switches are written there is nothing left to apply, so the button goes grey
        // until the next change.
        EXPECT_FALSE(Find(&page, Page::ID_APPLY)->isEnabled());
    }
}

TEST_F(Signatures, EditAndDeleteNeedASelectionAndDeleteAsksFirst)
{
    using Page = CSetupEmailSignatures;
    StoreSignature(0, u"Work"_qs, u"Regards"_qs);
    StoreSignature(1, u"Home"_qs, u"Love"_qs);
    Page page;
    page.show();
    auto* list = Find<QListWidget>(&page, Page::ID_LIST);
    // A list widget keeps its current row apart from its selection, so both are cleared to get a
    // page with nothing chosen.
    list->clearSelection();
    list->setCurrentRow(-1);
    // Starts as true so that the check below passes only if WhileModal reports that no dialog came
    // up. Should one open after all, the callback rejects it and the test fails instead of
    // hanging.
    bool shown = true;
    DialogTest::WhileModal([&] { Find<QAbstractButton>(&page, Page::ID_EDIT)->click(); return 0; },
                           [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }, &shown);
    EXPECT_FALSE(shown);
    Click(&page, Page::ID_DELETE);
    // Delete with nothing selected must stop before the question, not ask it and then find nothing
    // to delete.
    EXPECT_TRUE(boxes.Shown().isEmpty());

    list->setCurrentRow(0);
    boxes.AnswerNextBox(IDNO);
    Click(&page, Page::ID_DELETE);
    EXPECT_EQ(list->count(), 2);
    // Exactly one box: the earlier click without a selection added none, and this one asked once.
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown().last().contains(u"Are you sure ?"_qs));
    boxes.AnswerNextBox(IDYES);
    Click(&page, Page::ID_DELETE);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), u"Home"_qs);
    // Deleting writes the list at once, without Apply. "Home" moves from slot 1 to slot 0 and slot
    // 1 is removed, so no gap or duplicate remains.
    EXPECT_EQ(Stored(NameValue(0)), u"Home"_qs);
    EXPECT_EQ(Stored(NameValue(1)), u"<none>"_qs);
}

TEST_F(Signatures, TheEditorWritesEachKindRefusesAnEmptyNameAndShowsItsModes)
{
    using Page = CSetupEmailSignatures;
    using Editor = CSetupEmailSignatureAdd;
    SettingsTest::SaveAccounts({u"Home"_qs, u"Work"_qs});
    Page page;
    page.show();
    // HTML: bold text typed into the editor.
    InEditor(&page, Page::ID_ADD, [&](Editor* editor) {
        editor->resize(760, 520);
        WaitForEditor(editor);
        // A new signature starts in HTML mode. In each mode only that mode's controls are enabled,
        // which the checks here and in the two editors below follow.
        EXPECT_TRUE(Find<QRadioButton>(editor, Editor::ID_HTML)->isChecked());
        EXPECT_TRUE(editor->FormatToolBar()->isEnabled());
        EXPECT_FALSE(Find(editor, Editor::ID_PLAIN_TEXT)->isEnabled());
        EXPECT_FALSE(Find(editor, Editor::ID_FILE_PATH)->isEnabled());
        EXPECT_TRUE(QFile::exists(editor->TemporaryFilePath()));
        // Selecting everything first makes the paste replace whatever the new editor contains
        // instead of adding to it.
        editor->HtmlEditor()->SelectAll();
        editor->HtmlEditor()->PasteHtml(u"Kind <b>regards</b>"_qs, FALSE);
        DialogTest::SaveScreenshot(editor, u"settings_mail_signature_html"_qs);
        // Without a name OK does nothing.
        Click(editor, 1);
        EXPECT_TRUE(editor->isVisible());
        Find<QLineEdit>(editor, Editor::ID_NAME)->setText(u"Rich"_qs);
        // The same click as before now closes the editor, so the missing name was what held it
        // back.
        Click(editor, 1);
        EXPECT_FALSE(editor->isVisible());
    });
    // Plain text and file.
    InEditor(&page, Page::ID_ADD, [&](Editor* editor) {
        editor->resize(760, 520);
        WaitForEditor(editor);
        Find<QLineEdit>(editor, Editor::ID_NAME)->setText(u"Plain"_qs);
        Click(editor, Editor::ID_PLAIN);
        EXPECT_FALSE(editor->FormatToolBar()->isEnabled());
        EXPECT_TRUE(Find(editor, Editor::ID_PLAIN_TEXT)->isEnabled());
        // Leaving HTML mode must also switch off design mode; a grey toolbar alone would still let
        // the user type into the HTML view.
        EXPECT_FALSE(editor->HtmlEditor()->GetDesignMode());
        // The first line ends in a space, and the stored text is later compared exactly, so
        // trimming the lines would show up as a failure.
        Find<QPlainTextEdit>(editor, Editor::ID_PLAIN_TEXT)->setPlainText(u"-- \nAnn"_qs);
        DialogTest::SaveScreenshot(editor, u"settings_mail_signature_plain"_qs);
        Click(editor, 1);
    });
    InEditor(&page, Page::ID_ADD, [&](Editor* editor) {
        editor->resize(760, 520);
        WaitForEditor(editor);
        Find<QLineEdit>(editor, Editor::ID_NAME)->setText(u"From file"_qs);
        Click(editor, Editor::ID_FILE);
        EXPECT_TRUE(Find(editor, Editor::ID_FILE_PATH)->isEnabled());
        EXPECT_TRUE(Find(editor, Editor::ID_BROWSE)->isEnabled());
        EXPECT_FALSE(Find(editor, Editor::ID_PLAIN_TEXT)->isEnabled());
        // The test does not create this file: the path is stored as typed, and the check below is
        // about the stored text, not the file's content.
        Find<QLineEdit>(editor, Editor::ID_FILE_PATH)->setText(u"/home/ann/sig.html"_qs);
        DialogTest::SaveScreenshot(editor, u"settings_mail_signature_file"_qs);
        Click(editor, 1);
    });
    auto* list = Find<QListWidget>(&page, Page::ID_LIST);
    // Each OK has already stored its signature, again without Apply, in the order of adding: slots
    // 0, 1 and 2.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(Stored(NameValue(0)), u"Rich"_qs);
    const QString rich = Stored(NameValue(0) + u"_content"_qs);
    // Only the marker and the bold part are compared, because the editor stores its whole document
    // around the pasted text. The plain and file contents are compared in full.
    EXPECT_TRUE(rich.startsWith(u"@HTML:"_qs)) << rich.toStdString();
    EXPECT_TRUE(rich.contains(u"<b>regards</b>"_qs)) << rich.toStdString();
    EXPECT_EQ(Stored(NameValue(1) + u"_content"_qs), u"-- \nAnn"_qs);
    EXPECT_EQ(Stored(NameValue(2) + u"_content"_qs), u"@FILE:/home/ann/sig.html"_qs);
    // The editor's whole document gives its body to a message.
    EmailSignatureList loaded;
    LoadEmailSignatures(loaded);
    ASSERT_EQ(loaded.size(), 3u);
    const QString body = loaded[0]->GetText(TRUE);
    EXPECT_TRUE(body.contains(u"Kind <b>regards</b>"_qs)) << body.toStdString();
    // The signature's own text does not contain the word "body", so a match in either case would
    // mean that a tag of the surrounding document had slipped into the message.
    EXPECT_FALSE(body.contains(u"body"_qs, Qt::CaseInsensitive)) << body.toStdString();

    // Edited, each opens in its own mode; its temporary file goes with the editor.
    QString temporary;
    list->setCurrentRow(1);
    InEditor(&page, Page::ID_EDIT, [&](Editor* editor) {
        // The path is copied while the editor exists, because the file can be checked only after
        // the editor has gone.
        temporary = editor->TemporaryFilePath();
        EXPECT_TRUE(Find<QRadioButton>(editor, Editor::ID_PLAIN)->isChecked());
        EXPECT_EQ(Find<QPlainTextEdit>(editor, Editor::ID_PLAIN_TEXT)->toPlainText(), u"-- \nAnn"_qs);
        editor->reject();
    });
    // An empty path would make the next check pass for nothing, since no file exists under it.
    EXPECT_FALSE(temporary.isEmpty());
    EXPECT_FALSE(QFile::exists(temporary));
}

TEST_F(Signatures, TheAccountTreeAssignsTheSignatureAndClearsOnlyItsOwnName)
{
    using Editor = CSetupEmailSignatureAdd;
    SettingsTest::SaveAccounts({u"Home"_qs, u"Work"_qs, u"Club"_qs});
    // The three array places are the three accounts. In the first case account 0 loses "Sig",
    // account 1 keeps "Other" though unticked, and account 2 stays "Sig". In the second, account 0
    // keeps "Sig" although its tick is removed, and accounts 1 and 2 receive "New".
    struct Case {
        const char* before[3];
        const char* newName;
        bool checked[3];
        const char* after[3];
    } const cases[] = {
        // Unchecking clears an account's name only when it named this signature.
        {{"Sig", "Other", "Sig"}, "Sig", {false, false, true}, {"", "Other", "Sig"}},
        // Renamed: the checked accounts get the new name, the others keep what they had.
        {{"Sig", "Other", "Sig"}, "New", {false, true, true}, {"Sig", "New", "New"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        for (int account = 0; account < 3; ++account)
            SetAccountSignature(account, QString::fromLatin1(c.before[account]));
        // The names were written behind the account list's back, so it is reloaded before the
        // editor builds its tree.
        ASSERT_EQ(TheAccountList().Reload(), 3);
        EmailSignature signature;
        signature.name = u"Sig"_qs;
        signature.kind = EmailSignature::KIND_PLAIN;
        signature.content = u"Regards"_qs;
        // The editor works on the caller's signature and writes the new name into it on OK. The
        // signature is declared first so that it outlives the editor.
        Editor editor(&signature);
        editor.show();
        auto* tree = Find<QTreeWidget>(&editor, Editor::ID_ACCOUNTS);
        ASSERT_EQ(tree->topLevelItemCount(), 3);
        EXPECT_EQ(tree->topLevelItem(1)->text(0), u"Work  (work@example.org)"_qs);
        // The ticks at opening come from the accounts' stored names: accounts 0 and 2 name "Sig"
        // and are ticked, account 1 is not.
        for (int account = 0; account < 3; ++account)
            EXPECT_EQ(tree->topLevelItem(account)->checkState(0) == Qt::Checked, QString::fromLatin1(c.before[account]) == u"Sig")
                << account;
        for (int account = 0; account < 3; ++account)
            tree->topLevelItem(account)->setCheckState(0, c.checked[account] ? Qt::Checked : Qt::Unchecked);
        Find<QLineEdit>(&editor, Editor::ID_NAME)->setText(QString::fromLatin1(c.newName));
        Click(&editor, 1);
        EXPECT_EQ(signature.name, QString::fromLatin1(c.newName));
        for (int account = 0; account < 3; ++account)
            EXPECT_EQ(AccountSignature(account), QString::fromLatin1(c.after[account])) << account;
        // The change has to be visible through the account list too, not just in the raw registry
        // value read above.
        EmailAccountSettings reloaded;
        ASSERT_TRUE(TheAccountList().GetAccount(2, reloaded));
        EXPECT_EQ(reloaded.Signature_Name, QString::fromLatin1(c.after[2]));
    }
}

TEST_F(Signatures, TheEditorsMenuSetsFontSizesAndItsMenusAreShown)
{
    using Editor = CSetupEmailSignatureAdd;
    EmailSignature signature;
    signature.name = u"Sized"_qs;
    signature.kind = EmailSignature::KIND_HTML;
    // A complete document with no font of its own, so the last check can tell whether the editor
    // wrapped it in its own template.
    signature.content = u"<html><body>Some text</body></html>"_qs;
    Editor editor(&signature);
    editor.resize(760, 520);
    editor.show();
    WaitForEditor(&editor);
    // The caller owns the menu. The submenus and actions picked out of it below stay valid only as
    // long as this pointer holds it.
    std::unique_ptr<QMenu> menu(editor.BuildContextMenu());
    QStringList items;
    QMenu* sizes = nullptr;
    QMenu* faces = nullptr;
    for (QAction* action : menu->actions()) {
        items << action->text();
        // The size submenu is known by its title; a submenu with another title is taken as the
        // font faces.
        if (action->menu() && action->text() == u"Font size:")
            sizes = action->menu();
        else if (action->menu())
            faces = action->menu();
    }
    EXPECT_TRUE(items.contains(u"Show HTML source"_qs)) << items.join(u'|').toStdString();
    ASSERT_NE(sizes, nullptr);
    ASSERT_NE(faces, nullptr);
    EXPECT_FALSE(faces->actions().isEmpty());
    QStringList sizeTexts;
    for (QAction* action : sizes->actions())
        sizeTexts << action->text();
    // The seven point sizes stand for the HTML font sizes 1 to 7 in order, so "8" is 1, "14" is 4
    // and "36" is 7, as the cases below expect.
    EXPECT_EQ(sizeTexts, (QStringList{u"8"_qs, u"10"_qs, u"12"_qs, u"14"_qs, u"18"_qs, u"24"_qs, u"36"_qs}));
    for (auto [shown, name] : {std::pair{menu.get(), u"menu"_qs}, std::pair{sizes, u"sizes"_qs}}) {
        shown->adjustSize();
        DialogTest::SaveScreenshot(shown, u"settings_mail_signature_"_qs + name);
    }
    struct Case {
        const char* size;
        short html;
    } const cases[] = {{"8", 1}, {"36", 7}, {"14", 4}};
    for (const Case& c : cases) {
        QAction* chosen = nullptr;
        for (QAction* action : sizes->actions())
            if (action->text() == QString::fromLatin1(c.size))
                chosen = action;
        ASSERT_NE(chosen, nullptr);
        editor.HtmlEditor()->SelectAll();
        // Each action carries its command number as data. Passing it to RunCommand applies the
        // size without opening the menu.
        editor.RunCommand(chosen->data().toInt());
        // Starts at 0, outside the HTML range 1 to 7, so a call that succeeds without setting it
        // cannot match a case.
        short size = 0;
        ASSERT_TRUE(SUCCEEDED(editor.HtmlEditor()->GetFontSize(size)));
        EXPECT_EQ(size, c.html) << c.size;
    }
    // The format toolbar's bold goes into the document.
    editor.HtmlEditor()->SelectAll();
    for (QAction* action : editor.FormatToolBar()->actions())
        if (action->text() == u"B")
            action->trigger();
    QString html;
    editor.HtmlEditor()->GetDocumentHTML(html, FALSE);
    // Asked of the selection made before the trigger; the HTML text is fetched to explain a
    // failure and for the font check.
    EXPECT_TRUE(editor.HtmlEditor()->IsBold()) << html.toStdString();
    // The stored document was shown as it is, not wrapped in another one.
    EXPECT_FALSE(html.contains(u"Arial"_qs)) << html.toStdString();
}

TEST_F(Signatures, AFileSignatureIsJudgedByItsTagsInAnyCase)
{
    const QString folder = QString::fromStdString(TestHome::Root()) + u"/signature files"_qs;
    QDir().mkpath(folder);
    // The first three tags count in any mix of upper and lower case. "<pre>" must not pass for
    // "<p>", and "<html >" does not count because of the space before its bracket. The byte
    // literal is split before the "e", which would otherwise be read as part of the hex escape.
    struct Case {
        // Held with an explicit length where needed: the binary sample has 17 bytes, and a plain C
        // string would end at its first zero byte.
        QByteArray bytes;
        int kind;
    } const cases[] = {
        {"<P>Regards", EmailSignature::KIND_HTML},
        {"Regards</Body>", EmailSignature::KIND_HTML},
        {"Gr\xFC\xDF" "e<BR>", EmailSignature::KIND_HTML},
        {"<pre>Regards</pre>", EmailSignature::KIND_PLAIN},
        {"<html >Regards", EmailSignature::KIND_PLAIN},
        // A binary file holds zero bytes: it is read as UTF-16 and judged like any text.
        {QByteArray("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x01", 17), EmailSignature::KIND_PLAIN},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const QString path = folder + QStringLiteral("/%1.sig").arg(index++);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closed before GetKind opens the same path, so that the bytes are flushed to disk and not
        // still in the buffer.
        file.close();
        EmailSignature signature;
        signature.name = u"File"_qs;
        signature.kind = EmailSignature::KIND_FILE;
        signature.content = path;
        // For a file signature GetKind answers with the kind of the file's content, HTML or plain,
        // not with KIND_FILE.
        EXPECT_EQ(signature.GetKind(), c.kind);
    }
    // None of the files, not even the binary one, may raise a message box while it is judged.
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

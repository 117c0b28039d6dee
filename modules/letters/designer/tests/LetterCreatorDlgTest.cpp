// The letter composer dialog clicked through offscreen with the real engine: a template
// designed on all six pages, saved, reopened from the recent list and applied; the
// splitter, recent files, write errors, Cancel's question and the pages' edge cases.
#include "LetterComposerFixture.h"

#include "HtmlTestApp.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/controls/CResizableSheetNonModal.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/html/HtmlAddressDialog.h"
#include "modules/letters/dialog/CLetterCreatorDlg.h"
#include "modules/letters/dialog/CSplitterControl.h"
#include "modules/letters/model/TemplateHtml.h"
#include "modules/letters/pages/CBodyPropertyPage.h"
#include "modules/letters/pages/CCommonPage.h"
#include "modules/letters/pages/CCustComboBox.h"
#include "modules/letters/pages/CMarginPropertyPage.h"
#include "modules/letters/pages/LetterEditorEvent.h"
#include "modules/letters/pages/LetterPageEditor.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <memory>
#include <tuple>

#include <unistd.h>

using namespace LetterComposerTest;

namespace {

// The title shows later whether applying replaced the subject, and the paragraph whether the
// message's own text survived.
const QString kMessageHtml = u"<html><head><title>Own subject</title></head><body><p>Dear friends,</p></body></html>"_qs;

// The page order is a fixed contract here: 0 is the body, 1 to 4 are the sections, 5 is the common
// page. The static_casts check nothing, so a change in that order has to be followed in these
// three helpers.
CBodyPropertyPage* BodyPage(CLetterCreatorDlg& dialog)
{
    return static_cast<CBodyPropertyPage*>(dialog.Pages()[0]);
}

// index must be 1 to 4. The tests use 1 for the top, 3 for the left side and 4 for the right side.
CMarginPropertyPage* SectionPage(CLetterCreatorDlg& dialog, int index)
{
    return static_cast<CMarginPropertyPage*>(dialog.Pages()[index]);
}

CCommonPage* CommonPage(CLetterCreatorDlg& dialog)
{
    return static_cast<CCommonPage*>(dialog.Pages()[5]);
}

// Call this before the command that opens the colour dialog. The command does not return while the
// dialog is up, so the choice has to be made by the armed timer from within.
void PickColor(const QColor& color)
{
    OnNextModal([color](QWidget* modal) {
        auto* picker = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(picker, nullptr);
        picker->setCurrentColor(color);
        picker->accept();
    });
}

// Picks path in the next file dialog, typed into its name field.
void PickFile(const QString& path)
{
    OnNextModal([path](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr);
        DialogTest::TypeFileName(files, path);
        // Checked before accepting, so a name that the dialog resolved to another path fails here
        // and not later as a missing file.
        EXPECT_EQ(files->selectedFiles().value(0), QFileInfo(path).absoluteFilePath());
        // QFileDialog declares accept as protected; through the QDialog base the same virtual
        // method can be called.
        static_cast<QDialog*>(files)->accept();
    });
}

// A further condition after OpenAndWait: the body and the four sections each need an editor
// document before a test may write into them or run their commands. One missing document keeps the
// wait going, for 60 seconds at most.
bool WaitForEditors(CLetterCreatorDlg& dialog)
{
    return RunEventsUntil(
        [&] {
            for (int i = 1; i <= 4; ++i)
                if (!SectionPage(dialog, i)->Section().GetEditorDocument())
                    return false;
            return BodyPage(dialog)->Body().GetEditorDocument() != nullptr;
        },
        60000);
}

// The preview's markup.
QString PreviewHtml(CLetterCreatorDlg& dialog)
{
    QString html;
    dialog.Preview()->GetDocumentHTML(html, FALSE);
    return html;
}

// Writes straight into the editor's document, which no key press announces, so the sync is armed
// by hand. It then runs events until the sync has disarmed itself; after that the section's
// content and the preview can be compared with html.
void TypeIntoSection(CMarginPropertyPage* page, const QString& html)
{
    page->Section().WriteSectionContent(html, page->Section().GetEditorDocument());
    page->EditorHost()->ArmSync();
    RunEventsUntil([&] { return !page->EditorHost()->IsSyncArmed(); }, 5000);
}

// The dialog opened on kMessageHtml shown in a real editor of its own folder.
class OpenedOnMessage {
public:
    // The second wait is skipped when the dialog never became ready, since its pages could not be
    // relied on then.
    bool Ready() { return OpenAndWait(m_dialog) && WaitForEditors(m_dialog); }
    // The tuple holds references, so names bound from it are the members themselves and not
    // copies. The OpenedOnMessage object must outlive them.
    auto Parts() { return std::tie(*m_message, m_document, m_dialog); }

private:
    // The order of these members matters. Each one is built from those above it: the message needs
    // the folder, the document needs the message, the dialog needs the document. Destruction runs
    // the other way, so the dialog goes before the document and the view it works on.
    QString m_folder = HtmlTest::NewFolder();
    std::unique_ptr<CHtmlEditCtrl2> m_message = ShowMessage(m_folder, kMessageHtml);
    HtmlPtr<IHTMLDocument2> m_document = DocumentOf(*m_message);
    CLetterCreatorDlg m_dialog{m_document.Get(), m_folder};
};

// Base of the dialog tests. TearDown fails a test when a box came up for which no answer had been
// scripted, so each expected box needs its AnswerNextBox before the step that raises it.
class LetterCreatorDialog : public testing::Test {
protected:
    static void SetUpTestSuite() { Prepare(); }
    // The presenter is shared by the whole process and its list still holds the boxes of earlier
    // tests; the count taken here is where this test's own begin.
    void SetUp() override { m_before = Presenter().Shown().size(); }
    void TearDown() override { EXPECT_EQ(Presenter().Unscripted(), 0); }
    // The boxes this test brought up.
    QStringList Boxes() const { return Presenter().Shown().mid(m_before); }

private:
    qsizetype m_before = 0;
};

// One round trip through three dialogs on the same message. The first designs and saves a template
// but is cancelled, so the message stays as it was; the second loads the file and applies it; the
// third loads no file and must find the settings in the message itself. Each dialog has its own
// block, so it is gone before the next one opens.
TEST_F(LetterCreatorDialog, DesignSaveReopenApplyAndOpenAgain)
{
    const QString folder = HtmlTest::NewFolder();
    const QString pictures = HtmlTest::NewFolder();
    const QString background = MakePicture(pictures, u"paper.png"_qs, Qt::yellow);
    const QString logo = MakePicture(pictures, u"logo.png"_qs, Qt::blue);
    const QString templatePath = HtmlTest::NewFolder() + u"/firm.cvl"_qs;
    auto message = ShowMessage(folder, kMessageHtml);
    auto document = DocumentOf(*message);
    {
        CLetterCreatorDlg dialog(document.Get(), folder);
        ASSERT_TRUE(OpenAndWait(dialog));
        ASSERT_TRUE(WaitForEditors(dialog));
        EXPECT_FALSE(dialog.IsModified());
        Screenshot(&dialog, u"letter_composer_body"_qs);

        CBodyPropertyPage* body = BodyPage(dialog);
        // First the answer is armed, then the command runs. The other way round, OnCommand would
        // wait in the file dialog with nothing there to close it.
        PickFile(background);
        body->OnCommand(CBodyPropertyPage::ID_IMAGE);
        PickColor(QColor(0xF0, 0xE0, 0xD0));
        body->OnCommand(CBodyPropertyPage::ID_COLOR);
        PickColor(QColor(0x20, 0x20, 0x80));
        body->OnCommand(CBodyPropertyPage::ID_TEXT_COLOR);
        ASSERT_GE(body->FontCombo()->SelectFontByName(CCustComboBox::ScalableFaces().value(0)), 0);
        // Qt sends activated only for a choice made by the user, not for an index set from code.
        // Without this emit the page would not hear of the new font; the same holds for the size
        // below.
        emit body->FontCombo()->activated(body->FontCombo()->currentIndex());
        body->SizeCombo()->setCurrentIndex(3);
        emit body->SizeCombo()->activated(3);

        CMarginPropertyPage* top = SectionPage(dialog, 1);
        dialog.Sheet()->SetActivePage(1);
        // The ampersand is written as an entity, and the applied message is searched for the same
        // escaped text at the end, so a lost or doubled escape would show.
        TypeIntoSection(top, u"<div>Firm &amp; Co</div>"_qs);
        OnNextModal([logo](QWidget* modal) {
            auto* box = qobject_cast<HtmlAddressDialog*>(modal);
            ASSERT_NE(box, nullptr);
            box->SetAddress(QUrl::fromLocalFile(logo).toString());
            box->accept();
        });
        top->OnCommand(CMarginPropertyPage::ID_IMAGE);
        PickColor(QColor(0x00, 0xFF, 0xFF));
        top->OnCommand(CMarginPropertyPage::ID_COLOR);
        // Waits until no sync is pending, so that the picture and the colour have left the editor
        // before the screenshot and the change of page.
        RunEventsUntil([&] { return !top->EditorHost()->IsSyncArmed(); }, 5000);
        Screenshot(&dialog, u"letter_composer_top"_qs);

        CMarginPropertyPage* left = SectionPage(dialog, 3);
        dialog.Sheet()->SetActivePage(3);
        TypeIntoSection(left, u"<p>Left side</p>"_qs);
        left->OnCommand(CMarginPropertyPage::ID_VALIGN_TOP);
        RunEventsUntil([&] { return !left->EditorHost()->IsSyncArmed(); }, 5000);

        CCommonPage* common = CommonPage(dialog);
        dialog.Sheet()->SetActivePage(5);
        // Field 1 is the left margin: the 12 set here comes back as m_leftMargin when the third
        // dialog reads the applied message.
        common->MarginEdit(1)->setText(u"12"_qs);
        // This box goes with the subject. Where a test leaves it alone, the message keeps its own
        // title and CvTitle is 0.
        common->findChild<QCheckBox*>(u"1047"_qs)->click();
        common->findChild<QLineEdit*>(u"1046"_qs)->setText(u"Offer for December"_qs);
        // setText sends textChanged but not textEdited, which Qt keeps for typing, so the signal
        // is sent by hand for the subject field.
        emit common->findChild<QLineEdit*>(u"1046"_qs)->textEdited(u"Offer for December"_qs);
        Screenshot(&dialog, u"letter_composer_common"_qs);

        const QString preview = PreviewHtml(dialog);
        EXPECT_TRUE(preview.contains(u"TopMargin"_qs)) << preview.toStdString();
        EXPECT_TRUE(preview.contains(u"LeftMargin"_qs));
        EXPECT_TRUE(preview.contains(u"paper.png"_qs));
        EXPECT_TRUE(dialog.IsModified());

        // The dialog has no current file yet, so Save asks for one like Save As. After it the
        // current file, the cleared modified state and the registry value must all agree with the
        // picked path.
        PickFile(templatePath);
        dialog.OnCommand(CLetterCreatorDlg::ID_SAVE);
        ASSERT_TRUE(QFile::exists(templatePath));
        EXPECT_EQ(dialog.CurrentFile(), templatePath);
        EXPECT_FALSE(dialog.IsModified());
        EXPECT_EQ(GetRegString(u"#LetterCLD", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), templatePath);
        // Opened once, the file joins the recent list.
        PickFile(templatePath);
        dialog.OnCommand(CLetterCreatorDlg::ID_OPEN);
        // The condition never becomes true, so this just runs events for 700 ms. A sync started by
        // loading gets time to finish, and it must not make the freshly loaded template look
        // modified.
        RunEventsUntil([] { return false; }, 700);
        EXPECT_FALSE(dialog.IsModified());
        dialog.reject();
        EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'\n').toStdString();
    }
    {
        // A fresh dialog, the template from the recent list, applied to the message.
        CLetterCreatorDlg dialog(document.Get(), folder);
        ASSERT_TRUE(OpenAndWait(dialog));
        ASSERT_TRUE(WaitForEditors(dialog));
        ASSERT_EQ(dialog.RecentFiles().Paths().value(0), templatePath);
        QMenu* recent = dialog.BuildRecentMenu();
        // The recent list is kept in the registry, so exactly one entry is right only while no
        // other template has been opened under this key. VanishedRecentFileIsDropped, which opens
        // three, stands further down.
        ASSERT_EQ(recent->actions().size(), 1);
        recent->actions().first()->trigger();
        delete recent;
        EXPECT_EQ(SectionPage(dialog, 3)->Section().m_valign, u"top"_qs);
        EXPECT_EQ(CommonPage(dialog)->Common().m_subject, u"Offer for December"_qs);
        // Again 700 ms of events, so that a late sync after the load would be caught by the check
        // that follows.
        RunEventsUntil([] { return false; }, 700);
        EXPECT_FALSE(dialog.IsModified());
        dialog.ApplyButton()->click();
        EXPECT_EQ(dialog.result(), IDOK);
    }
    QString html;
    message->GetDocumentHTML(html, FALSE);
    // The table is there because the top and left sections have content; a template with body
    // settings alone leaves none.
    EXPECT_TRUE(html.contains(u"TemplateTable"_qs)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"Dear friends"_qs));
    EXPECT_TRUE(html.contains(u"Firm &amp; Co"_qs));
    QString title;
    GetDocTitle(document.Get(), title);
    EXPECT_EQ(title, u"Offer for December"_qs);
    {
        // Opened again on that message: the pages show its settings, Cancel asks nothing.
        CLetterCreatorDlg dialog(document.Get(), folder);
        ASSERT_TRUE(OpenAndWait(dialog));
        ASSERT_TRUE(WaitForEditors(dialog));
        EXPECT_TRUE(SectionPage(dialog, 1)->Section().m_backgroundSet);
        EXPECT_EQ(SectionPage(dialog, 3)->Section().m_valign, u"top"_qs);
        // Read from the message, since this dialog has loaded no template file: it is the 12
        // entered in the first one.
        EXPECT_EQ(CommonPage(dialog)->Common().m_leftMargin, 12);
        EXPECT_FALSE(BodyPage(dialog)->Body().m_backgroundPicture.isEmpty());
        dialog.reject();
        EXPECT_EQ(dialog.result(), IDCANCEL);
        EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'\n').toStdString();
    }
}

TEST_F(LetterCreatorDialog, SplitterMoveIsStoredAndRestored)
{
    const QString folder = HtmlTest::NewFolder();
    {
        CRegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_ALL_ACCESS));
        // Removes an offset left by an earlier run; otherwise the first dialog would not start at
        // the default checked below.
        key.DeleteValue(u"SPLITER_LetterCreator");
    }
    int firstX = 0;
    {
        CLetterCreatorDlg dialog(nullptr, folder);
        ASSERT_TRUE(OpenAndWait(dialog));
        firstX = dialog.Splitter()->x();
        EXPECT_EQ(dialog.SplitterOffset(), CLetterCreatorDlg::kDefaultSplitterOffset);
        dialog.MoveSplitter(40);
        // The stored value is the offset after the move, not the move itself: the default plus 40
        // gives 67, so the default is 27. The new dialog below reads it back and places the
        // splitter 40 further right than the first time.
        EXPECT_EQ(GetRegString(u"SPLITER_LetterCreator", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), u"67"_qs);
        dialog.reject();
    }
    CLetterCreatorDlg dialog(nullptr, folder);
    ASSERT_TRUE(OpenAndWait(dialog));
    EXPECT_EQ(dialog.SplitterOffset(), 67);
    EXPECT_EQ(dialog.Splitter()->x(), firstX + 40);
    // Far past the end of the range: the position has to stop at the maximum. It is waited for,
    // because the splitter may be placed only when events run.
    dialog.MoveSplitter(1000);
    EXPECT_TRUE(RunEventsUntil([&] { return dialog.Splitter()->x() == CLetterCreatorDlg::kSplitterMaximum; }, 5000))
        << dialog.Splitter()->x();
    dialog.reject();
}

TEST_F(LetterCreatorDialog, VanishedRecentFileIsDropped)
{
    const QString folder = HtmlTest::NewFolder();
    const QString files = HtmlTest::NewFolder();
    CLetterCreatorDlg dialog(nullptr, folder);
    ASSERT_TRUE(OpenAndWait(dialog));
    QStringList paths;
    // Each file is saved under its own name and then loaded, as it is the loading that puts a path
    // on the recent list. The latest goes to the front, so a, b, c are listed as c, b, a.
    for (const char* name : {"a.cvl", "b.cvl", "c.cvl"}) {
        paths << files + u'/' + QString::fromLatin1(name);
        dialog.Pages()[5]->TakeSnapshot();
        PickFile(paths.last());
        dialog.OnCommand(CLetterCreatorDlg::ID_SAVE_AS);
        dialog.LoadFile(paths.last());
    }
    // Only the first three are compared, since files opened by earlier tests may follow them.
    ASSERT_EQ(dialog.RecentFiles().Paths().mid(0, 3), (QStringList{paths[2], paths[1], paths[0]}));
    QMenu* recent = dialog.BuildRecentMenu();
    ASSERT_GE(recent->actions().size(), 3);
    EXPECT_EQ(recent->actions().first()->text(), paths[2]);
    EXPECT_FALSE(recent->actions().first()->icon().isNull());
    recent->popup(QPoint(10, 10));
    Screenshot(recent, u"letter_composer_recent_files"_qs);
    delete recent;
    ASSERT_TRUE(QFile::remove(paths[1]));
    // Loading a file that no longer exists brings up one box, so its answer is scripted first.
    Presenter().AnswerNextBox(IDOK);
    dialog.LoadFile(paths[1]);
    EXPECT_EQ(dialog.RecentFiles().Paths().mid(0, 2), (QStringList{paths[2], paths[0]}));
    // The stored names count from 0. With b dropped, c is entry 0 and a has moved up from 2 to 1.
    EXPECT_EQ(GetRegString(u"#LetterCreatorMruOpen_1", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), paths[0]);
    EXPECT_EQ(Boxes().size(), 1);
    dialog.reject();
}

TEST_F(LetterCreatorDialog, UnwritableFolderShowsTheCreateError)
{
    // A folder the test user may not create files in; the system's own folder where the
    // user is the administrator, who may write anywhere else.
    QString locked = HtmlTest::NewFolder();
    // Reading and entering stay allowed, so the file dialog can still go into the folder; only
    // creating a file in it fails.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    if (::geteuid() == 0)
        locked = u"/sys"_qs;
    CLetterCreatorDlg dialog(nullptr, HtmlTest::NewFolder());
    ASSERT_TRUE(OpenAndWait(dialog));
    Presenter().AnswerNextBox(IDOK);
    PickFile(locked + u"/t.cvl"_qs);
    dialog.OnCommand(CLetterCreatorDlg::ID_SAVE_AS);
    const QStringList shown = Boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(u"ERROR CREATING A FILE!"_qs)) << shown[0].toStdString();
    // 5 is the Windows code for access denied, which the text about access rights spells out.
    EXPECT_TRUE(shown[0].contains(u"Error code: [5]"_qs));
    EXPECT_TRUE(shown[0].contains(u"due to access rights"_qs));
    // The picked path becomes the current file even though writing it failed.
    EXPECT_EQ(dialog.CurrentFile(), locked + u"/t.cvl"_qs);
    dialog.reject();
}

TEST_F(LetterCreatorDialog, UnwritableWorkingFolderIsReportedAndTheDialogStillWorks)
{
    // The system's own folder where the user is the administrator, who may write anywhere
    // else.
    QString locked = HtmlTest::NewFolder();
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    if (::geteuid() == 0)
        locked = u"/sys"_qs;
    const QString folder = HtmlTest::NewFolder();
    auto message = ShowMessage(folder, kMessageHtml);
    auto document = DocumentOf(*message);
    // Scripted before the dialog is constructed, because the box comes up while the dialog is
    // being built or opened.
    Presenter().AnswerNextBox(IDOK);
    // Only the dialog's working folder is locked. The message was loaded from a writable folder of
    // its own, so the one box can come only from the dialog's files.
    CLetterCreatorDlg dialog(document.Get(), locked);
    ASSERT_TRUE(OpenAndWait(dialog));
    const QStringList shown = Boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(u"ERROR CREATING A FILE!"_qs)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(u"__LcPreviewPane.html"_qs));
    EXPECT_TRUE(shown[0].contains(u"due to access rights"_qs));
    // The pages and the preview work from memory.
    ASSERT_TRUE(WaitForEditors(dialog));
    EXPECT_TRUE(PreviewHtml(dialog).contains(u"Dear friends"_qs));
    PickColor(QColor(0x10, 0x20, 0x30));
    BodyPage(dialog)->OnCommand(CBodyPropertyPage::ID_COLOR);
    // The preview follows the command with a delay, so the colour is waited for. The parts 0x10,
    // 0x20 and 0x30 appear in the markup as #102030, and applying must then bring the same value
    // into the message.
    ASSERT_TRUE(RunEventsUntil([&] { return PreviewHtml(dialog).contains(u"#102030"_qs); }, 5000));
    dialog.ApplyButton()->click();
    QString bodyColor;
    GetDocBodyColor(document.Get(), bodyColor, false);
    EXPECT_EQ(bodyColor, u"#102030"_qs);
}

TEST_F(LetterCreatorDialog, OpensOnALongMessageWithoutATemplate)
{
    // Thousands of cells and no template ids: every look-up of a section misses.
    QString html = u"<html><body><p>Dear friends,</p><table>"_qs;
    // Gives 400 rows of 10 cells with the ids c0 to c3999. The last is 399 * 10 + 9, so finding
    // c3999 in the preview shows that the message arrived to its end.
    for (int row = 0; row < 400; ++row) {
        html += u"<tr>"_qs;
        for (int cell = 0; cell < 10; ++cell)
            html += u"<td id=\"c%1\">%1</td>"_qs.arg(row * 10 + cell);
        html += u"</tr>"_qs;
    }
    html += u"</table></body></html>"_qs;
    const QString folder = HtmlTest::NewFolder();
    auto message = ShowMessage(folder, html);
    auto document = DocumentOf(*message);
    CLetterCreatorDlg dialog(document.Get(), folder);
    // The 60 second limit inside OpenAndWait is the real check on speed: look-ups that miss must
    // not add up beyond it on a document of this size.
    ASSERT_TRUE(OpenAndWait(dialog));
    ASSERT_TRUE(WaitForEditors(dialog));
    EXPECT_TRUE(PreviewHtml(dialog).contains(u"c3999"_qs));
    EXPECT_FALSE(dialog.IsModified());
    dialog.reject();
}

// Takes the question through its three answers: Yes saves and keeps the dialog open, Cancel keeps
// it open without saving, No closes it and drops the change.
TEST_F(LetterCreatorDialog, CancelAsksAfterAChange)
{
    const QString target = HtmlTest::NewFolder() + u"/asked.cvl"_qs;
    CLetterCreatorDlg dialog(nullptr, HtmlTest::NewFolder());
    ASSERT_TRUE(OpenAndWait(dialog));
    CommonPage(dialog)->MarginEdit(0)->setText(u"30"_qs);
    ASSERT_TRUE(dialog.IsModified());
    // Yes leads on to a file dialog, as there is no current file, so the box and the file dialog
    // both need their answers before reject is called.
    Presenter().AnswerNextBox(IDYES);
    PickFile(target);
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible()) << "Yes saves and stays";
    EXPECT_TRUE(QFile::exists(target));
    // Saving has cleared the modified state, so a new change is needed; without it reject would
    // close the dialog and ask nothing. The same change is still unsaved after Cancel, which is
    // why the third reject asks again by itself.
    CommonPage(dialog)->MarginEdit(0)->setText(u"31"_qs);
    Presenter().AnswerNextBox(IDCANCEL);
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    Presenter().AnswerNextBox(IDNO);
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    const QStringList shown = Boxes();
    // One question for each reject. The file dialog does not count among the presenter's boxes.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].contains(u"Do you want to SAVE changes before leaving this dialog ?"_qs));
}

TEST_F(LetterCreatorDialog, MarginAbove500IsRefused)
{
    CLetterCreatorDlg dialog(nullptr, HtmlTest::NewFolder());
    ASSERT_TRUE(OpenAndWait(dialog));
    Presenter().AnswerNextBox(IDOK);
    CommonPage(dialog)->MarginEdit(1)->setText(u"501"_qs);
    // The refused 501 leaves the earlier value, 0, in the model. The limit itself is allowed: 500
    // is taken below without a second box.
    EXPECT_EQ(CommonPage(dialog)->Common().m_leftMargin, 0);
    EXPECT_EQ(Boxes().size(), 1);
    CommonPage(dialog)->MarginEdit(1)->setText(u"500"_qs);
    EXPECT_EQ(CommonPage(dialog)->Common().m_leftMargin, 500);
    // The margin of 500 is an unsaved change, so leaving raises the question.
    Presenter().AnswerNextBox(IDNO);
    dialog.reject();
}

TEST_F(LetterCreatorDialog, BodyAloneLeavesNoTableAndTitleZeroKeepsSubject)
{
    OpenedOnMessage opened;
    ASSERT_TRUE(opened.Ready());
    auto [message, document, dialog] = opened.Parts();
    // A body colour is the only setting made. It can sit on the body itself, so applying must not
    // wrap the message in the template table.
    PickColor(QColor(0x10, 0x80, 0x10));
    BodyPage(dialog)->OnCommand(CBodyPropertyPage::ID_COLOR);
    // The text is entered but the box beside it is left unticked, so the subject stays out of the
    // message: the title remains Own subject and CvTitle is stored as 0.
    CommonPage(dialog)->findChild<QLineEdit*>(u"1046"_qs)->setText(u"Ignored"_qs);
    dialog.ApplyButton()->click();
    QString html;
    message.GetDocumentHTML(html, FALSE);
    EXPECT_FALSE(html.contains(u"TemplateTable"_qs)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"Dear friends"_qs));
    QString title;
    GetDocTitle(document.Get(), title);
    EXPECT_EQ(title, u"Own subject"_qs);
    QString titleFlag;
    GetTemplateAttribute(document.Get(), u"CvTitle"_qs, titleFlag);
    EXPECT_EQ(titleFlag, u"0"_qs);
}

TEST_F(LetterCreatorDialog, EmptiedTopAndRightLeaveTheirPlaces)
{
    OpenedOnMessage opened;
    ASSERT_TRUE(opened.Ready());
    auto [message, document, dialog] = opened.Parts();
    CMarginPropertyPage* top = SectionPage(dialog, 1);
    CMarginPropertyPage* left = SectionPage(dialog, 3);
    CMarginPropertyPage* right = SectionPage(dialog, 4);
    TypeIntoSection(top, u"<div>Firm</div>"_qs);
    TypeIntoSection(left, u"<div>Side</div>"_qs);
    TypeIntoSection(right, u"<div>Notes</div>"_qs);
    // Searches the preview's current document on each call, so the same question can be asked
    // before and after a section is emptied.
    const auto has = [&](const QString& tag, const QString& id) {
        HtmlPtr<IHTMLElement> element;
        FindElementById(dialog.PreviewDocument(), tag, id, element);
        return static_cast<bool>(element);
    };
    ASSERT_TRUE(has(u"tr"_qs, u"TopRow"_qs));
    ASSERT_TRUE(has(u"td"_qs, u"RightMargin"_qs));

    // A block holding nothing but a non-breaking space counts as empty, whether its tag is in
    // capitals or not. The top then loses its whole row, while the right side loses only its cell
    // and leaves the left and body cells in the row.
    TypeIntoSection(top, u"<DIV>&nbsp;</DIV>"_qs);
    TypeIntoSection(right, u"<div>&nbsp;</div>"_qs);
    EXPECT_FALSE(has(u"tr"_qs, u"TopRow"_qs));
    EXPECT_FALSE(has(u"td"_qs, u"RightMargin"_qs));
    EXPECT_TRUE(has(u"td"_qs, u"LeftMargin"_qs));
    EXPECT_TRUE(has(u"td"_qs, u"BodyText"_qs));

    // A colour alone brings the top row back, first, over all three columns.
    dialog.Sheet()->SetActivePage(1);
    PickColor(QColor(0x20, 0x40, 0x60));
    top->OnCommand(CMarginPropertyPage::ID_COLOR);
    RunEventsUntil([&] { return !top->EditorHost()->IsSyncArmed(); }, 5000);
    HtmlPtr<IHTMLElement> cell;
    FindElementById(dialog.PreviewDocument(), u"td"_qs, u"TopMargin"_qs, cell);
    ASSERT_TRUE(cell);
    QString span;
    EXPECT_TRUE(GetElementAttribute(cell.Get(), u"colspan"_qs, span));
    // The right cell was taken out above and is still missing, yet the span is 3 and not 2.
    EXPECT_EQ(span, u"3"_qs);
    // The position in the markup stands for the order of the rows.
    EXPECT_TRUE(PreviewHtml(dialog).indexOf(u"TopRow"_qs) < PreviewHtml(dialog).indexOf(u"CenterRow"_qs));

    dialog.ApplyButton()->click();
    QString html;
    message.GetDocumentHTML(html, FALSE);
    EXPECT_FALSE(html.contains(u"RightMargin"_qs)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"LeftMargin"_qs));
    EXPECT_TRUE(html.contains(u"Dear friends"_qs));
}

TEST(CustComboBox, ListsOutlineFacesSortedAndSelectsIgnoringCase)
{
    Prepare();
    CCustComboBox combo;
    combo.RequestFill();
    // RequestFill only asks for the list; the faces arrive while events run, so the combo may
    // still be empty right after the call.
    ASSERT_TRUE(RunEventsUntil([&] { return combo.IsFilled(); }, 5000));
    ASSERT_GT(combo.count(), 0);
    QStringList names;
    for (int i = 0; i < combo.count(); ++i)
        names << combo.itemText(i);
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, sorted);
    // Gives the failed search below a known selection to leave untouched: it must return -1 and
    // keep index 0.
    combo.setCurrentIndex(0);
    EXPECT_EQ(combo.SelectFontByName(u"no such face anywhere"_qs), -1);
    EXPECT_EQ(combo.currentIndex(), 0);
    const QString last = names.last();
    // Searched in capitals, the last face must still be found at the last index, and
    // GetSelectedFont must then give the spelling of the list, not the one searched for.
    EXPECT_EQ(combo.SelectFontByName(last.toUpper()), combo.count() - 1);
    QString face;
    EXPECT_EQ(combo.GetSelectedFont(face), combo.count() - 1);
    EXPECT_EQ(face, last);
}

// A font configuration of the test's own: one outline face of the system and one bitmap
// face written here; the combo reads whichever configuration is current.
TEST(CustComboBox, LeavesBitmapFacesOut)
{
    Prepare();
    const QString folder = HtmlTest::NewFolder();
    QFile bitmap(folder + u"/calvorobitmap.bdf"_qs);
    ASSERT_TRUE(bitmap.open(QIODevice::WriteOnly));
    // BDF is a pure bitmap format without outlines; one glyph is enough for the family to be
    // listed.
    bitmap.write("STARTFONT 2.1\nFONT -test-CalvoroBitmap-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                 "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 3\nFAMILY_NAME \"CalvoroBitmap\"\n"
                 "FONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\n"
                 "SWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n18\n24\n42\n7E\n42\n42\n42\n00\nENDCHAR\nENDFONT\n");
    bitmap.close();
    // The configuration below takes its outline face from this folder, so without the font the
    // final check on DejaVu Sans could not hold.
    ASSERT_TRUE(QFile::exists(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"_qs));
    QFile config(folder + u"/fonts.conf"_qs);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // %1 stands for the test's folder in both places, so the scan's cache is written there too and
    // not among the user's own.
    config.write(u"<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig><dir>%1</dir>"
                 "<dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>%1/cache</cachedir></fontconfig>"_qs.arg(folder).toUtf8());
    config.close();

    // Takes a reference to the configuration now in use. Making another one current drops the
    // library's hold on it, and without this reference it could be freed before it is put back.
    FcConfig* previous = FcConfigReference(nullptr);
    FcConfig* own = FcConfigCreate();
    ASSERT_TRUE(FcConfigParseAndLoad(own, reinterpret_cast<const FcChar8*>(config.fileName().toUtf8().constData()), FcTrue));
    // The font set has to be built before the configuration can list or match anything.
    ASSERT_TRUE(FcConfigBuildFonts(own));
    ASSERT_TRUE(FcConfigSetCurrent(own));
    // The configuration sees the bitmap face; the combo must not list it.
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> family(FcObjectSetBuild(FC_FAMILY, nullptr), &FcObjectSetDestroy);
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> all(FcFontList(own, pattern.get(), family.get()), &FcFontSetDestroy);
    QStringList known;
    for (int i = 0; all && i < all->nfont; ++i) {
        FcChar8* name = nullptr;
        // The string belongs to the pattern and must not be freed; fromUtf8 makes a copy that
        // outlives the font set.
        if (FcPatternGetString(all->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
            known << QString::fromUtf8(reinterpret_cast<const char*>(name));
    }
    // Has to be read while the test's configuration is current, since the combo's list takes no
    // configuration of its own.
    const QStringList listed = CCustComboBox::ScalableFaces();
    // The earlier configuration is made current again before the two references held here are
    // released; later font look-ups in this process depend on it.
    FcConfigSetCurrent(previous);
    FcConfigDestroy(previous);
    FcConfigDestroy(own);
    EXPECT_TRUE(known.contains(u"CalvoroBitmap"_qs)) << known.join(u", "_qs).toStdString();
    EXPECT_FALSE(listed.contains(u"CalvoroBitmap"_qs)) << listed.join(u", "_qs).toStdString();
    EXPECT_TRUE(listed.contains(u"DejaVu Sans"_qs)) << listed.join(u", "_qs).toStdString();
}

} // namespace

namespace {

TEST_F(LetterCreatorDialog, EditorMenuAndEditorMessages)
{
    CLetterCreatorDlg dialog(nullptr, HtmlTest::NewFolder());
    ASSERT_TRUE(OpenAndWait(dialog));
    ASSERT_TRUE(WaitForEditors(dialog));
    dialog.Sheet()->SetActivePage(1);
    CMarginPropertyPage* top = SectionPage(dialog, 1);
    LetterPageEditor* host = top->EditorHost();
    TypeIntoSection(top, u"<div>plain words</div>"_qs);

    // Nothing selected: Cut and Copy are grey.
    QMenu* menu = host->UiHandler().PrepareMenu();
    // The menu's actions carry their command number, written as text, as object name, and are
    // looked up by it.
    EXPECT_FALSE(menu->findChild<QAction*>(u"57635"_qs)->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>(u"57634"_qs)->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>(u"32839"_qs)->isEnabled());
    EXPECT_EQ(menu->findChild<QAction*>(u"32853"_qs)->text(), u"Picture"_qs);
    // Qt shows the part after the tab in the menu's shortcut column.
    EXPECT_EQ(menu->findChild<QAction*>(u"57643"_qs)->text(), u"Undo\tCtrl+Z"_qs);
    EXPECT_EQ(menu->findChild<QAction*>(u"1029"_qs)->text(), u"Bold\tCtrl+B"_qs);
    for (const char16_t* command : {u"57643", u"57635", u"1029", u"32838"})
        EXPECT_FALSE(menu->findChild<QAction*>(QString::fromUtf16(command))->icon().isNull());
    menu->popup(QPoint(10, 10));
    Screenshot(menu, u"letter_composer_context_menu"_qs);
    menu->hide();

    top->Editor()->SelectAll();
    host->UiHandler().RunCommand(CHTMLDocHostUIHandler::ID_BOLD);
    // No mouse press has been sent by the test, yet a MOUSEDOWN message is expected once the
    // command has run.
    EXPECT_TRUE(RunEventsUntil([&] { return host->EditorMessages().contains(LetterEditorEvent::DISPID_MOUSEDOWN); }, 3000));
    // The command's change reaches the section at the next sync, which may not be armed yet.
    EXPECT_TRUE(RunEventsUntil([&] {
        return !host->IsSyncArmed() && top->Section().m_content.contains(u"<b>"_qs, Qt::CaseInsensitive);
    }, 5000)) << top->Section().m_content.toStdString();

    // Keys are reported, mouse moves are not.
    const qsizetype before = host->EditorMessages().size();
    // The engine takes input in an inner widget, which the view names as its focus proxy. Events
    // sent to the view itself might not reach the page, so the view is only the fallback.
    QWidget* input = top->Editor()->focusProxy() ? top->Editor()->focusProxy() : top->Editor();
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(input, &move);
    QApplication::processEvents();
    EXPECT_EQ(host->EditorMessages().size(), before);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_qs);
    QApplication::sendEvent(input, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_qs);
    QApplication::sendEvent(input, &release);
    // One press and one release must add at least two messages to the count taken before the mouse
    // move.
    EXPECT_TRUE(RunEventsUntil([&] { return host->EditorMessages().size() >= before + 2; }, 3000));
    EXPECT_TRUE(host->EditorMessages().contains(LetterEditorEvent::DISPID_KEYUP));

    QMenu* save = dialog.BuildSaveMenu();
    EXPECT_EQ(save->actions().value(1)->text(), u"Save As..."_qs);
    EXPECT_FALSE(save->actions().value(1)->icon().isNull());
    save->popup(QPoint(10, 10));
    Screenshot(save, u"letter_composer_save_menu"_qs);
    delete save;
    for (int page = 0; page < 6; ++page) {
        dialog.Sheet()->SetActivePage(page);
        Screenshot(&dialog, u"letter_composer_page_"_qs + QString::number(page));
    }
    // The words typed into the top section were never saved, so closing raises the question.
    Presenter().AnswerNextBox(IDNO);
    dialog.reject();
}

TEST(DocHostUIHandler, PreviewShowsNoMenuAndWithoutEditorTheEngineDoes)
{
    Prepare();
    CHtmlEditCtrl2 view;
    // Declared after the view, so the handler is destroyed first, while the view it was installed
    // on still exists.
    CHTMLDocHostUIHandler handler;
    handler.Install(&view);
    handler.SetMenuEnabled(false);
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(&view, &request);
    // With the menu switched off the request must be used up and not passed on; otherwise the
    // engine could still show a menu of its own.
    EXPECT_TRUE(request.isAccepted());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    handler.SetMenuEnabled(true);
    // No editor has been given to the handler, so even with the menu enabled it has nothing to run
    // commands on. E_NOTIMPL is the answer that leaves the menu to the engine.
    EXPECT_EQ(handler.ShowContextMenu(QPoint(1, 1)), E_NOTIMPL);
}

} // namespace

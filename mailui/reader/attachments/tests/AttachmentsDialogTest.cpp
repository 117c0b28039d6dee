/*
 * Runs the attachment dialog, the attachment menu, the chooser and the copy and launch helpers
 * against real files in the test home, with registry values as the options. The suite installs a
 * shell script as a desktop application; it appends the path it is given to a record file, which
 * the launch checks poll. Message boxes mostly go to a scripted presenter that returns queued
 * answers and keeps what was shown. The fixture deletes the option values and rewrites the part
 * files before each test, so a test may change them freely. Modal dialogs are driven from a
 * callback that runs while they are up.
 */
#include "mailui/reader/attachments/AttachmentMenu.h"
#include "mailui/reader/attachments/COpenWithDialog.h"
#include "mailui/reader/attachments/CViewAttachmentsDialog.h"
#include "mailui/reader/attachments/CopyFileWithRetry.h"
#include "mailui/reader/attachments/IsExecutableFileName.h"
#include "mailui/reader/attachments/OpenAttachmentFile.h"

#include "foundation/BCMenu.h"
#include "foundation/CLang.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/controls/GuiDialogPresenter.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString Root() { return QString::fromStdString(TestHome::Root()); }
QString LaunchRecord() { return Root() + u"/launched.txt"_qs; }

// WriteOnly truncates an existing file, so a rewritten file holds just the new bytes. A write that
// takes fewer bytes than given counts as a failure.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as "<missing>", which keeps it apart from an empty one. In
// WaitForLaunch that text matches no path, so the wait goes on until the viewer has written its
// record.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString ReadValue(LPCWSTR name, LPCWSTR key = CALVORO_MAIN_KEY)
{
    return GetRegString(name, key, HKEY_CURRENT_USER);
}

// Whether the test viewer was started with this file.
bool WaitForLaunch(const QString& path)
{
    // The viewer runs as a process of its own, so its record appears some time after the launch
    // call returns. Splitting at line ends compares whole paths, not parts of longer ones.
    return RunEventsUntil([&] { return ReadFile(LaunchRecord()).split('\n').contains(QFile::encodeName(path)); },
                          10000);
}

// A desktop application of the test HOME that records every file it is started with; it
// declares plain text and programs, and no other type.
void InstallTestViewer()
{
    const QString viewer = Root() + u"/viewer.sh"_qs;
    // The script appends, so several starts give several lines. The path comes from its first
    // argument, which is what %f in the desktop entry below turns into.
    ASSERT_TRUE(WriteFile(viewer, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(LaunchRecord()) + "'\n"));
    // The file was just created without an execute bit, and the script cannot be started by its
    // path until it has one.
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString applications = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + u"/applications"_qs;
    ASSERT_TRUE(QDir().mkpath(applications));
    ASSERT_TRUE(WriteFile(applications + u"/calvoro-test-viewer.desktop"_qs,
                          "[Desktop Entry]\nType=Application\nName=Test Viewer\nExec=" + QFile::encodeName(viewer)
                              + " %f\nMimeType=text/plain;application/x-ms-dos-executable;\n"));
    // The index the desktop's tools keep of which application declares which type.
    ASSERT_TRUE(WriteFile(applications + u"/mimeinfo.cache"_qs,
                          "[MIME Cache]\ntext/plain=calvoro-test-viewer.desktop;\n"
                          "application/x-ms-dos-executable=calvoro-test-viewer.desktop;\n"));
}

// The trailing underscore keeps the fixture's name apart from the ReaderAttachments type, which it
// uses for parts.
class ReaderAttachments_ : public testing::Test {
protected:
    // Runs once for the suite. The language file has to be loaded before the tests compare
    // captions and LangLine texts, and the viewer stays installed for the tests that follow.
    static void SetUpTestSuite()
    {
        DialogTest::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)));
        InstallTestViewer();
    }

    void SetUp() override
    {
        presenter = std::make_unique<ScriptedDialogPresenter>();
        DialogService::SetPresenter(presenter.get());
        folder = Root() + u"/_cv_tmp_##_msg_1"_qs;
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        // With these values gone a test meets the defaults: inline parts hidden, save as the
        // action of both dialog and menu, and pictures shown.
        for (LPCWSTR name : {u"Tweak_ShowInlineAttachments", u"email_reader_attachment_def_action",
                             u"email_reader_attachment_show_pic", u"email_reader_attachment_def_action_in_menu",
                             u"#EReaderLastAttachPath"})
            RegDeleteValue(name);
        // Deleted apart from the others because it lies under the confirmations key. A test below
        // writes "1" here to silence the launch warning.
        RegDeleteValue(u"binnary_attachment_launch_warning", CMessageBox::CONFIRMATIONS_KEY);
        // A record left by an earlier test would let WaitForLaunch succeed at once for a file of
        // the same path.
        QFile::remove(LaunchRecord());

        // Parts as the reader extracts them: text, an inline picture, a part whose file is
        // gone and a program.
        parts = {Part(u"notes.txt"_qs, u"text/plain"_qs, 0), Part(u"logo.png"_qs, u"image/png"_qs, 1),
                 Part(u"missing.bin"_qs, u"application/octet-stream"_qs, 0),
                 Part(u"TOOL.EXE"_qs, u"application/x-msdownload"_qs, 0)};
        // The sizes serve the list test: 2048 bytes show as 2.00 kb. No file is written for
        // missing.bin, so copying it fails and its size shows as 0.00 kb.
        ASSERT_TRUE(WriteFile(folder + u"/notes.txt"_qs, QByteArray(2048, 'n')));
        ASSERT_TRUE(WriteFile(folder + u"/logo.png"_qs, "png"));
        ASSERT_TRUE(WriteFile(folder + u"/TOOL.EXE"_qs, "MZ program"));
    }

    void TearDown() override
    {
        // The dialog goes while the presenter is still installed. The service was given a raw
        // pointer, so it is cleared before the fixture frees the presenter.
        dialog.reset();
        DialogService::SetPresenter(nullptr);
    }

    static ReaderAttachment Part(const QString& name, const QString& type, int kind)
    {
        ReaderAttachment part;
        part.fileName = name;
        part.contentType = type;
        part.type = kind;
        return part;
    }

    // A key that cannot be opened is passed over and the result of the deletion is not checked, so
    // a value that does not exist yet is no error in SetUp.
    static void RegDeleteValue(LPCWSTR name, LPCWSTR key = CALVORO_MAIN_KEY)
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_WRITE, &opened) == ERROR_SUCCESS) {
            RegDeleteValueW(opened, name);
            RegCloseKey(opened);
        }
    }

    // Replaces the dialog of an earlier call, so options written in between are read afresh.
    // Pointers got from the old dialog through Control or List must not be used afterwards.
    CViewAttachmentsDialog& Open()
    {
        dialog = std::make_unique<CViewAttachmentsDialog>(parts, folder);
        dialog->show();
        QCoreApplication::processEvents();
        return *dialog;
    }
    // Finds a control by its object name, which in this dialog is a number as text. The result is
    // null when no child has both that name and the type T.
    template <typename T> T* Control(const char* id) const
    {
        return dialog->findChild<T*>(QString::fromLatin1(id));
    }
    // Takes the row in the list, not the index in parts: with logo.png hidden, TOOL.EXE is
    // parts[3] but row 2.
    void SelectRow(int row)
    {
        dialog->List()->selectionModel()->select(dialog->List()->model()->index(row, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Clicks the button, and in the file dialog it opens picks the path.
    void ChooseInFileDialog(QPushButton* button, const QString& path)
    {
        // The click does not return until the file dialog closes, so the path has to be picked in
        // the second callback, which runs while the dialog is up.
        DialogTest::WhileModal(
            [button] {
                button->click();
                return 0;
            },
            [path](QWidget* modal) {
                auto* files = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(files, nullptr);
                // Save all asks for a folder, saving one part asks for a file; the file mode tells
                // which of the two is open.
                if (files->fileMode() == QFileDialog::Directory)
                    files->setDirectory(path);
                else
                    files->selectFile(path);
                // accept() is protected in QFileDialog but public in QDialog. It is virtual, so
                // the call through the base still runs the file dialog's own version.
                static_cast<QDialog*>(files)->accept();
            });
    }

    std::unique_ptr<ScriptedDialogPresenter> presenter;
    QString folder;
    ReaderAttachments parts;
    std::unique_ptr<CViewAttachmentsDialog> dialog;
};

TEST(ExecutableFileName, NamesThatRunAProgram)
{
    struct Case {
        const char* name;
        bool executable;
    };
    // The text after the last dot decides: "a.b.Com" gives "com" and matches, "setup.exe.txt"
    // gives "txt" and does not. "x.exe " keeps its blank and so gives "exe ", and "exe" has no dot
    // at all.
    const Case cases[] = {
        {"setup.exe", true},   {"SETUP.EXE", true},    {"a.b.Com", true},      {"x.bat", true},
        {"x.pif", true},       {"x.vbx", true},        {"x.scr", true},        {"x.cmd", true},
        {"x.vbs", true},       {"x.js", true},         {"x.msi", true},        {"x.hta", true},
        {"x.lnk", true},       {"x.jar", true},        {"x.sh", true},         {"x.run", true},
        {"x.desktop", true},   {"x.AppImage", true},   {"x.py", true},         {"x.pl", true},
        {"exe", false},        {"report.pdf", false},  {"setup.exe.txt", false}, {"archive.tar.gz", false},
        {"x.", false},         {"", false},            {"photo.jpeg", false},  {"x.exe ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsExecutableFileName(QString::fromLatin1(c.name)) != FALSE, c.executable) << c.name;

    // A file with an execute bit runs whatever its name says.
    const QString script = Root() + u"/plain-name"_qs;
    ASSERT_TRUE(WriteFile(script, "#!/bin/sh\n"));
    EXPECT_FALSE(IsExecutableFileName(script));
    // The name stays the same and just the permission changes, so the different answer must come
    // from the execute bit.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(IsExecutableFileName(script));
}

TEST_F(ReaderAttachments_, CopyReplacesTheTargetWholeAndLeavesNothingBeside)
{
    const QString target = Root() + u"/copies/notes.txt"_qs;
    QDir().mkpath(Root() + u"/copies"_qs);
    // The old target is longer than the 2048 bytes of the source, so a copy that wrote over it
    // without truncating would leave old bytes at the end and fail the comparison.
    ASSERT_TRUE(WriteFile(target, QByteArray(100000, 'o')));
    EXPECT_EQ(CopyFileWithRetry(folder + u"/notes.txt"_qs, target, nullptr, MB_RETRYCANCEL), 1);
    EXPECT_EQ(ReadFile(target), QByteArray(2048, 'n'));
    // Hidden files are counted too, so a temporary file left under a dotted name would make this
    // 2.
    EXPECT_EQ(QDir(Root() + u"/copies"_qs).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_TRUE(presenter->Shown().isEmpty());
}

TEST_F(ReaderAttachments_, ACopyThatFailsAsksAndRetriesAsOftenAsTheUserWants)
{
    // The target's folder appears while the second box is up.
    class FolderOnSecondBox : public ScriptedDialogPresenter {
    public:
        explicit FolderOnSecondBox(QString path) : m_path(std::move(path)) {}
        int ShowMessageBox(const MessageBoxRequest& request) override
        {
            // The folder is made before the queued answer is returned, so the retry that follows
            // finds it.
            if (++m_boxes == 2)
                QDir().mkpath(m_path);
            return ScriptedDialogPresenter::ShowMessageBox(request);
        }

    private:
        QString m_path;
        int m_boxes = 0;
    };
    const QString later = Root() + u"/later"_qs;
    // A folder left from before would let the first try succeed without a box.
    QDir(later).removeRecursively();
    FolderOnSecondBox boxes(later);
    DialogService::SetPresenter(&boxes);
    boxes.AnswerNextBox(IDRETRY);
    boxes.AnswerNextBox(IDRETRY);
    // Three tries are made: the first two fail on the missing folder and raise a box each, and the
    // third succeeds because the second box created the folder.
    EXPECT_EQ(CopyFileWithRetry(folder + u"/notes.txt"_qs, later + u"/n.txt"_qs, nullptr, MB_RETRYCANCEL), 1);
    EXPECT_EQ(ReadFile(later + u"/n.txt"_qs), QByteArray(2048, 'n'));
    ASSERT_EQ(boxes.Shown().size(), 2);
    const QString box = boxes.Shown().front();
    // A shown box is recorded as its kind, caption and text with '|' between them. The match stops
    // before the number of the error code and checks the system's message separately.
    EXPECT_TRUE(box.startsWith(u"box|ERROR CREATING A FILE!|File name: ["_qs + later + u"/n.txt]\nError code: ["_qs))
        << box.toStdString();
    EXPECT_TRUE(box.contains(u"No such file or directory"_qs)) << box.toStdString();

    // A source that is gone leaves the existing target as it was; Cancel is returned.
    DialogService::SetPresenter(presenter.get());
    // The scripted class is a local object, so the fixture's presenter was put back first. The
    // target still holds the copy from above, which lets the test see that a failed copy does not
    // touch it.
    presenter->AnswerNextBox(IDCANCEL);
    EXPECT_EQ(CopyFileWithRetry(folder + u"/missing.bin"_qs, later + u"/n.txt"_qs, nullptr, MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(ReadFile(later + u"/n.txt"_qs), QByteArray(2048, 'n'));
}

TEST_F(ReaderAttachments_, ListsTheShownPartsWithTheirTypesAndSizes)
{
    struct Case {
        bool withInline;
        std::vector<LPARAM> parts;
    };
    for (const Case& c : {Case{false, {0, 2, 3}}, Case{true, {0, 1, 2, 3}}}) {
        SCOPED_TRACE(c.withInline);
        // Written before Open(), so that the new dialog fills its list with this setting.
        WriteRegInt(u"Tweak_ShowInlineAttachments", c.withInline ? 1 : 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        CListCtrlExtra* list = Open().List();
        ASSERT_EQ(list->GetItemCount(), int(c.parts.size()));
        for (int row = 0; row < list->GetItemCount(); ++row) {
            // The item data carries the index into parts, which ties a row to its part when inline
            // ones are left out: without logo.png, row 1 holds index 2.
            const ReaderAttachment& part = parts[size_t(list->GetItemData(row))];
            EXPECT_EQ(list->GetItemData(row), c.parts[size_t(row)]);
            EXPECT_EQ(list->GetItemText(row, 0), part.fileName);
            EXPECT_EQ(list->GetItemText(row, 1), part.contentType);
        }
        EXPECT_EQ(list->GetItemText(0, 2), u"2.00 kb"_qs);
        // missing.bin is at row 1 while logo.png is hidden and at row 2 once it is listed.
        EXPECT_EQ(list->GetItemText(c.withInline ? 2 : 1, 2), u"0.00 kb"_qs);
    }
    EXPECT_EQ(dialog->windowTitle(), u"Attachments:"_qs);
    EXPECT_EQ(dialog->List()->GetColumnWidth(0), 252);
}

TEST_F(ReaderAttachments_, OptionsAreReadAndWrittenAsTheyAreClicked)
{
    Open();
    auto* save = Control<QRadioButton>("1285");
    auto* open = Control<QRadioButton>("1284");
    auto* pictures = Control<QCheckBox>("1286");
    // Missing values: save on double click, pictures shown.
    EXPECT_TRUE(save->isChecked());
    EXPECT_FALSE(open->isChecked());
    EXPECT_TRUE(pictures->isChecked());

    open->click();
    // The value is stored by the click itself, without a confirming button: "2" stands for open
    // and "1" for save.
    EXPECT_EQ(ReadValue(u"email_reader_attachment_def_action"), u"2"_qs);
    save->click();
    EXPECT_EQ(ReadValue(u"email_reader_attachment_def_action"), u"1"_qs);
    // The clicks on the two radio buttons must not count as a change of the pictures option.
    EXPECT_FALSE(dialog->PicturesOptionChanged());
    pictures->click();
    EXPECT_EQ(ReadValue(u"email_reader_attachment_show_pic"), u"0"_qs);
    EXPECT_TRUE(dialog->PicturesOptionChanged());

    // The second dialog has to take its state from the registry. The action is written anew as
    // "2", while the pictures value is still the "0" stored by the click above, so that box comes
    // up unticked.
    dialog.reset();
    WriteRegString(u"email_reader_attachment_def_action", u"2"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    Open();
    EXPECT_TRUE(Control<QRadioButton>("1284")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>("1286")->isChecked());
}

TEST_F(ReaderAttachments_, CloseRunsTheDefaultActionAndKeepsTheDialogOpen)
{
    Open();
    auto* close = Control<QPushButton>("1294");
    close->click(); // nothing selected: a beep only
    EXPECT_TRUE(dialog->isVisible());
    SelectRow(0);
    const QString target = Root() + u"/saved-notes.txt"_qs;
    // With no stored action the default is to save, so this button opens a file dialog for the
    // selected notes.txt.
    ChooseInFileDialog(close, target);
    EXPECT_EQ(ReadFile(target), QByteArray(2048, 'n'));
    EXPECT_TRUE(dialog->isVisible());
    // Saving one part leaves the folder of Save all as it was.
    EXPECT_TRUE(ReadValue(u"#EReaderLastAttachPath").isEmpty());
}

TEST_F(ReaderAttachments_, SaveAllCopiesTheListedPartsAndAsksBeforeReplacing)
{
    Open();
    // missing.bin cannot be copied: Ignore goes on with TOOL.EXE, Abort stops there.
    for (const int answer : {IDIGNORE, IDABORT}) {
        SCOPED_TRACE(answer);
        const QString target = Root() + u"/all/"_qs;
        // Emptied in each round; otherwise TOOL.EXE copied in the Ignore round would still be
        // there when the Abort round checks that it is absent.
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        ASSERT_TRUE(WriteFile(target + u"notes.txt"_qs, "mine"));
        // A new presenter starts with no recorded boxes, so the count below covers this round
        // alone. The assignment frees the old one while the service still points to it, so
        // SetPresenter has to follow before a box can be shown.
        presenter = std::make_unique<ScriptedDialogPresenter>();
        DialogService::SetPresenter(presenter.get());
        presenter->AnswerNextBox(IDNO); // notes.txt exists: keep it
        presenter->AnswerNextBox(answer);
        ChooseInFileDialog(Control<QPushButton>("1282"), target);

        EXPECT_EQ(ReadFile(target + u"notes.txt"_qs), QByteArray("mine"));
        // TOOL.EXE comes after missing.bin in the list, so its presence tells whether copying went
        // on after the failure.
        EXPECT_EQ(QFile::exists(target + u"TOOL.EXE"_qs), answer == IDIGNORE);
        EXPECT_FALSE(QFile::exists(target + u"logo.png"_qs)); // inline parts stay out
        EXPECT_FALSE(QFile::exists(target + u"missing.bin"_qs));
        const QStringList shown = presenter->Shown();
        ASSERT_EQ(shown.size(), 2) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(shown[0].contains(target + u"notes.txt"_qs)) << shown[0].toStdString();
        EXPECT_TRUE(shown[1].contains(u"File name: ["_qs + target + u"missing.bin]"_qs)) << shown[1].toStdString();
        // Compared as QDir, not as text, so that a trailing slash such as the one in target makes
        // no difference.
        EXPECT_EQ(QDir(ReadValue(u"#EReaderLastAttachPath")), QDir(target));
    }
    DialogTest::SaveScreenshot(dialog.get(), u"reader_attachments_dialog"_qs);
}

TEST_F(ReaderAttachments_, AProgramOpensOnlyAfterTheWarningAndItsSilenceCountsForTheMenuToo)
{
    Open();
    SelectRow(2); // TOOL.EXE
    presenter->AnswerNextBox(IDNO);
    Control<QPushButton>("1283")->click();
    ASSERT_EQ(presenter->Shown().size(), 1);
    EXPECT_TRUE(presenter->Shown()[0].startsWith(u"box|WARNING!|"_qs + LangLine(900)));
    EXPECT_TRUE(presenter->Shown()[0].contains(u"dontshow="_qs + QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY)
                                               + u"\\binnary_attachment_launch_warning"_qs));
    // A start would show up through another process, so pending events are run before the record
    // is checked for absence.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(LaunchRecord()));

    presenter->AnswerNextBox(IDYES);
    Control<QPushButton>("1283")->click();
    EXPECT_TRUE(WaitForLaunch(folder + u"/TOOL.EXE"_qs));

    // Ticked "don't show again" (the program's own boxes honour it): the attachment menu
    // opens the program without asking.
    WriteRegString(u"binnary_attachment_launch_warning", u"1"_qs, CMessageBox::CONFIRMATIONS_KEY, HKEY_CURRENT_USER);
    // The start confirmed above recorded the same path, which would satisfy the wait below even if
    // the menu started nothing.
    QFile::remove(LaunchRecord());
    // With "1" stored, a part command of the menu opens the part; with "0" it saves it.
    WriteRegString(u"email_reader_attachment_def_action_in_menu", u"1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    GuiDialogPresenter boxes;
    DialogService::SetPresenter(&boxes);
    // Starts as true, so the check below fails unless WhileModal reports that no dialog came up.
    // If a box does appear, the second callback rejects it and the test does not hang.
    bool asked = true;
    DialogTest::WhileModal(
        [this] {
            // The offset is the index in parts, here TOOL.EXE, and not the position among the
            // entries shown.
            AttachmentMenu(parts, folder, nullptr).RunCommand(AttachmentMenu::FIRST_PART_COMMAND + 3);
            return 0;
        },
        [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }, &asked);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(WaitForLaunch(folder + u"/TOOL.EXE"_qs));
    // The local presenter ends with this test body, before TearDown runs, so the service must stop
    // pointing to it here.
    DialogService::SetPresenter(presenter.get());
}

TEST_F(ReaderAttachments_, AFileNoApplicationClaimsOpensInTheChooser)
{
    const QString odd = folder + u"/data.calvoro-odd"_qs;
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end. The viewer is the default for plain text, so content taken for text could open
    // without the chooser.
    ASSERT_TRUE(WriteFile(odd, QByteArray("\x00\x01\x02\xff", 4)));
    bool opened = false;
    DialogTest::WhileModal(
        [&] {
            opened = OpenAttachmentFile(odd, nullptr);
            return 0;
        },
        [](QWidget* modal) {
            auto* chooser = qobject_cast<COpenWithDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->windowTitle(), u"Open with"_qs);
            // The viewer does not declare this file's type, yet the chooser must offer it. On
            // failure the offered applications are printed.
            ASSERT_TRUE(chooser->SelectApplication(u"calvoro-test-viewer.desktop"_qs))
                << chooser->OfferedApplications().join(u' ').toStdString();
            DialogTest::SaveScreenshot(chooser, u"reader_open_with"_qs);
            // Clicking ends the chooser's modal loop, which lets OpenAttachmentFile return and set
            // opened.
            chooser->findChild<QPushButton*>(u"1"_qs)->click();
        });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(WaitForLaunch(odd));
}

TEST_F(ReaderAttachments_, TheMenuListsTheShownPartsAndKeepsItsDefaultAction)
{
    // Fills a new menu on each call, so the result shows the options as they stand then. An entry
    // reads as its command number and text, with " *" when checked; a separator reads as "-".
    const auto items = [this] {
        BCMenu menu;
        AttachmentMenu(parts, folder, nullptr).Fill(menu);
        QStringList out;
        for (const QAction* action : menu.actions()) {
            const QString mark = action->isChecked() ? u" *"_qs : QString();
            out.push_back(action->isSeparator()
                              ? u"-"_qs
                              : QStringLiteral("%1 %2%3").arg(BCMenu::CommandOf(action)).arg(action->text(), mark));
        }
        return out;
    };
    // A part's command is 10 plus its index in parts, so the hidden logo.png leaves a gap at 11
    // and the other numbers do not shift.
    EXPECT_EQ(items(), (QStringList{u"10 notes.txt"_qs, u"12 missing.bin"_qs, u"13 TOOL.EXE"_qs, u"-"_qs,
                                    u"10001 Open (view) attachment"_qs, u"10000 Save attachment *"_qs}));
    AttachmentMenu menu(parts, folder, nullptr);
    // Stores "1" as the menu's action, which the part commands run further down then follow.
    menu.RunCommand(AttachmentMenu::OPEN_COMMAND);
    EXPECT_EQ(ReadValue(u"email_reader_attachment_def_action_in_menu"), u"1"_qs);
    WriteRegInt(u"Tweak_ShowInlineAttachments", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_EQ(items()[1], u"11 logo.png"_qs);
    // With logo.png listed there are four parts and a separator before this entry, so it moves
    // from index 4 to 5.
    EXPECT_EQ(items()[5], u"10001 Open (view) attachment *"_qs);
    menu.RunCommand(AttachmentMenu::FIRST_PART_COMMAND + 0);
    EXPECT_TRUE(WaitForLaunch(folder + u"/notes.txt"_qs));
    menu.RunCommand(AttachmentMenu::FIRST_PART_COMMAND + 99); // no such part
    menu.RunCommand(AttachmentMenu::SAVE_COMMAND);
    EXPECT_EQ(ReadValue(u"email_reader_attachment_def_action_in_menu"), u"0"_qs);

    // Saving from the menu.
    QPushButton trigger;
    // ChooseInFileDialog needs a button to click, so an unshown one stands in for the menu entry.
    // SAVE_COMMAND ran just before, so the part command now opens the save dialog.
    QObject::connect(&trigger, &QPushButton::clicked, [&] { menu.RunCommand(AttachmentMenu::FIRST_PART_COMMAND + 0); });
    const QString target = Root() + u"/from-menu.txt"_qs;
    ChooseInFileDialog(&trigger, target);
    EXPECT_EQ(ReadFile(target), QByteArray(2048, 'n'));

    BCMenu shown;
    menu.Fill(shown);
    // The menu is not popped up, so it is given its size here before the picture is taken.
    shown.adjustSize();
    DialogTest::SaveScreenshot(&shown, u"reader_attachment_menu"_qs);
}

} // namespace

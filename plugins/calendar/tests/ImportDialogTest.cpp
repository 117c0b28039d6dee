// The import dialog clicked through as a user does: a reminders folder and then an iCalendar
// file, each chosen with the (scripted) picker, become ImportedLayer1.cal and ImportedLayer2.cal.
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/import/CImportDlg.h"
#include "plugins/calendar/import/COldCvReminder.h"
#include "plugins/calendar/tests/LanguageHost.h"
#include "plugins/calendar/tests/StoreTestSupport.h"

#include "foundation/CLang.h"
#include "platform/CArchive.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {
using namespace StoreTest;

// Works the real import dialog from inside its own modal loop: WhileModal starts DoModal and hands
// the shown widget to a callback, which finds the controls by object name and clicks them. Run
// puts a scripted path picker in place of the system's, keeps the request the dialog made and
// returns the dialog's result. The tests then look for the outcome in the shared store and, for
// messages, in the scripted presenter. Since store and presenter setting outlive a test, SetUp and
// TearDown put them back around each one.
class ImportDialog : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        // This fills the application's own language object, which is separate from the copy held
        // by host. If the file does not load, the assertion keeps the test body from running.
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        Reset();
        DialogService::SetPresenter(&presenter);
    }
    void TearDown() override
    {
        // The presenter dies with the fixture, so the service must let go of it first.
        DialogService::SetPresenter(nullptr);
        store.Clear();
    }

    // Runs the dialog: chooses the type, browses (the picker answers answer), and clicks OK.
    int Run(int type, const QString& answer, const QString& screenshot, CImportDlg::PickRequest* asked)
    {
        CImportDlg dialog;
        // The picker captures by reference, which holds because the dialog is a local of Run and
        // is gone when Run returns. asked is written only when the dialog really asks for a path.
        dialog.SetPathPicker([&](QWidget*, const CImportDlg::PickRequest& request) {
            *asked = request;
            return answer;
        });
        return DialogTest::WhileModal([&] { return dialog.DoModal(); }, [&](QWidget* shown) {
            // The type comes first because the picker request depends on it: a folder for
            // reminders, a filtered file for iCalendar. The type constants serve as row numbers of
            // the box.
            shown->findChild<QComboBox*>(QStringLiteral("1119"))->setCurrentIndex(type);
            shown->findChild<QAbstractButton*>(QStringLiteral("8003"))->click();
            // Taken after browsing and before OK, while the dialog is still open with the chosen
            // path.
            DialogTest::SaveScreenshot(shown, screenshot);
            shown->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
        });
    }

    LanguageHost host;
    ScriptedDialogPresenter presenter;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
};

TEST_F(ImportDialog, BothTypesMakeNumberedLayers)
{
    const QString reminders = InFolder(QStringLiteral("REMINDERS"));
    // Files left by an earlier run would be imported as well and change the titles and the message
    // checked below.
    QDir(reminders).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(reminders));
    COldCvReminder reminder;
    reminder.m_strTitle = QStringLiteral("Dentist");
    reminder.m_wYear = 2026;
    reminder.m_wMonth = 4;
    reminder.m_wDay = 2;
    {
        // The inner block ends the archive and then the file, so the reminder is completely on
        // disk before the dialog reads the folder.
        QFile file(reminders + QStringLiteral("/1.reminder"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        CArchive archive(&file, CArchive::store);
        reminder.Serialize(archive);
        archive.Flush();
    }
    // Thirteen bytes that are no reminder: this file must be named in the message without stopping
    // the import of the good one.
    WriteFile(reminders + QStringLiteral("/damaged.reminder"), QByteArray("0123456789abc"));
    CImportDlg::PickRequest asked;
    EXPECT_EQ(Run(CImportDlg::typeOldReminders, reminders, QStringLiteral("import-reminders"), &asked), IDOK);
    EXPECT_TRUE(asked.folder);
    EXPECT_EQ(asked.title.toStdString(), "Select a directory when events are stored (usually it's a REMINDERS subdirectory of Calvoro):");
    // An assertion that stops the test, since the lines below read layer 0.
    ASSERT_EQ(store.GetLayerCount(), 1);
    EXPECT_EQ(store.GetLayer(0).m_strFilePath, InFolder(QStringLiteral("ImportedLayer1.cal")));
    // A folder import gets a fixed layer name, while the iCalendar import further down is named
    // after its file, team.ics.
    EXPECT_EQ(store.GetLayer(0).m_strLayerName, "My New Layer");
    EXPECT_EQ(TitlesOf(store.GetLayer(0).m_LayerGuid), QStringList({"Dentist"}));
    // One message for the whole import, not one for each file.
    ASSERT_EQ(presenter.Shown().size(), 1);
    EXPECT_TRUE(presenter.Shown()[0].contains("These were not imported:\ndamaged.reminder")) << presenter.Shown()[0].toStdString();

    const QString ics = InFolder(QStringLiteral("team.ics"));
    WriteFile(ics, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Stand-up\r\nDTSTART:20260401T091500\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    EXPECT_EQ(Run(CImportDlg::typeICalendar, ics, QStringLiteral("import-icalendar"), &asked), IDOK);
    EXPECT_FALSE(asked.folder);
    EXPECT_EQ(asked.filter, "Mozilla Calendar (*.ics)");
    // The second import adds a layer beside the first and takes the next free number for its file.
    ASSERT_EQ(store.GetLayerCount(), 2);
    EXPECT_EQ(store.GetLayer(1).m_strFilePath, InFolder(QStringLiteral("ImportedLayer2.cal")));
    EXPECT_EQ(store.GetLayer(1).m_strLayerName, "team");
    EXPECT_EQ(TitlesOf(store.GetLayer(1).m_LayerGuid), QStringList({"Stand-up"}));
}

TEST_F(ImportDialog, TranslatedTextsAndAFailedImport)
{
    // No picker is set here, because the path is typed into the edit field and the browse button
    // stays untouched.
    CImportDlg dialog;
    CImportDlg::PickRequest asked;
    const int result = DialogTest::WhileModal([&] { return dialog.DoModal(); }, [&](QWidget* shown) {
        EXPECT_EQ(shown->windowTitle(), "Import Layer...");
        const auto* types = shown->findChild<QComboBox*>(QStringLiteral("1119"));
        ASSERT_EQ(types->count(), 2);
        EXPECT_EQ(types->itemText(0), "Old type of Calvoro's events (prior to version 5.0)");
        EXPECT_EQ(types->itemText(1), "iCalendar file (*.ics)");
        // Before any choice the path field holds the calendar folder with a slash at its end.
        EXPECT_EQ(shown->findChild<QLineEdit*>(QStringLiteral("8000"))->text(), CalendarFolder() + "/");
        shown->findChild<QLineEdit*>(QStringLiteral("8000"))->setText(InFolder(QStringLiteral("nothing-here")));
        shown->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
    });
    // OK was clicked, but an import that fails makes the dialog return IDCANCEL and leaves no
    // layer behind.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(store.GetLayerCount(), 0);
}

} // namespace

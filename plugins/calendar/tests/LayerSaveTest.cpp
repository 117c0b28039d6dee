// Saving layers: a folder that cannot be written keeps the files as they were and shows the
// error box once per layer (real boxes, clicked offscreen, with screenshots); a process killed
// at any point of its saves and merges leaves every layer loadable, old or new.
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CXMLArchive.h"
#include "plugins/calendar/tests/LanguageHost.h"
#include "plugins/calendar/tests/StoreTestSupport.h"

#include "foundation/controls/CMessageBox.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QPushButton>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using namespace StoreTest;

// Shows each box as the program does, saves a screenshot of it and presses OK.
class ClickingPresenter : public IDialogPresenter {
public:
    int ShowMessageBox(const MessageBoxRequest& request) override
    {
        // The captions are read while the box is open, because the title belongs to the dialog
        // widget. The texts come straight from the request, so they can be added once the box has
        // closed.
        CMessageBox box;
        const int kind = (request.type & MB_ICONMASK) == MB_ICONERROR ? CMessageBox::KIND_ERROR : CMessageBox::KIND_INFORMATION;
        box.SetMessage(request.text, request.caption, kind, CMessageBox::BUTTONS_OK, QString());
        const QString name = QStringLiteral("calendar_box_%1").arg(++shown);
        // DoModal blocks, so the second callable does its work while the box is up, and its click
        // is what lets DoModal return. The button is looked up by the object name "1", the value
        // of IDOK.
        DialogTest::WhileModal([&] { return box.DoModal(); }, [&](QWidget* dialog) {
            DialogTest::SaveScreenshot(dialog, name);
            captions.append(dialog->windowTitle());
            dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
        texts.append(request.text);
        return IDOK;
    }
    bool AskPassword(const QString&, const QString&, QString&) override { return false; }
    int OpenProgress(const QString&, const QString&) override { return 0; }
    bool UpdateProgress(int, const QString&, int) override { return true; }
    void CloseProgress(int) override {}
    void CloseOpenDialogs() override {}

    int shown = 0;
    QStringList texts;
    QStringList captions;
};

// A folder in which nothing can be created, for root too (which passes over permissions but
// not over the immutable flag).
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& path) : m_path(QFile::encodeName(path))
    {
        // Mode 0555 still allows listing and reading but takes away the right to add, rename or
        // remove entries. The rights of the files inside are not touched.
        if (::geteuid() != 0) {
            ::chmod(m_path.constData(), 0555);
            return;
        }
        SetImmutable(true);
    }
    // Write access has to come back before the test goes on, or its later writes and the clean-up
    // of the folder would fail.
    ~UnwritableFolder()
    {
        if (::geteuid() != 0)
            ::chmod(m_path.constData(), 0755);
        else
            SetImmutable(false);
    }

private:
    // Kept apart from the constructor and destructor because ASSERT macros need a function that
    // returns void.
    void SetImmutable(bool on)
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        int flags = 0;
        ASSERT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
        // The flags are read first and only one bit is changed, so other attributes of the folder
        // survive: 0x80000 becomes 0x80010 when locking and 0x80000 again when unlocking.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // EXPECT instead of ASSERT, so a refusal still reaches the close below.
        EXPECT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0) << "the immutable flag needs an ext2-4 folder";
        ::close(fd);
    }

    QByteArray m_path;
};

class LayerSave : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        Reset();
    }
    void TearDown() override
    {
        // The presenters are locals of the test bodies and already destroyed here, so the service
        // must drop its pointer.
        DialogService::SetPresenter(nullptr);
        store.Clear();
    }

    LanguageHost host;
    // One instance serves the whole process, so whatever a test leaves in it would reach the next
    // one; hence the Clear in TearDown.
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
};

TEST_F(LayerSave, AnUnwritableFolderLosesNothing)
{
    ScriptedDialogPresenter quiet;
    DialogService::SetPresenter(&quiet);
    GUID first{};
    GUID second{};
    ASSERT_TRUE(store.NewLayer(InFolder("First.cal"), "First", TRUE, &first));
    ASSERT_TRUE(store.NewLayer(InFolder("Second.cal"), "Second", TRUE, &second));
    AddRecord(first, "one");
    AddRecord(second, "two");
    ASSERT_TRUE(store.SaveAll());
    // This record exists only in memory, so First.cal on disk is now older than the store and a
    // half-done save would show.
    AddRecord(first, "three");
    const QByteArray files[] = {Contents(InFolder("First.cal")), Contents(InFolder("First.cal.back.xml")),
                                Contents(InFolder("Second.cal")), Contents(InFolder("Second.cal.back.xml"))};

    ClickingPresenter boxes;
    DialogService::SetPresenter(&boxes);
    {
        // The inner scope ends the lock right after the failed save, before Broken.cal is written.
        UnwritableFolder locked(CalendarFolder());
        EXPECT_FALSE(store.SaveAll());
    }
    // Two boxes, although only the first layer changed: SaveAll tries every layer and goes on
    // after a failure. ASSERT protects the indexing below.
    ASSERT_EQ(boxes.texts.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(boxes.captions[i], "ERROR CREATING A FILE!");
        const QString path = InFolder(i == 0 ? "First.cal" : "Second.cal");
        // The comparison stops at the opening bracket, leaving the error number itself open.
        EXPECT_TRUE(boxes.texts[i].startsWith("File name: [" + path + "]\nError code: [")) << boxes.texts[i].toStdString();
        EXPECT_TRUE(boxes.texts[i].contains("\r\nApplication can not create/update file in specified directory due to access rights."))
            << boxes.texts[i].toStdString();
    }
    EXPECT_EQ(Contents(InFolder("First.cal")), files[0]);
    EXPECT_EQ(Contents(InFolder("First.cal.back.xml")), files[1]);
    EXPECT_EQ(Contents(InFolder("Second.cal")), files[2]);
    EXPECT_EQ(Contents(InFolder("Second.cal.back.xml")), files[3]);

    // The load failure box, for a look at it too.
    WriteFile(InFolder("Broken.cal"), "<CLayerInfo>");
    EXPECT_FALSE(store.LoadLayer(InFolder("Broken.cal"), nullptr));
    ASSERT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(boxes.texts[2], "Unable to load layer: " + InFolder("Broken.cal"));
    // Once the folder can be written again the save goes through.
    EXPECT_TRUE(store.SaveAll());
    // Still three, so the successful save showed no box.
    EXPECT_EQ(boxes.texts.size(), 3);
}

constexpr int kKillRounds = 200;
constexpr int kLayers = 3;
constexpr int kRecordsPerLayer = 40;

// The child: starts like the program, then saves all layers and merges a drop-in of the
// first one over and over, each round with a new generation in every title.
[[noreturn]] void SaveAndMergeForever(unsigned seed)
{
    // The fork hands the child a copy of the parent's loaded store. It is emptied so that the
    // layers come from disk, as in a real start.
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    store.Clear();
    store.LoadAtStartup();
    QRandomGenerator random(seed);
    // There is no end condition; only the parent's signal stops the loop. The random first number
    // makes it unlikely that a round repeats the titles already on disk, which would hide a mix of
    // old and new.
    for (int generation = int(random.bounded(1000000));; ++generation) {
        const QString title = QStringLiteral("generation %1").arg(generation);
        for (int i = 0; i < store.GetEventCount(); ++i)
            store.GetEvent(i)->m_strTitle = title;
        if (generation % 2 == 0) {
            // The drop-in is made after the titles were set, so it holds one generation
            // throughout, and merging it, now or at a later start, keeps the layer uniform.
            CLayerInfo dropIn = store.GetLayer(0);
            CXMLArchive archive(InFolder("First.cal_import"), CXMLArchive::store);
            dropIn.Serialize(archive, FALSE);
            archive.Save();
            store.MergeImportFile(InFolder("First.cal_import"));
        }
        store.SaveAll();
    }
}

TEST_F(LayerSave, AKillAtAnyPointLeavesEveryLayerWhole)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    for (int layer = 0; layer < kLayers; ++layer) {
        GUID id{};
        ASSERT_TRUE(store.NewLayer(InFolder(layer == 0 ? "First.cal" : QStringLiteral("Layer%1.cal").arg(layer)),
                                   "layer", TRUE, &id));
        for (int i = 0; i < kRecordsPerLayer; ++i)
            AddRecord(id, "generation 0", i % 4 == 0);
    }
    ASSERT_TRUE(store.SaveAll());
    // Parent and child both find the layers through this list, so it must exist before the first
    // fork.
    store.WriteLayerList();

    QRandomGenerator random(4242);
    for (int round = 0; round < kKillRounds; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveAndMergeForever(unsigned(round));
        // The kill falls anywhere in the child's start, saves and merges.
        ::usleep(useconds_t(random.bounded(500, 40000)));
        ::kill(child, SIGKILL);
        // Waiting until the child is gone ensures that nobody writes the files while the parent
        // loads them.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        store.Clear();
        // The result is ignored because it depends on whether the kill left a drop-in to merge.
        // The folder is not reset, so each round starts from what the last one left.
        store.LoadAtStartup();
        ASSERT_EQ(store.GetLayerCount(), kLayers) << "round " << round;
        for (int layer = 0; layer < kLayers; ++layer) {
            const QStringList titles = TitlesOf(store.GetLayer(layer).m_LayerGuid);
            ASSERT_EQ(titles.size(), kRecordsPerLayer) << "round " << round << " layer " << layer;
            // All 40 titles must equal the first. Which generation it is does not matter, and
            // layers may differ: 40 times 7 in one and 40 times 8 in another passes, 39 and 1
            // within a layer fails.
            ASSERT_EQ(titles.count(titles.front()), kRecordsPerLayer) << "round " << round << " layer " << layer;
        }
        ASSERT_TRUE(presenter.Shown().isEmpty()) << presenter.Shown().join('\n').toStdString();
    }
}

} // namespace

// The store of layers and records: start-up from a temporary data folder, drop-in merges,
// copies of loaded layers, damaged files, and the record operations.
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/IItemEditHost.h"
#include "plugins/calendar/tests/LanguageHost.h"
#include "plugins/calendar/tests/StoreTestSupport.h"

#include "platform/DialogService.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
using namespace StoreTest;

class LayerStore : public testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        // The presenter is a member of the fixture, so it outlives the test body and is still
        // valid when TearDown detaches it.
        DialogService::SetPresenter(&presenter);
    }
    void TearDown() override
    {
        DialogService::SetPresenter(nullptr);
        store.Clear();
    }

    // A layer saved in the calendar folder with one record per title; the store forgets it.
    GUID SavedLayer(const QString& fileName, const QStringList& titles)
    {
        GUID layer{};
        EXPECT_TRUE(store.NewLayer(InFolder(fileName), fileName, TRUE, &layer));
        for (const QString& title : titles)
            AddRecord(layer, title);
        // SaveAll writes every loaded layer, so a second SavedLayer call also saves the first
        // layer's file again. The layer stays loaded on return; a test that wants it only on disk
        // calls Clear itself.
        EXPECT_TRUE(store.SaveAll());
        return layer;
    }

    QStringList Boxes() const { return presenter.Shown(); }

    LanguageHost host;
    ScriptedDialogPresenter presenter;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
};

TEST_F(LayerStore, FirstStartMakesTheDefaultLayer)
{
    // False although a layer was made: the result tells whether drop-ins were merged, not whether
    // anything was loaded.
    EXPECT_FALSE(store.LoadAtStartup());
    ASSERT_EQ(store.GetLayerCount(), 1);
    const CLayerInfo& layer = store.GetLayer(0);
    EXPECT_EQ(layer.m_strLayerName, "default");
    EXPECT_TRUE(layer.m_bUseLayer);
    EXPECT_EQ(layer.m_clrLayerBkgnd, 0xE38EE8u);
    EXPECT_EQ(layer.m_strFilePath, InFolder("default.cal"));
    EXPECT_TRUE(QFileInfo::exists(InFolder("default.cal")));
    EXPECT_TRUE(Boxes().isEmpty());

    // The list written and read back gives the same layer.
    store.WriteLayerList();
    // The id is copied out because layer refers to an entry of the store, which Clear removes.
    const GUID id = layer.m_LayerGuid;
    store.Clear();
    store.LoadAtStartup();
    ASSERT_EQ(store.GetLayerCount(), 1);
    EXPECT_EQ(store.GetLayer(0).m_LayerGuid, id);
}

TEST_F(LayerStore, DropInsOfNewLayersBecomeLayerFiles)
{
    // Made as layers, then renamed into drop-ins; Home.cal exists but is no loaded layer.
    SavedLayer("WorkSource.cal", {"meeting"});
    SavedLayer("HomeSource.cal", {"dentist", "garden"});
    // The layers leave memory and no list is written, so the next start knows neither of their ids
    // and treats both files as new.
    store.Clear();
    ASSERT_TRUE(QFile::rename(InFolder("WorkSource.cal"), InFolder("Work.cal_import")));
    ASSERT_TRUE(QFile::rename(InFolder("HomeSource.cal"), InFolder("Home.cal_import")));
    WriteFile(InFolder("Home.cal"), "not a layer of this store");

    EXPECT_TRUE(store.LoadAtStartup());
    // Home.cal_import would become Home.cal, but that name is taken, so it gets an underscore.
    // Work.cal is free since its source was renamed.
    ASSERT_EQ(store.GetLayerCount(), 2);
    // Drop-ins merge in name order.
    EXPECT_EQ(store.GetLayer(0).m_strFilePath, InFolder("Home_.cal"));
    EXPECT_EQ(store.GetLayer(1).m_strFilePath, InFolder("Work.cal"));
    EXPECT_EQ(TitlesOf(store.GetLayer(0).m_LayerGuid), QStringList({"dentist", "garden"}));
    EXPECT_EQ(TitlesOf(store.GetLayer(1).m_LayerGuid), QStringList({"meeting"}));
    // A merged drop-in is removed, otherwise the next start would merge it again.
    EXPECT_FALSE(QFileInfo::exists(InFolder("Work.cal_import")));
    EXPECT_FALSE(QFileInfo::exists(InFolder("Home.cal_import")));
    EXPECT_EQ(Contents(InFolder("Home.cal")), "not a layer of this store");
    // The merge saved the store and wrote the list: the next start has both.
    EXPECT_EQ(ReadCalendarInt(u"LAYERS", u"Count", -1), 2);
    store.Clear();
    EXPECT_FALSE(store.LoadAtStartup());
    EXPECT_EQ(store.GetLayerCount(), 2);
    // Two records from Home and one from Work.
    EXPECT_EQ(store.GetEventCount(), 3);
}

TEST_F(LayerStore, DropInOfAKnownLayerUpdatesItsRecordsInPlace)
{
    const GUID work = SavedLayer("Work.cal", {"kept", "to update"});
    const GUID other = SavedLayer("Other.cal", {"elsewhere"});
    // With the list on disk the start below loads both layers before it meets the drop-in, which
    // makes this an update and not a new layer.
    store.WriteLayerList();
    // The drop-in: the layer as a backup holds it, with one record changed, one new, and a
    // copy of a record that lives in another layer.
    CAlarmEvent* updated = store.GetEvent(1);
    // The id is kept by value, as the record itself goes away with Clear.
    const GUID updatedId = updated->m_EventID;
    updated->m_strTitle = QStringLiteral("updated");
    AddRecord(work, "new");
    CAlarmEvent* foreign = store.GetEvent(2);
    // Giving the record the other layer's id is what gets it written into the drop-in of Work.cal.
    foreign->m_guidLayer = work;
    foreign->m_strTitle = QStringLiteral("elsewhere, changed");
    // The copy keeps the layer's id but gets its own path, so SaveToFile writes the drop-in and
    // leaves Work.cal as last saved. Clear then discards the changes in memory, and only the
    // drop-in carries them.
    CLayerInfo dropIn = store.GetLayer(0);
    dropIn.m_strFilePath = InFolder("Restored.cal_import");
    dropIn.m_strLayerName = QStringLiteral("name from the backup");
    ASSERT_TRUE(dropIn.SaveToFile());
    store.Clear();

    EXPECT_TRUE(store.LoadAtStartup());
    EXPECT_FALSE(QFileInfo::exists(InFolder("Restored.cal_import")));
    ASSERT_EQ(store.GetLayerCount(), 2);
    // The drop-in was matched by layer id, not by file name, and the name it carries does not
    // replace the one in use.
    EXPECT_EQ(store.GetLayer(0).m_strLayerName, "Work.cal");
    // A record with a known id is changed at its old position; an unknown one is added at the end.
    EXPECT_EQ(TitlesOf(work), QStringList({"kept", "updated", "new"}));
    // Record ids are looked up across all layers, so the changed copy updates the record where it
    // lives and does not move it to Work.
    EXPECT_EQ(TitlesOf(other), QStringList({"elsewhere, changed"}));
    EXPECT_EQ(store.FindEvent(updatedId)->m_guidLayer, work);

    // Saved and read again, every record is still in its own layer.
    store.Clear();
    EXPECT_FALSE(store.LoadAtStartup());
    EXPECT_EQ(TitlesOf(work), QStringList({"kept", "updated", "new"}));
    EXPECT_EQ(TitlesOf(other), QStringList({"elsewhere, changed"}));
    // Three in Work and one in Other: the record present in both files was not doubled.
    EXPECT_EQ(store.GetEventCount(), 4);
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(LayerStore, DamagedFilesAreReportedAndKeptAside)
{
    SavedLayer("Good.cal", {"fine"});
    const GUID restored = SavedLayer("Restored.cal", {"from the backup"});
    SavedLayer("Broken.cal", {});
    store.WriteLayerList();
    store.Clear();
    // Restored.cal breaks after a save made its backup; Broken.cal has no backup to fall to.
    QFile::remove(InFolder("Restored.cal.back.xml"));
    // QFile::copy does not overwrite an existing file, which is why the backup is removed first.
    ASSERT_TRUE(QFile::copy(InFolder("Restored.cal"), InFolder("Restored.cal.back.xml")));
    WriteFile(InFolder("Restored.cal"), "<CLayerInfo><strLayerName>cut off");
    WriteFile(InFolder("Broken.cal"), "\xff\xfe not UTF-8");
    QFile::remove(InFolder("Broken.cal.back.xml"));
    WriteFile(InFolder("Bad.cal_import"), "<!DOCTYPE x [<!ENTITY a 'b'>]><CLayerInfo/>");

    // The only drop-in could not be read, so nothing was merged.
    EXPECT_FALSE(store.LoadAtStartup());
    ASSERT_EQ(store.GetLayerCount(), 2);
    EXPECT_EQ(TitlesOf(restored), QStringList({"from the backup"}));
    EXPECT_EQ(store.GetLayer(1).m_strFilePath, InFolder("Restored.cal"));
    // Restored.cal was replaced by its backup, so the damaged text moves to a side file.
    // Broken.cal has nothing to replace it and stays untouched under its own name.
    EXPECT_EQ(Contents(InFolder("Restored.cal.damaged")), "<CLayerInfo><strLayerName>cut off");
    EXPECT_EQ(Contents(InFolder("Broken.cal")), "\xff\xfe not UTF-8");
    EXPECT_EQ(Contents(InFolder("Bad.cal_import.damaged")), "<!DOCTYPE x [<!ENTITY a 'b'>]><CLayerInfo/>");
    EXPECT_FALSE(QFileInfo::exists(InFolder("Bad.cal_import")));
    const QStringList boxes = Boxes();
    // The boxes come in the order of loading: listed layers first, then drop-ins.
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_TRUE(boxes[0].contains("Unable to load layer: " + InFolder("Restored.cal") + "\n" + InFolder("Restored.cal.back.xml")));
    // The recorded box separates its fields with a bar, so a bar right after the path proves that
    // no backup file is named.
    EXPECT_TRUE(boxes[1].contains("Unable to load layer: " + InFolder("Broken.cal") + "|"));
    EXPECT_TRUE(boxes[2].contains("Unable to load layer: " + InFolder("Bad.cal_import") + "|"));

    // The layer that did not load keeps its place in the list.
    store.WriteLayerList();
    // Three entries although two layers are loaded. Counting starts at 0, so Good.cal and
    // Restored.cal have 0 and 1, and Broken.cal has 2.
    EXPECT_EQ(ReadCalendarInt(u"LAYERS", u"Count", -1), 3);
    WCHAR path[512];
    ReadCalendarValue(u"LAYERS", u"2", u"", path, 512);
    EXPECT_EQ(QString::fromUtf16(path), InFolder("Broken.cal"));
}

TEST_F(LayerStore, ACopyOfALoadedLayerKeepsItsOwnRecords)
{
    const GUID original = SavedLayer("Team.cal", {"standup", "review"});
    // The copied file has the same layer id and record ids as Team.cal, which is still loaded.
    ASSERT_TRUE(QFile::copy(InFolder("Team.cal"), InFolder("Team copy.cal")));
    const GUID firstId = store.GetEvent(0)->m_EventID;
    GUID copy{};
    ASSERT_TRUE(store.LoadLayer(InFolder("Team copy.cal"), &copy));
    EXPECT_FALSE(copy == original);
    EXPECT_EQ(TitlesOf(original), QStringList({"standup", "review"}));
    EXPECT_EQ(TitlesOf(copy), QStringList({"standup", "review"}));
    // The copy's records are records of their own.
    EXPECT_EQ(store.FindEvent(firstId), store.GetEvent(0));
    // Records 0 and 1 belong to Team.cal, 2 and 3 to the copy.
    EXPECT_FALSE(store.GetEvent(2)->m_EventID == firstId);

    // A different record is changed on each side, so a change that leaked into the other file
    // would show after the reload.
    store.GetEvent(0)->m_strTitle = QStringLiteral("standup moved");
    store.GetEvent(3)->m_strTitle = QStringLiteral("review in the copy");
    ASSERT_TRUE(store.SaveAll());
    store.Clear();
    ASSERT_TRUE(store.LoadLayer(InFolder("Team.cal"), nullptr));
    ASSERT_TRUE(store.LoadLayer(InFolder("Team copy.cal"), &copy));
    EXPECT_EQ(TitlesOf(original), QStringList({"standup moved", "review"}));
    EXPECT_EQ(TitlesOf(copy), QStringList({"standup", "review in the copy"}));
}

TEST_F(LayerStore, PathsAreComparedAsTheFilesTheyName)
{
    SavedLayer("B.cal", {});
    GUID found{};
    EXPECT_TRUE(store.FindLayerByPath(InFolder("B.cal"), &found));
    EXPECT_TRUE(store.FindLayerByPath(InFolder("../Calendar/./B.cal"), nullptr));
    ASSERT_EQ(::symlink(qPrintable(InFolder("B.cal")), qPrintable(InFolder("link.cal"))), 0);
    EXPECT_TRUE(store.FindLayerByPath(InFolder("link.cal"), nullptr));
    // Names that differ only in case are different files here, so b.cal is free and can be made
    // below.
    EXPECT_FALSE(store.FindLayerByPath(InFolder("b.cal"), nullptr));
    // The link leads to the file of a loaded layer. Accepting it would leave two layers saving
    // over the same file.
    EXPECT_FALSE(store.NewLayer(InFolder("link.cal"), "again", TRUE, nullptr));
    EXPECT_TRUE(store.NewLayer(InFolder("b.cal"), "other file", TRUE, nullptr));
    EXPECT_EQ(store.FindLayerIndex(&found), 0);
    EXPECT_EQ(store.FindLayerIndex(nullptr), -1);
}

class ScriptedSheet : public IItemEditHost {
public:
    bool RunItemSheet(CAlarmEvent& working, const ItemSheetTexts&) override
    {
        // The title is set even when the sheet is cancelled, so a cancelled item has been edited
        // and must still be dropped by the store.
        working.m_strTitle = QStringLiteral("from the sheet");
        return pressOk;
    }
    bool IsLayerShown(const GUID&) const override { return true; }
    void ShowLayer(const GUID&) override {}
    bool AskYesNo(const QString&) override { return false; }

    bool pressOk = true;
};

TEST_F(LayerStore, RecordsComeAndGoWithTheirLayers)
{
    ScriptedSheet sheet;
    CAlarmEvent::SetItemEditHost(&sheet);
    // Without layers nothing is made.
    EXPECT_EQ(store.AddNewItem(FALSE, 45000.5), nullptr);
    EXPECT_EQ(store.GetEventCount(), 0);
    ASSERT_EQ(Boxes().size(), 1);
    EXPECT_EQ(Boxes()[0], "box|New Event|There are no layers available to add an event. Create or load a layer first.|48");

    const GUID first = SavedLayer("First.cal", {"a", "b"});
    const GUID second = SavedLayer("Second.cal", {"c"});
    // The last layer chosen on an item page, then the navigator's choice.
    ASSERT_TRUE(WriteRegInt(u"ADD_EDIT_LAST_LAYER", 1, CALENDAR_KEY, HKEY_CURRENT_USER));
    CAlarmEvent* added = store.AddNewItem(TRUE, 45001.25);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_guidLayer, second);
    EXPECT_TRUE(added->m_bTask);
    EXPECT_EQ(added->m_strTitle, "from the sheet");
    // A new item lasts two hours, 2/24 of a day in DATE units. The tolerance of 1e-9 day is below
    // a tenth of a millisecond.
    EXPECT_NEAR(added->m_tmEnd.m_dt - added->m_tmStart.m_dt, 2.0 / 24, 1e-9);
    // The preferred layer wins over the stored index.
    store.SetPreferredLayer(&first);
    EXPECT_EQ(store.AddNewItem(FALSE, 0)->m_guidLayer, first);
    sheet.pressOk = false;
    EXPECT_EQ(store.AddNewItem(FALSE, 0), nullptr);
    // Three saved records plus two added; the cancelled one left nothing behind.
    EXPECT_EQ(store.GetEventCount(), 5);

    // The one cursor walks all records; removing a layer takes only its records.
    int walked = 0;
    // The position is held by the store, so two walks cannot be nested. Past the end it keeps
    // returning null.
    for (CAlarmEvent* r = store.GetFirstEvent(); r; r = store.GetNextEvent())
        ++walked;
    EXPECT_EQ(walked, 5);
    EXPECT_EQ(store.GetNextEvent(), nullptr);
    store.RemoveLayer(first);
    EXPECT_EQ(store.GetLayerCount(), 1);
    EXPECT_EQ(TitlesOf(second), QStringList({"c", "from the sheet"}));
    // Of five records, a, b and the item added to First.cal go with their layer. The file itself
    // stays on disk.
    EXPECT_EQ(store.GetEventCount(), 2);
    EXPECT_TRUE(QFileInfo::exists(InFolder("First.cal")));
    store.SetLayerVisible(FALSE, second);
    EXPECT_FALSE(store.GetLayer(0).m_bUseLayer);
    // Hiding a layer also switches off the records in it.
    EXPECT_EQ(store.GetEvent(1)->m_bUseEvent, 0);
    EXPECT_TRUE(store.DeleteEvent(store.GetEvent(0)));
    // A pointer that is not one of the store's records is refused with false.
    EXPECT_FALSE(store.DeleteEvent(added + 1));
    // The host pointer is static and the sheet is a local, so it must be reset before the test
    // ends.
    CAlarmEvent::SetItemEditHost(nullptr);
}

} // namespace

#pragma once
// The calendar's one store: every layer in load order and every record of every layer, in
// memory for the life of the plug-in. Views, lists, dialogs and the alarms work on it.
//
// Start-up fills it from the layer list in the registry, merges the drop-in files
// ("*.cal_import", written by backup restores) and makes "default.cal" when no layer is
// left. A layer file that does not load is read from its backup when that loads, kept aside
// as "*.damaged", and its path stays in the layer list; a drop-in that does not load is kept
// aside the same way. A merged drop-in is deleted only once its layer was saved.
#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CLayerInfo.h"

#include "platform/Guid.h"
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class CImportReport;
class CXMLArchive;

class CAlarmEventHolder {
public:
    // The process-wide store.
    static CAlarmEventHolder& Instance();

    CAlarmEventHolder();
    ~CAlarmEventHolder();
    CAlarmEventHolder(const CAlarmEventHolder&) = delete;
    CAlarmEventHolder& operator=(const CAlarmEventHolder&) = delete;

    // Layers.
    BOOL NewLayer(const QString& path, const QString& name, BOOL use, GUID* layerOut);
    BOOL LoadLayer(const QString& path, GUID* layerOut);
    void RemoveLayer(const GUID& layer);
    void SetLayerVisible(BYTE use, const GUID& layer);
    // Paths name the same file when they resolve to it (links and ".." followed); file
    // names differ by case on this system.
    BOOL FindLayerByPath(const QString& path, GUID* layerOut) const;
    int FindLayerIndex(const GUID* layer) const;
    int GetLayerCount() const { return int(m_layers.size()); }
    CLayerInfo& GetLayer(int index) { return m_layers[size_t(index)]; }
    // Saves every layer (with the error box for each that fails); FALSE when any failed.
    BOOL SaveAll();
    BOOL MergeImportFile(const QString& path);
    // The layer selected in the navigator; none with null.
    void SetPreferredLayer(const GUID* layer);

    // Records.
    CAlarmEvent* NewEvent(const GUID* layer);
    // A new event or task in the preferred (or last chosen) layer, edited in the item
    // sheet; none when there is no layer or the sheet was cancelled.
    CAlarmEvent* AddNewItem(BOOL task, DATE start);
    BOOL DeleteEvent(CAlarmEvent* record);
    BOOL ContainsEvent(const CAlarmEvent* record) const;
    CAlarmEvent* FindEvent(const GUID& eventId) const;
    int GetEventCount() const { return int(m_events.size()); }
    CAlarmEvent* GetEvent(int index) const { return m_events[size_t(index)].get(); }
    // One shared cursor: an iteration may not start inside another.
    CAlarmEvent* GetFirstEvent();
    CAlarmEvent* GetNextEvent();
    // Forgets every record and layer, and the listed layers that did not load.
    void Clear();
    // The records of one layer as the "CAlarmEventHolder" element of a layer file.
    void Serialize(CXMLArchive& archive, const GUID* layer);
    // Deletes the records from index on (a layer that failed half-way through its load).
    void DeleteEventsFrom(int index);

    // Imports. Each makes a new shown layer and saves it before anything is read (FALSE,
    // after the save error box, when that fails), then adds the records read to it; the
    // caller saves the store afterwards. Files skipped and values approximated go to report.
    // A reminders folder: its "*.reminder" files, and those of its "OLD_REMINDERS"
    // sub-folder joined to their series; TRUE when records were imported.
    BOOL ImportOldReminders(const QString& folder, const QString& layerPath, const QString& layerName,
                            CImportReport* report = nullptr);
    // FALSE only when the folder does not exist.
    BOOL ImportOldReminderFolder(const QString& folder, const GUID& layer, BOOL archived, CImportReport* report = nullptr);
    BOOL ImportOldReminderFile(const QString& path, const GUID& layer, BOOL archived, CImportReport* report = nullptr);
    // The events and tasks of an iCalendar file; FALSE when the layer is loaded already,
    // cannot be saved, or the file cannot be read (the new layer then stays empty).
    BOOL ImportICalendar(const QString& file, const QString& layerPath, const QString& layerName,
                         CImportReport* report = nullptr);

    // Start-up: the layer list, the drop-ins, the default layer. TRUE when a drop-in was
    // merged (the views refresh; the store was saved and the layer list written).
    BOOL LoadAtStartup();
    // LAYERS__Count and LAYERS__0, LAYERS__1, ...: the loaded layers, then the paths of
    // listed layers that did not load.
    void WriteLayerList() const;

private:
    struct PendingDropIn {
        GUID layer;
        QString path;
    };

    // A layer file's document, read and checked (on any thread).
    struct ParsedFile {
        std::unique_ptr<CXMLArchive> archive;
        bool loaded = false;
    };
    static ParsedFile ParseLayerFile(const QString& path);
    // Appends the layer read from the parsed file, or from its backup.
    BOOL AddLayerFrom(const QString& path, ParsedFile parsed, GUID* layerOut);
    // Reads the backup of a file that did not load; the layer keeps the file's path.
    bool LoadFromBackup(CLayerInfo& layer, const QString& path);
    // Gives the layer a new identifier when another loaded layer has it, and the records
    // read from its file (from index first on) new identifiers too.
    void Reidentify(CLayerInfo& layer, int first);
    void MergeIntoLayer(const GUID& layer, int first);

    std::vector<CLayerInfo> m_layers;
    std::optional<GUID> m_preferredLayer;
    std::vector<std::unique_ptr<CAlarmEvent>> m_events;
    int m_cursor = -1;
    QStringList m_unloadedPaths;
    std::vector<PendingDropIn> m_pendingDropIns;
};

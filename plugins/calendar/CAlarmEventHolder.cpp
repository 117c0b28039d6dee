/*
 * Holds the calendar's records and layers in memory and moves them between layer files, drop-in
 * files, older reminder folders and the registry's layer list. A record belongs to a layer only
 * through its m_guidLayer, so records of several layers share one vector and per-layer work
 * filters by that GUID. Loading appends records at the end of the vector; the count taken
 * beforehand marks which ones are new, and the merge and re-identify steps rely on it.
 * LoadAtStartup reads the listed layers first and drop-ins second, so that a drop-in can find the
 * layer it belongs to. A merged drop-in file is deleted only after SaveAll has written its layer.
 */
#include "plugins/calendar/CAlarmEventHolder.h"

#include "plugins/calendar/CXMLArchive.h"
#include "plugins/calendar/CXMLArchiveNode.h"
#include "plugins/calendar/CalendarValues.h"
#include "plugins/calendar/XmlArchiveError.h"
#include "plugins/calendar/import/CICalendarReader.h"
#include "plugins/calendar/import/CImportReport.h"
#include "plugins/calendar/import/COldReminderImport.h"

#include "foundation/DataFolders.h"
#include "foundation/HostLanguageText.h"
#include "foundation/RegistryAccess.h"
#include "platform/Clock.h"
#include "platform/CoCreateGuid.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <string>
#include <unordered_map>

namespace {
constexpr LPCWSTR kLayersSection = u"LAYERS";
// More layers than anyone keeps: a larger count in the registry is damage.
constexpr int kMaxListedLayers = 1000;
constexpr int kPathChars = 4096;
// Dates count in days, so this is two hours: a start of 45000.5 (noon) gives an end of about
// 45000.5833 (14:00).
constexpr double kNewItemDays = 2.0 / 24;
const QString kDropInSuffix = QStringLiteral(".cal_import");
const QString kLayerSuffix = QStringLiteral(".cal");

// The raw bytes serve as a hash key because the standard library has no hash for GUID. The
// explicit length keeps zero bytes inside the GUID from cutting the key short.
std::string GuidKey(const GUID& guid)
{
    return std::string(reinterpret_cast<const char*>(&guid), sizeof guid);
}

// Resolves links and relative parts so that two spellings of one file compare equal.
// canonicalFilePath returns an empty string for a file that does not exist; the cleaned absolute
// path then stands in, so missing files can still be compared.
QString CanonicalPath(const QString& path)
{
    const QFileInfo info(QDir::fromNativeSeparators(path));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Copies (or moves) a file that did not load to "<path>.damaged", or "<path>.<n>.damaged"
// when that name is taken: it is never overwritten or lost.
void KeepAside(const QString& path, bool move)
{
    QString target = path + QStringLiteral(".damaged");
    // With "a.cal.damaged" taken, the next names tried are "a.cal.2.damaged" and
    // "a.cal.3.damaged".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QStringLiteral("%1.%2.damaged").arg(path).arg(n);
    if (move)
        QFile::rename(path, target);
    else
        QFile::copy(path, target);
}

void ShowLoadFailure(const QString& text)
{
    DialogService::MessageBox(QStringLiteral("Unable to load layer: ") + text, QString(), MB_OK);
}

// Entries are named by their decimal index. One that comes back empty is skipped by LoadAtStartup.
QString ReadLayerPath(int index)
{
    WCHAR buffer[kPathChars];
    ReadCalendarValue(kLayersSection, Wide(QString::number(index)), u"", buffer, kPathChars);
    return QString::fromUtf16(buffer);
}
} // namespace

CAlarmEventHolder& CAlarmEventHolder::Instance()
{
    static CAlarmEventHolder store;
    return store;
}

CAlarmEventHolder::CAlarmEventHolder()
{
    std::srand(unsigned(Clock::TickMs()));
}

CAlarmEventHolder::~CAlarmEventHolder() = default;

// Fails when the path is already loaded or the first save fails; layerOut is written only on
// success.
BOOL CAlarmEventHolder::NewLayer(const QString& path, const QString& name, BOOL use, GUID* layerOut)
{
    if (FindLayerByPath(path, nullptr))
        return FALSE;
    CLayerInfo layer;
    layer.Init(path, name, use, GetLayerCount());
    // The file is written before the layer joins the store, so a layer that cannot be saved is not
    // added.
    if (!layer.SaveWithMessage())
        return FALSE;
    m_layers.push_back(layer);
    if (layerOut)
        *layerOut = layer.m_LayerGuid;
    return TRUE;
}

// Runs on worker threads during LoadAtStartup, so it must not touch the store. It only parses;
// AddLayerFrom turns the archive into records later, on the calling thread.
CAlarmEventHolder::ParsedFile CAlarmEventHolder::ParseLayerFile(const QString& path)
{
    ParsedFile parsed;
    parsed.archive = std::make_unique<CXMLArchive>(path, CXMLArchive::load);
    parsed.loaded = parsed.archive->Load();
    return parsed;
}

// Returns true when the backup took the file's place, although the user sees the failure message
// in both cases.
bool CAlarmEventHolder::LoadFromBackup(CLayerInfo& layer, const QString& path)
{
    const QString backup = CLayerInfo::BackupPath(path);
    if (QFileInfo::exists(backup) && layer.LoadFromFile(backup, FALSE)) {
        // The next save rewrites the file from the backup's content: the file that did not
        // load is kept aside first.
        if (QFileInfo::exists(path))
            KeepAside(path, false);
        // The content came from the backup, but the layer must go on under its original path,
        // otherwise later saves and path lookups would use the backup file.
        layer.m_strFilePath = path;
        ShowLoadFailure(path + QStringLiteral("\n") + backup);
        return true;
    }
    layer.m_strFilePath = path;
    ShowLoadFailure(path);
    return false;
}

// Handles a file whose layer GUID is already loaded, such as a copy of a layer file opened beside
// the original. Without new ids, RemoveLayer or SetLayerVisible on one would act on both. Call it
// before the layer is added to m_layers, or the layer would find itself there and be given a new
// identity every time.
void CAlarmEventHolder::Reidentify(CLayerInfo& layer, int first)
{
    if (FindLayerIndex(&layer.m_LayerGuid) < 0)
        return;
    // Only the records read from this file: the loaded layer keeps its own.
    CoCreateGuid(&layer.m_LayerGuid);
    for (int i = first; i < GetEventCount(); ++i) {
        m_events[size_t(i)]->m_guidLayer = layer.m_LayerGuid;
        CoCreateGuid(&m_events[size_t(i)]->m_EventID);
    }
}

BOOL CAlarmEventHolder::LoadLayer(const QString& path, GUID* layerOut)
{
    if (FindLayerByPath(path, nullptr))
        return FALSE;
    return AddLayerFrom(path, ParseLayerFile(path), layerOut);
}

// Turns a parsed file into a layer of the store, falling back to its backup when parsing or
// reading fails. The event count is taken before reading, so that Reidentify touches only the
// records that follow.
BOOL CAlarmEventHolder::AddLayerFrom(const QString& path, ParsedFile parsed, GUID* layerOut)
{
    const int first = GetEventCount();
    CLayerInfo layer;
    layer.m_strFilePath = path;
    bool loaded = parsed.loaded && layer.ReadArchive(*parsed.archive, FALSE);
    parsed.archive.reset();
    if (!loaded)
        loaded = LoadFromBackup(layer, path);
    if (!loaded) {
        // Remembered once, so WriteLayerList keeps the file in the list and the next start tries
        // it again.
        if (!m_unloadedPaths.contains(path))
            m_unloadedPaths.append(path);
        return FALSE;
    }
    m_unloadedPaths.removeAll(path);
    Reidentify(layer, first);
    m_layers.push_back(layer);
    if (layerOut)
        *layerOut = layer.m_LayerGuid;
    return TRUE;
}

// Destroys the layer's records, so pointers to them become invalid. A drop-in still pending for
// this layer stays on disk, because SaveAll deletes one only while its layer is in the store.
void CAlarmEventHolder::RemoveLayer(const GUID& layer)
{
    std::erase_if(m_events, [&](const std::unique_ptr<CAlarmEvent>& record) { return record->m_guidLayer == layer; });
    std::erase_if(m_layers, [&](const CLayerInfo& info) { return info.m_LayerGuid == layer; });
}

// Visibility is held twice, on the layer and on each of its records, and both must change
// together. NewEvent copies the layer's flag to records added later.
void CAlarmEventHolder::SetLayerVisible(BYTE use, const GUID& layer)
{
    for (CLayerInfo& info : m_layers)
        if (info.m_LayerGuid == layer)
            info.m_bUseLayer = use;
    for (const auto& record : m_events)
        if (record->m_guidLayer == layer)
            record->m_bUseEvent = use;
}

// Compares resolved paths, not the text as given. layerOut stays untouched when nothing matches.
BOOL CAlarmEventHolder::FindLayerByPath(const QString& path, GUID* layerOut) const
{
    const QString wanted = CanonicalPath(path);
    for (const CLayerInfo& layer : m_layers) {
        if (CanonicalPath(layer.m_strFilePath) == wanted) {
            if (layerOut)
                *layerOut = layer.m_LayerGuid;
            return TRUE;
        }
    }
    return FALSE;
}

// Gives -1 for a null pointer or an unknown layer. The index holds only until layers are added or
// removed.
int CAlarmEventHolder::FindLayerIndex(const GUID* layer) const
{
    if (!layer)
        return -1;
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i].m_LayerGuid == *layer)
            return int(i);
    return -1;
}

// Goes on after a failed layer, so one unwritable file does not keep the others from being saved.
BOOL CAlarmEventHolder::SaveAll()
{
    BOOL allSaved = TRUE;
    std::vector<GUID> failed;
    for (CLayerInfo& layer : m_layers) {
        if (!layer.SaveWithMessage()) {
            allSaved = FALSE;
            failed.push_back(layer.m_LayerGuid);
        }
    }
    // A drop-in goes once the layer it was merged into is safely on disk.
    std::erase_if(m_pendingDropIns, [&](const PendingDropIn& dropIn) {
        // The layer must still be loaded and must not be among the failures. Otherwise the entry
        // stays pending for the next SaveAll and the file stays on disk.
        const bool saved = FindLayerIndex(&dropIn.layer) >= 0
                           && std::find(failed.begin(), failed.end(), dropIn.layer) == failed.end();
        if (saved)
            QFile::remove(dropIn.path);
        return saved;
    });
    return allSaved;
}

// Records from index first on are the import; those before it were there already. Ids are looked
// up across all layers, so an import may update a record outside the given layer. With 5 records
// held and imports A (known), B (new) and B again, the result is 6 records: A updated in place, B
// added once with the content of its second copy.
void CAlarmEventHolder::MergeIntoLayer(const GUID& layer, int first)
{
    std::unordered_map<std::string, CAlarmEvent*> existing;
    existing.reserve(size_t(first));
    // Runs backwards so that the lowest index wins when an id occurs twice: for records 2 and 7,
    // the entry for 7 is written first and then replaced by 2. FindEvent picks the same one.
    for (int i = first - 1; i >= 0; --i)
        existing[GuidKey(m_events[size_t(i)]->m_EventID)] = m_events[size_t(i)].get();
    std::vector<std::unique_ptr<CAlarmEvent>> imported;
    std::move(m_events.begin() + first, m_events.end(), std::back_inserter(imported));
    // Moving out left null pointers in the tail; they must go before records are appended again.
    m_events.resize(size_t(first));
    for (auto& record : imported) {
        const auto match = existing.find(GuidKey(record->m_EventID));
        if (match == existing.end()) {
            record->m_guidLayer = layer;
            // Registers the new id, so that a later import with the same id updates this record.
            // The pointer stays valid when the vector grows, because only the owning pointers
            // move.
            existing[GuidKey(record->m_EventID)] = record.get();
            m_events.push_back(std::move(record));
            continue;
        }
        // The record updated keeps its own layer (assignment copies the import's none).
        CAlarmEvent* target = match->second;
        const GUID ownLayer = target->m_guidLayer;
        *target = *record;
        target->m_guidLayer = ownLayer;
    }
}

// A drop-in whose layer GUID is loaded is merged into that layer; otherwise it becomes a layer of
// its own. One that does not load is renamed with a ".damaged" ending, so the startup scan for
// drop-ins no longer picks it up.
BOOL CAlarmEventHolder::MergeImportFile(const QString& path)
{
    if (FindLayerByPath(path, nullptr))
        return FALSE;
    const int first = GetEventCount();
    CLayerInfo dropIn;
    if (!dropIn.LoadFromFile(path, TRUE)) {
        ShowLoadFailure(path);
        KeepAside(path, true);
        return FALSE;
    }
    const int known = FindLayerIndex(&dropIn.m_LayerGuid);
    if (known >= 0) {
        MergeIntoLayer(dropIn.m_LayerGuid, first);
        // The merge exists only in memory so far, so the file is kept until SaveAll has stored the
        // layer.
        m_pendingDropIns.push_back({dropIn.m_LayerGuid, path});
        return TRUE;
    }
    for (int i = first; i < GetEventCount(); ++i)
        m_events[size_t(i)]->m_guidLayer = dropIn.m_LayerGuid;
    // "trip.cal_import" becomes "trip.cal", or "trip_.cal" and then "trip__.cal" while the name is
    // taken.
    QString layerPath = path.endsWith(kDropInSuffix) ? path.chopped(kDropInSuffix.size()) + kLayerSuffix : path + kLayerSuffix;
    while (QFileInfo::exists(layerPath))
        layerPath = layerPath.chopped(kLayerSuffix.size()) + QStringLiteral("_") + kLayerSuffix;
    // When the move fails, the next save writes the same content under the new name and the
    // drop-in merges into it at the next start.
    QFile::rename(path, layerPath);
    dropIn.m_strFilePath = layerPath;
    m_layers.push_back(dropIn);
    return TRUE;
}

// Keeps a copy of the GUID; null clears the preference. Whether the layer is loaded is checked
// only when AddNewItem uses it.
void CAlarmEventHolder::SetPreferredLayer(const GUID* layer)
{
    m_preferredLayer = layer ? std::optional<GUID>(*layer) : std::nullopt;
}

// The store owns the record. The returned pointer survives later additions and ends with the
// record's deletion.
CAlarmEvent* CAlarmEventHolder::NewEvent(const GUID* layer)
{
    auto record = std::make_unique<CAlarmEvent>();
    record->m_guidLayer = layer ? *layer : GUID{};
    // A new record is shown as its layer is, as loaded records are.
    const int index = layer ? FindLayerIndex(layer) : -1;
    record->m_bUseEvent = index >= 0 && m_layers[size_t(index)].m_bUseLayer ? 1 : 0;
    m_events.push_back(std::move(record));
    return m_events.back().get();
}

// Returns null when there is no layer or the user cancels. The record is in the store while it is
// being edited, so a cancel has to delete it again.
CAlarmEvent* CAlarmEventHolder::AddNewItem(BOOL task, DATE start)
{
    if (m_layers.empty()) {
        DialogService::MessageBox(HostLanguageText::Get(1999), HostLanguageText::Get(1937), MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    // A preferred layer that is no longer loaded falls through to the index in the registry, and
    // an index out of range to the first layer.
    int index = m_preferredLayer ? FindLayerIndex(&*m_preferredLayer) : -1;
    if (index < 0) {
        index = ReadRegInt(u"ADD_EDIT_LAST_LAYER", 0, CALENDAR_KEY, HKEY_CURRENT_USER);
        if (index < 0 || index >= GetLayerCount())
            index = 0;
    }
    CAlarmEvent* record = NewEvent(&m_layers[size_t(index)].m_LayerGuid);
    record->m_bTask = task;
    // A start of 0 means none was given: the record keeps the start it was created with, and the
    // end is derived from that.
    if (start != 0)
        record->m_tmStart.m_dt = start;
    record->m_tmEnd.m_dt = record->m_tmStart.m_dt + kNewItemDays;
    if (record->EditItem(TRUE))
        return record;
    DeleteEvent(record);
    return nullptr;
}

// Compares addresses only, so the pointer passed in is not dereferenced; FALSE means the store
// does not own it.
BOOL CAlarmEventHolder::DeleteEvent(CAlarmEvent* record)
{
    const auto found = std::find_if(m_events.begin(), m_events.end(),
                                    [record](const std::unique_ptr<CAlarmEvent>& own) { return own.get() == record; });
    if (found == m_events.end())
        return FALSE;
    m_events.erase(found);
    return TRUE;
}

BOOL CAlarmEventHolder::ContainsEvent(const CAlarmEvent* record) const
{
    return std::any_of(m_events.begin(), m_events.end(),
                       [record](const std::unique_ptr<CAlarmEvent>& own) { return own.get() == record; });
}

CAlarmEvent* CAlarmEventHolder::FindEvent(const GUID& eventId) const
{
    for (const auto& record : m_events)
        if (record->m_EventID == eventId)
            return record.get();
    return nullptr;
}

// Starts a walk that GetNextEvent continues. The cursor is a single index in the store, so two
// walks cannot be nested.
CAlarmEvent* CAlarmEventHolder::GetFirstEvent()
{
    m_cursor = m_events.empty() ? -1 : 0;
    return m_cursor == 0 ? m_events.front().get() : nullptr;
}

CAlarmEvent* CAlarmEventHolder::GetNextEvent()
{
    // The cursor stops at the count: with 3 records it goes 0, 1, 2, 3, and further calls keep
    // returning null.
    if (m_cursor < GetEventCount())
        ++m_cursor;
    return m_cursor >= 0 && m_cursor < GetEventCount() ? m_events[size_t(m_cursor)].get() : nullptr;
}

// The preferred layer is kept and takes effect again once a layer with that GUID is loaded.
void CAlarmEventHolder::Clear()
{
    m_events.clear();
    m_layers.clear();
    m_cursor = -1;
    // A drop-in waiting for its layer's save stays on disk and merges at the next start.
    m_pendingDropIns.clear();
    m_unloadedPaths.clear();
}

// Destroys the tail: with 10 records and index 7, records 7 to 9 go. An index outside the store
// changes nothing.
void CAlarmEventHolder::DeleteEventsFrom(int index)
{
    if (index >= 0 && index < GetEventCount())
        m_events.resize(size_t(index));
}

// Stores or loads the records of one layer; a null layer stands for records that belong to none.
// On loading, the layer comes from the argument. Each record joins the store before it is read, so
// after an exception the ones added so far are still there, and a caller that wants to undo must
// have noted the count beforehand.
void CAlarmEventHolder::Serialize(CXMLArchive& archive, const GUID* layer)
{
    CXMLArchiveNode* holder = archive.OpenNode(QStringLiteral("CAlarmEventHolder"));
    if (!holder)
        throw XmlArchiveError("the archive has no document");
    const GUID none{};
    const GUID& wanted = layer ? *layer : none;
    if (archive.IsStoring()) {
        for (const auto& record : m_events)
            if (record->m_guidLayer == wanted)
                record->Serialize(archive);
    } else {
        const int count = holder->GetChildCount(CXMLArchive::kMaxRecords);
        for (int i = 0; i < count; ++i)
            NewEvent(&wanted)->Serialize(archive);
    }
    holder->Close();
}

// Returns TRUE only when a drop-in was merged, not when layers were loaded.
BOOL CAlarmEventHolder::LoadAtStartup()
{
    // The default of -1 tells a missing list from an empty one: a count of 0 still clears the
    // store, while a missing list leaves it as it is.
    const int listed = ReadCalendarInt(kLayersSection, u"Count", -1);
    if (listed >= 0) {
        Clear();
        QStringList paths;
        for (int i = 0; i < std::min(listed, kMaxListedLayers); ++i)
            if (const QString path = ReadLayerPath(i); !path.isEmpty())
                paths.append(path);
        // The files are read and checked a few at a time on other threads; the layers join
        // the store here, in list order.
        const qsizetype ahead = std::max(1, QThread::idealThreadCount());
        std::deque<std::future<ParsedFile>> parsing;
        // A sliding window keeps at most "ahead" files in work. With 4 threads and 10 paths, files
        // 0 to 3 start at once, and file 4 starts after file 0 has joined. The front of the queue
        // always belongs to paths[done].
        for (qsizetype next = 0, done = 0; done < paths.size(); ++done) {
            for (; next < paths.size() && next - done < ahead; ++next)
                parsing.push_back(std::async(std::launch::async, &CAlarmEventHolder::ParseLayerFile, paths[next]));
            ParsedFile parsed = parsing.front().get();
            parsing.pop_front();
            // A path listed twice has been parsed twice, but joins once. Its result is taken off
            // the queue all the same, which keeps queue and paths in step.
            if (!FindLayerByPath(paths[done], nullptr))
                AddLayerFrom(paths[done], std::move(parsed), nullptr);
        }
    }
    const QString folder = QString::fromUtf16(GetCalendarFolder());
    BOOL merged = FALSE;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*") + kDropInSuffix}, QDir::Files, QDir::Name))
        merged |= MergeImportFile(folder + QStringLiteral("/") + name);
    // Saves at once, so that merged drop-in files can be deleted, and lists any layer that a
    // drop-in has become.
    if (merged) {
        SaveAll();
        WriteLayerList();
    }
    if (m_layers.empty())
        NewLayer(folder + QStringLiteral("/default.cal"), QStringLiteral("default"), TRUE, nullptr);
    return merged;
}

// Loaded layers come first, then files that did not load, unless one has since been loaded under
// another spelling. When the list shrinks from 5 to 3, entries 3 and 4 are not removed, but
// LoadAtStartup reads only indexes below Count.
void CAlarmEventHolder::WriteLayerList() const
{
    QStringList paths;
    for (const CLayerInfo& layer : m_layers)
        paths.append(layer.m_strFilePath);
    for (const QString& path : m_unloadedPaths)
        if (!FindLayerByPath(path, nullptr))
            paths.append(path);
    WriteCalendarInt(kLayersSection, u"Count", int(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i)
        WriteCalendarValue(kLayersSection, Wide(QString::number(i)), Wide(paths[i]));
}

namespace {
// The report of an import whose caller wants none.
CImportReport& ReportOrScratch(CImportReport* report, CImportReport& scratch)
{
    // The scratch report belongs to the caller, so the returned reference stays valid for the
    // whole import.
    return report ? *report : scratch;
}

// Looks at the folder itself, not its sub-folders; a folder that does not exist counts as having
// none.
bool HasReminderFiles(const QString& folder)
{
    return !QDir(folder).entryList({QStringLiteral("*.reminder")}, QDir::Files).isEmpty();
}
} // namespace

// Creates a layer and fills it from the folder and its OLD_REMINDERS sub-folder. Joining and
// removing duplicates work on the layer as a whole, so they come after both folders. NewLayer has
// saved the layer while it was still empty, and nothing is saved here afterwards, so the caller
// has to save the imported records.
BOOL CAlarmEventHolder::ImportOldReminders(const QString& folder, const QString& layerPath, const QString& layerName,
                                           CImportReport* report)
{
    CImportReport scratch;
    CImportReport& out = ReportOrScratch(report, scratch);
    const QString archiveFolder = QDir(folder).filePath(QStringLiteral("OLD_REMINDERS"));
    // No layer for a folder without reminders: a first start would otherwise leave every
    // new user an empty one.
    if (!HasReminderFiles(folder) && !HasReminderFiles(archiveFolder)) {
        out.Skipped(QDir::toNativeSeparators(folder), QStringLiteral("no reminder files"));
        return FALSE;
    }
    GUID layer{};
    if (!NewLayer(layerPath, layerName, TRUE, &layer))
        return FALSE;
    COldReminderImport import(*this, out);
    // A folder without the sub-folder holds reminders that have not rung yet, like the main
    // folder of one that has it.
    import.ImportFolder(folder, layer, FALSE);
    if (QDir(archiveFolder).exists())
        import.ImportFolder(archiveFolder, layer, TRUE);
    import.JoinArchive(layer);
    import.RemoveDuplicates(layer);
    // Looks at what is left in the layer after the clean-up, rather than at the results of the
    // folder imports.
    bool imported = false;
    for (int i = 0; i < GetEventCount(); ++i) {
        CAlarmEvent* record = GetEvent(i);
        if (!(record->m_guidLayer == layer))
            continue;
        imported = true;
        // A series begun years ago rings its latest alarm once, not every one it missed.
        if (record->m_bAlarm)
            record->ResetAlarmCount(0);
    }
    return imported ? TRUE : FALSE;
}

// Imports into a layer the caller already has. Unlike ImportOldReminders, it does not join the
// archive, remove duplicates or reset alarm counts itself.
BOOL CAlarmEventHolder::ImportOldReminderFolder(const QString& folder, const GUID& layer, BOOL archived, CImportReport* report)
{
    CImportReport scratch;
    return COldReminderImport(*this, ReportOrScratch(report, scratch)).ImportFolder(folder, layer, archived);
}

BOOL CAlarmEventHolder::ImportOldReminderFile(const QString& path, const GUID& layer, BOOL archived, CImportReport* report)
{
    CImportReport scratch;
    return COldReminderImport(*this, ReportOrScratch(report, scratch)).ImportFile(path, layer, archived);
}

// The layer is created and saved before the file is read, so it remains in the store even when
// ReadFile reports failure.
BOOL CAlarmEventHolder::ImportICalendar(const QString& file, const QString& layerPath, const QString& layerName,
                                        CImportReport* report)
{
    CImportReport scratch;
    GUID layer{};
    if (!NewLayer(layerPath, layerName, TRUE, &layer))
        return FALSE;
    return CICalendarReader(*this, ReportOrScratch(report, scratch)).ReadFile(file, layer);
}

/*
 * Runs the settings page that downloads, switches on and off, inspects and deletes plug-ins. Two
 * vectors back the two lists: DownloadList fills m_server from the fetched list file, and
 * FillLocalList fills m_local by loading the DLLs in the plug-ins folder. A row's item data is the
 * index into its vector, and Selected follows it back to the entry. A download passes the
 * temporary folder and VerifyDownload before it reaches the plug-ins folder. ToggleSelectedPlugin
 * writes or deletes the plug-in's stored value along with loading or unloading it. A completed
 * download or deletion ends by rebuilding the local list.
 */
#include "plugins/setup/CSetupPlugins.h"

#include "foundation/BstrConversion.h"
#include "foundation/DataFolders.h"
#include "foundation/IniProfile.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/controls/ListCompare.h"
#include "foundation/controls/ListItemModel.h"
#include "foundation/http/DetachedSignature.h"
#include "foundation/http/UpdateSource.h"
#include "mailui/EmailColumns.h"
#include "modules/clients/ComModuleClients.h"
#include "platform/DialogService.h"
#include "plugins/host/CPluginCollection.h"
#include "plugins/host/CPluginPP.h"
#include "plugins/host/PluginCrashGuard.h"
#include "plugins/host/PluginsToLoad.h"
#include "settings/SettingsPageFactories.h"
#include "settings/general/PageControls.h"
#include "shell/extras/CPluginInfoView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Positions in the image list that SetupList hands over, so the two icons there must keep this
// order.
constexpr int kImageEnabled = 0;
constexpr int kImageDisabled = 1;
constexpr int kMaxListValue = 5000;
constexpr DWORD kFixedStateColumn = 0 | (22u << 16);
constexpr int kLangTitle = 732;
constexpr int kLangSize = 117;
constexpr int kLangQuestion = 403;
constexpr int kLangInfo = 404;
constexpr int kLangDeleteQuestion = 407;
constexpr int kLangAlreadyInstalled = 408;
constexpr int kLangInUse = 420;
constexpr int kLangAutoYes = 429;
constexpr int kLangSignatureFailed = 9232;
const QString kServerAutoSize = QStringLiteral("_Auto_size_setup_plugins1");
const QString kLocalAutoSize = QStringLiteral("_Auto_size_setup_plugins2");

QString MainValue(LPCWSTR name, const QString& fallback)
{
    const QString value = GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    return value.isEmpty() ? fallback : value;
}

// A missing value reads as 1, so automatic widths are on until a 0 is stored. The pointer from
// utf16() lasts only as long as the string, which stays alive through this call.
bool AutoSizeOn(const QString& value)
{
    return ReadRegInt(reinterpret_cast<LPCWSTR>(value.utf16()), 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
}

// Bytes become kilobytes with two decimals: 1536 gives "1.50" and 100 gives "0.10".
QString SizeText(int size)
{
    return QString::asprintf("%.2f", double(size) / 1024.0);
}

QString PluginsFolder()
{
    return QString::fromUtf16(GetPluginsFolder(FALSE));
}
} // namespace

CSetupPlugins::CSetupPlugins(QWidget* parent)
    : CSetupModalPage(TEMPLATE_ID, parent)
{
    QWidget* caption = AddPageCaption(QStringLiteral("$406 Downloading and installing"));
    auto* serverLabel = new QLabel(QStringLiteral("$414 Plugins available at WWW server:"), this);
    serverLabel->setObjectName(QStringLiteral("1053"));
    auto* localLabel = new QLabel(QStringLiteral("$413 Plugins available at your machine:"), this);
    localLabel->setObjectName(QStringLiteral("1204"));
    m_serverList = new CListCtrlExtra(this);
    m_serverList->setObjectName(QString::number(ID_SERVER_LIST));
    m_localList = new CListCtrlExtra(this);
    m_localList->setObjectName(QString::number(ID_LOCAL_LIST));

    m_downloadList = NewIconButton(this, ID_DOWNLOAD_LIST, "$415 Download list of plugins", 8041, 20, 16);
    m_downloadPlugin = NewIconButton(this, ID_DOWNLOAD_PLUGIN, "$416 Download selected plugin", 8042, 20, 16);
    m_downloadPlugin->setEnabled(false);
    QPushButton* developers = NewIconButton(this, ID_DEVELOPERS, "$424 SKD for programmers!", 8043, 20, 16);
    QPushButton* serverInfo = NewIconButton(this, ID_SERVER_INFO, "$608 More info about this plugin", 219, 20, 16);
    QPushButton* toggle = NewIconButton(this, ID_ENABLE, "$417 Enable/Disable selected plugin", 8019, 20, 16);
    QPushButton* remove = NewIconButton(this, ID_DELETE, "$418 Delete selected plugin", 8020, 20, 16);
    QPushButton* localInfo = NewIconButton(this, ID_LOCAL_INFO, "$608 More info about this plugin", 219, 20, 16);
    auto* group = new QWidget(this);
    group->setObjectName(QStringLiteral("1055"));

    // The lists take the left 70 % and share the height; the buttons stay on their right.
    auto* grid = new QGridLayout;
    grid->addWidget(serverLabel, 0, 0);
    grid->addWidget(m_serverList, 1, 0);
    grid->addWidget(localLabel, 2, 0);
    grid->addWidget(m_localList, 3, 0);
    auto* serverButtons = new QVBoxLayout;
    for (QPushButton* button : {m_downloadList, m_downloadPlugin, serverInfo, developers})
        serverButtons->addWidget(button);
    serverButtons->addStretch(1);
    auto* localButtons = new QVBoxLayout;
    for (QPushButton* button : {toggle, remove, localInfo})
        localButtons->addWidget(button);
    localButtons->addStretch(1);
    grid->addLayout(serverButtons, 1, 1);
    grid->addLayout(localButtons, 3, 1);
    grid->setColumnStretch(0, 7);
    grid->setColumnStretch(1, 3);
    grid->setRowStretch(1, 1);
    grid->setRowStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addLayout(grid, 1);

    connect(m_downloadList, &QPushButton::clicked, this, &CSetupPlugins::DownloadList);
    connect(m_downloadPlugin, &QPushButton::clicked, this, &CSetupPlugins::DownloadSelectedPlugin);
    connect(toggle, &QPushButton::clicked, this, &CSetupPlugins::ToggleSelectedPlugin);
    connect(remove, &QPushButton::clicked, this, &CSetupPlugins::DeleteSelectedPlugin);
    connect(localInfo, &QPushButton::clicked, this, [this] { ShowInfoPage(false); });
    connect(serverInfo, &QPushButton::clicked, this, [this] { ShowInfoPage(true); });
    connect(developers, &QPushButton::clicked, this, [] { OpenUrlViaCommonFun(DevelopersPage()); });
    connect(m_localList, &QAbstractItemView::doubleClicked, this, [this] { ShowInfoPage(false); });
    connect(m_serverList, &QAbstractItemView::doubleClicked, this, [this] { ShowInfoPage(true); });
    connect(m_serverList, &QAbstractItemView::clicked, this, &CSetupPlugins::OnServerRowClicked);
    // The list and the setting's name are captured by value because the pair they come from is
    // gone after this turn of the loop.
    for (auto [list, flag] : {std::pair{m_serverList, kServerAutoSize}, std::pair{m_localList, kLocalAutoSize}}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list, flag](const QPoint& at) {
            ShowColumnSizeMenu(list, flag, [this] { FitColumns(); }, list->viewport()->mapToGlobal(at));
        });
    }
}

void CSetupPlugins::Register()
{
    RegisterSettingsPage(QStringLiteral("$406 Downloading and installing"),
                         []() -> CSetupModalPage* { return new CSetupPlugins; });
}

QString CSetupPlugins::DefaultServer()
{
    return MainValue(u"Plugins_server", UpdateSource::Site());
}

// ShowInfoPage appends the page's name directly, so a stored address has to end in a slash as the
// default does: /plugins/info/ plus Alpha.html.
QString CSetupPlugins::InfoPagesAddress()
{
    return MainValue(u"Plugins_info_pages", UpdateSource::Site() + QStringLiteral("/plugins/info/"));
}

QString CSetupPlugins::DevelopersPage()
{
    return MainValue(u"Plugins_developers_page", UpdateSource::Site() + QStringLiteral("/plugins/sdk.html"));
}

// Accepts a.dll and Alpha.DLL; turns down a bare .dll, which has only four characters, and .a.dll,
// which starts with a dot. ReadServerEntries asks this before it keeps an entry, so
// DownloadSelectedPlugin can append the name to a folder.
BOOL CSetupPlugins::IsPluginFileName(const QString& name)
{
    // The name becomes a path in the plug-ins folder: nothing that could lead out of it.
    return name.size() > 4 && name.endsWith(QStringLiteral(".dll"), Qt::CaseInsensitive) &&
                   !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) &&
                   !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':')) &&
                   std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; })
               ? TRUE
               : FALSE;
}

// Reads the sections FILE_1 up to FILE_n, where n is NO_OF_FILES; a count of 0 gives an empty
// result. An entry that fails a check is dropped by itself and the rest are still read, so the
// result can be shorter than the count.
std::vector<PluginEntry> CSetupPlugins::ReadServerEntries(const QString& listPath)
{
    std::vector<PluginEntry> entries;
    const IniProfile list(listPath);
    const int count = list.GetInt(QStringLiteral("COMMON"), QStringLiteral("NO_OF_FILES"), 0);
    const auto value = [&](const QString& section, const char* key, const QString& fallback = QString()) {
        return list.GetString(section, QLatin1String(key), fallback).left(kMaxListValue);
    };
    bool number = false;
    for (int n = 1; n <= count; ++n) {
        const QString section = QStringLiteral("FILE_%1").arg(n);
        if (value(section, "PATH") != QLatin1String(PLUGINS_PATH))
            continue;
        PluginEntry entry;
        const QString server = value(section, "PREFERED_SERVER", DefaultServer());
        entry.fileName = value(section, "NAME");
        const QString size = value(section, "SIZE");
        entry.caption = value(section, "PLUGIN_DISPLAY_NAME");
        entry.infoPage = value(section, "PLUGIN_HTML");
        const QString version = value(section, "VERSION");
        if (server.isEmpty() || entry.fileName.isEmpty() || size.isEmpty() || entry.caption.isEmpty() ||
            entry.infoPage.isEmpty() || version.isEmpty())
            continue;
        if (!IsPluginFileName(entry.fileName))
            continue;
        // toInt reports failure through the flag and returns 0, so text such as "12 KB" drops the
        // entry instead of showing a size of zero.
        entry.size = size.toInt(&number);
        if (!number)
            continue;
        entry.version = version.toInt(&number);
        if (!number)
            continue;
        // With server S and file Alpha.dll this is S/plugins/Alpha.dll; VerifyDownload later adds
        // the signature's suffix to the same address.
        entry.location = QStringLiteral("%1/plugins/%2").arg(server, entry.fileName);
        entries.push_back(entry);
    }
    return entries;
}

// Both lists are built alike and differ in layoutValue, the name under which each keeps its own
// column layout. The columns come first because the proportions and the saved widths refer to
// them.
void CSetupPlugins::SetupList(CListCtrlExtra* list, const QString& layoutValue)
{
    list->SetSingleSelection(true);
    list->InsertColumn(0, QString(), CListCtrlExtra::LVCFMT_LEFT, 20);
    list->InsertColumn(1, LangLine(kLangTitle), CListCtrlExtra::LVCFMT_LEFT, 100, -1, CompareItemsText);
    list->InsertColumn(2, LangLine(kLangSize), CListCtrlExtra::LVCFMT_RIGHT, 100, -1, CompareItemsNumber);
    const int side = 16;
    list->SetImageList({style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(side, side),
                        style()->standardIcon(QStyle::SP_DialogCancelButton).pixmap(side, side)});
    list->SetColumnProportions({22, 150, 45}, kFixedStateColumn);
    list->InitPersistence(layoutValue, QString::fromUtf16(CALVORO_MAIN_KEY), TRUE, TRUE);
    if (!list->RestoreColumnWidths())
        list->ResetColumnWidths();
}

// The lists need their columns and images before FillLocalList adds rows. The server list stays
// empty until the user asks for it through DownloadList.
void CSetupPlugins::OnInitDialog()
{
    CSetupModalPage::OnInitDialog();
    SetupList(m_serverList, QStringLiteral("_LIST_CTRL_SETUP_PLUGINS_SERVER"));
    SetupList(m_localList, QStringLiteral("_LIST_CTRL_SETUP_PLUGINS_NASZE"));
    FillLocalList();
}

// Each library is loaded to obtain its caption, so this runs plug-in code even for plug-ins that
// are switched off. Pointers that Selected returned for m_local earlier are invalid afterwards.
void CSetupPlugins::FillLocalList()
{
    m_localList->setUpdatesEnabled(false);
    m_localList->DeleteAllItemsFast();
    m_local.clear();
    const QFileInfoList files =
        QDir(PluginsFolder()).entryInfoList({QStringLiteral("*.dll")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        if (IsLastFailedPlugin(path)) {
            // A false answer deletes the file and gives it no row; the failure record is cleared
            // only if the deletion worked. A true answer goes on to load the library as usual.
            if (!AskSkipFailedPlugin(path)) {
                if (ForceDeleteFile(path))
                    ClearLastFailedPlugin(path);
                continue;
            }
        }
        // Noted before the library runs any of its code, so a crash here is known next time.
        SetLastFailedPlugin(path);
        CPluginPP plugin(path, true);
        if (!plugin.IsLoaded())
            continue;
        PluginEntry entry;
        entry.caption = plugin.GetTabCaption();
        entry.location = path;
        entry.fileName = file.fileName();
        // ToggleSelectedPlugin stores the value with empty text, so it is the presence of the
        // value that means enabled.
        entry.enabled = HasPluginsValue(entry.fileName);
        entry.size = int(file.size());
        // Everything from the first dot on is replaced: Alpha.dll gives Alpha.html and My.Tool.dll
        // gives My.html.
        const qsizetype dot = entry.fileName.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            entry.infoPage = entry.fileName.left(dot) + QStringLiteral(".html");
        m_local.push_back(entry);
        const int row = m_localList->InsertItem(m_localList->GetItemCount(), QString(),
                                                entry.enabled ? kImageEnabled : kImageDisabled);
        // The index, not the row number, ties a row to its entry: sorting can move the rows while
        // m_local keeps its order.
        m_localList->SetItemData(row, LPARAM(m_local.size() - 1));
        m_localList->SetItemText(row, 1, entry.caption);
        m_localList->SetItemText(row, 2, SizeText(entry.size));
        ClearLastFailedPlugin(path);
    }
    m_localList->RestoreSort(1, 1);
    m_localList->setUpdatesEnabled(true);
    // FitColumns waits until control is back in the event loop; with this page as the context, the
    // call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, &CSetupPlugins::FitColumns);
}

// m_server is emptied before the fetch, while the old rows go only once a new list has arrived.
// After a failed fetch those rows stay visible, but Selected finds no entry for them and the
// download button is switched off.
void CSetupPlugins::DownloadList()
{
    m_server.clear();
    m_downloadList->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString listPath;
    const bool listed = GetLiveUpdateFilePath(listPath, 0) && QFileInfo(listPath).isReadable();
    QApplication::restoreOverrideCursor();
    if (listed) {
        m_server = ReadServerEntries(listPath);
        m_serverList->DeleteAllItemsFast();
        for (size_t i = 0; i < m_server.size(); ++i) {
            const int row = m_serverList->InsertItem(m_serverList->GetItemCount(), QString(), kImageEnabled);
            m_serverList->SetItemData(row, LPARAM(i));
            m_serverList->SetItemText(row, 1, m_server[i].caption);
            m_serverList->SetItemText(row, 2, SizeText(m_server[i].size));
        }
        m_serverList->RestoreSort(1, 1);
        QTimer::singleShot(0, this, &CSetupPlugins::FitColumns);
    }
    m_downloadList->setEnabled(true);
    OnServerRowClicked();
}

void CSetupPlugins::OnServerRowClicked()
{
    const PluginEntry* entry = Selected(m_serverList, m_server);
    m_downloadPlugin->setEnabled(entry != nullptr);
    m_selectedServerInstalled =
        entry != nullptr && std::any_of(m_local.begin(), m_local.end(), [&](const PluginEntry& local) {
            return local.fileName.compare(entry->fileName, Qt::CaseInsensitive) == 0;
        });
}

void CSetupPlugins::DownloadSelectedPlugin()
{
    // The selection can also change by keyboard, which sends no clicked signal, so the installed
    // flag is worked out afresh.
    OnServerRowClicked();
    if (m_selectedServerInstalled) {
        CMessageBox box(this);
        box.SetMessage(LangLine(kLangAlreadyInstalled), LangLine(kLangInfo), CMessageBox::KIND_INFORMATION,
                       CMessageBox::BUTTONS_OK, QString());
        box.SetCenteredText();
        box.DoModal();
        return;
    }
    const PluginEntry* selected = Selected(m_serverList, m_server);
    if (selected == nullptr) {
        PlayAlertBeep();
        return;
    }
    // A copy, because a pointer into m_server would dangle if the list were fetched again before
    // this method ends.
    const PluginEntry entry = *selected;
    // The file waits in "Temp Files" until its signature is checked; only then does it
    // reach the folder the program loads plug-ins from.
    const QString temporary = QString::fromUtf16(GetTempFilesFolder()) + QLatin1Char('/') + entry.fileName;
    if (!DownloadFileToDisk(entry.location, temporary, GetSafeHwnd())) {
        QFile::remove(temporary);
        return;
    }
    if (!VerifyDownload(entry.location, temporary))
        return;
    const QString target = PluginsFolder() + QLatin1Char('/') + entry.fileName;
    // A file can exist here although m_local has no entry for it, for example a library that did
    // not load, and QFile::rename does not replace an existing file.
    QFile::remove(target);
    if (!QFile::rename(temporary, target) && !(QFile::copy(temporary, target) && QFile::remove(temporary))) {
        QFile::remove(temporary);
        return;
    }
    // A value left from an earlier copy is removed, so the new plug-in starts switched off; this
    // comes before FillLocalList, which reads the value.
    DeletePluginsValue(entry.fileName);
    UpdateLiveUpdateFileEntry(entry.fileName, TRUE, entry.version, QLatin1String(PLUGINS_PATH));
    FillLocalList();
}

// An unreadable or empty file, a signature that cannot be fetched and one that does not match all
// end the same way: the file is deleted and one message is shown. The checks run in that order and
// stop at the first failure, so no signature is requested for an empty file.
BOOL CSetupPlugins::VerifyDownload(const QString& url, const QString& file)
{
    QFile downloaded(file);
    std::string signature;
    const QByteArray bytes = downloaded.open(QIODevice::ReadOnly) ? downloaded.readAll() : QByteArray();
    // An open handle would keep Windows from deleting the file below.
    downloaded.close();
    const bool valid =
        !bytes.isEmpty() && GetHttpFileToString(url + QString::fromUtf16(UpdateSource::kSignatureSuffix), signature, TRUE,
                                                GetSafeHwnd()) &&
        DetachedSignature::Verify(std::string_view(bytes.constData(), size_t(bytes.size())),
                                  QString::fromLatin1(signature), UpdateSource::PublisherKey());
    if (valid)
        return TRUE;
    ForceDeleteFile(file);
    CMessageBox box(this);
    box.SetMessage(LangLine(kLangSignatureFailed).replace(QStringLiteral("%s"), StripPath(file)), LangLine(kLangInfo),
                   CMessageBox::KIND_ERROR, CMessageBox::BUTTONS_OK, QString());
    box.DoModal();
    return FALSE;
}

// The stored value and the loaded library change together. Switching on writes the value first and
// takes it back if the library does not load; switching off unloads only after the value is
// deleted, so a failed deletion leaves the plug-in enabled.
void CSetupPlugins::ToggleSelectedPlugin()
{
    PluginEntry* entry = Selected(m_localList, m_local);
    if (entry == nullptr) {
        PlayAlertBeep();
        return;
    }
    const int row = SelectedRow(m_localList);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (entry->enabled) {
        // Once the value is gone the plug-in is off for good, whether or not it was loaded in
        // this run.
        if (DeletePluginsValue(entry->fileName)) {
            ThePluginCollection().UnloadPlugin(entry->location);
            entry->enabled = FALSE;
        }
    } else if (WritePluginsValue(entry->fileName, QString())) {
        if (ThePluginCollection().LoadPlugin(entry->location, TRUE))
            entry->enabled = TRUE;
        else
            DeletePluginsValue(entry->fileName);
    }
    QApplication::restoreOverrideCursor();
    // Taken from the entry rather than from what was attempted, so a failed switch keeps the old
    // icon.
    m_localList->Model()->SetItemImage(row, entry->enabled ? kImageEnabled : kImageDisabled);
}

// The order matters: the plug-in is switched off, then checked for use, and only after the
// question is the file deleted. The records go last, so they survive a failed deletion.
void CSetupPlugins::DeleteSelectedPlugin()
{
    if (Selected(m_localList, m_local) == nullptr) {
        PlayAlertBeep();
        return;
    }
    if (Selected(m_localList, m_local)->enabled)
        ToggleSelectedPlugin();
    const PluginEntry entry = *Selected(m_localList, m_local);
    const QFileInfo file(entry.location);
    // A library the program still has loaded could be unlinked here, but would stay in use.
    bool loaded = false;
    // Paths are compared in lower case because Windows file names ignore case; one match anywhere
    // in the collection is enough.
    for (int i = 0; i < ThePluginCollection().GetCount(); ++i)
        loaded = loaded || ThePluginCollection().GetPage(i)->GetDllPath().toLower() == entry.location.toLower();
    if (!file.isReadable() || !file.isWritable() || loaded) {
        ShowInUseBox();
        return;
    }
    CMessageBox box(this);
    box.SetMessageWithCheck(QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY),
                            QStringLiteral("DONT_SHOW_SETUP_delete_plugin_question"), LangLine(kLangDeleteQuestion),
                            LangLine(kLangQuestion), CMessageBox::KIND_QUESTION, CMessageBox::BUTTONS_YESNO,
                            LangLine(kLangAutoYes));
    box.SetCenteredText();
    if (box.DoModal() != IDOK)
        return;
    if (!ForceDeleteFile(entry.location)) {
        ShowInUseBox();
        return;
    }
    UpdateLiveUpdateFileEntry(entry.fileName, FALSE, -1, QLatin1String(PLUGINS_PATH));
    DeletePluginsValue(entry.fileName);
    FillLocalList();
}

void CSetupPlugins::ShowInUseBox()
{
    DialogService::MessageBox(LangLine(kLangInUse), LangLine(kLangInfo), MB_OK | MB_ICONINFORMATION);
}

// A server entry brings its page name from the list file; a local one has it derived from the file
// name in FillLocalList.
void CSetupPlugins::ShowInfoPage(bool server)
{
    const PluginEntry* entry = server ? Selected(m_serverList, m_server) : Selected(m_localList, m_local);
    if (entry == nullptr) {
        PlayAlertBeep();
        return;
    }
    CPluginInfoView view(InfoPagesAddress() + entry->infoPage, LangLine(kLangInfo), QIcon(), this);
    view.DoModal();
}

int CSetupPlugins::SelectedRow(CListCtrlExtra* list) const
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Goes from the row to its item data and from there to the vector. Null is returned without a
// selection and also for an index past the end, as when rows outlive a cleared m_server. The
// pointer is valid only until the vector is refilled.
PluginEntry* CSetupPlugins::Selected(CListCtrlExtra* list, std::vector<PluginEntry>& entries) const
{
    const int row = SelectedRow(list);
    if (row < 0)
        return nullptr;
    const auto index = size_t(list->GetItemData(row));
    return index < entries.size() ? &entries[index] : nullptr;
}

void CSetupPlugins::resizeEvent(QResizeEvent* event)
{
    CSetupModalPage::resizeEvent(event);
    QTimer::singleShot(0, this, &CSetupPlugins::FitColumns);
}

// Each list follows its own setting, so one can keep its widths while the other is fitted.
void CSetupPlugins::FitColumns()
{
    if (AutoSizeOn(kServerAutoSize))
        m_serverList->FitColumnsToWidth();
    if (AutoSizeOn(kLocalAutoSize))
        m_localList->FitColumnsToWidth();
}

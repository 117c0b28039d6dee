/*
 * Runs the mail folder window: a tree of built-in and user folders on the left, the messages of
 * the chosen folder on the right. Choosing a tree item sets m_shownFolder, loads m_index from that
 * folder and has FillList rebuild the columns and rows. Each list row carries its index row number
 * as item data, and sorting, selection and refreshing go through that number to reach the message.
 * KeepListOrder must run before m_shownFolder or m_index changes, because it writes the order on
 * screen back to the old folder's index. A worker thread counts the message files, and a mismatch
 * with the index makes the window recreate it.
 */
#include "mailui/folders/CEmailFoldersDialog.h"

#include "foundation/BCManagedMenu.h"
#include "foundation/CBalloonWindow.h"
#include "foundation/CBusyCursor.h"
#include "foundation/CrashHandler.h"
#include "foundation/HostMessages.h"
#include "foundation/IconHandle.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "mail/store/CMailStoreLock.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/MailFolders.h"
#include "mailui/CListCtrlViewRich.h"
#include "mailui/EmailColumns.h"
#include "mailui/FolderChoice.h"
#include "platform/Messaging.h"
#include "platform/WideText.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {
// The registry keeps the splitter position as an offset from this width, so changing the constant
// shifts the tree width users have already saved.
constexpr int kTreeWidth = 240;
// Set to true on the four built-in folders only. The two top items do not carry it, so
// OnTreeSelection sends them to m_folders like user folders.
constexpr int kRootMarkerRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;
// Added to the saved selection of a built-in folder, so that a user folder or top item with the
// same label is not taken for it. A built-in "Sent" is saved as "Sent___CvROOT", a user folder
// "Sent" as plain "Sent".
constexpr char kRootSuffix[] = "___CvROOT";
// The position in this array is the image number a list row uses, so the order must agree with
// FolderRowImage and with kNotReadYetImage below.
constexpr UINT kStateIcons[] = {8051, 8052, 8053, 8050, 8054, 8055, 8059, 8060};
// The row picture of unread messages marks tracked messages nobody has read yet.
constexpr size_t kNotReadYetImage = 3;

QString MainKey()
{
    return QString::fromUtf16(CALVORO_MAIN_KEY);
}

bool TrackingColumnsOn()
{
    return ReadRegDword(u"EmailFolder_CVOSent", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
}

// Returns an empty transparent picture when the icon cannot be loaded, never a null one. RowImages
// relies on this to keep one picture per entry and so the image numbers in step.
QPixmap IconPixmap(UINT id)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    if (HICON icon = LoadIconResource(id)) {
        picture = QPixmap::fromImage(GetIconImage(icon).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // The pixmap holds its own scaled copy by now, so the icon handle can go.
        DestroyIcon(icon);
    }
    return picture;
}

std::vector<QPixmap> RowImages()
{
    std::vector<QPixmap> images;
    for (UINT id : kStateIcons)
        images.push_back(IconPixmap(id));
    return images;
}

// The name part of the first address of an address list ("Name <a@b>" gives Name).
QString DisplayNameOf(const QString& addresses)
{
    QString first = addresses.section(QLatin1Char(','), 0, 0).trimmed();
    const int angle = first.indexOf(QLatin1Char('<'));
    // A "<" at position 0 means there is no name in front of the address, so only a later one is
    // worth looking at.
    if (angle > 0) {
        QString name = first.left(angle).trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        if (!name.isEmpty())
            return name;
    }
    // Reached when there is no usable name: "<a@b>" and "\"\" <a@b>" both give a@b, and text
    // without a "<" is returned as it stands.
    return angle >= 0 ? first.mid(angle + 1).section(QLatin1Char('>'), 0, 0) : first;
}

// Compares two list rows by their item data, which are row numbers in the index. The sort record
// leads to the SortSource that InsertColumns filled for the column, and from there to the index
// and the field to compare.
int CompareIndexRows(LPARAM item1, LPARAM item2, LPARAM sortRecord)
{
    const auto* record = reinterpret_cast<const ListSortRecord*>(sortRecord);
    const auto* source = reinterpret_cast<const CEmailFoldersDialog::SortSource*>(record->compareParam);
    const int count = source->index->GetCount();
    // Numbers outside the index compare as equal rather than reaching GetAt.
    if (item1 < 0 || item2 < 0 || item1 >= count || item2 >= count)
        return 0;
    // The keys of the whole column are built on the first comparison and reused for the rest of
    // the sort, so each row is converted once. Only a change in the row count is noticed here;
    // after a change that keeps the count, ForgetSortKeys has to be called.
    if (source->keys.size() != size_t(count)) {
        source->keys.clear();
        source->keys.reserve(size_t(count));
        for (int row = 0; row < count; ++row)
            source->keys.push_back(MakeFolderSortKey(source->index->GetAt(row), source->field));
    }
    const FolderSortKey& key1 = source->keys[size_t(item1)];
    const FolderSortKey& key2 = source->keys[size_t(item2)];
    int result = CompareFolderSortKeys(key1, key2);
    // A tie between partial keys does not settle the order, so only then are the full rows
    // compared, which costs more.
    if (result == 0 && key1.partial)
        result = CompareFolderRows(source->index->GetAt(int(item1)), source->index->GetAt(int(item2)), source->field);
    // The result is reduced to -1, 0 or 1 before the direction is applied, so a descending sort is
    // the exact mirror and ties stay 0.
    const int sign = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return record->ascending ? sign : -sign;
}
} // namespace

// One set of services is shared by all windows of this class. It is created on first use, and
// SetServices replaces it as a whole.
CEmailFoldersDialog::Services& CEmailFoldersDialog::TheServices()
{
    static Services services;
    return services;
}

void CEmailFoldersDialog::SetServices(Services services)
{
    TheServices() = std::move(services);
}

CEmailFoldersDialog::CEmailFoldersDialog(QWidget* parent)
    : CResizableDialog(parent)
{
    setObjectName(QStringLiteral("CEmailFoldersDialog"));
    setWindowTitle(LangLine(1355));
    EnablePlacement(QStringLiteral("POS_EmailFoldersView"));
    m_window.SetObject(this);
    // -1 marks a column that is not in the list. Nothing is inserted before the first FillList.
    m_columns.fill(-1);
    BuildControls();
}

CEmailFoldersDialog::~CEmailFoldersDialog()
{
    if (m_balloon)
        m_balloon->close();
    // OnTreeSelection registered the shown folder together with this window's handle, so the entry
    // is cleared before the handle goes. OnCancel does the same, but a window can also be
    // destroyed without passing through it.
    SetShownMailFolder(QString(), 0);
}

// Looks a button up by its command number, which addTool stores in decimal as the object name. The
// result is null when no button has that number.
QToolButton* CEmailFoldersDialog::ToolButton(int id) const
{
    return findChild<QToolButton*>(QString::number(id));
}

QString CEmailFoldersDialog::StatusText(int pane) const
{
    return pane >= 0 && pane < 2 ? m_statusPanes[size_t(pane)]->text() : QString();
}

void CEmailFoldersDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    m_toolBar = new QWidget(this);
    auto* tools = new QHBoxLayout(m_toolBar);
    tools->setContentsMargins(0, 0, 0, 0);
    // Makes one button and names it by its id, so that ToolButton can find it later. A null
    // handler leaves the click unconnected, for buttons whose action needs an argument or belongs
    // to the base class.
    const auto addTool = [&](int id, const QString& caption, const QString& tip,
                             void (CEmailFoldersDialog::*handler)()) {
        auto* button = new QToolButton(m_toolBar);
        button->setObjectName(QString::number(id));
        button->setText(caption);
        button->setToolTip(tip);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        if (handler != nullptr)
            connect(button, &QToolButton::clicked, this, handler);
        tools->addWidget(button);
        return button;
    };
    addTool(1199, LangLine(1352), LangLine(144), &CEmailFoldersDialog::OnNewMessage);
    addTool(1052, LangLine(1349), LangLine(142), &CEmailFoldersDialog::OnRead);
    QToolButton* reply = addTool(1056, LangLine(1350), LangLine(355), nullptr);
    connect(reply, &QToolButton::clicked, this, [this] { OnReply(false); });
    auto* replyMenu = new QMenu(reply);
    replyMenu->setObjectName(QStringLiteral("1460"));
    replyMenu->addAction(LangLine(1350), this, [this] { OnReply(false); });
    replyMenu->addAction(LangLine(1357), this, [this] { OnReply(true); });
    reply->setMenu(replyMenu);
    // A click on the button itself replies to the sender's message with OnReply(false); only the
    // arrow part opens the menu with both forms of reply.
    reply->setPopupMode(QToolButton::MenuButtonPopup);
    addTool(1058, LangLine(1351), LangLine(1335), &CEmailFoldersDialog::OnForward);
    addTool(1054, LangLine(1353), LangLine(201), &CEmailFoldersDialog::OnDelete);
    addTool(1459, LangLine(687), LangLine(687), &CEmailFoldersDialog::OnBounce);
    addTool(1053, LangLine(1354), LangLine(349), &CEmailFoldersDialog::OnNewFilter);
    addTool(1055, LangLine(1374), LangLine(1373), &CEmailFoldersDialog::ShowMoveMenu);
    addTool(1485, LangLine(1785), LangLine(1785), &CEmailFoldersDialog::OnFind);
    tools->addStretch(1);
    QToolButton* close = addTool(2, LangLine(52), LangLine(52), nullptr);
    connect(close, &QToolButton::clicked, this, &CEmailFoldersDialog::reject);
    layout->addWidget(m_toolBar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(m_splitter);
    left->setMaximumWidth(SPLITTER_MAX);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("1012"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    leftLayout->addWidget(m_tree);
    auto* folderButtons = new QHBoxLayout;
    auto* addFolder = new QPushButton(LangLine(1366), left);
    addFolder->setObjectName(QStringLiteral("1362"));
    auto* deleteFolder = new QPushButton(LangLine(1367), left);
    deleteFolder->setObjectName(QStringLiteral("1363"));
    // Disabled until OnTreeSelection finds a user folder selected; the built-in folders and the
    // top items cannot be deleted from here.
    deleteFolder->setEnabled(false);
    folderButtons->addWidget(addFolder);
    folderButtons->addWidget(deleteFolder);
    leftLayout->addLayout(folderButtons);
    // The tree may narrow down to the width its buttons need, never below.
    left->setMinimumWidth(std::max(SPLITTER_MIN, leftLayout->minimumSize().width()));
    connect(addFolder, &QPushButton::clicked, this, &CEmailFoldersDialog::OnNewFolder);
    connect(deleteFolder, &QPushButton::clicked, this, &CEmailFoldersDialog::OnDeleteFolder);

    auto* right = new QWidget(m_splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new CListCtrlViewRich(right);
    m_list->setObjectName(QStringLiteral("1044"));
    // The list keeps working with this same object, so m_index must stay at its address. Other
    // code changes its contents or assigns to it but does not replace the object.
    m_list->SetFolderSource(&m_index);
    m_list->SetImageList(RowImages());
    rightLayout->addWidget(m_list, 1);
    m_trackingPanel = new QFrame(right);
    m_trackingPanel->setObjectName(QStringLiteral("trackingPanel"));
    m_trackingPanel->setFrameShape(QFrame::StyledPanel);
    auto* panel = new QVBoxLayout(m_trackingPanel);
    m_trackingCheck = new QCheckBox(LangLine(1665), m_trackingPanel);
    m_trackingCheck->setObjectName(QStringLiteral("1497"));
    m_trackingCheck->setTristate(true);
    panel->addWidget(m_trackingCheck);
    auto* panelButtons = new QHBoxLayout;
    m_refreshReports = new QPushButton(LangLine(1667), m_trackingPanel);
    m_refreshReports->setObjectName(QStringLiteral("1500"));
    auto* trackedList = new QPushButton(LangLine(1527), m_trackingPanel);
    trackedList->setObjectName(QStringLiteral("1050"));
    auto* moreInfo = new QPushButton(LangLine(1241), m_trackingPanel);
    moreInfo->setObjectName(QStringLiteral("1501"));
    // The online service's reports and list of tracked messages need its client, which
    // this program does not have yet.
    m_refreshReports->setEnabled(false);
    trackedList->setEnabled(false);
    panelButtons->addWidget(m_refreshReports, 2);
    panelButtons->addWidget(trackedList, 2);
    panelButtons->addWidget(moreInfo, 1);
    panel->addLayout(panelButtons);
    rightLayout->addWidget(m_trackingPanel);
    m_trackingPanel->hide();
    // The clicked signal comes from the user and not from setCheckState, so the handler can set
    // the box's state without being called again.
    connect(m_trackingCheck, &QCheckBox::clicked, this, &CEmailFoldersDialog::OnTrackingCheck);
    connect(moreInfo, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(QUrl(LangLine(1595))); });
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter, 1);

    auto* status = new QHBoxLayout;
    for (QLabel*& pane : m_statusPanes) {
        pane = new QLabel(this);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
    }
    m_statusPanes[0]->setObjectName(QStringLiteral("statusFolder"));
    m_statusPanes[1]->setObjectName(QStringLiteral("statusTotals"));
    status->addWidget(m_statusPanes[0]);
    status->addWidget(m_statusPanes[1], 1);
    layout->addLayout(status);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { OnTreeSelection(item); });
    // This signal also fires for icon changes, such as those userRootIcon makes below, and not
    // just for edited labels. OnLabelEdited therefore cannot take a call as proof of a new text.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnLabelEdited(item); });
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &CEmailFoldersDialog::ShowTreeMenu);
    const auto userRootIcon = [this](QTreeWidgetItem* item, bool open) {
        if (item == m_userRoot)
            item->setIcon(0, CreateFolderImageList()[open ? 5 : 4]);
    };
    connect(m_tree, &QTreeWidget::itemExpanded, this, [userRootIcon](QTreeWidgetItem* item) { userRootIcon(item, true); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this,
            [userRootIcon](QTreeWidgetItem* item) { userRootIcon(item, false); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, &CEmailFoldersDialog::OnRead);
    connect(m_list, &QAbstractItemView::clicked, this, &CEmailFoldersDialog::UpdateButtons);
    // Key presses arrive at the list itself but mouse releases at its viewport, so eventFilter has
    // to be installed on both.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // Runs when the handle is dragged, not when OnInitDialog sets the sizes, so opening the window
    // does not overwrite the saved value. A tree dragged to 300 pixels is stored as 60, the offset
    // from kTreeWidth.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        const int offset = m_splitter->sizes().value(0) - kTreeWidth;
        WriteRegString(u"SPLITER_dlgfolders", QString::number(offset), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        m_statusPanes[0]->setFixedWidth(m_splitter->sizes().value(0) + 5);
        AutoSizeIfWanted();
    });
}

void CEmailFoldersDialog::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    // The user folders have to be loaded before BuildTree, which inserts them and looks for the
    // last selection among them.
    m_folders.Load();
    QString last;
    ReadRegString(u"LastMailFolderSel", last, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const int offset = ReadRegInt(u"SPLITER_dlgfolders", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // A saved offset of 60 gives 240 + 60 = 300 pixels. The clamp keeps a stale or damaged value
    // from making the tree too narrow or too wide.
    const int treeWidth = std::clamp(kTreeWidth + offset, SPLITTER_MIN, SPLITTER_MAX);
    m_splitter->setSizes({treeWidth, std::max(300, width() - treeWidth)});
    // The first pane of the status bar stands under the tree.
    m_statusPanes[0]->setFixedWidth(treeWidth + 5);
    // The tracking panel is still hidden here, so this sets the box without launching the balloon.
    SetTrackingCheckState();
    BuildTree(last);
    // When a last selection was found, OnTreeSelection has already posted the button update.
    // Without one it has not run, so the update is posted here to give the buttons their first
    // state.
    if (m_tree->currentItem() == nullptr)
        PostMessage(Handle(), WM_FOLDER_UPDATE_BUTTONS, 0, 0);
}

void CEmailFoldersDialog::BuildTree(const QString& lastSelection)
{
    const std::vector<QIcon>& icons = CreateFolderImageList();
    // Blocked so that filling the tree does not load folders or count as label edits. As a result
    // the handlers do not run by themselves: the open icon of the user root and the call of
    // OnTreeSelection are done by hand below.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    QTreeWidgetItem* selected = nullptr;
    m_localRoot = new QTreeWidgetItem(m_tree, {LangLine(1361)});
    m_localRoot->setIcon(0, icons[0]);
    const struct {
        QString text;
        int image;
        const char* folder;
    } builtIn[] = {{LangLine(1360), 6, kDraftsFolder},
                   {LangLine(1362), 1, kSentFolder},
                   {LangLine(1363), 2, kTrashFolder},
                   {LangLine(1364), 3, kSpamFolder}};
    // Each built-in folder carries its identifier as item data, so the label can follow the
    // interface language while the code compares identifiers.
    for (const auto& entry : builtIn) {
        auto* item = new QTreeWidgetItem(m_localRoot, {entry.text});
        item->setIcon(0, icons[size_t(entry.image)]);
        item->setData(0, kFolderRole, QString::fromLatin1(entry.folder));
        item->setData(0, kRootMarkerRole, true);
        if (item->text(0) + QLatin1String(kRootSuffix) == lastSelection)
            selected = item;
    }
    m_userRoot = new QTreeWidgetItem(m_tree, {LangLine(1378)});
    m_userRoot->setIcon(0, icons[4]);
    if (m_localRoot->text(0) == lastSelection)
        selected = m_localRoot;
    if (m_userRoot->text(0) == lastSelection)
        selected = m_userRoot;
    QIcon userIcon = icons[4];
    userIcon.addPixmap(icons[5].pixmap(16, 16), QIcon::Selected);
    QTreeWidgetItem* matched = nullptr;
    m_folders.InsertIntoTree(m_userRoot, userIcon, lastSelection, &matched);
    // Only user folders can be renamed in place. The built-in folders and the top items keep their
    // default flags.
    for (const CUserDefMailFolders::Entry& entry : m_folders.Entries())
        entry.item->setFlags(entry.item->flags() | Qt::ItemIsEditable);
    // A matching user folder is taken over a top item that has the same text, because it is
    // applied last.
    if (matched != nullptr)
        selected = matched;
    m_localRoot->setExpanded(true);
    m_userRoot->setExpanded(true);
    m_userRoot->setIcon(0, icons[5]);
    if (selected != nullptr) {
        m_tree->setCurrentItem(selected);
        OnTreeSelection(selected);
    }
}

// Finds the tree item of a folder identifier, trying the built-in folders first and then the user
// folders. Returns null when none matches; the check of m_localRoot allows a call before the tree
// is built.
QTreeWidgetItem* CEmailFoldersDialog::FolderItem(const QString& identifier) const
{
    for (int i = 0; m_localRoot != nullptr && i < m_localRoot->childCount(); ++i) {
        if (m_localRoot->child(i)->data(0, kFolderRole).toString() == identifier)
            return m_localRoot->child(i);
    }
    for (const CUserDefMailFolders::Entry& entry : m_folders.Entries()) {
        if (entry.identifier == identifier)
            return entry.item;
    }
    return nullptr;
}

bool CEmailFoldersDialog::IsDrafts() const
{
    return m_shownFolder == QLatin1String(kDraftsFolder);
}

bool CEmailFoldersDialog::IsSent() const
{
    return m_shownFolder == QLatin1String(kSentFolder);
}

void CEmailFoldersDialog::OnTreeSelection(QTreeWidgetItem* item)
{
    // There is no current item while the tree is empty. The folder shown so far then stays as it
    // is.
    if (item == nullptr)
        return;
    CBusyCursor busy(this);
    // Must come before m_shownFolder changes: it saves the sorted order of the folder being left,
    // using that folder's list and index.
    KeepListOrder();
    if (item->data(0, kRootMarkerRole).toBool())
        m_shownFolder = item->data(0, kFolderRole).toString();
    else
        m_shownFolder = m_folders.GetDirectoryName(item);
    SetShownMailFolder(m_shownFolder, Handle());
    ShowTrackingPanel(IsSent());
    // Makes the result of any count still running stale, including one for this same folder when
    // it is selected again.
    ++m_countGeneration;
    if (!m_shownFolder.isEmpty()) {
        m_index.SetFolder(m_shownFolder);
        m_index.Load(FALSE);
        FillList();
        AutoSizeIfWanted();
        if (m_index.GetCount() > 0)
            StartCounting();
    } else {
        // Assigning an empty index keeps the address the list was given, while dropping the rows
        // of the previous folder.
        m_index = CEmailFolderCache();
        m_list->DeleteAllItemsFast();
    }
    if (auto* deleteFolder = findChild<QPushButton*>(QStringLiteral("1363")))
        deleteFolder->setEnabled(m_folders.IsUserFolderItem(item));
    UpdateStatusBar();
    QString stored = item->text(0);
    // Only children of the local root get the suffix, which is the form BuildTree compares with.
    // User folders and the top items are saved by their plain text.
    if (item->parent() == m_localRoot)
        stored += QLatin1String(kRootSuffix);
    WriteRegString(u"LastMailFolderSel", stored, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    PostMessage(Handle(), WM_FOLDER_UPDATE_BUTTONS, 0, 0);
}

// The panel is shown before the box is set, since SetTrackingCheckState launches its balloon only
// while the panel is visible.
void CEmailFoldersDialog::ShowTrackingPanel(bool show)
{
    m_trackingPanel->setVisible(show);
    if (show && TrackingColumnsOn())
        SetTrackingCheckState();
}

void CEmailFoldersDialog::SetTrackingCheckState()
{
    if (!TrackingColumnsOn()) {
        m_trackingCheck->setCheckState(Qt::Unchecked);
        m_refreshReports->setEnabled(false);
        return;
    }
    // Without the online service's client there is no account to log in with, so the
    // tracking counts as not set up.
    m_trackingCheck->setCheckState(Qt::PartiallyChecked);
    m_refreshReports->setEnabled(false);
    if (!m_trackingPanel->isVisible())
        return;
    CBalloonThreadInfo balloon;
    balloon.title = LangLine(1540);
    balloon.content = LangLine(1666);
    balloon.timeoutMs = 20000;
    const QPoint anchor = m_trackingCheck->mapToGlobal(QPoint(16, m_trackingCheck->height() / 2));
    // Only one balloon is kept at a time, so an earlier one is closed before its pointer is
    // overwritten.
    if (m_balloon)
        m_balloon->close();
    m_balloon = CBalloonWindow::Launch(balloon, anchor);
}

void CEmailFoldersDialog::OnTrackingCheck()
{
    // The box shows unchecked exactly while the value is off; a click on a checked or
    // indeterminate box unchecks it. What the box shows is set here, not by its own cycle.
    const bool check = !TrackingColumnsOn();
    // Written first, because SetTrackingCheckState and FillList both read this value back to
    // decide what to show.
    WriteRegDword(u"EmailFolder_CVOSent", check ? 1 : 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (check)
        SetTrackingCheckState();
    else
        m_trackingCheck->setCheckState(Qt::Unchecked);
    m_refreshReports->setEnabled(false);
    // The three tracking columns come or go with the setting, so the list is rebuilt with its
    // columns and not just its rows.
    FillList();
    m_list->FitColumnsToWidth();
}

// Adds the wanted columns from left to right and records in m_columns where each one ended up. If
// only columns 4 and 7 are switched on and tracking is off, State is at 0, Subject at 1 and Date
// at 2, and the others stay at -1. The list must have no columns when this starts, because
// numbering begins at 0.
void CEmailFoldersDialog::InsertColumns(bool ownMessages, bool tracking)
{
    m_columns.fill(-1);
    int next = 0;
    const auto add = [&](Column column, const QString& title, int format, PFNLVCOMPARE compare, FolderSortField field) {
        LPARAM parameter = 0;
        if (compare == CompareIndexRows) {
            // The list receives the address of this slot as its compare parameter, so the slot
            // must stay in place for as long as the column exists. Columns with other compare
            // functions pass 0, and their field argument is not used.
            m_sortSources[size_t(next)] = {&m_index, field, {}};
            parameter = reinterpret_cast<LPARAM>(&m_sortSources[size_t(next)]);
        }
        m_list->InsertColumn(next, title, format, 60, -1, compare, parameter);
        m_columns[size_t(column)] = next++;
    };
    constexpr int left = CListCtrlExtra::LVCFMT_LEFT;
    constexpr int right = CListCtrlExtra::LVCFMT_RIGHT;
    // Added whatever the settings say, so column 0 is always the state picture. RefreshRows counts
    // on that.
    add(Column::State, QString(), left, CompareIndexRows, FolderSortField::State);
    if (IsEmailColumnShown(0))
        add(Column::Account, LangLine(327), left, CompareItemsText, FolderSortField::State);
    if (IsEmailColumnShown(1))
        add(Column::FromOrTo, LangLine(ownMessages ? 990 : 108), left, CompareIndexRows,
            ownMessages ? FolderSortField::To : FolderSortField::From);
    if (IsEmailColumnShown(2) && !ownMessages)
        add(Column::FromOriginal, LangLine(234), left, CompareItemsText, FolderSortField::State);
    if (IsEmailColumnShown(3) && !ownMessages)
        add(Column::Email, LangLine(1419), left, CompareItemsText, FolderSortField::State);
    if (IsEmailColumnShown(4))
        add(Column::Subject, LangLine(109), left, CompareIndexRows, FolderSortField::Subject);
    if (IsEmailColumnShown(5))
        add(Column::Size, LangLine(117), right, CompareIndexRows, FolderSortField::Size);
    if (IsEmailColumnShown(6))
        add(Column::Attachments, LangLine(890), right, CompareIndexRows, FolderSortField::Attachments);
    if (IsEmailColumnShown(7))
        add(Column::Date, LangLine(110), left, CompareIndexRows, FolderSortField::Date);
    if (IsEmailColumnShown(8) && !ownMessages)
        add(Column::Rating, LangLine(214), right, CompareItemsNumber, FolderSortField::State);
    if (tracking) {
        add(Column::Received, LangLine(1532), left, CompareIndexRows, FolderSortField::FirstRead);
        add(Column::TimesRead, LangLine(1534), right, CompareIndexRows, FolderSortField::ReadCount);
        add(Column::LastRead, LangLine(1535), left, CompareIndexRows, FolderSortField::LastRead);
    }
}

// Builds one text per visible column, placed by m_columns, so FillList must have inserted the
// columns first. The state column stays empty because its content is the row's image.
std::vector<QString> CEmailFoldersDialog::RowTexts(const CCachedEmail& row, int dateType) const
{
    std::vector<QString> texts(size_t(m_list->GetColumnCount()));
    const auto set = [&](Column column, QString text) {
        // Texts for hidden columns are dropped here, so the calls below need no checks of their
        // own.
        if (const int at = m_columns[size_t(column)]; at >= 0)
            texts[size_t(at)] = std::move(text);
    };
    // For messages the user wrote, the recipient's name is shown where other folders show the
    // sender's.
    const bool own = IsSent() || IsDrafts();
    set(Column::Account, row.m_sAccountShortName);
    set(Column::FromOrTo, own ? DisplayNameOf(row.m_sTo) : row.m_sSenderName);
    set(Column::FromOriginal, row.m_sFrom);
    set(Column::Email, row.m_sSenderAddress);
    set(Column::Subject, row.m_sSubject);
    set(Column::Size, QString::number(row.m_nTextLength / 1024.0, 'f', 2));
    set(Column::Attachments,
        row.m_nAttachments == CCachedEmail::kAttachmentsUnknown ? QString() : QString::number(row.m_nAttachments));
    set(Column::Date, row.m_sDateText);
    set(Column::Rating, QString::number(row.m_nRating));
    // The three tracking columns are inserted together, so testing one of them answers for all.
    if (m_columns[size_t(Column::Received)] >= 0) {
        set(Column::Received, TrackingTimeText(row, false, dateType));
        set(Column::TimesRead, TrackingCountText(row));
        set(Column::LastRead, TrackingTimeText(row, true, dateType));
    }
    return texts;
}

// Rebuilds the whole list from m_index. The order matters: columns first, then the persistence
// name under which their saved widths are found, then the rows, and the sort last, since it needs
// rows to work on. Painting is off in between, so the half-built list is not seen.
void CEmailFoldersDialog::FillList()
{
    ForgetSortKeys();
    m_list->setUpdatesEnabled(false);
    m_list->DeleteAllItemsFast();
    // Columns are removed from the front until none is left, because their set depends on the
    // folder and on the settings.
    while (m_list->GetColumnCount() > 0)
        m_list->DeleteColumn(0);
    const bool sent = IsSent();
    const bool drafts = IsDrafts();
    const bool tracking = sent && TrackingColumnsOn();
    InsertColumns(sent || drafts, tracking);
    m_list->SetOffsetColumn(-1);
    m_list->SetReadCountColumn(m_columns[size_t(Column::TimesRead)], IconPixmap(kStateIcons[kNotReadYetImage]));
    // The folder identifier is part of the name, so every folder keeps its own column widths and
    // sorting.
    m_list->InitPersistence(QStringLiteral("_LIST_CTRL_EMAIL_FOLDERS_%1").arg(m_shownFolder), MainKey(), TRUE, FALSE);
    m_list->SetColumnProportions(BuildDefaultEmailColumnWidths(sent, drafts),
                                 DWORD(EMAIL_STATE_COLUMN_WIDTH) << 16);
    // The default widths are used only when this folder has no saved ones to restore.
    if (!m_list->RestoreColumnWidths())
        m_list->ResetColumnWidths();
    const int dateType = ReadRegInt(u"Tweak_EMAIL_SHOW_DATE_TYPE", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    std::vector<ListItemModel::NewRow> rows;
    rows.reserve(size_t(m_index.GetCount()));
    for (int i = 0; i < m_index.GetCount(); ++i) {
        const CCachedEmail& row = m_index.GetAt(i);
        // The index row number becomes the item data. It stays with the row when the list is
        // sorted, which is how a list row finds its message again.
        rows.push_back({RowTexts(row, dateType), FolderRowImage(row), LPARAM(i)});
    }
    m_list->Model()->AppendRows(std::move(rows));
    m_list->RestoreSort(6, 1);
    m_list->setUpdatesEnabled(true);
}

// Updates the given index rows in place, keeping selection, scroll position and order; the list is
// not sorted again even if a changed text belongs elsewhere. Numbers beyond the end of the index
// are skipped.
void CEmailFoldersDialog::RefreshRows(const std::vector<int>& indexRows)
{
    ForgetSortKeys();
    const int dateType = ReadRegInt(u"Tweak_EMAIL_SHOW_DATE_TYPE", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    for (int listRow = 0; listRow < m_list->GetItemCount(); ++listRow) {
        const int indexRow = int(m_list->GetItemData(listRow));
        if (std::find(indexRows.begin(), indexRows.end(), indexRow) == indexRows.end() || indexRow >= m_index.GetCount())
            continue;
        const CCachedEmail& row = m_index.GetAt(indexRow);
        const std::vector<QString> texts = RowTexts(row, dateType);
        // Starts at 1 because column 0 has no text; its picture is set separately below.
        for (size_t column = 1; column < texts.size(); ++column)
            m_list->SetItemText(listRow, int(column), texts[column]);
        m_list->Model()->SetItemImage(listRow, FolderRowImage(row));
    }
    m_list->viewport()->update();
}

// Must follow each change to the index that may leave the row count the same, since
// CompareIndexRows would otherwise go on sorting by the old keys.
void CEmailFoldersDialog::ForgetSortKeys()
{
    for (SortSource& source : m_sortSources)
        source.keys.clear();
}

// Reads the shown folder again without changing the selection in the tree. Unlike OnTreeSelection
// it starts no file count and does not save the list order first.
void CEmailFoldersDialog::RefreshFolder()
{
    if (m_shownFolder.isEmpty())
        return;
    m_index.SetFolder(m_shownFolder);
    m_index.Load(FALSE);
    FillList();
    AutoSizeIfWanted();
    UpdateStatusBar();
    UpdateButtons();
}

void CEmailFoldersDialog::UpdateStatusBar()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    m_statusPanes[0]->setText(item != nullptr ? item->text(0) : QString());
    if (m_shownFolder.isEmpty()) {
        m_statusPanes[1]->clear();
        return;
    }
    int count = 0;
    qint64 size = 0;
    m_index.GetTotals(count, size);
    // The message count is that of the list, while the size and the unread count come from the
    // index.
    m_statusPanes[1]->setText(QStringLiteral("%1 %2,   %3 %4,   %5 %6")
                                  .arg(LangLine(112))
                                  .arg(m_list->GetItemCount())
                                  .arg(LangLine(114), FormatFileSize(size), LangLine(113))
                                  .arg(m_index.GetUnreadCount()));
}

void CEmailFoldersDialog::StartCounting()
{
    // The thread reads only the directory; its result comes back queued to this window
    // and is dropped when the window went or shows another folder by then.
    struct Count {
        int files = 0;
        qint64 size = 0;
    };
    const QString folder = m_shownFolder;
    const int generation = m_countGeneration;
    // Shared by the thread and the finished handler, so the numbers outlive whichever of them is
    // released first. The handler reads them only after the thread has stopped writing.
    auto result = std::make_shared<Count>();
    QThread* thread = QThread::create([folder, result] {
        InstallTerminateHandler();
        CountMessageFiles(result->files, result->size, folder);
    });
    // Having this window as the context makes the handler run on the window's thread and removes
    // the connection when the window is destroyed.
    connect(thread, &QThread::finished, this, [this, folder, generation, result] {
        if (generation == m_countGeneration)
            OnFilesCounted(folder, result->files, result->size);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void CEmailFoldersDialog::OnFilesCounted(const QString& folder, int count, qint64 size)
{
    if (folder != m_shownFolder)
        return;
    int rows = 0;
    qint64 rowsSize = 0;
    m_index.GetTotals(rows, rowsSize);
    // Both the number of messages and their total size must agree. An index of 10 rows against 9
    // files is recreated, and so is one with 10 of each but a different total.
    if (rows == count && rowsSize == size)
        return;
    OnRecreateCache();
}

void CEmailFoldersDialog::OnRecreateCache()
{
    if (m_shownFolder.isEmpty())
        return;
    CBusyCursor busy(this);
    {
        CMailStoreLock lock;
        QFile::remove(GetMailFolderPath(m_shownFolder) + QLatin1Char('/') + QLatin1String(kFindCacheFileName));
        m_index.Reset();
    }
    FillList();
    UpdateStatusBar();
    UpdateButtons();
}

void CEmailFoldersDialog::OnCompact()
{
    if (m_shownFolder.isEmpty())
        return;
    CBusyCursor busy(this);
    {
        CMailStoreLock lock;
        m_index.Compact();
    }
    // Compacting may change which row number a message has, so the list is filled again to renew
    // the numbers in its item data.
    FillList();
    UpdateStatusBar();
}

// Rewrites the index of a large folder in the order the list shows. Small folders are skipped, and
// so is a list whose row count differs from the index, since rewriting from it would lose or
// repeat messages.
void CEmailFoldersDialog::KeepListOrder()
{
    const int count = m_list->GetItemCount();
    if (m_shownFolder.isEmpty() || count <= KEEP_ORDER_ROWS || count != m_index.GetCount())
        return;
    bool moved = false;
    // Only the first rows are looked at, so a change of order further down goes unnoticed. The
    // loop does not check the row count, so KEEP_ORDER_CHECKED_ROWS must not be larger than
    // KEEP_ORDER_ROWS.
    for (int row = 0; row < KEEP_ORDER_CHECKED_ROWS && !moved; ++row)
        moved = m_list->GetItemData(row) != LPARAM(row);
    if (!moved)
        return;
    // The rows are copied out first, because RemoveRows empties the index they are read from.
    QList<CCachedEmail> ordered;
    ordered.reserve(count);
    for (int row = 0; row < count; ++row)
        ordered.append(m_index.GetAt(int(m_list->GetItemData(row))));
    QList<int> all(count);
    for (int row = 0; row < count; ++row)
        all[row] = row;
    // Held to the end of the method, so that removing, adding and saving happen under one lock.
    CMailStoreLock lock;
    m_index.RemoveRows(all);
    for (const CCachedEmail& row : ordered)
        m_index.AddRow(row);
    // The index now has the list's order, so list row and index row are the same number. A list
    // that held 2, 0, 1 holds 0, 1, 2 afterwards, and still shows the same messages.
    for (int row = 0; row < count; ++row)
        m_list->SetItemData(row, row);
    ForgetSortKeys();
    m_index.Save();
}

QString CEmailFoldersDialog::AutoSizeValueName() const
{
    return QStringLiteral("_Auto_size_folder_%1").arg(m_shownFolder);
}

void CEmailFoldersDialog::AutoSizeIfWanted()
{
    if (!m_shownFolder.isEmpty() && IsAutoSizeOn(AutoSizeValueName()))
        m_list->FitColumnsToWidth();
}

void CEmailFoldersDialog::resizeEvent(QResizeEvent* event)
{
    CResizableDialog::resizeEvent(event);
    // Posted rather than called, so that the columns are fitted after the resize has been handled
    // and the list has its new width.
    PostMessage(Handle(), WM_FOLDER_AUTOSIZE, 0, 0);
}

void CEmailFoldersDialog::OnCancel()
{
    // Done while the folder, list and index still belong together; closing comes last.
    KeepListOrder();
    SetShownMailFolder(QString(), 0);
    CResizableDialog::OnCancel();
}

// Gives the index rows of the selected messages in the order they stand on screen, because the
// selection model does not promise any order. If list rows 4 and 1 hold 7 and 9, the result is 9,
// 7. Numbers outside the index are left out.
std::vector<int> CEmailFoldersDialog::SelectedIndexRows() const
{
    std::vector<int> rows;
    QModelIndexList selected = m_list->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : selected) {
        const int row = int(m_list->GetItemData(index.row()));
        if (row >= 0 && row < m_index.GetCount())
            rows.push_back(row);
    }
    return rows;
}

// Takes the topmost selected row. When nothing is selected it returns false and leaves indexRow
// untouched.
bool CEmailFoldersDialog::FirstSelected(int& indexRow) const
{
    const std::vector<int> rows = SelectedIndexRows();
    if (rows.empty())
        return false;
    indexRow = rows.front();
    return true;
}

// Sets the buttons from the number of selected messages and the folder. Replying, forwarding and
// reading need exactly one message; moving, deleting and bouncing take several. Nothing signals
// every selection change, so code that changes the selection calls this or posts
// WM_FOLDER_UPDATE_BUTTONS.
void CEmailFoldersDialog::UpdateButtons()
{
    const int selected = int(SelectedIndexRows().size());
    const bool drafts = IsDrafts();
    const auto enable = [this](int id, bool on) {
        if (QToolButton* button = ToolButton(id))
            button->setEnabled(on);
    };
    enable(1056, selected == 1 && !drafts);
    enable(1058, selected == 1 && !drafts);
    enable(1055, selected > 0 && !drafts);
    enable(1054, selected > 0);
    enable(1459, selected > 0);
    enable(1052, selected == 1);
    QToolButton* read = ToolButton(1052);
    read->setText(LangLine(drafts ? 1695 : 1349));
    read->setToolTip(LangLine(drafts ? 1695 : 142));
}

LRESULT CEmailFoldersDialog::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_FOLDER_REFRESH:
        RefreshFolder();
        return 0;
    case WM_FOLDER_UPDATE_BUTTONS:
        UpdateButtons();
        return 0;
    case WM_FOLDER_AUTOSIZE:
        AutoSizeIfWanted();
        return 0;
    case WM_OPEN_ADJACENT_MESSAGE: {
        const QModelIndexList selected = m_list->selectionModel()->selectedRows();
        if (selected.isEmpty())
            return 16;
        constexpr WPARAM above = 0x100;
        // A wParam of 0x100 goes one row up, any other value one row down: from row 4 that is row
        // 3 or row 5. At either end of the list nothing is opened, yet the return value is the
        // same 16.
        const int row = selected.front().row() + (wParam == above ? -1 : 1);
        if (row >= 0 && row < m_list->GetItemCount()) {
            // The old selection is cleared so that OnRead finds just the new row selected.
            m_list->clearSelection();
            m_list->selectRow(row);
            OnRead();
        }
        return 16;
    }
    default:
        return 0;
    }
}

bool CEmailFoldersDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // Brings the buttons in line with the row just clicked before the menu opens. The release
        // is then consumed, so the list does not handle it as well.
        UpdateButtons();
        ShowListMenu();
        return true;
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        // Assumed true and withdrawn in the last branch. In the drafts folder Backspace, Ctrl+F2
        // and Ctrl+F3 end up there too and go on to the list as ordinary keys.
        bool handled = true;
        if (key->key() == Qt::Key_Delete)
            OnDelete();
        else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            OnRead();
        else if (key->key() == Qt::Key_Backspace && !IsDrafts())
            OnBounce();
        else if (ctrl && key->key() == Qt::Key_F2 && !IsDrafts())
            OnAddSenderToWhiteList();
        else if (ctrl && key->key() == Qt::Key_F3 && !IsDrafts())
            OnAddSenderToAddressBook();
        else
            handled = false;
        if (handled) {
            UpdateButtons();
            return true;
        }
        // Other keys, such as the arrows, move the selection only after this filter has returned.
        // The update is posted so that it sees the new selection.
        PostMessage(Handle(), WM_FOLDER_UPDATE_BUTTONS, 0, 0);
    }
    return CResizableDialog::eventFilter(watched, event);
}

void CEmailFoldersDialog::ShowListMenu()
{
    BCManagedMenu menu(QStringLiteral("MenuColapseFoldersMain"), MainKey(), 3, BCManagedMenu::HideAfterDaysSetting(),
                       this);
    FillMessageListMenu(menu);
    const QPoint at = QCursor::pos();
    // TPM_RETURNCMD makes the menu hand back the chosen command instead of sending it, and
    // OnMenuCommand carries it out.
    OnMenuCommand(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x(), at.y(), Handle()));
}

void CEmailFoldersDialog::ShowTreeMenu(const QPoint& at)
{
    QTreeWidgetItem* item = m_tree->itemAt(at);
    // The item under the pointer becomes current first, which also loads its folder, so the menu
    // and its commands apply to the item clicked. A click on empty space keeps the current
    // selection.
    if (item != nullptr)
        m_tree->setCurrentItem(item);
    BCManagedMenu menu(QStringLiteral("MenuColapseFoldersFold"), MainKey(), 3, BCManagedMenu::HideAfterDaysSetting(),
                       this);
    FillTreeMenu(menu);
    // The position comes in viewport coordinates, so it is the viewport and not the tree that must
    // convert it.
    const QPoint global = m_tree->viewport()->mapToGlobal(at);
    OnMenuCommand(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, global.x(), global.y(), Handle()));
}

void CEmailFoldersDialog::ShowMoveMenu()
{
    QMenu menu(this);
    FillMoveMenu(menu);
    QToolButton* button = ToolButton(1055);
    // The menu opens at the lower left corner of the button. Each action carries its command
    // number as data, and a dismissed menu gives null, so nothing is run.
    if (QAction* chosen = menu.exec(button->mapToGlobal(QPoint(0, button->height()))))
        OnMenuCommand(chosen->data().toUInt());
}

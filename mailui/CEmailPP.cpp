/*
 * Runs the mail page: a tab for all accounts and one for each named account, each holding a list
 * whose rows carry a key made of account and index into the shared EMAILDATA lists. Reports arrive
 * through OnMessage, go on to OnAccountStatus and end in RefreshMessageList, which turns records
 * into rows, at once or merged by two timers. The selection is remembered by message identity, so
 * it outlives a rebuild of the rows. Commands turn the selection into keys with SelectedKeys and
 * pass them to the m_commands callbacks, which may be unset. A worker changes the same lists, so
 * records are read under m_messages.Lock() and index bounds are tested under it.
 */
#include "mailui/CEmailPP.h"

#include "foundation/BCManagedMenu.h"
#include "foundation/CountIcons.h"
#include "foundation/HostMessages.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/controls/CPieProgress.h"
#include "foundation/controls/CResizableSheetNonModal.h"
#include "foundation/controls/CTrackSelectButton.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/worker/IMailCheckWorker.h"
#include "mailui/CEmailStat.h"
#include "mailui/EmailColumns.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/FormatMessageDate.h"
#include "mail/store/MailFolders.h"
#include "mail/store/MessageFlags.h"
#include "mail/store/MessageLog.h"
#include "mailui/CUserDefMailFolders.h"
#include "mailui/FolderChoice.h"
#include "mailui/MessageRowKey.h"
#include "mailui/SenderMenu.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/WideText.h"

#include <QCheckBox>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cerrno>
#include <mutex>

namespace {

// The bottom row, in order; each button takes a tenth of the width. More has no tooltip.
constexpr int kButtonIds[] = {1050, 1051, 1055, 1052, 1056, 1058, 1054, 1459, 1053, 1057};
constexpr int kButtonTextLines[] = {1346, 165, 1352, 1349, 1350, 1351, 1353, 687, 1354, 1355};
constexpr int kTooltipButtonIds[] = {1050, 1055, 1052, 1056, 1058, 1054, 1459, 1053, 1057};
// Pairs with kTooltipButtonIds, not with kButtonIds: the third entry, 142, belongs to 1052, which
// stands fourth in the button row.
constexpr int kTooltipLines[] = {1251, 144, 142, 355, 1335, 350, 688, 349, 1356};

constexpr int kCheckButton = 1050;
// Icons of the buttons in the order of kButtonIds; the check button's is set with its text.
constexpr UINT kButtonIcons[] = {8002, 8034, 8005, 288, 8008, 8036, 8007, 8003, 8006, 283};
// UpdateCheckButton swaps this icon with kCancelIcon as a check starts and ends, at 20 pixels here
// and 21 for the other.
constexpr UINT kCheckIcon = 8002;
constexpr UINT kCancelIcon = 8064;
constexpr int kButtonIconSize = 16;

// New rows go to their places one by one while they are fewer than the rows already
// listed divided by this; more are appended and the list sorted once.
constexpr size_t kSortedInsertShare = 16;

// The built-in folders of the copy and move menus (sent, trash, spam), their names and
// pictures.
const char* const kMenuFolders[] = {kSentFolder, kTrashFolder, kSpamFolder};
constexpr int kMenuFolderLines[] = {1362, 1363, 1364};
constexpr int kMenuFolderImages[] = {1, 2, 3};
// Lower bound of the command ids that OnMessageListCommand takes for user folders, after the
// built-in ranges were tried.
constexpr UINT kUserFolderCommands = 200;

// The address book of the main window.
constexpr WPARAM kAddressBookCommand = 32992;

UINT EnabledIf(bool enabled)
{
    return enabled ? MF_STRING : MF_GRAYED;
}

// "?" while the count is unknown; else the count of attachments, or of inline ones.
QString AttachmentCellText(int32_t attachments, bool inlineAttachments)
{
    // Has to come before the masks below: -1 has all bits set and would otherwise be shown as
    // 65535.
    if (attachments == -1)
        return QStringLiteral("?");
    // Two counts share the number, the plain attachments in the low 16 bits and the inline ones in
    // the high 16: 0x00020003 shows 3, or 2 when inline ones are asked for. The cast to unsigned
    // keeps the shift from dragging a sign bit along.
    return QString::number(inlineAttachments ? (uint32_t(attachments) >> 16) : (attachments & 0xFFFF));
}

// Nothing is kept here between calls, so a changed setting is seen by the next caller that asks,
// such as the next list refresh.
LONG MainInt(const QString& name, LONG fallback)
{
    return ReadRegInt(Wide(name), fallback, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Bounds what a single cell can hold, however long a subject or sender name in a message is. Text
// of exactly CELL_LIMIT characters passes unchanged.
QString Cut(QString text)
{
    if (text.size() > CEmailPP::CELL_LIMIT)
        text.truncate(CEmailPP::CELL_LIMIT);
    return text;
}

// The address between angle brackets, else the whole text trimmed.
QString BareAddress(const QString& from)
{
    // The last brackets are taken because a display name may hold some of its own: both "News <x>"
    // and "N<e>ws <x>" give "x". When the last closing bracket stands before the last opening one
    // there is no pair, and the whole text is used.
    const qsizetype open = from.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = from.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        return from.mid(open + 1, close - open - 1).trimmed();
    return from.trimmed();
}

} // namespace

// Picks one picture by precedence, since several flags can be set together: bounced, then bounce
// failed, then the read state, within which forwarded wins over replied. An unread message that
// was both forwarded and replied to gets 4; once read, it gets 1. Pictures 0 to 2 are for read
// messages, 3 to 5 for unread ones.
int GetMessageStateImage(const MAILDETAILS& record)
{
    if (record.bBounced)
        return 6;
    if (record.bBounceFailed)
        return 7;
    if (record.bRead)
        return record.bForwarded ? 1 : (record.bReplied ? 2 : 0);
    return record.bForwarded ? 4 : (record.bReplied ? 5 : 3);
}

// Copies the five flags into a scratch record so that the precedence stays in GetMessageStateImage
// alone. A flag that starts to influence the picture has to be copied here as well.
int GetCachedMessageStateImage(const MessageFlags& flags)
{
    MAILDETAILS scratch;
    scratch.bRead = flags.m_bRead;
    scratch.bForwarded = flags.m_bForwarded;
    scratch.bReplied = flags.m_bReplied;
    scratch.bBounced = flags.m_bBounced;
    scratch.bBounceFailed = flags.m_bBounceFailed;
    return GetMessageStateImage(scratch);
}

// Sender "News <x>" with subject "a & b" gives "mailto:x?SUBJECT=a%20%26%20b". Encoding the
// subject keeps an & or ? in it from starting another field of the link. Both texts go into one
// arg call on purpose: with two chained calls, a percent sequence in the first could be taken for
// a place marker by the second.
QString BuildReplyMailto(const QString& address, const QString& subject)
{
    return QStringLiteral("mailto:%1?SUBJECT=%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(BareAddress(address), "@")),
             QString::fromLatin1(QUrl::toPercentEncoding(subject)));
}

// TRUE means that a reader process was started. Without a configured path the user is asked
// whether to open the settings, and the answer to that does not change the FALSE result.
BOOL LaunchExternalMailReader(QWidget* parent, const std::function<void(int, int)>& openSettings)
{
    Q_UNUSED(parent);
    const QString path = GetRegString(u"_Setup_Email_Sounds_readerPath", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // A path of a single character counts as not configured, just like an empty one.
    if (path.size() > 1) {
        const QString parameters =
            GetRegString(u"_Setup_Email_Sounds_readerParam", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        // Started directly: the path and the split parameters never pass through a shell.
        return QProcess::startDetached(path, QProcess::splitCommand(parameters)) ? TRUE : FALSE;
    }
    if (DialogService::MessageBox(LangLine(561), QString(), MB_YESNO | MB_ICONQUESTION) == IDYES && openSettings)
        openSettings(7, -1);
    return FALSE;
}

CEmailPP::CEmailPP(EMAILDATA& messages, QWidget* parent)
    : CResizablePage(QString(), parent)
    , m_messages(messages)
{
    m_window.SetObject(this);
    setObjectName(QStringLiteral("CEmailPP"));
    // Both timers fire once per start, so one burst of reports ends in one merged refresh rather
    // than in a repeating one.
    m_fullRefreshTimer.setSingleShot(true);
    m_newRowsTimer.setSingleShot(true);
    m_fullRefreshTimer.setInterval(DEBOUNCE_MS);
    m_newRowsTimer.setInterval(DEBOUNCE_MS);
    // A total of -1 marks an account as not counted yet. UpdateTabImagesAndTexts then counts it
    // even when told that another account changed.
    m_countedTotals.fill(-1);
    connect(&m_fullRefreshTimer, &QTimer::timeout, this, [this] { OnTimer(FULL_REFRESH_TIMER); });
    connect(&m_newRowsTimer, &QTimer::timeout, this, [this] { OnTimer(NEW_ROWS_TIMER); });
    BuildControls();
    // Comes last, so that the controls exist before the page can be found through
    // GetEmailPageWindow and sent messages that touch them.
    SetEmailPageWindow(m_window.Handle());
}

CEmailPP::~CEmailPP()
{
    StoreActiveTab();
    // The registration is cleared only while it is still this page's own. A page created later may
    // have put its handle there, and that one has to stay.
    if (GetEmailPageWindow() == m_window.Handle())
        SetEmailPageWindow(0);
}

void CEmailPP::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* captions = new QGridLayout;
    // Each pair holds the ids of a caption and of its value. They become the object names, which
    // eventFilter turns back into numbers for OnSettingsCommand, so a changed id needs the same
    // change in that switch.
    const int captionIds[3][2] = {{1505, 1506}, {1039, 1040}, {1041, 1042}};
    for (int i = 0; i < 3; ++i) {
        m_captionLabels[size_t(i)] = new QLabel(this);
        m_captionLabels[size_t(i)]->setObjectName(QString::number(captionIds[i][0]));
        m_captionValues[size_t(i)] = new QLabel(this);
        m_captionValues[size_t(i)]->setObjectName(QString::number(captionIds[i][1]));
        // The captions open the settings they show.
        for (QLabel* caption : {m_captionLabels[size_t(i)], m_captionValues[size_t(i)]}) {
            caption->setCursor(Qt::PointingHandCursor);
            // A plain label has no clicked signal; the filter lets the page see the mouse release
            // instead.
            caption->installEventFilter(this);
        }
        captions->addWidget(m_captionLabels[size_t(i)], 0, i * 2);
        captions->addWidget(m_captionValues[size_t(i)], 0, i * 2 + 1);
    }
    // The check's progress as a pie beside the captions (its click belongs to the settings).
    m_pie = new CPieProgress(this);
    m_pie->setObjectName(QStringLiteral("1504"));
    // Drawn as a picture only; the words are for screen readers.
    m_pie->setText(LangLine(9222));
    m_pie->setAccessibleName(LangLine(9222));
    m_pie->setFixedSize(24, 24);
    m_pie->SetRange(0, 100);
    // The three pairs of captions fill columns 0 to 5, as pair i uses i * 2 and i * 2 + 1, which
    // leaves column 6 free.
    captions->addWidget(m_pie, 0, 6);
    layout->addLayout(captions);
    // A lasting holder for the tabs: RebuildAccountTabs deletes the sheet and puts a new one in
    // here, and the place in the page's layout stays the same.
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("1385"));
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the lists all spare height; the log and the progress bar below are
    // limited in height.
    layout->addWidget(m_frame, 1);
    m_activity = new QPlainTextEdit(this);
    m_activity->setObjectName(QStringLiteral("1341"));
    m_activity->setReadOnly(true);
    m_activity->setMaximumHeight(60);
    layout->addWidget(m_activity);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("1229"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(8);
    layout->addWidget(m_progress);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // Check, Read and Reply have a drop-down arrow for their second commands.
    const std::map<int, UINT> dropDowns = {{1050, ID_SELECT_ACCOUNTS}, {1052, ID_READ_MENU}, {1056, ID_REPLY_MENU}};
    for (size_t i = 0; i < std::size(kButtonIds); ++i) {
        CTrackLookButton* button = nullptr;
        // Ids found in the map become split buttons. Their arrow reports to OnDropDownCommand,
        // while a click on the main part emits clicked and is connected below like that of the
        // plain buttons.
        if (auto dropDown = dropDowns.find(kButtonIds[i]); dropDown != dropDowns.end()) {
            auto* split = new CTrackSelectButton(LangLine(kButtonTextLines[i]), this);
            split->SetDropDownMessage(WM_COMMAND, 0, dropDown->second);
            connect(split, &CTrackSelectButton::DropDownMessage, this,
                    [this](UINT, WPARAM command, LPARAM) { OnDropDownCommand(UINT(command)); });
            button = split;
        } else {
            button = new CTrackLookButton(LangLine(kButtonTextLines[i]), this);
        }
        button->setObjectName(QString::number(kButtonIds[i]));
        button->SetIcon(kButtonIcons[i], kButtonIconSize, kButtonIconSize);
        // The page is never narrower than its buttons' words.
        button->setMinimumWidth(button->sizeHint().width());
        row->addWidget(button, 1);
        m_buttons[kButtonIds[i]] = button;
    }
    // The loop gave this button its icon at 16 pixels. At 20 pixels the size hint can differ, so
    // the minimum width is taken again after it.
    static_cast<CTrackLookButton*>(m_buttons[kCheckButton])->SetIcon(kCheckIcon, 20, 20);
    m_buttons[kCheckButton]->setMinimumWidth(m_buttons[kCheckButton]->sizeHint().width());
    // The tooltip ids must all occur in kButtonIds: operator[] on the map would add a null pointer
    // for an unknown id, and the call would go through it.
    for (size_t i = 0; i < std::size(kTooltipButtonIds); ++i)
        m_buttons[kTooltipButtonIds[i]]->setToolTip(LangLine(kTooltipLines[i]));
    layout->addLayout(row);
    connect(m_buttons[1050], &QPushButton::clicked, this, &CEmailPP::OnCheckNow);
    connect(m_buttons[1051], &QPushButton::clicked, this, &CEmailPP::ShowMoreMenu);
    connect(m_buttons[1055], &QPushButton::clicked, this, &CEmailPP::OnComposeMessage);
    connect(m_buttons[1052], &QPushButton::clicked, this, &CEmailPP::OnReadMessage);
    connect(m_buttons[1056], &QPushButton::clicked, this, [this] { ReplyToMessage(FALSE); });
    connect(m_buttons[1058], &QPushButton::clicked, this, &CEmailPP::OnForward);
    connect(m_buttons[1054], &QPushButton::clicked, this, &CEmailPP::OnDeleteMessages);
    connect(m_buttons[1459], &QPushButton::clicked, this, &CEmailPP::OnBounce);
    connect(m_buttons[1053], &QPushButton::clicked, this, &CEmailPP::OnNewFilter);
    // The callback is looked up at the click and not when connecting, so it can be set after the
    // page was constructed.
    connect(m_buttons[1057], &QPushButton::clicked, this, [this] {
        if (m_commands.folders)
            m_commands.folders();
    });
}

// Uses find because operator[] would add an entry for an unknown id. Callers get null for an id
// that is not in the button row.
QPushButton* CEmailPP::Button(int id) const
{
    auto found = m_buttons.find(id);
    return found == m_buttons.end() ? nullptr : found->second;
}

QString CEmailPP::AccountCaptionValue(int which) const
{
    return which >= 0 && which < 3 ? m_captionValues[size_t(which)]->text() : QString();
}

void CEmailPP::resizeEvent(QResizeEvent* event)
{
    CResizablePage::resizeEvent(event);
}

void CEmailPP::showEvent(QShowEvent* event)
{
    m_onScreen = true;
    CResizablePage::showEvent(event);
}

void CEmailPP::hideEvent(QHideEvent* event)
{
    m_onScreen = false;
    CResizablePage::hideEvent(event);
}

// Entry for messages posted or sent to the page's window handle. Only the account status and the
// adjacent-message request hand a result back to the sender; the rest, unknown messages included,
// answer 0.
LRESULT CEmailPP::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACCOUNT_STATUS:
        return OnAccountStatus(wParam, lParam);
    case WM_MESSAGE_LIST_EVENT:
        OnMessageListEvent(int(lParam));
        return 0;
    case WM_SELECT_LAST_ACCOUNT:
        OnSelectLastAccount();
        return 0;
    case WM_UPDATE_MAIL_BUTTONS:
        OnUpdateMailButtons();
        return 0;
    case WM_MAILCHECK_PROGRESS:
        OnMailCheckProgress(wParam, lParam);
        return 0;
    case WM_OPEN_ADJACENT_MESSAGE:
        return OnOpenAdjacentMessage(wParam, lParam);
    case WM_ADD_SENDER_TO_ADDRESS_BOOK:
        OnAddSenderToAddressBook();
        return 0;
    case WM_ADD_SENDER_TO_WHITE_LIST:
        OnAddSenderToWhiteList();
        return 0;
    default:
        return 0;
    }
}

BOOL CEmailPP::OnSetActive()
{
    if (!RebuildAccountTabs())
        return FALSE;
    m_captionValues[1]->setText(LangLine(MainInt(QStringLiteral("_Setup_Email_Filters_bEnable"), 1) ? 195 : 196));
    // Posted rather than called, so the log and the buttons are updated after the activation has
    // finished.
    PostMessage(m_window.Handle(), WM_ACCOUNT_STATUS, 0, STATUS_ACTIVITY_LOG);
    PostMessage(m_window.Handle(), WM_ACCOUNT_STATUS, 0, STATUS_CHECK_BUSY);
    return TRUE;
}

// One number carries two kinds of meaning: up to 100 it is the index of the account to show, above
// that a status code. New status codes therefore have to lie above 100. A negative code is shown
// to the user as a bare number.
LRESULT CEmailPP::OnAccountStatus(WPARAM wParam, LPARAM code)
{
    if (code < 0) {
        DialogService::MessageBox(QString::number(code), QString(), MB_OK);
        return 0;
    }
    if (code <= 100 || code == CEmailAccountPage::STATUS_ALL_ACCOUNTS) {
        // Set before the refresh and the captions, as both work from m_selectedAccount. Code 3
        // selects account 3; the code for all accounts becomes -1.
        m_selectedAccount = code == CEmailAccountPage::STATUS_ALL_ACCOUNTS ? -1 : int(code);
        RefreshMessageList(TRUE);
        UpdateAccountCaptions();
        return 0;
    }
    switch (code) {
    case STATUS_REFRESH:
        RefreshMessageList(TRUE);
        break;
    case STATUS_LIST_CHANGED:
        // The wParam names the account that changed. A changed list needs a full refresh because
        // rows may have gone, while an added message can be appended to the rows already there.
        DebouncedRefresh(wParam, true);
        break;
    case STATUS_MESSAGE_ADDED:
        DebouncedRefresh(wParam, false);
        break;
    case STATUS_ACTIVITY_LOG:
        m_activity->setPlainText(GetActivityLogText());
        UpdateAccountCaptions();
        break;
    case STATUS_CHECK_BUSY:
        OnUpdateMailButtons();
        UpdateCheckButton();
        break;
    case STATUS_PROGRESS:
        // QProgressBar ignores a value outside its range, so a report of 130 would leave the bar
        // where it was; clamped, it shows 100.
        m_progress->setValue(std::clamp(int(wParam), 0, 100));
        m_pie->SetPos(std::clamp(int(wParam), 0, 100));
        break;
    case STATUS_SETTINGS_CLOSED:
        // Accounts may have been added, removed or renamed in the settings. Without the flag
        // RebuildAccountTabs would merely renew the texts of the old tabs.
        m_rebuildTabs = true;
        RebuildAccountTabs();
        break;
    case CEmailAccountPage::STATUS_DELETE_KEY:
        OnDeleteMessages();
        break;
    case CEmailAccountPage::STATUS_BOUNCE_KEY:
        OnBounce();
        break;
    default:
        break;
    }
    return 0;
}

void CEmailPP::DebouncedRefresh(WPARAM account, bool full)
{
    // A change in an account that is not on display touches nothing but the tab texts and icons.
    // With all accounts shown, each report concerns the list and goes on.
    if (m_selectedAccount != -1 && int(account) != m_selectedAccount) {
        // An account number outside the lists becomes -1, which makes all accounts count again
        // rather than indexing past the arrays.
        UpdateTabImagesAndTexts(account < WPARAM(EMAILDATA::kLists) ? int(account) : -1);
        return;
    }
    QTimer& timer = full ? m_fullRefreshTimer : m_newRowsTimer;
    // A refresh already waiting takes this report along; refreshing now as well would
    // make it a second one in the same window.
    if (timer.isActive())
        return;
    // With the 300 ms window and a last refresh at tick 600, a report at 1000 refreshes at once.
    // One at 1200 is only 200 ms later and starts the timer; one at 1250 finds it running and is
    // covered by it. The two timers are separate but share the time of the last refresh.
    const int64_t now = Clock::TickMs();
    if (now - m_lastImmediateRefreshMs > DEBOUNCE_MS) {
        m_lastImmediateRefreshMs = now;
        RefreshMessageList(full ? TRUE : FALSE);
        return;
    }
    timer.start();
}

void CEmailPP::OnTimer(int id)
{
    QTimer& timer = id == FULL_REFRESH_TIMER ? m_fullRefreshTimer : m_newRowsTimer;
    // A single-shot timer has already stopped when it fires. The call matters if this method is
    // entered another way, when a running timer would bring a second refresh.
    timer.stop();
    // A merged refresh opens a new 300 ms window, so a steady burst refreshes at most about
    // three times a second.
    m_lastImmediateRefreshMs = Clock::TickMs();
    RefreshMessageList(id == FULL_REFRESH_TIMER ? TRUE : FALSE);
}

bool CEmailPP::IsTimerActive(int id) const
{
    return (id == FULL_REFRESH_TIMER ? m_fullRefreshTimer : m_newRowsTimer).isActive();
}

// The names are a snapshot from the last rebuild of the tabs, indexed by account and including
// accounts without a name. An index past it gives an empty text, which can happen since the loops
// run over all kLists lists.
QString CEmailPP::ShortNameOf(int account) const
{
    return account >= 0 && account < m_shortNames.size() ? m_shortNames[account] : QString();
}

void CEmailPP::DestroyTabs()
{
    // The pages are children of the sheet and are destroyed with it, so the page pointers are
    // dropped first. Deleting a null sheet, as on the first build, does nothing.
    m_currentPage = nullptr;
    m_pages.clear();
    delete m_sheet;
    m_sheet = nullptr;
}

BOOL CEmailPP::RebuildAccountTabs()
{
    // m_buildingTabs keeps a nested call from tearing down the sheet that is just being filled;
    // such a call falls through to the plain text update.
    if (m_rebuildTabs && !m_buildingTabs) {
        m_buildingTabs = true;
        const std::vector<EmailAccountSettings> accounts = TheAccountList().Copy();
        m_shortNames.clear();
        for (const EmailAccountSettings& account : accounts)
            m_shortNames << account.sShortName;
        DestroyTabs();
        // The new tabs have no icons yet. Resetting the remembered numbers to -1 makes each
        // account's icon be made again, which also takes up changed colours.
        m_iconCounts.fill(-1);
        m_sheet = new CResizableSheetNonModal(QString(), m_frame);
        m_sheet->setObjectName(QStringLiteral("AccountSheet"));
        // Rows of tabs, as many as the accounts need, rather than scroll arrows.
        m_sheet->SetMultilineTabs(true);
        m_frame->layout()->addWidget(m_sheet);
        // A double click on the tabs opens the account settings at the shown account.
        connect(m_sheet->GetTabControl(), &QTabWidget::tabBarDoubleClicked, this,
                [this] { OnSettingsCommand(1505); });
        // Adding pages changes the current tab of the control. Its signals are held back until the
        // function returns, so no half-built page is activated on the way.
        const QSignalBlocker blocker(m_sheet->GetTabControl());
        auto addPage = [this](int account) {
            auto* page = new CEmailAccountPage(account, &m_messages, m_sheet);
            connect(page, &CEmailAccountPage::AccountStatus, this, [this, page](int code) {
                // The page that reports becomes the current one before its code is handled,
                // because the refresh this leads to fills the list of m_currentPage.
                m_currentPage = page;
                OnAccountPageStatus(code);
            });
            connect(page, &CEmailAccountPage::ListEvent, this, &CEmailPP::OnMessageListEvent);
            // Selections by mouse or keys are remembered for the next refresh.
            connect(page->List()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, page] {
                // Selection changes in the lists of other pages are left out; they would overwrite
                // the remembered selection with that of a list not on display.
                if (page == m_currentPage)
                    StoreSelectionFlags();
            });
            connect(page, &CEmailAccountPage::AddSenderToWhiteList, this, &CEmailPP::OnAddSenderToWhiteList);
            connect(page, &CEmailAccountPage::AddSenderToAddressBook, this, &CEmailPP::OnAddSenderToAddressBook);
            m_sheet->AddPage(page);
            m_pages.push_back(page);
        };
        // The page of all accounts has to be added first: OnSelectAccounts and the fallback in
        // OnSelectLastAccount count on it being tab 0.
        addPage(-1);
        // Accounts without a short name get no tab, so tab numbers and account numbers can drift
        // apart. With the names "A", "" and "C", tab 1 is account 0 and tab 2 is account 2. Use
        // the page's Account() and do not compute one from the other.
        for (size_t account = 0; account < accounts.size(); ++account) {
            if (!accounts[account].sShortName.isEmpty())
                addPage(int(account));
        }
        m_sheet->GetTabControl()->setCurrentIndex(-1);
        m_sheet->show();
        m_rebuildTabs = false;
        m_buildingTabs = false;
        UpdateTabImagesAndTexts();
        // Posted, so that the tab is chosen after the signal blocker has gone. Until then there is
        // no current page and CurrentList gives null.
        PostMessage(m_window.Handle(), WM_SELECT_LAST_ACCOUNT, 0, 0);
        return TRUE;
    }
    UpdateTabImagesAndTexts();
    return TRUE;
}

// Brings the tab texts and number icons in line with the lists. A changedAccount of 0 or more
// limits the count to that list; the sums for the tab of all accounts then use the remembered
// counts of the others. A negative value counts everything.
void CEmailPP::UpdateTabImagesAndTexts(int changedAccount)
{
    if (m_sheet == nullptr)
        return;
    const bool onlyNew = MainInt(QStringLiteral("_Setup_Email_TRAY_ICON_SHOW_ONLY_NEW"), 1) != 0;
    std::array<int, EMAILDATA::kLists>& totals = m_countedTotals;
    std::array<int, EMAILDATA::kLists>& reads = m_countedReads;
    {
        // Reading every record's flag touches all of a long list's memory: only the
        // account that changed is counted again when only one did.
        std::lock_guard<CCriticalSection> lock(m_messages.Lock());
        for (int account = 0; account < EMAILDATA::kLists; ++account) {
            if (changedAccount >= 0 && account != changedAccount && totals[size_t(account)] >= 0)
                continue;
            const auto& list = m_messages.lists[size_t(account)];
            // Total and read count are taken under the same lock, so they fit each other, and the
            // texts below can be built after it is released.
            totals[size_t(account)] = int(list.size());
            reads[size_t(account)] = 0;
            for (const MAILDETAILS& record : list)
                reads[size_t(account)] += record.bRead ? 1 : 0;
        }
    }
    int total = 0, read = 0;
    for (int account = 0; account < EMAILDATA::kLists; ++account) {
        total += totals[size_t(account)];
        read += reads[size_t(account)];
    }
    QTabWidget* tabs = m_sheet->GetTabControl();
    for (size_t tab = 0; tab < m_pages.size(); ++tab) {
        const int account = m_pages[tab]->Account();
        if (account < 0) {
            // With 12 messages of which 5 are read, the numbers shown are 7 and 12. An empty set
            // of lists leaves the bare title without numbers.
            QString text = LangLine(1265);
            if (total > 0)
                text = QStringLiteral("%1  %2%3 / %4%5")
                           .arg(text, LangLine(146).toLower(), QString::number(std::max(0, total - read)),
                                LangLine(147).toLower(), QString::number(total));
            if (tabs->tabText(int(tab)) != text)
                tabs->setTabText(int(tab), text);
            continue;
        }
        const int count = totals[size_t(account)];
        const int unread = std::max(0, count - reads[size_t(account)]);
        const QString name = ShortNameOf(account);
        // For the same 12 messages with 5 read, an account's tab ends in "7/12"; an account
        // without messages shows its name alone.
        const QString text = count > 0 ? QStringLiteral("%1  %2/%3").arg(name).arg(unread).arg(count) : name;
        // Each change of a tab lays the tab bar out again: only what changed is set.
        if (tabs->tabText(int(tab)) != text)
            tabs->setTabText(int(tab), text);
        const int iconCount = onlyNew ? unread : count;
        EmailAccountSettings settings;
        // The remembered number is compared first, so the account's settings are fetched just for
        // icons that have to be drawn again. A change of colour alone does not get past this test;
        // it waits for a rebuild of the tabs, which resets the numbers.
        if (m_iconCounts[size_t(account)] != iconCount && TheAccountList().GetAccount(account, settings)) {
            m_iconCounts[size_t(account)] = iconCount;
            m_accountIcons[size_t(account)].SetIcon(MakeNumberIcon(settings.crColorOfBacground, settings.crColorOfText,
                                                                   iconCount));
            tabs->setTabIcon(int(tab), QIcon(QPixmap::fromImage(GetIconImage(m_accountIcons[size_t(account)].GetIcon()))));
        }
    }
}

CEmailAccountPage* CEmailPP::PageOfTab(int tab) const
{
    return tab >= 0 && size_t(tab) < m_pages.size() ? m_pages[size_t(tab)] : nullptr;
}

// Null between a rebuild of the tabs and the first page activation, and when the current page was
// destroyed. Callers therefore test the result before using it.
CListCtrlViewRich* CEmailPP::CurrentList() const
{
    return m_currentPage.isNull() ? nullptr : m_currentPage->List();
}

void CEmailPP::OnAccountPageStatus(int code)
{
    OnAccountStatus(0, code);
}

// Builds a row for either view without touching the list itself. The record is a reference into
// the shared lists, so the caller has to hold their lock.
ListItemModel::NewRow CEmailPP::MessageRow(const CEmailAccountPage* page, const MAILDETAILS& record, int account,
                                          int index, bool inlineAttachments, int dateType) const
{
    ListItemModel::NewRow row;
    row.image = GetMessageStateImage(record);
    row.data = MakeMessageRowKey(account, index);
    // One text for each column now in the list. Cells that the set calls below do not reach stay
    // empty.
    row.texts.resize(size_t(page->List()->GetColumnCount()));
    auto set = [&](int optional, const QString& text) {
        // ColumnOf translates the fixed number of an optional column into its present place and is
        // negative while the column is hidden. The fixed numbers here must agree with those that
        // other code passes to ColumnOf, such as 6 in UpdateAttachmentCell.
        const int column = page->ColumnOf(optional);
        if (column >= 0)
            row.texts[size_t(column)] = Cut(text);
    };
    set(0, ShortNameOf(account));
    set(1, record.sSenderName);
    set(2, record.sFrom);
    set(3, BareAddress(record.sFromRaw));
    set(4, record.sSubject);
    set(5, QString::asprintf("%.2f kb", double(record.nSize) / 1024.0));
    set(6, AttachmentCellText(record.nAttachments, inlineAttachments));
    // Tested ahead of the set call, which would drop the text anyway, to save formatting a date
    // for every row while that column is hidden.
    if (page->ColumnOf(7) >= 0)
        set(7, FormatMessageDate(record.sDateText, record.dtDate, dateType));
    set(8, QString::number(record.nRating));
    return row;
}

// Fills the current list from the records. A full refresh, or the view of all accounts, clears the
// rows and builds them anew; otherwise just the records past the last listed row are added.
// Sorting, remembered selection, tab texts and column widths follow in that order.
void CEmailPP::RefreshMessageList(BOOL full)
{
    // A full refresh covers a pending one of either kind; new rows only, the pending
    // new-rows one (a pending full one still has removals to show).
    if (full)
        m_fullRefreshTimer.stop();
    m_newRowsTimer.stop();
    CListCtrlViewRich* list = CurrentList();
    if (list == nullptr)
        return;
    ++m_refreshCount;
    const bool inlineAttachments = MainInt(QStringLiteral("Tweak_ShowInlineAttachments"), 0) != 0;
    const int dateType = MainInt(QStringLiteral("Tweak_EMAIL_SHOW_DATE_TYPE"), 0);
    const int rowsBefore = list->GetItemCount();
    // Clearing and filling the list changes its selection. While the flag is set
    // StoreSelectionFlags ignores that, or the remembered selection would be wiped before
    // SelectRememberedRows can use it.
    m_refreshing = true;
    // With all accounts in one list, new records can follow any account's last one, so the number
    // of rows does not tell which records are missing. That view is built from scratch.
    bool rebuilt = m_selectedAccount == -1 || full;
    // Painting waits while many rows go in; switching it back repaints the whole list,
    // which a few new rows do not need.
    const bool holdPainting = rebuilt || list->GetSortColumn() < 0;
    if (holdPainting)
        list->setUpdatesEnabled(false);
    bool placed = false;
    {
        // Held from the clearing to the insertion, so the row keys match the lists they were made
        // from. The methods called after this block take the lock for themselves.
        std::lock_guard<CCriticalSection> lock(m_messages.Lock());
        if (rebuilt)
            list->DeleteAllItemsFast();
        std::vector<ListItemModel::NewRow> rows;
        if (m_selectedAccount == -1) {
            for (int account = 0; account < EMAILDATA::kLists; ++account) {
                const auto& records = m_messages.lists[size_t(account)];
                for (size_t index = 0; index < records.size(); ++index)
                    rows.push_back(MessageRow(m_currentPage, records[index], account, int(index), inlineAttachments, dateType));
            }
        } else if (m_selectedAccount < EMAILDATA::kLists) {
            const auto& records = m_messages.lists[size_t(m_selectedAccount)];
            // Rows of records the worker dropped meanwhile: start again from the top.
            if (size_t(list->GetItemCount()) > records.size()) {
                list->DeleteAllItemsFast();
                rebuilt = true;
            }
            // Records are taken to be added at the end: with 5 rows listed and 8 records, those at
            // 5, 6 and 7 become rows. After a clearing the row count is 0 and the loop takes all
            // of them.
            for (size_t index = size_t(list->GetItemCount()); index < records.size(); ++index)
                rows.push_back(MessageRow(m_currentPage, records[index], m_selectedAccount, int(index), inlineAttachments,
                                          dateType));
        }
        // A few new messages in a long sorted list go straight to their places; the list
        // is neither sorted again nor laid out anew.
        if (!rebuilt && list->GetSortColumn() >= 0 && rows.size() * kSortedInsertShare < size_t(rowsBefore)) {
            // With 320 rows listed before, 19 new ones come this way, as 19 * 16 = 304 is below
            // 320. Twenty make 320, which is not below it, and are appended and sorted with the
            // rest.
            list->InsertRowsSorted(std::move(rows));
            placed = true;
        } else {
            list->Model()->AppendRows(std::move(rows));
        }
    }
    // When rows were merely added to one account's list, just that account is counted again.
    UpdateTabImagesAndTexts(rebuilt ? -1 : m_selectedAccount);
    if (holdPainting)
        list->setUpdatesEnabled(true);
    // Rows placed one by one are in order already. Appended ones stand at the end until the sort
    // is applied again, and a full refresh sorts even when the number of rows came out the same.
    if (!placed && (list->GetItemCount() != rowsBefore || full))
        list->RestoreSort(1, 1);
    // Rows that were kept still have their selection; new rows from a rebuild have none. This has
    // to come after the sort, as the selection is made by row position.
    if (rebuilt)
        SelectRememberedRows();
    m_refreshing = false;
    list->viewport()->update();
    PostMessage(m_window.Handle(), WM_UPDATE_MAIL_BUTTONS, 0, 0);
    // At least 1, as it is the divisor of the next line.
    const int rowHeight = std::max(1, list->verticalHeader()->defaultSectionSize());
    const int rowsPerPage = list->viewport()->height() / rowHeight;
    // Tells whether the list went from fitting on one page to needing a scroll bar, or back, which
    // changes the width left for columns. With room for 20 rows, going from 19 to 22 is such a
    // change. The member is still -1 at the first refresh, when there is nothing to compare with.
    const bool fitChanged = m_rowsPerPageAtLastRefresh >= 0 &&
                            ((rowsBefore <= rowsPerPage) != (list->GetItemCount() <= rowsPerPage));
    m_rowsPerPageAtLastRefresh = rowsPerPage;
    // Close to the limit the columns are fitted even without such a change: with room for 20 rows,
    // at 18 to 22 of them.
    if ((fitChanged || std::abs(list->GetItemCount() - rowsPerPage) <= 2) &&
        IsAutoSizeOn(CEmailAccountPage::AutoSizeValueName(m_selectedAccount)))
        list->FitColumnsToWidth();
}

// Turns the selected rows into keys that were valid while the lock was held. The worker may change
// the lists right after the return, so callers that read a record take the lock and look it up
// again.
std::vector<LPARAM> CEmailPP::SelectedKeys()
{
    std::vector<LPARAM> keys;
    CListCtrlViewRich* list = CurrentList();
    if (list == nullptr)
        return keys;
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    std::lock_guard<CCriticalSection> lock(m_messages.Lock());
    for (const QModelIndex& row : rows) {
        const LPARAM key = list->GetItemData(row.row());
        const int account = MessageRowAccount(key);
        const int index = MessageRowIndex(key);
        if (account >= EMAILDATA::kLists || index < 0 || size_t(index) >= m_messages.lists[size_t(account)].size()) {
            // One key past its list means the rows no longer match the records. The list is
            // rebuilt and the caller gets no keys at all, so a command does not act on part of a
            // doubtful selection. RefreshMessageList takes the same lock again on this thread,
            // which the lock has to allow.
            RefreshMessageList(TRUE);
            return {};
        }
        keys.push_back(key);
    }
    return keys;
}

bool CEmailPP::FirstSelected(int& account, int& index)
{
    const std::vector<LPARAM> keys = SelectedKeys();
    if (keys.empty())
        return false;
    // The first key in the order the selection model lists the rows, which need not be the topmost
    // one. With several rows selected, reading and replying act on this one.
    account = MessageRowAccount(keys.front());
    index = MessageRowIndex(keys.front());
    return true;
}

void CEmailPP::UpdateCheckButton()
{
    QPushButton* button = m_buttons[kCheckButton];
    QString text, tip;
    if (m_messages.bCheckRunning.load()) {
        text = LangLine(51);
    } else if (m_selectedAccount == -1) {
        text = LangLine(1346);
        tip = LangLine(1251);
    } else {
        text = LangLine(1347);
    }
    // The text doubles as the button's state: three states, three texts. When it stays the same,
    // icon and tooltip are left alone.
    if (button->text() == text)
        return;
    button->setText(text);
    button->setToolTip(tip);
    const bool running = text == LangLine(51);
    static_cast<CTrackLookButton*>(button)->SetIcon(running ? kCancelIcon : kCheckIcon, running ? 21 : 20,
                                                    running ? 21 : 20);
}

void CEmailPP::UpdateAccountCaptions()
{
    if (m_selectedAccount == -1) {
        m_captionLabels[0]->setText(LangLine(23));
        m_captionLabels[2]->clear();
        m_captionValues[0]->clear();
        m_captionValues[2]->clear();
    } else {
        EmailAccountSettings settings;
        TheAccountList().GetAccount(m_selectedAccount, settings);
        // The responder counts as on when both the account's own switch and the common registry
        // value are set; either one alone shows the off word.
        const bool responder =
            settings.bEnableAutoResponder &&
            ReadRegInt(u"_AUTO_RESPONDER_ENABLED", 0, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER) != 0;
        m_captionLabels[0]->setText(LangLine(1261));
        m_captionValues[0]->setText(LangLine(responder ? 195 : 196));
        m_captionLabels[2]->setText(LangLine(1260));
        m_captionValues[2]->setText(LangLine(settings.bEnable ? 195 : 196));
        m_buttons[kCheckButton]->setToolTip(LangLine(1252));
    }
    m_captionLabels[1]->setText(LangLine(1262));
    UpdateCheckButton();
    PostMessage(m_window.Handle(), WM_UPDATE_MAIL_BUTTONS, 0, 0);
}

void CEmailPP::OnUpdateMailButtons()
{
    CListCtrlViewRich* list = CurrentList();
    const int selected = list ? list->GetSelectedCount() : 0;
    // Reading, replying and forwarding work on a single message, while deleting and bouncing take
    // any number above zero. Without a current list the count is 0 and all five are disabled.
    for (int id : {1052, 1056, 1058})
        m_buttons[id]->setEnabled(selected == 1);
    for (int id : {1054, 1459})
        m_buttons[id]->setEnabled(selected >= 1);
    // While the account's server is in use nothing may be deleted there; a message can
    // still be read when the check brings bodies along.
    EmailAccountSettings settings;
    // Comes after the general rule, since it overrides what the selection alone would allow. It is
    // skipped in the view of all accounts, where m_selectedAccount is -1.
    if (m_selectedAccount >= 0 && TheAccountList().GetAccount(m_selectedAccount, settings) && settings.bBusy) {
        m_buttons[1054]->setEnabled(false);
        m_buttons[1052]->setEnabled(settings.bDloadBody && selected > 0);
    }
}

// The wParam is a step code, and lParam its number: -2 starts a run over lParam units, 0 moves on
// by lParam, -1 fills the pie and -3 empties it. After -2 with 5000, a 0 with 1250 shows a
// quarter.
void CEmailPP::OnMailCheckProgress(WPARAM wParam, LPARAM lParam)
{
    switch (int(wParam)) {
    case -3:
        m_pie->SetPos(0);
        break;
    case -2:
        m_pie->SetRange(0, int(lParam));
        m_pie->SetPos(0);
        break;
    case -1:
        // Goes back to a range of 100, since STATUS_PROGRESS sets the pie's position as a
        // percentage. With the range of the last run left in place, 50 would be shown as a sliver.
        m_pie->SetRange(0, 100);
        m_pie->SetPos(100);
        break;
    case 0:
        m_pie->OffsetPos(int(lParam));
        break;
    default:
        break;
    }
}

// Moves the selection to the row above or below and has it opened. Returns 0 without changing
// anything when there is no such row, so the caller can tell the end of the list from success.
LRESULT CEmailPP::OnOpenAdjacentMessage(WPARAM direction, LPARAM deleted)
{
    constexpr WPARAM kAbove = 0x100;
    CListCtrlViewRich* list = CurrentList();
    if (list == nullptr)
        return 0;
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return 0;
    // The rows of a selection come in no promised order, so the topmost is searched for. With rows
    // 7, 4 and 9 selected, above means 3 and below means 5.
    int first = selected.front().row();
    for (const QModelIndex& row : selected)
        first = std::min(first, row.row());
    const int adjacent = direction == kAbove ? first - 1 : first + 1;
    if (adjacent < 0 || adjacent >= list->GetItemCount())
        return 0;
    const QModelIndex target = list->Model()->index(adjacent, 0);
    // The selection itself has to move, because OnReadMessage opens whatever is selected.
    list->selectionModel()->setCurrentIndex(
        target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(target);
    // Stores the new selection under its present index first; the correction below then replaces
    // that one entry.
    StoreSelectionFlags();
    // A record without a unique identifier is remembered by its index, which moves up by
    // one once the reader's message before it is gone.
    const LPARAM openKey = list->GetItemData(first);
    const LPARAM nextKey = list->GetItemData(adjacent);
    // Needed within one account and for a record behind the open one: with the open message at
    // index 4 and the next at 5, "#5" is remembered as "#4". A record in front of the deleted one
    // keeps its index, and one in another account is not affected.
    if (deleted && MessageRowAccount(openKey) == MessageRowAccount(nextKey) &&
        MessageRowIndex(nextKey) > MessageRowIndex(openKey)) {
        const int account = MessageRowAccount(nextKey);
        const int index = MessageRowIndex(nextKey);
        std::lock_guard<CCriticalSection> lock(m_messages.Lock());
        const auto& records = m_messages.lists[size_t(account)];
        if (size_t(index) < records.size() && records[size_t(index)].sUid.isEmpty()) {
            m_selectedMessages.remove(SelectionIdentity(account, records[size_t(index)], index));
            m_selectedMessages.insert(SelectionIdentity(account, records[size_t(index)], index - 1));
        }
    }
    // Queued, so the sender of the message gets its answer before the next message is opened.
    QMetaObject::invokeMethod(this, &CEmailPP::OnReadMessage, Qt::QueuedConnection);
    return ADJACENT_OPENED;
}

void CEmailPP::OnCheckNow()
{
    // The same button starts and stops: during a check it carries the cancel text and icon, and a
    // click ends up here.
    if (m_messages.bCheckRunning.load()) {
        StopMailCheck();
        return;
    }
    UpdateAccountCaptions();
    if (m_selectedAccount == -1) {
        TheAccountList().ClearLastCheckTimes();
        const std::vector<EmailAccountSettings> accounts = TheAccountList().Copy();
        // Also true for an empty account list, so having no accounts leads to the same message as
        // having all of them switched off.
        if (std::none_of(accounts.begin(), accounts.end(), [](const EmailAccountSettings& a) { return a.bEnable != 0; })) {
            MessageBoxRequest request;
            request.text = LangLine(1256);
            request.caption = LangLine(23);
            request.type = MB_OK | MB_ICONWARNING;
            request.dontShowText = LangLine(427);
            request.dontShowKey = QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY);
            request.dontShowValue = QStringLiteral("Email_enable_at_least_one");
            DialogService::MessageBox(request);
            // The chooser calls OnCheckNow again after OK. The two can go round like this, but
            // each round needs the user to confirm a dialog.
            OnSelectAccounts();
            return;
        }
        m_messages.nCheckRequest = 0;
    } else {
        // Nothing is started here; the number is left in the shared data. 0 asks for all accounts,
        // so an account is sent as its index plus one: account 2 becomes 3.
        m_messages.nCheckRequest = m_selectedAccount + 1;
    }
    UpdateCheckButton();
}

void CEmailPP::StopMailCheck()
{
    if (!m_messages.bCheckRunning.load())
        return;
    // OnCheckNow cleared the last check times for a check of all accounts. Stopping gives each
    // enabled account the present time instead, before the worker is told to cancel.
    if (m_selectedAccount == -1) {
        const double now = COleDateTime::GetCurrentTime();
        const std::vector<EmailAccountSettings> accounts = TheAccountList().Copy();
        for (size_t account = 0; account < accounts.size(); ++account) {
            if (accounts[account].bEnable)
                TheAccountList().SetLastCheck(int(account), now);
        }
    }
    if (m_worker != nullptr)
        m_worker->Cancel();
}

bool CEmailPP::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        bool numbered = false;
        // Of the filtered widgets just those named by a number lead to a command. The event goes
        // on to the base class either way, so the label still gets its mouse release.
        const int id = watched->objectName().toInt(&numbered);
        if (numbered)
            OnSettingsCommand(id);
    }
    return CResizablePage::eventFilter(watched, event);
}

// Turns a caption's control id into a settings page. The second argument is the account to open
// there, or -1 when the page does not depend on one.
void CEmailPP::OnSettingsCommand(int id)
{
    if (!m_commands.openSettings)
        return;
    switch (id) {
    case 1504:
        m_commands.openSettings(7, -1);
        break;
    case 1039:
    case 1040:
        m_commands.openSettings(9, -1);
        break;
    case 1041:
    case 1042:
        m_commands.openSettings(11, -1);
        break;
    case 1505:
    case 1506:
        // The settings open on the tab of the account shown here.
        m_commands.openSettings(6, m_selectedAccount);
        break;
    default:
        break;
    }
}

void CEmailPP::StoreActiveTab()
{
    // What is stored is the position of the tab and not an account number. Without a sheet the
    // value from earlier is kept.
    if (m_sheet != nullptr)
        WriteRegInt(u"LastSelEmailAccount_inview", m_sheet->GetActiveIndex(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void CEmailPP::OnSelectLastAccount()
{
    if (m_sheet == nullptr)
        return;
    int tab = MainInt(QStringLiteral("LastSelEmailAccount_inview"), 0);
    // Accounts may have been removed since the number was stored; a tab that no longer exists
    // falls back to the one of all accounts.
    if (tab < 0 || tab >= m_sheet->GetPageCount())
        tab = 0;
    // Setting the tab that is already current would change nothing, so its page is activated
    // directly. m_pages and the sheet are filled in step, which makes a tab number that passed the
    // check above valid for both.
    if (m_sheet->GetActiveIndex() == tab)
        PageOfTab(tab)->OnSetActive();
    else
        m_sheet->SetActivePage(tab);
}

void CEmailPP::OnSelectAccounts()
{
    if (!m_commands.selectAccounts)
        return;
    const int result = m_commands.selectAccounts(m_buttons[kCheckButton]);
    if (result == IDOK) {
        if (m_sheet != nullptr)
            m_sheet->SetActivePage(0);
        // Set directly as well, so that the check below asks for all accounts without depending on
        // when the tab change is reported.
        m_selectedAccount = -1;
        OnCheckNow();
    } else if (result == IDCANCEL) {
        UpdateAccountCaptions();
    } else if (m_commands.openSettings) {
        m_commands.openSettings(6, -1);
    }
}

void CEmailPP::OnComposeMessage()
{
    // A value of 0 hands the new message to the system's mail program through a mailto link; any
    // other value, and the default, uses the compose callback.
    if (MainInt(QStringLiteral("_Setup_Email_More_settings_DONT_USE_OUTLOOK_TO_SEND"), 1) == 0) {
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:%1").arg(LangLine(478))));
        return;
    }
    if (TheAccountList().GetCount() > 0) {
        if (m_commands.compose)
            m_commands.compose(m_selectedAccount);
        return;
    }
    if (DialogService::MessageBox(LangLine(1341), LangLine(403), MB_YESNO) == IDYES && m_commands.openSettings)
        m_commands.openSettings(6, -1);
}

void CEmailPP::OnReadMessage()
{
    int account = 0, index = 0;
    if (FirstSelected(account, index) && m_commands.read)
        m_commands.read(account, index);
}

void CEmailPP::ReplyToMessage(BOOL replyAll)
{
    int account = 0, index = 0;
    if (!FirstSelected(account, index))
        return;
    // The same switch as in OnComposeMessage. The callback gets account and index and finds the
    // message itself, while the link needs address and subject copied out here.
    if (MainInt(QStringLiteral("_Setup_Email_More_settings_DONT_USE_OUTLOOK_TO_SEND"), 1) != 0) {
        if (m_commands.reply)
            m_commands.reply(account, index, replyAll != FALSE);
        return;
    }
    QString address, subject;
    {
        std::lock_guard<CCriticalSection> lock(m_messages.Lock());
        const MAILDETAILS& record = m_messages.lists[size_t(account)][size_t(index)];
        // A reply address set by the sender goes before the sender's own. Both texts are copied
        // under the lock, so the external program is started without holding it.
        address = record.sReplyTo.isEmpty() ? record.sFrom : record.sReplyTo;
        subject = record.sSubject;
    }
    QDesktopServices::openUrl(QUrl(BuildReplyMailto(address, subject)));
}

void CEmailPP::OnForward()
{
    int account = 0, index = 0;
    if (FirstSelected(account, index) && m_commands.forward)
        m_commands.forward(account, index);
}

void CEmailPP::OnNewFilter()
{
    if (!m_commands.newFilter)
        return;
    MAILDETAILS copy;
    // Without a selection the callback gets null. Otherwise the pointer is to the local copy and
    // is good just for the length of the call.
    m_commands.newFilter(CopyOfFirstSelected(copy) ? &copy : nullptr);
}

void CEmailPP::OnDeleteMessages()
{
    if (SelectedKeys().empty())
        return;
    const LPCWSTR keepCopyValue = u"_Keep_copy_of_deleted_messages";
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), LangLine(351),
                    QMessageBox::Yes | QMessageBox::No, this);
    auto* keepCopy = new QCheckBox(LangLine(1371), &box);
    keepCopy->setObjectName(QStringLiteral("1371"));
    keepCopy->setChecked(ReadRegInt(keepCopyValue, 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0);
    box.setCheckBox(keepCopy);
    const int answer = box.exec();
    // The choice is kept whatever the answer was, so a box ticked before pressing No is still
    // ticked the next time.
    WriteRegInt(keepCopyValue, keepCopy->isChecked() ? 1 : 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (answer != QMessageBox::Yes)
        return;
    // The worker may have changed the lists while the box was up: the keys are taken again.
    const std::vector<LPARAM> keys = SelectedKeys();
    // The check box is a child of the message box, which lives to the end of this method, so it
    // can still be asked here.
    if (!keys.empty() && m_commands.deleteOnServer)
        m_commands.deleteOnServer(keys, keepCopy->isChecked());
}

void CEmailPP::OnBounce()
{
    const std::vector<LPARAM> keys = SelectedKeys();
    if (!keys.empty() && m_commands.bounce)
        m_commands.bounce(keys);
}

void CEmailPP::OnMessageListEvent(int event)
{
    PostMessage(m_window.Handle(), WM_UPDATE_MAIL_BUTTONS, 0, 0);
    if (event == CEmailAccountPage::EVENT_DOUBLE_CLICK)
        OnReadMessage();
    else if (event == CEmailAccountPage::EVENT_RIGHT_CLICK)
        ShowMessageListMenu();
    // Comes after the command, so what is remembered is the selection the command left behind.
    StoreSelectionFlags();
}

// Account 2 with the identifier "A7" gives "2/A7"; without an identifier, index 5 gives "2/#5".
// The account is part of it because two accounts may use the same identifier. StoreSelectionFlags
// and SelectRememberedRows both rely on this exact form.
QString CEmailPP::SelectionIdentity(int account, const MAILDETAILS& record, int index)
{
    // The unique identifier outlives index shifts when the worker removes messages.
    return QStringLiteral("%1/%2").arg(account).arg(record.sUid.isEmpty() ? QStringLiteral("#%1").arg(index) : record.sUid);
}

void CEmailPP::StoreSelectionFlags()
{
    CListCtrlViewRich* list = CurrentList();
    if (list == nullptr || m_refreshing)
        return;
    QSet<QString> selected;
    std::lock_guard<CCriticalSection> lock(m_messages.Lock());
    for (const QModelIndex& row : list->selectionModel()->selectedRows()) {
        const LPARAM key = list->GetItemData(row.row());
        const int account = MessageRowAccount(key);
        const size_t index = size_t(MessageRowIndex(key));
        if (account >= EMAILDATA::kLists || index >= m_messages.lists[size_t(account)].size())
            break;
        selected.insert(SelectionIdentity(account, m_messages.lists[size_t(account)][index], int(index)));
    }
    // Replaces the whole set, so messages that are no longer selected are forgotten.
    m_selectedMessages = selected;
}

void CEmailPP::SelectRememberedRows()
{
    CListCtrlViewRich* list = CurrentList();
    if (list == nullptr || m_selectedMessages.isEmpty())
        return;
    // The matching rows are gathered first and selected in a single call, so the selection model
    // reports one change and not one for each row. Remembered messages that are not in the list
    // are passed over.
    QItemSelection selection;
    {
        std::lock_guard<CCriticalSection> lock(m_messages.Lock());
        for (int row = 0; row < list->GetItemCount(); ++row) {
            const LPARAM key = list->GetItemData(row);
            const int account = MessageRowAccount(key);
            const size_t index = size_t(MessageRowIndex(key));
            if (account < EMAILDATA::kLists && index < m_messages.lists[size_t(account)].size() &&
                m_selectedMessages.contains(
                    SelectionIdentity(account, m_messages.lists[size_t(account)][index], int(index))))
                selection.select(list->Model()->index(row, 0), list->Model()->index(row, 0));
        }
    }
    list->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void CEmailPP::ShowMoreMenu()
{
    QMenu menu(this);
    QAction* reader = menu.addAction(LangLine(137));
    QAction* statistics = menu.addAction(LangLine(111));
    QMenu* columns = BuildEmailColumnsMenu(&menu, 0);
    columns->setTitle(LangLine(232));
    menu.addMenu(columns);
    QAction* defaultSizes = menu.addAction(LangLine(233));
    // The name depends on the account shown, so each view keeps its own auto-size setting.
    const QString autoSizeValue = CEmailAccountPage::AutoSizeValueName(m_selectedAccount);
    QAction* autoSize = menu.addAction(LangLine(235));
    autoSize->setCheckable(true);
    autoSize->setChecked(IsAutoSizeOn(autoSizeValue));
    QPushButton* more = m_buttons[1051];
    QAction* chosen = menu.exec(more->mapToGlobal(QPoint(0, more->height())));
    // Fetched after the menu has closed: messages go on being handled while it is open, and the
    // tabs with their lists may have been rebuilt meanwhile.
    CListCtrlViewRich* list = CurrentList();
    if (chosen == reader) {
        LaunchExternalMailReader(this, m_commands.openSettings);
    } else if (chosen == statistics) {
        ShowStatistics();
    } else if (chosen == defaultSizes && list != nullptr) {
        ResetColumnSizes(list);
    } else if (chosen == autoSize) {
        ToggleAutoSizeOfList();
    } else if (const int id = EmailColumnsMenuId(chosen); id >= 0) {
        ToggleEmailColumn(id);
        // The pages have to be built again to show the changed set of columns, and without the
        // flag the next call would keep the old ones.
        m_rebuildTabs = true;
        RebuildAccountTabs();
    }
}

void CEmailPP::ShowStatistics()
{
    CEmailStat dialog(m_messages, TheAccountList().GetCount(), this);
    dialog.exec();
}

// Opens the second commands of the three split buttons. Account selection has a dialog of its own;
// the other two get a small menu below their button.
void CEmailPP::OnDropDownCommand(UINT id)
{
    if (id == ID_SELECT_ACCOUNTS) {
        OnSelectAccounts();
        return;
    }
    QPushButton* button = m_buttons[id == ID_READ_MENU ? 1052 : 1056];
    QMenu menu(this);
    QAction* first = menu.addAction(LangLine(id == ID_READ_MENU ? 142 : 1350));
    QAction* replyAll = id == ID_REPLY_MENU ? menu.addAction(LangLine(1357)) : nullptr;
    QAction* chosen = menu.exec(button->mapToGlobal(QPoint(0, button->height())));
    // A dismissed menu gives null, and so is replyAll in the read menu. Without the null test
    // below, closing the read menu would compare equal and start a reply.
    if (chosen == first && id == ID_READ_MENU)
        OnReadMessage();
    else if (chosen == first || (chosen != nullptr && chosen == replyAll))
        ReplyToMessage(chosen == replyAll ? TRUE : FALSE);
}

void CEmailPP::OnAddSenderToWhiteList()
{
    if (!m_commands.addSenderToWhiteList)
        return;
    // The records are copied under the lock and handed over after it is released, so the callback
    // may take its time or use the lists itself.
    std::vector<MAILDETAILS> senders;
    {
        const std::vector<LPARAM> keys = SelectedKeys();
        std::lock_guard<CCriticalSection> lock(m_messages.Lock());
        for (LPARAM key : keys)
            senders.push_back(m_messages.lists[size_t(MessageRowAccount(key))][size_t(MessageRowIndex(key))]);
    }
    for (const MAILDETAILS& sender : senders)
        m_commands.addSenderToWhiteList(sender);
}

void CEmailPP::OnAddSenderToAddressBook()
{
    MAILDETAILS sender;
    if (m_commands.addSenderToAddressBook && CopyOfFirstSelected(sender))
        m_commands.addSenderToAddressBook(sender);
}

// False stands for both cases a caller treats alike: nothing is selected, or the message has gone
// since. The copy is left untouched then, and a true result gives a record that needs no lock.
bool CEmailPP::CopyOfFirstSelected(MAILDETAILS& copy)
{
    int account = 0, index = 0;
    if (!FirstSelected(account, index))
        return false;
    std::lock_guard<CCriticalSection> lock(m_messages.Lock());
    // Looked at again: the worker may have dropped it since.
    if (size_t(index) >= m_messages.lists[size_t(account)].size())
        return false;
    copy = m_messages.lists[size_t(account)][size_t(index)];
    return true;
}

void CEmailPP::ShowMessageListMenu()
{
    if (CurrentList() == nullptr)
        return;
    BCManagedMenu menu(QStringLiteral("MenuColapseEmailPP"), QString::fromUtf16(CALVORO_MAIN_KEY), 3,
                       BCManagedMenu::HideAfterDaysSetting(), this);
    FillMessageListMenu(menu);
    const QPoint at = QCursor::pos();
    // TPM_RETURNCMD makes the call return the chosen id, which is then handled right here rather
    // than arriving later as a window message.
    OnMessageListCommand(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x(), at.y(), m_window.Handle()));
}

void CEmailPP::FillMessageListMenu(BCManagedMenu& menu)
{
    CListCtrlViewRich* list = CurrentList();
    const int selected = list != nullptr ? list->GetSelectedCount() : 0;
    const UINT one = EnabledIf(selected == 1);
    const UINT some = EnabledIf(selected >= 1);
    // The state of the read button is taken in as well, so the menu follows the limits
    // OnUpdateMailButtons sets for a busy account. The delete entry below does the same with its
    // button.
    menu.AppendItemW(EnabledIf(selected == 1 && m_buttons[1052]->isEnabled()), MENU_READ, LangLine(142));
    menu.AppendItemW(one, MENU_REPLY, LangLine(355));
    menu.AppendItemW(one, MENU_FORWARD, LangLine(1335));
    menu.AppendItemW(MF_SEPARATOR, 0, QString());
    auto* friends = new BCMenu(&menu);
    BuildSenderMenu(*friends, some, one, FALSE);
    menu.AppendPopupW(LangLine(1867), friends);
    menu.AppendItemW(MF_STRING, MENU_NEW_FILTER, LangLine(349));
    menu.AppendItemW(one, MENU_MATCHING_FILTERS, LangLine(1481));
    menu.AppendItemW(MF_SEPARATOR, 0, QString());
    CUserDefMailFolders userFolders;
    // Loaded for each menu, so folders made since the last one appear. The position in this list
    // becomes part of the command id, and OnMessageListCommand loads the list again to turn it
    // back into a folder.
    userFolders.Load();
    const std::vector<QIcon>& pictures = CreateFolderImageList();
    // Builds the same submenu twice, first for copying and then for moving. The two differ in
    // their title and in the base ids that tell the commands apart later.
    for (const bool move : {false, true}) {
        auto* folders = new BCMenu(&menu);
        const UINT builtIn = move ? MENU_MOVE_TO_SENT : MENU_COPY_TO_SENT;
        for (size_t n = 0; n < std::size(kMenuFolders); ++n)
            folders->AppendODMenu(LangLine(kMenuFolderLines[n]), some, builtIn + UINT(n),
                                  pictures[size_t(kMenuFolderImages[n])]);
        userFolders.AppendMenuItems(*folders, move ? MENU_MOVE_TO_USER : MENU_COPY_TO_USER);
        // Goes over all entries once more because AppendMenuItems is not told about the selection.
        // Without a selected message each folder entry is disabled, and separators are left
        // enabled.
        for (QAction* action : folders->actions())
            action->setEnabled(action->isSeparator() || selected >= 1);
        menu.AppendPopupW(LangLine(move ? 1383 : 1375), folders);
    }
    menu.AppendItemW(MF_SEPARATOR, 0, QString());
    menu.AppendItemW(EnabledIf(selected >= 1 && m_buttons[1054]->isEnabled()), MENU_DELETE, LangLine(350));
    menu.AppendItemW(some, MENU_BOUNCE, LangLine(688));
    menu.AppendItemW(MF_SEPARATOR, 0, QString());
    menu.AppendItemW(some, MENU_MARK_READ, LangLine(1263));
    menu.AppendItemW(some, MENU_MARK_UNREAD, LangLine(1264));
    menu.AppendItemW(some, MENU_CLEAR_STATUS, LangLine(1259));
    menu.AppendItemW(MF_SEPARATOR, 0, QString());
    menu.AppendItemW(MF_STRING, MENU_DEFAULT_COLUMN_SIZES, LangLine(233));
    const bool autoSize = IsAutoSizeOn(CEmailAccountPage::AutoSizeValueName(m_selectedAccount));
    menu.AppendItemW(autoSize ? MF_CHECKED : MF_UNCHECKED, MENU_AUTO_SIZE, LangLine(235));
}

void CEmailPP::OnMessageListCommand(UINT id)
{
    CListCtrlViewRich* list = CurrentList();
    switch (id) {
    case MENU_READ:
        OnReadMessage();
        return;
    case MENU_REPLY:
        ReplyToMessage(FALSE);
        return;
    case MENU_FORWARD:
        OnForward();
        return;
    case MENU_NEW_FILTER:
        OnNewFilter();
        return;
    case MENU_MATCHING_FILTERS: {
        MAILDETAILS copy;
        if (m_commands.showMatchingFilters && CopyOfFirstSelected(copy))
            m_commands.showMatchingFilters(copy);
        return;
    }
    case MENU_DELETE:
        OnDeleteMessages();
        return;
    case MENU_BOUNCE:
        OnBounce();
        return;
    case MENU_MARK_READ:
        MarkSelectedMessages(MARK_READ);
        return;
    case MENU_MARK_UNREAD:
        MarkSelectedMessages(MARK_UNREAD);
        return;
    case MENU_CLEAR_STATUS:
        MarkSelectedMessages(MARK_CLEAR_STATUS);
        return;
    case MENU_DEFAULT_COLUMN_SIZES:
        if (list != nullptr)
            ResetColumnSizes(list);
        return;
    case MENU_AUTO_SIZE:
        ToggleAutoSizeOfList();
        return;
    case SENDER_MENU_WHITE_LIST:
        OnAddSenderToWhiteList();
        return;
    case SENDER_MENU_ADDRESS_BOOK:
        OnAddSenderToAddressBook();
        return;
    case SENDER_MENU_WHITE_LIST_SETTINGS:
        if (m_commands.openSettings)
            m_commands.openSettings(8, -1);
        return;
    case SENDER_MENU_PERSONAL_ADDRESS_BOOK:
        // The main window is found through the handle kept in the registry. SendMessage returns
        // after that window has handled the command.
        SendMessage(HWND(ReadRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER)), WM_COMMAND, kAddressBookCommand,
                    0);
        return;
    default:
        break;
    }
    // What is left are folder commands, where the id is a base plus a position: MENU_COPY_TO_SENT
    // + 1 copies to kTrashFolder. The built-in ranges are tested before the wider one for user
    // folders.
    const UINT builtInCount = UINT(std::size(kMenuFolders));
    if (id >= MENU_COPY_TO_SENT && id < MENU_COPY_TO_SENT + builtInCount) {
        CopySelectedToFolder(QString::fromLatin1(kMenuFolders[id - MENU_COPY_TO_SENT]), false);
    } else if (id >= MENU_MOVE_TO_SENT && id < MENU_MOVE_TO_SENT + builtInCount) {
        CopySelectedToFolder(QString::fromLatin1(kMenuFolders[id - MENU_MOVE_TO_SENT]), true);
    } else if (id >= kUserFolderCommands && id < MENU_MOVE_TO_SENT) {
        // The base has to match the one used when the menu was filled; a wrong one would give a
        // position in another place of the folder list.
        const bool move = id >= MENU_MOVE_TO_USER;
        const size_t n = id - (move ? MENU_MOVE_TO_USER : MENU_COPY_TO_USER);
        CUserDefMailFolders userFolders;
        userFolders.Load();
        // The folders may have changed since the menu was filled. A position past the end is
        // ignored.
        if (n < userFolders.Entries().size())
            CopySelectedToFolder(userFolders.Entries()[n].identifier, move);
    }
}

void CEmailPP::ToggleAutoSizeOfList()
{
    CListCtrlViewRich* list = CurrentList();
    if (list == nullptr)
        return;
    const QString value = CEmailAccountPage::AutoSizeValueName(m_selectedAccount);
    // The callback reads the setting anew, so the columns are fitted when it was switched on and
    // left as they are when it was switched off.
    ToggleAutoSize(list, value, [list, value] {
        if (IsAutoSizeOn(value))
            list->FitColumnsToWidth();
    });
}

// Changes the flags of the selected records under the lock, then writes the logs, then updates the
// rows. A kind that finds a flag already as wanted makes no log entry, so repeating a command
// costs no disk access.
void CEmailPP::MarkSelectedMessages(int kind)
{
    CListCtrlViewRich* list = CurrentList();
    if (list == nullptr)
        return;
    struct LogChange {
        QString key;
        int operation;
        QString log;
    };
    std::vector<LogChange> changes;
    std::vector<int> rows;
    bool stale = false;
    {
        std::lock_guard<CCriticalSection> lock(m_messages.Lock());
        for (const QModelIndex& selected : list->selectionModel()->selectedRows()) {
            const LPARAM key = list->GetItemData(selected.row());
            const int account = MessageRowAccount(key);
            const size_t index = size_t(MessageRowIndex(key));
            // A key past its list ends the loop. The records handled before it keep their new
            // flags and their log entries are still written; the rebuild afterwards then shows all
            // rows afresh.
            if (account >= EMAILDATA::kLists || index >= m_messages.lists[size_t(account)].size()) {
                stale = true;
                break;
            }
            MAILDETAILS& record = m_messages.lists[size_t(account)][index];
            // Made from the message itself and not from account and index, which shift as messages
            // come and go, so an entry can be matched to the message later on.
            const QString logKey =
                MakeMessageLogKey(record.sMessageId, record.sFrom, record.sDateText, record.sSubject);
            // Clears a flag and notes the removal from its log, but just if the flag was set. One
            // clear-status command can therefore note up to four removals for a message.
            auto clear = [&](BOOL& flag, const QString& log) {
                if (flag) {
                    flag = 0;
                    changes.push_back({logKey, MessageLogRemove, log});
                }
            };
            if (kind == MARK_READ && !record.bRead) {
                record.bRead = 1;
                changes.push_back({logKey, MessageLogAdd, kReadMessagesLog});
            } else if (kind == MARK_UNREAD) {
                clear(record.bRead, kReadMessagesLog);
            } else if (kind == MARK_CLEAR_STATUS) {
                clear(record.bBounced, kBouncedMessagesLog);
                clear(record.bBounceFailed, kBounceFailedMessagesLog);
                clear(record.bForwarded, kForwardedMessagesLog);
                clear(record.bReplied, kRepliedMessagesLog);
            }
            rows.push_back(selected.row());
        }
    }
    // The logs are files: written after the lock is released, so the worker never waits
    // on the disk.
    for (const LogChange& change : changes)
        UpdateMessageLog(change.key, change.operation, change.log, kMessageLogLength);
    if (stale) {
        RefreshMessageList(TRUE);
        return;
    }
    // The rows are changed without a redraw of their own; one repaint and one tab update below
    // serve them all. That update counts every account, as the view of all accounts can have rows
    // of several selected.
    for (int row : rows)
        UpdateMessageRow(row, false);
    list->viewport()->update();
    UpdateTabImagesAndTexts();
}

void CEmailPP::UpdateMessageRow(int row, bool redraw)
{
    CListCtrlViewRich* list = CurrentList();
    if (list == nullptr || row < 0 || row >= list->GetItemCount())
        return;
    const LPARAM key = list->GetItemData(row);
    const int account = MessageRowAccount(key);
    const size_t index = size_t(MessageRowIndex(key));
    int image = -1;
    {
        std::lock_guard<CCriticalSection> lock(m_messages.Lock());
        if (account < EMAILDATA::kLists && index < m_messages.lists[size_t(account)].size())
            image = GetMessageStateImage(m_messages.lists[size_t(account)][index]);
    }
    // The picture is still -1 when the record has gone. The row is left as it is until the next
    // refresh clears it away.
    if (image < 0)
        return;
    // The heavy font of unread rows comes from the record itself when the row is painted.
    list->Model()->SetItemImage(row, image);
    if (!redraw)
        return;
    list->update(list->Model()->index(row, 0));
    list->viewport()->update();
    UpdateTabImagesAndTexts();
}

// Searches row by row, because sorting separates the row from the index. Gives -1 when the message
// is not in the list on display, for instance when another account's tab is shown.
int CEmailPP::RowOfMessage(int account, int index) const
{
    CListCtrlViewRich* list = CurrentList();
    if (list == nullptr)
        return -1;
    const LPARAM key = MakeMessageRowKey(account, index);
    for (int row = 0; row < list->GetItemCount(); ++row) {
        if (list->GetItemData(row) == key)
            return row;
    }
    return -1;
}

void CEmailPP::UpdateAttachmentCell(int account, int index)
{
    CListCtrlViewRich* list = CurrentList();
    if (list == nullptr)
        return;
    // The page is there, since CurrentList gave a list. A hidden attachment column or a message
    // not on display leaves nothing to update.
    const int column = m_currentPage->ColumnOf(6);
    const int row = RowOfMessage(account, index);
    if (column < 0 || row < 0)
        return;
    int32_t attachments = 0;
    {
        std::lock_guard<CCriticalSection> lock(m_messages.Lock());
        if (account >= EMAILDATA::kLists || size_t(index) >= m_messages.lists[size_t(account)].size())
            return;
        // Just the number is taken under the lock; the settings are read and the cell is set after
        // it.
        attachments = m_messages.lists[size_t(account)][size_t(index)].nAttachments;
    }
    list->SetItemText(row, column,
                      AttachmentCellText(attachments, MainInt(QStringLiteral("Tweak_ShowInlineAttachments"), 0) != 0));
}

// Copy: each selected message, after its body was fetched when the check left it on the
// server, becomes a new message of the folder; the first message whose body cannot be had
// ends the command. Move: the same, then (after asking) the messages are deleted on their
// servers; only those stored whole are, so a message whose body stayed on the server is
// never lost there.
void CEmailPP::CopySelectedToFolder(const QString& folder, bool move)
{
    const std::vector<LPARAM> keys = SelectedKeys();
    std::vector<LPARAM> storedWhole;
    for (LPARAM key : keys) {
        const int account = MessageRowAccount(key);
        const int index = MessageRowIndex(key);
        // Comes before the record is copied, so that the copy holds the fetched body. It runs
        // without the lock, as a fetch can take long and the worker needs the lists.
        if (m_commands.ensureBodyDownloaded && !m_commands.ensureBodyDownloaded(account, index))
            break;
        MAILDETAILS record;
        {
            std::lock_guard<CCriticalSection> lock(m_messages.Lock());
            // The list may have become shorter during the fetch, so the index is tested again. The
            // refresh takes the lock a second time on this thread.
            if (size_t(index) >= m_messages.lists[size_t(account)].size()) {
                RefreshMessageList(TRUE);
                break;
            }
            record = m_messages.lists[size_t(account)][size_t(index)];
        }
        EmailAccountSettings settings;
        TheAccountList().GetAccount(account, settings);
        // Noted for the copy that is about to be stored. A message without text in its body is
        // still put in the folder, but is not offered for deletion.
        const bool whole = record.Body.HasText() != FALSE;
        QString path;
        // Cleared so that the number in the log line comes from this save and not from an earlier
        // failure.
        errno = 0;
        if (!SaveMailDetailsToFolder(path, record, settings.sEmail, settings.sShortName, folder, m_window.Handle())) {
            // The store has told the user why, with the file name; the log keeps the subject.
            const QString line =
                QStringLiteral("%1 %2 [%3] - [%4]").arg(LangLine(45), LangLine(1376), record.sSubject).arg(errno);
            AddActivityLogLine(Wide(line));
            // Ends the loop but not the command: messages stored before this one stay in the
            // folder, and a move still offers to delete them on the server.
            break;
        }
        AddActivityLogLine(Wide(QStringLiteral("%1 [%2]").arg(LangLine(1377), record.sSubject)));
        if (whole)
            storedWhole.push_back(key);
    }
    PostMessage(m_window.Handle(), WM_ACCOUNT_STATUS, 0, STATUS_ACTIVITY_LOG);
    if (!move || storedWhole.empty())
        return;
    MessageBoxRequest request;
    request.text = QStringLiteral("\n") + LangLine(1384);
    request.caption = LangLine(351);
    request.type = MB_YESNO | MB_ICONWARNING;
    request.dontShowText = LangLine(429);
    request.dontShowKey = QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY);
    request.dontShowValue = QStringLiteral("_DelMFS_while_moving");
    // The second argument is the keep-a-copy choice that OnDeleteMessages takes from its check
    // box. It is false here because the message has just been stored in the chosen folder.
    if (DialogService::MessageBox(request) == IDYES && m_commands.deleteOnServer)
        m_commands.deleteOnServer(storedWhole, false);
}

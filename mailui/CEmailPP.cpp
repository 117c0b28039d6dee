#include "mailui/CEmailPP.h"

#include "foundation/CountIcons.h"
#include "foundation/HostMessages.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/controls/CResizableSheetNonModal.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/worker/IMailCheckWorker.h"
#include "mailui/CEmailStat.h"
#include "mailui/EmailColumns.h"
#include "mail/store/FormatMessageDate.h"
#include "mailui/MessageRowKey.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/WideText.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>

namespace {

// The bottom row, in order; each button takes a tenth of the width. More has no tooltip.
constexpr int kButtonIds[] = {1050, 1051, 1055, 1052, 1056, 1058, 1054, 1459, 1053, 1057};
constexpr int kButtonTextLines[] = {1346, 165, 1352, 1349, 1350, 1351, 1353, 687, 1354, 1355};
constexpr int kTooltipButtonIds[] = {1050, 1055, 1052, 1056, 1058, 1054, 1459, 1053, 1057};
constexpr int kTooltipLines[] = {1251, 144, 142, 355, 1335, 350, 688, 349, 1356};

constexpr int kCheckButton = 1050;

std::atomic<int> g_shownPages{0};

LONG MainInt(const QString& name, LONG fallback)
{
    return ReadRegInt(Wide(name), fallback, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

QString Cut(QString text)
{
    if (text.size() > CEmailPP::CELL_LIMIT)
        text.truncate(CEmailPP::CELL_LIMIT);
    return text;
}

// The address between angle brackets, else the whole text trimmed.
QString BareAddress(const QString& from)
{
    const qsizetype open = from.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = from.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        return from.mid(open + 1, close - open - 1).trimmed();
    return from.trimmed();
}

} // namespace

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

QString BuildReplyMailto(const QString& address, const QString& subject)
{
    return QStringLiteral("mailto:%1?SUBJECT=%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(BareAddress(address), "@")),
             QString::fromLatin1(QUrl::toPercentEncoding(subject)));
}

BOOL LaunchExternalMailReader(QWidget* parent, const std::function<void(int, int)>& openSettings)
{
    Q_UNUSED(parent);
    const QString path = GetRegString(u"_Setup_Email_Sounds_readerPath", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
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
    setObjectName(QStringLiteral("CEmailPP"));
    m_fullRefreshTimer.setSingleShot(true);
    m_newRowsTimer.setSingleShot(true);
    m_fullRefreshTimer.setInterval(DEBOUNCE_MS);
    m_newRowsTimer.setInterval(DEBOUNCE_MS);
    connect(&m_fullRefreshTimer, &QTimer::timeout, this, [this] { OnTimer(FULL_REFRESH_TIMER); });
    connect(&m_newRowsTimer, &QTimer::timeout, this, [this] { OnTimer(NEW_ROWS_TIMER); });
    BuildControls();
    SetEmailPageWindow(m_window.Handle());
}

CEmailPP::~CEmailPP()
{
    StoreActiveTab();
    if (GetEmailPageWindow() == m_window.Handle())
        SetEmailPageWindow(0);
}

void CEmailPP::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* captions = new QGridLayout;
    const int captionIds[3][2] = {{1505, 1506}, {1039, 1040}, {1041, 1042}};
    for (int i = 0; i < 3; ++i) {
        m_captionLabels[size_t(i)] = new QLabel(this);
        m_captionLabels[size_t(i)]->setObjectName(QString::number(captionIds[i][0]));
        m_captionValues[size_t(i)] = new QLabel(this);
        m_captionValues[size_t(i)]->setObjectName(QString::number(captionIds[i][1]));
        // The captions open the settings they show.
        for (QLabel* caption : {m_captionLabels[size_t(i)], m_captionValues[size_t(i)]}) {
            caption->setCursor(Qt::PointingHandCursor);
            caption->installEventFilter(this);
        }
        captions->addWidget(m_captionLabels[size_t(i)], 0, i * 2);
        captions->addWidget(m_captionValues[size_t(i)], 0, i * 2 + 1);
    }
    layout->addLayout(captions);
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("1385"));
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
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
    for (size_t i = 0; i < std::size(kButtonIds); ++i) {
        auto* button = new QPushButton(LangLine(kButtonTextLines[i]), this);
        button->setObjectName(QString::number(kButtonIds[i]));
        row->addWidget(button, 1);
        m_buttons[kButtonIds[i]] = button;
    }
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
    connect(m_buttons[1057], &QPushButton::clicked, this, [this] {
        if (m_commands.folders)
            m_commands.folders();
    });
}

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
    ++g_shownPages;
    CResizablePage::showEvent(event);
}

void CEmailPP::hideEvent(QHideEvent* event)
{
    --g_shownPages;
    CResizablePage::hideEvent(event);
}

bool CEmailPP::IsShownOnScreen()
{
    return g_shownPages.load() > 0;
}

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
    default:
        return 0;
    }
}

BOOL CEmailPP::OnSetActive()
{
    if (!RebuildAccountTabs())
        return FALSE;
    m_captionValues[1]->setText(LangLine(MainInt(QStringLiteral("_Setup_Email_Filters_bEnable"), 1) ? 195 : 196));
    PostMessage(m_window.Handle(), WM_ACCOUNT_STATUS, 0, STATUS_ACTIVITY_LOG);
    PostMessage(m_window.Handle(), WM_ACCOUNT_STATUS, 0, STATUS_CHECK_BUSY);
    return TRUE;
}

LRESULT CEmailPP::OnAccountStatus(WPARAM wParam, LPARAM code)
{
    if (code < 0) {
        DialogService::MessageBox(QString::number(code), QString(), MB_OK);
        return 0;
    }
    if (code <= 100 || code == CEmailAccountPage::STATUS_ALL_ACCOUNTS) {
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
        m_progress->setValue(std::clamp(int(wParam), 0, 100));
        break;
    case STATUS_SETTINGS_CLOSED:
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
    if (m_selectedAccount != -1 && int(account) != m_selectedAccount) {
        UpdateTabImagesAndTexts();
        return;
    }
    QTimer& timer = full ? m_fullRefreshTimer : m_newRowsTimer;
    const int64_t now = Clock::TickMs();
    if (now - m_lastImmediateRefreshMs > DEBOUNCE_MS) {
        m_lastImmediateRefreshMs = now;
        RefreshMessageList(full ? TRUE : FALSE);
        return;
    }
    if (!timer.isActive())
        timer.start();
}

void CEmailPP::OnTimer(int id)
{
    QTimer& timer = id == FULL_REFRESH_TIMER ? m_fullRefreshTimer : m_newRowsTimer;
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

QString CEmailPP::ShortNameOf(int account) const
{
    return account >= 0 && account < m_shortNames.size() ? m_shortNames[account] : QString();
}

void CEmailPP::DestroyTabs()
{
    m_currentPage = nullptr;
    m_pages.clear();
    delete m_sheet;
    m_sheet = nullptr;
}

BOOL CEmailPP::RebuildAccountTabs()
{
    if (m_rebuildTabs && !m_buildingTabs) {
        m_buildingTabs = true;
        const std::vector<EmailAccountSettings> accounts = TheAccountList().Copy();
        m_shortNames.clear();
        for (const EmailAccountSettings& account : accounts)
            m_shortNames << account.sShortName;
        DestroyTabs();
        m_sheet = new CResizableSheetNonModal(QString(), m_frame);
        m_sheet->setObjectName(QStringLiteral("AccountSheet"));
        // Rows of tabs, as many as the accounts need, rather than scroll arrows.
        m_sheet->SetMultilineTabs(true);
        m_frame->layout()->addWidget(m_sheet);
        connect(m_sheet->GetTabControl(), &QTabWidget::tabBarDoubleClicked, this,
                [this] { OnSettingsCommand(1505); });
        const QSignalBlocker blocker(m_sheet->GetTabControl());
        auto addPage = [this](int account) {
            auto* page = new CEmailAccountPage(account, &m_messages, m_sheet);
            connect(page, &CEmailAccountPage::AccountStatus, this, [this, page](int code) {
                m_currentPage = page;
                OnAccountPageStatus(code);
            });
            connect(page, &CEmailAccountPage::ListEvent, this, &CEmailPP::OnMessageListEvent);
            connect(page, &CEmailAccountPage::AddSenderToWhiteList, this, [this] {
                int account = 0, index = 0;
                if (m_commands.addSenderToWhiteList && FirstSelected(account, index))
                    m_commands.addSenderToWhiteList(m_messages.lists[size_t(account)][size_t(index)]);
            });
            connect(page, &CEmailAccountPage::AddSenderToAddressBook, this, [this] {
                int account = 0, index = 0;
                if (m_commands.addSenderToAddressBook && FirstSelected(account, index))
                    m_commands.addSenderToAddressBook(m_messages.lists[size_t(account)][size_t(index)]);
            });
            m_sheet->AddPage(page);
            m_pages.push_back(page);
        };
        addPage(-1);
        for (size_t account = 0; account < accounts.size(); ++account) {
            if (!accounts[account].sShortName.isEmpty())
                addPage(int(account));
        }
        m_sheet->GetTabControl()->setCurrentIndex(-1);
        m_sheet->show();
        m_rebuildTabs = false;
        m_buildingTabs = false;
        UpdateTabImagesAndTexts();
        PostMessage(m_window.Handle(), WM_SELECT_LAST_ACCOUNT, 0, 0);
        return TRUE;
    }
    UpdateTabImagesAndTexts();
    return TRUE;
}

void CEmailPP::UpdateTabImagesAndTexts()
{
    if (m_sheet == nullptr)
        return;
    const bool onlyNew = MainInt(QStringLiteral("_Setup_Email_TRAY_ICON_SHOW_ONLY_NEW"), 1) != 0;
    const std::vector<EmailAccountSettings> accounts = TheAccountList().Copy();
    std::vector<int> totals(EMAILDATA::kLists, 0), reads(EMAILDATA::kLists, 0);
    {
        std::lock_guard<CCriticalSection> lock(m_messages.Lock());
        for (int account = 0; account < EMAILDATA::kLists; ++account) {
            const auto& list = m_messages.lists[size_t(account)];
            totals[size_t(account)] = int(list.size());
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
            QString text = LangLine(1265);
            if (total > 0)
                text = QStringLiteral("%1  %2%3 / %4%5")
                           .arg(text, LangLine(146).toLower(), QString::number(std::max(0, total - read)),
                                LangLine(147).toLower(), QString::number(total));
            tabs->setTabText(int(tab), text);
            continue;
        }
        const int count = totals[size_t(account)];
        const int unread = std::max(0, count - reads[size_t(account)]);
        const QString name = ShortNameOf(account);
        tabs->setTabText(int(tab), count > 0 ? QStringLiteral("%1  %2/%3").arg(name).arg(unread).arg(count) : name);
        if (size_t(account) < accounts.size()) {
            const EmailAccountSettings& settings = accounts[size_t(account)];
            m_accountIcons[size_t(account)].SetIcon(MakeNumberIcon(settings.crColorOfBacground, settings.crColorOfText,
                                                                   onlyNew ? unread : count));
            tabs->setTabIcon(int(tab), QIcon(QPixmap::fromImage(GetIconImage(m_accountIcons[size_t(account)].GetIcon()))));
        }
    }
}

CEmailAccountPage* CEmailPP::PageOfTab(int tab) const
{
    return tab >= 0 && size_t(tab) < m_pages.size() ? m_pages[size_t(tab)] : nullptr;
}

CListCtrlViewRich* CEmailPP::CurrentList() const
{
    return m_currentPage.isNull() ? nullptr : m_currentPage->List();
}

void CEmailPP::OnAccountPageStatus(int code)
{
    OnAccountStatus(0, code);
}

ListItemModel::NewRow CEmailPP::MessageRow(const CEmailAccountPage* page, const MAILDETAILS& record, int account,
                                          int index, bool inlineAttachments, int dateType) const
{
    ListItemModel::NewRow row;
    row.image = GetMessageStateImage(record);
    row.data = MakeMessageRowKey(account, index);
    row.texts.resize(size_t(page->List()->GetColumnCount()));
    auto set = [&](int optional, const QString& text) {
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
    if (record.nAttachments == -1)
        set(6, QStringLiteral("?"));
    else
        set(6, QString::number(inlineAttachments ? (uint32_t(record.nAttachments) >> 16) : (record.nAttachments & 0xFFFF)));
    if (page->ColumnOf(7) >= 0)
        set(7, FormatMessageDate(record.sDateText, record.dtDate, dateType));
    set(8, QString::number(record.nRating));
    return row;
}

void CEmailPP::RefreshMessageList(BOOL full)
{
    m_fullRefreshTimer.stop();
    CListCtrlViewRich* list = CurrentList();
    if (list == nullptr)
        return;
    ++m_refreshCount;
    const bool inlineAttachments = MainInt(QStringLiteral("Tweak_ShowInlineAttachments"), 0) != 0;
    const int dateType = MainInt(QStringLiteral("Tweak_EMAIL_SHOW_DATE_TYPE"), 0);
    const int rowsBefore = list->GetItemCount();
    list->setUpdatesEnabled(false);
    {
        std::lock_guard<CCriticalSection> lock(m_messages.Lock());
        if (m_selectedAccount == -1 || full)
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
            if (size_t(list->GetItemCount()) > records.size())
                list->DeleteAllItemsFast();
            for (size_t index = size_t(list->GetItemCount()); index < records.size(); ++index)
                rows.push_back(MessageRow(m_currentPage, records[index], m_selectedAccount, int(index), inlineAttachments,
                                          dateType));
        }
        list->Model()->AppendRows(std::move(rows));
    }
    UpdateTabImagesAndTexts();
    list->setUpdatesEnabled(true);
    if (list->GetItemCount() != rowsBefore || full)
        list->RestoreSort(1, 1);
    list->viewport()->update();
    PostMessage(m_window.Handle(), WM_UPDATE_MAIL_BUTTONS, 0, 0);
    const int rowHeight = std::max(1, list->verticalHeader()->defaultSectionSize());
    const int rowsPerPage = list->viewport()->height() / rowHeight;
    const bool fitChanged = m_rowsPerPageAtLastRefresh >= 0 &&
                            ((rowsBefore <= rowsPerPage) != (list->GetItemCount() <= rowsPerPage));
    m_rowsPerPageAtLastRefresh = rowsPerPage;
    if ((fitChanged || std::abs(list->GetItemCount() - rowsPerPage) <= 2) &&
        IsAutoSizeOn(CEmailAccountPage::AutoSizeValueName(m_selectedAccount)))
        list->FitColumnsToWidth();
}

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
    if (button->text() == text)
        return;
    button->setText(text);
    button->setToolTip(tip);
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
    bool busy = false;
    if (m_selectedAccount >= 0) {
        EmailAccountSettings settings;
        busy = TheAccountList().GetAccount(m_selectedAccount, settings) && settings.bBusy;
    }
    for (int id : {1052, 1056, 1058})
        m_buttons[id]->setEnabled(selected == 1);
    for (int id : {1054, 1459})
        m_buttons[id]->setEnabled(selected >= 1 && !busy);
}

void CEmailPP::OnCheckNow()
{
    if (m_messages.bCheckRunning.load()) {
        StopMailCheck();
        return;
    }
    UpdateAccountCaptions();
    if (m_selectedAccount == -1) {
        TheAccountList().ClearLastCheckTimes();
        const std::vector<EmailAccountSettings> accounts = TheAccountList().Copy();
        if (std::none_of(accounts.begin(), accounts.end(), [](const EmailAccountSettings& a) { return a.bEnable != 0; })) {
            MessageBoxRequest request;
            request.text = LangLine(1256);
            request.caption = LangLine(23);
            request.type = MB_OK | MB_ICONWARNING;
            request.dontShowText = LangLine(427);
            request.dontShowKey = QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY);
            request.dontShowValue = QStringLiteral("Email_enable_at_least_one");
            DialogService::MessageBox(request);
            OnSelectAccounts();
            return;
        }
        m_messages.nCheckRequest = 0;
    } else {
        m_messages.nCheckRequest = m_selectedAccount + 1;
    }
    UpdateCheckButton();
}

void CEmailPP::StopMailCheck()
{
    if (!m_messages.bCheckRunning.load())
        return;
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
        const int id = watched->objectName().toInt(&numbered);
        if (numbered)
            OnSettingsCommand(id);
    }
    return CResizablePage::eventFilter(watched, event);
}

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
    if (m_sheet != nullptr)
        WriteRegInt(u"LastSelEmailAccount_inview", m_sheet->GetActiveIndex(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void CEmailPP::OnSelectLastAccount()
{
    if (m_sheet == nullptr)
        return;
    int tab = MainInt(QStringLiteral("LastSelEmailAccount_inview"), 0);
    if (tab < 0 || tab >= m_sheet->GetPageCount())
        tab = 0;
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
    if (MainInt(QStringLiteral("_Setup_Email_More_settings_DONT_USE_OUTLOOK_TO_SEND"), 1) != 0) {
        if (m_commands.reply)
            m_commands.reply(account, index, replyAll != FALSE);
        return;
    }
    QString address, subject;
    {
        std::lock_guard<CCriticalSection> lock(m_messages.Lock());
        const MAILDETAILS& record = m_messages.lists[size_t(account)][size_t(index)];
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
    int account = 0, index = 0;
    if (!FirstSelected(account, index)) {
        m_commands.newFilter(nullptr);
        return;
    }
    MAILDETAILS copy;
    {
        std::lock_guard<CCriticalSection> lock(m_messages.Lock());
        copy = m_messages.lists[size_t(account)][size_t(index)];
    }
    m_commands.newFilter(&copy);
}

void CEmailPP::OnDeleteMessages()
{
    const std::vector<LPARAM> keys = SelectedKeys();
    if (keys.empty())
        return;
    MessageBoxRequest request;
    request.text = LangLine(351);
    request.type = MB_YESNO | MB_ICONQUESTION;
    if (DialogService::MessageBox(request) != IDYES)
        return;
    const bool keepCopy = MainInt(QStringLiteral("_Keep_copy_of_deleted_messages"), 0) != 0;
    if (m_commands.deleteOnServer)
        m_commands.deleteOnServer(keys, keepCopy);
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
    const QString autoSizeValue = CEmailAccountPage::AutoSizeValueName(m_selectedAccount);
    QAction* autoSize = menu.addAction(LangLine(235));
    autoSize->setCheckable(true);
    autoSize->setChecked(IsAutoSizeOn(autoSizeValue));
    QPushButton* more = m_buttons[1051];
    QAction* chosen = menu.exec(more->mapToGlobal(QPoint(0, more->height())));
    CListCtrlViewRich* list = CurrentList();
    if (chosen == reader) {
        LaunchExternalMailReader(this, m_commands.openSettings);
    } else if (chosen == statistics) {
        ShowStatistics();
    } else if (chosen == defaultSizes && list != nullptr) {
        ResetColumnSizes(list);
    } else if (chosen == autoSize && list != nullptr) {
        ToggleAutoSize(list, autoSizeValue, [list] { list->FitColumnsToWidth(); });
    } else if (const int id = EmailColumnsMenuId(chosen); id >= 0) {
        ToggleEmailColumn(id);
        m_rebuildTabs = true;
        RebuildAccountTabs();
    }
}

void CEmailPP::ShowStatistics()
{
    CEmailStat dialog(m_messages, TheAccountList().GetCount(), this);
    dialog.exec();
}

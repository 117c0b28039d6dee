#include "plugins/calendar/plugin/CAlarmDlg.h"

#include "plugins/calendar/plugin/AlarmForwarding.h"
#include "plugins/calendar/plugin/CComplexCalendar.h"

#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarValues.h"
#include "plugins/calendar/dialogs/CSpinButtonCtrl.h"
#include "plugins/calendar/dialogs/DigitsOnly.h"
#include "plugins/calendar/dialogs/NamedControl.h"
#include "plugins/calendar/views/CCalendarWnd.h"

#include "foundation/BCTitleMenu.h"
#include "foundation/CMsAgent.h"
#include "foundation/CMsAgentSink.h"
#include "foundation/HostLanguageText.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "platform/COleDateTime.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>

namespace {
constexpr int kLangEvent = 2087;
constexpr int kLangAlarmInformation = 2059;
constexpr int kLangAlarm = 2088;
constexpr int kLangAlarms = 2089;
constexpr int kLangAskAcknowledgeAll = 2090;
constexpr int kLangRestore = 55;
constexpr int kLangHide = 56;
constexpr int kLangAcknowledgeAll = 2055;
constexpr int kLangGreeting = 1219;
constexpr int kLangReminders = 1220;
constexpr int kSnoozeUnitLines[] = {1950, 1951, 1952};
constexpr int kMinutesPerUnit[] = {1, 60, 1440};
const QString kSnoozeError = QStringLiteral("#61719 Enter value from 1 to 9999");

int MainInt(LPCWSTR name)
{
    return ReadRegInt(name, 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

QPixmap MenuBitmap(UINT id)
{
    return QPixmap(QStringLiteral(":/calvoro/BITMAP/%1").arg(id));
}
} // namespace

int CAlarmDlg::s_nSnoozeType = 0;
DWORD CAlarmDlg::s_dwDefaultSnoozeTime = 60;

CAlarmDlg::CAlarmDlg(HWND answerWindow, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_answerWindow(answerWindow)
{
    m_window.SetObject(this);
    setObjectName(QStringLiteral("513"));
    setWindowTitle(QStringLiteral("$2088 Alarm"));
    m_warningIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    m_alarmIcon = QIcon(QStringLiteral(":/Calendar.dll/ICON/8008"));
    setWindowIcon(m_warningIcon);

    m_list = NamedControl<CListCtrlExtra>(idList, this);
    m_list->InsertColumn(0, HostLanguageText::Get(kLangEvent), CListCtrlExtra::LVCFMT_LEFT, 70);
    m_list->InsertColumn(1, HostLanguageText::Get(kLangAlarmInformation), CListCtrlExtra::LVCFMT_RIGHT, 150);
    m_list->SetSingleSelection(true);
    m_list->InitPersistence(QStringLiteral("_LIST_CTRL_ALARMS"), QString::fromUtf16(CALENDAR_KEY), TRUE, TRUE);
    m_title = NamedControl<QLabel>(idTitle, this);
    m_note = NamedControl<QLabel>(idNote, this);
    m_due = NamedControl<QLabel>(idDue, this);
    for (QLabel* label : {m_title, m_note, m_due})
        label->setWordWrap(true);
    m_acknowledge = NamedControl<QPushButton>(idAcknowledge, QStringLiteral("$2054 Acknowledge"), this);
    m_edit = NamedControl<QPushButton>(idEdit, QStringLiteral("$1939 Edit"), this);
    m_snooze = NamedControl<QPushButton>(idSnooze, QStringLiteral("$2056 Snooze"), this);
    m_snoozeValue = NamedControl<QLineEdit>(idSnoozeValue, this);
    AcceptDigitsOnly(m_snoozeValue, 4);
    m_snoozeValue->setAlignment(Qt::AlignRight);
    auto* spin = NamedControl<CSpinButtonCtrl>(idSnoozeSpin, m_snoozeValue, 1, kMaxSnooze, this);
    m_snoozeUnit = NamedControl<QComboBox>(idSnoozeUnit, this);
    for (size_t unit = 0; unit < std::size(kSnoozeUnitLines); ++unit)
        m_snoozeUnit->addItem(HostLanguageText::Get(kSnoozeUnitLines[unit]));
    m_acknowledgeAll = NamedControl<QPushButton>(idAcknowledgeAll, QStringLiteral("$2055 Acknowledge All Alarms"), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_list, 0, 0, 1, 5);
    layout->addWidget(m_title, 1, 0, 1, 5);
    layout->addWidget(m_note, 2, 0, 1, 5);
    layout->addWidget(m_due, 3, 0, 1, 5);
    layout->addWidget(m_acknowledge, 4, 0);
    layout->addWidget(m_edit, 4, 1);
    auto* snoozeRow = new QHBoxLayout;
    snoozeRow->addWidget(m_snooze);
    snoozeRow->addWidget(m_snoozeValue);
    snoozeRow->addWidget(spin);
    snoozeRow->addWidget(m_snoozeUnit);
    layout->addLayout(snoozeRow, 4, 2, 1, 3);
    layout->addWidget(m_acknowledgeAll, 5, 0, 1, 5);
    layout->setRowStretch(0, 1);
    resize(420, 320);

    m_snoozeUnit->setCurrentIndex(std::clamp(s_nSnoozeType, 0, 2));
    m_snoozeValue->setText(QString::number(s_dwDefaultSnoozeTime / DWORD(kMinutesPerUnit[m_snoozeUnit->currentIndex()])));

    connect(m_acknowledge, &QPushButton::clicked, this, [this] { Acknowledge(); });
    connect(m_acknowledgeAll, &QPushButton::clicked, this, [this] { AcknowledgeAll(); });
    connect(m_snooze, &QPushButton::clicked, this, [this] { Snooze(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateDetails(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] {
        UpdateDetails();
        Edit();
    });
    connect(&m_animation, &QTimer::timeout, this, [this] { AnimateTray(); });
    HostLanguageText::TranslateWindow(this);
    UpdateDetails();
}

CAlarmDlg::~CAlarmDlg() = default;

CAlarmEvent* CAlarmDlg::RowRecord(int index) const
{
    if (index < 0 || index >= RowCount())
        return nullptr;
    // Looked up by identity each time: the record may have been deleted meanwhile.
    return CAlarmEventHolder::Instance().FindEvent(m_rows[size_t(index)].record);
}

int CAlarmDlg::SelectedRow() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CAlarmDlg::SelectRow(int row)
{
    m_list->selectRow(row);
    m_list->setCurrentIndex(m_list->model()->index(row, 0));
    UpdateDetails();
}

void CAlarmDlg::Refresh()
{
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    std::vector<DueAlarmRow> rows = CollectDueAlarms(store, COleDateTime::GetCurrentTime().m_dt);
    const bool changed = DueRowsChanged(m_rows, rows, store);
    if (changed) {
        m_rows = std::move(rows);
        RebuildList();
    }
    if (m_rows.empty()) {
        hide();
        RemoveTrayIcon();
        return;
    }
    ShowTrayIcon(changed);
}

void CAlarmDlg::RebuildList()
{
    m_list->DeleteAllItemsFast();
    for (int i = 0; i < RowCount(); ++i) {
        const int row = m_list->InsertItem(i, m_rows[size_t(i)].title);
        m_list->SetItemText(row, 1, m_rows[size_t(i)].dueText);
        m_list->SetItemData(row, LPARAM(i + 1));
    }
    ForwardRows();
    setWindowTitle(QStringLiteral("%1 %2").arg(RowCount()).arg(HostLanguageText::Get(RowCount() == 1 ? kLangAlarm : kLangAlarms)));
    if (RowCount() > 0)
        SelectRow(0);
    else
        UpdateDetails();
    if (!m_list->RestoreColumnWidths())
        m_list->SetColumnProportions({70, 150}, CListCtrlExtra::NO_FIXED_COLUMN);
}

void CAlarmDlg::ForwardRows()
{
    if (AlarmForwarding::HostWindow() == 0)
        return;
    for (int i = 0; i < RowCount(); ++i) {
        CAlarmEvent* record = RowRecord(i);
        if (record != nullptr && AlarmForwarding::IsWanted(*record))
            AlarmForwarding::Forward(*record, m_rows[size_t(i)].dueText, m_answerWindow, Handle());
    }
}

void CAlarmDlg::UpdateDetails()
{
    const int row = SelectedRow();
    const CAlarmEvent* record = RowRecord(row);
    for (QPushButton* button : {m_acknowledge, m_edit, m_snooze})
        button->setEnabled(record != nullptr);
    m_title->setText(record != nullptr ? record->m_strTitle : QString());
    m_note->setText(record != nullptr ? record->m_strNote : QString());
    m_due->setText(record != nullptr ? QString(m_rows[size_t(row)].dueText).replace(QLatin1Char(','), QStringLiteral("\r\n"))
                                     : QString());
}

void CAlarmDlg::ShowTrayIcon(bool rowsChanged)
{
    if (!m_tray) {
        m_tray = std::make_unique<QSystemTrayIcon>(m_warningIcon);
        connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                PostMessage(Handle(), WM_TRAY_NOTIFY, 0, WM_LBUTTONDOWN);
            else if (reason == QSystemTrayIcon::Context)
                PostMessage(Handle(), WM_TRAY_NOTIFY, 0, WM_RBUTTONDOWN);
        });
        m_animation.start(ANIMATION_MS);
    }
    m_tray->show();
    if (!rowsChanged)
        return;
    m_tray->setToolTip(windowTitle());
    m_balloonText = windowTitle();
    ++m_nBalloons;
    m_tray->showMessage(windowTitle(), windowTitle(), QSystemTrayIcon::Warning, BALLOON_MS);
    if (isHidden())
        Announce();
}

void CAlarmDlg::RemoveTrayIcon()
{
    m_animation.stop();
    m_tray.reset();
    m_balloonText.clear();
}

void CAlarmDlg::AnimateTray()
{
    if (!m_tray)
        return;
    m_animationPhase = !m_animationPhase;
    m_tray->setIcon(m_animationPhase ? m_alarmIcon : m_warningIcon);
}

void CAlarmDlg::Announce()
{
    if (MainInt(u"_MICROSOFT_AGENT_CHARACTERS_USE_NOTIFY_ABOUT_NEW_REMINDERS") == 0)
        return;
    if (!m_agent) {
        m_agent = std::make_unique<CMsAgent>(TRUE);
        m_agent->SetNotifyWindow(Handle(), WM_AGENT_NOTIFY);
    }
    m_agent->Play(QStringLiteral("GetAttention"));
    m_speakRequest = m_agent->Speak(QString::fromUtf16(GetAgentPhrase((Clock::NowSeconds() % 2) != 0 ? kLangReminders : kLangGreeting)));
}

void CAlarmDlg::OnAgentNotify(long requestId, LPARAM record)
{
    delete reinterpret_cast<MSAGENT_REQUEST_DONE*>(record);
    if (!m_agent)
        return;
    if (!m_tray && m_hideRequest == -1) {
        m_agent->StopAll(-1);
        m_hideRequest = m_agent->Hide(FALSE);
    } else if (requestId == m_hideRequest) {
        m_agent.reset();
        m_speakRequest = -1;
        m_hideRequest = -1;
    } else if (requestId == m_speakRequest) {
        m_hideRequest = m_agent->Hide(FALSE);
    }
}

bool CAlarmDlg::HostAllows() const
{
    const HWND host = AlarmForwarding::HostWindow();
    return host != 0 && SendMessage(host, WM_ASK_APP_PASSWORD, WPARAM(Handle()), 0) == 1;
}

void CAlarmDlg::SaveAndRearm()
{
    if (CComplexCalendar* main = CComplexCalendar::Instance())
        main->SaveSettings(FALSE);
    else
        Refresh();
}

void CAlarmDlg::Acknowledge()
{
    CAlarmEvent* record = RowRecord(SelectedRow());
    if (record == nullptr)
        return;
    record->AcknowledgeAlarms();
    SaveAndRearm();
}

void CAlarmDlg::AcknowledgeAll()
{
    if (DialogService::MessageBox(HostLanguageText::Get(kLangAskAcknowledgeAll), windowTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    for (int i = 0; i < RowCount(); ++i)
        if (CAlarmEvent* record = RowRecord(i))
            record->AcknowledgeAlarms();
    SaveAndRearm();
}

void CAlarmDlg::Snooze()
{
    CAlarmEvent* record = RowRecord(SelectedRow());
    if (record == nullptr)
        return;
    bool number = false;
    const int value = m_snoozeValue->text().toInt(&number);
    if (!number || value <= 0) {
        QString text = HostLanguageText::TranslateText(kSnoozeError);
        if (text.isEmpty())
            text = kSnoozeError.mid(kSnoozeError.indexOf(QLatin1Char(' ')) + 1);
        DialogService::MessageBox(text, windowTitle(), MB_OK | MB_ICONERROR);
        m_snoozeValue->setFocus();
        return;
    }
    const int unit = std::clamp(m_snoozeUnit->currentIndex(), 0, 2);
    const DWORD minutes = DWORD(value) * DWORD(kMinutesPerUnit[unit]);
    s_nSnoozeType = unit;
    s_dwDefaultSnoozeTime = minutes;
    const DATE now = COleDateTime::GetCurrentTime().m_dt;
    record->m_dtAlarmSnoozed = now + double(minutes) / 1440.0;
    record->m_dtSnoozeSet = now;
    // The record's due alarms stay pending behind the snooze and come back when it ends.
    record->AcknowledgeAlarms();
    SaveAndRearm();
}

void CAlarmDlg::Edit()
{
    CAlarmEvent* record = RowRecord(SelectedRow());
    CComplexCalendar* main = CComplexCalendar::Instance();
    if (record == nullptr || main == nullptr || main->ActiveView() == nullptr)
        return;
    main->ActiveView()->EditEvent(record);
}

void CAlarmDlg::OnTrayNotify(UINT mouseMessage)
{
    if (mouseMessage == WM_LBUTTONDOWN) {
        if (isVisible())
            MinimizeToTray();
        else if (HostAllows())
            RestoreFromTray();
    } else if (mouseMessage == WM_RBUTTONDOWN) {
        BCTitleMenu menu(QString(), QString(), 0, 0, this);
        BuildTrayMenu(menu);
        const QPoint at = QCursor::pos();
        const UINT command = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x(), at.y(), Handle());
        RunTrayCommand(command);
    }
}

QString CAlarmDlg::TrayMenuTitle() const
{
    return QStringLiteral("Calvoro: ") + windowTitle();
}

void CAlarmDlg::BuildTrayMenu(BCTitleMenu& managed) const
{
    managed.SetTitle(TrayMenuTitle());
    managed.AppendBitmapItemW(MF_STRING | (isVisible() ? MF_GRAYED : 0), ID_RESTORE, HostLanguageText::Get(kLangRestore), MenuBitmap(304), TRUE);
    managed.AppendBitmapItemW(MF_STRING | (isVisible() ? 0 : MF_GRAYED), ID_HIDE, HostLanguageText::Get(kLangHide), MenuBitmap(305), TRUE);
    managed.AppendItemW(MF_SEPARATOR, 0, QString(), {}, TRUE);
    managed.AppendItemW(MF_STRING, ID_ACKNOWLEDGE_ALL, HostLanguageText::Get(kLangAcknowledgeAll), {}, TRUE);
}

void CAlarmDlg::RunTrayCommand(UINT command)
{
    switch (command) {
    case ID_RESTORE:
        if (HostAllows())
            RestoreFromTray();
        break;
    case ID_HIDE:
        MinimizeToTray();
        break;
    case ID_ACKNOWLEDGE_ALL:
        if (HostAllows())
            AcknowledgeAll();
        break;
    default:
        break;
    }
}

void CAlarmDlg::MinimizeToTray()
{
    hide();
}

void CAlarmDlg::RestoreFromTray()
{
    show();
    raise();
    activateWindow();
}

void CAlarmDlg::reject()
{
    MinimizeToTray();
}

void CAlarmDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    MinimizeToTray();
}

LRESULT CAlarmDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TRAY_NOTIFY)
        OnTrayNotify(UINT(lParam));
    else if (message == WM_AGENT_NOTIFY)
        OnAgentNotify(long(wParam), lParam);
    return 0;
}

/*
 * Builds one tab's message list, with its columns, state icons and sorting, and turns keys, clicks
 * and activation into signals. A row carries only a key made of account and index; the comparison
 * functions look the record up in the shared EMAILDATA under its lock each time. The SortSource
 * members link a column to its field comparison and are handed to the list by address, so they
 * must live as long as the list can sort. Column layout and auto-size are stored under value names
 * that contain the account number.
 */
#include "mailui/CEmailAccountPage.h"

#include "foundation/IconHandle.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mailui/EmailColumns.h"
#include "mailui/MessageRowKey.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include <mutex>

namespace {

// The position in this array is the image index in the list, so the order matters.
constexpr UINT kStateIcons[] = {8051, 8052, 8053, 8050, 8054, 8055, 8059, 8060};

// Rows whose key names no record compare equal. Each comparison holds the list lock, as
// the worker may add to the lists while the user sorts; the sort stays sound if a record
// goes away in between.
int CompareRecords(LPARAM item1, LPARAM item2, LPARAM sortRecord)
{
    // The list passes its own sort record, whose compareParam holds the address of one of the
    // page's SortSource members.
    const auto* record = reinterpret_cast<const ListSortRecord*>(sortRecord);
    const auto* source = reinterpret_cast<const CEmailAccountPage::SortSource*>(record->compareParam);
    const int account1 = MessageRowAccount(item1), account2 = MessageRowAccount(item2);
    if (account1 >= EMAILDATA::kLists || account2 >= EMAILDATA::kLists)
        return 0;
    std::lock_guard<CCriticalSection> lock(source->messages->Lock());
    const auto& list1 = source->messages->lists[size_t(account1)];
    const auto& list2 = source->messages->lists[size_t(account2)];
    // The cast turns a negative index into a huge one, so the range check below catches it too.
    const size_t index1 = size_t(MessageRowIndex(item1)), index2 = size_t(MessageRowIndex(item2));
    if (index1 >= list1.size() || index2 >= list2.size())
        return 0;
    const int result = source->field(list1[index1], list2[index2]);
    return record->ascending ? result : -result;
}

// Keeps only the sign, as turning a difference into an int would lose fractions: dates six hours
// apart differ by 0.25 and would compare equal.
int Sign(double difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

int BySize(const MAILDETAILS& a, const MAILDETAILS& b)
{
    // Subtracting as double avoids the wraparound that an integer difference could have.
    return Sign(double(a.nSize) - double(b.nSize));
}

// Records without a valid date come before all dated ones in ascending order and are equal among
// themselves, which keeps the order consistent for the sort.
int ByDate(const MAILDETAILS& a, const MAILDETAILS& b)
{
    const bool validA = a.dtDate.GetStatus() == COleDateTime::valid;
    const bool validB = b.dtDate.GetStatus() == COleDateTime::valid;
    if (validA != validB)
        return validA ? 1 : -1;
    if (!validA)
        return 0;
    return Sign(double(a.dtDate) - double(b.dtDate));
}

int ByState(const MAILDETAILS& a, const MAILDETAILS& b)
{
    return Sign(CEmailAccountPage::StateScore(a) - CEmailAccountPage::StateScore(b));
}

std::vector<QPixmap> StateImages()
{
    std::vector<QPixmap> images;
    for (UINT id : kStateIcons) {
        HICON icon = LoadIconResource(id);
        // An icon that fails to load still adds a transparent picture, so the images after it keep
        // their index.
        QPixmap picture(16, 16);
        picture.fill(Qt::transparent);
        if (icon != nullptr) {
            picture = QPixmap::fromImage(GetIconImage(icon).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            DestroyIcon(icon);
        }
        images.push_back(picture);
    }
    return images;
}

} // namespace

CEmailAccountPage::CEmailAccountPage(int account, EMAILDATA* messages, QWidget* parent)
    : CResizablePage(QString(), parent)
    , m_account(account)
    , m_messages(messages)
    , m_list(new CListCtrlViewRich(this))
{
    m_list->setObjectName(QStringLiteral("1044"));
    m_list->SetMessageSource(messages);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    // Images and columns are set up before the stored layout is read, because the restored widths
    // apply to columns that already exist. Without stored widths the default proportions are used.
    m_list->SetImageList(StateImages());
    InsertColumns();
    m_list->InitPersistence(LayoutValueName(account), QString::fromUtf16(CALVORO_MAIN_KEY), TRUE, TRUE);
    m_list->SetColumnProportions(BuildDefaultEmailColumnWidths(false, false), CListCtrlExtra::NO_FIXED_COLUMN);
    if (!m_list->RestoreColumnWidths())
        m_list->ResetColumnWidths();
    if (TheAccountList().GetCount() == 0)
        m_list->SetEmptyText(QStringLiteral("\n\n") + LangLine(559));
    // Both objects are watched because key presses go to the list itself, while mouse events go to
    // its viewport.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QAbstractItemView::clicked, this, [this] { emit ListEvent(EVENT_CLICK); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { emit ListEvent(EVENT_DOUBLE_CLICK); });
}

QString CEmailAccountPage::LayoutValueName(int account)
{
    // The all-accounts tab has account -1 and so stores its layout under "_LIST_CTRL_EMAIL_-1".
    return QStringLiteral("_LIST_CTRL_EMAIL_%1").arg(account);
}

QString CEmailAccountPage::AutoSizeValueName(int account)
{
    return QStringLiteral("_Auto_size_msgList_%1").arg(account);
}

// Each weight is larger than all smaller ones together (100 against 50 + 20 + 10 + 5 + 1 = 86), so
// a higher flag always decides first. An unread spam message scores 50 and a read, replied one
// 101, so unread messages come first in ascending order. A new flag needs a weight that keeps
// this.
int CEmailAccountPage::StateScore(const MAILDETAILS& record)
{
    return (record.bRead ? 100 : 0) + (record.bSpam ? 50 : 0) + (record.bBounced ? 20 : 0) +
           (record.bBounceFailed ? 10 : 0) + (record.bForwarded ? 5 : 0) + (record.bReplied ? 1 : 0);
}

void CEmailAccountPage::InsertColumns()
{
    // Filled before the first InsertColumn, which passes on their addresses.
    m_byState = {m_messages, ByState};
    m_bySize = {m_messages, BySize};
    m_byDate = {m_messages, ByDate};
    m_list->InsertColumn(0, QString(), CListCtrlExtra::LVCFMT_LEFT, 16, -1, CompareRecords,
                         reinterpret_cast<LPARAM>(&m_byState));
    // Shown columns are numbered without gaps from 1, as the state column takes 0. If only 0, 5
    // and 7 are shown they become 1, 2 and 3, so ColumnOf(5) is 2 and ColumnOf(1) is -1. The array
    // has nine places, which EMAIL_COLUMN_COUNT must not exceed.
    m_columnOf.fill(-1);
    int next = 1;
    for (int column = 0; column < EMAIL_COLUMN_COUNT; ++column) {
        if (!IsEmailColumnShown(column))
            continue;
        int format = CListCtrlExtra::LVCFMT_LEFT;
        PFNLVCOMPARE compare = CompareItemsText;
        LPARAM parameter = 0;
        int width = 100;
        // Size and date compare the records' own values instead of the displayed text; column 8
        // compares its text as a number.
        if (column == 5) {
            format = CListCtrlExtra::LVCFMT_RIGHT;
            compare = CompareRecords;
            parameter = reinterpret_cast<LPARAM>(&m_bySize);
        } else if (column == 6) {
            format = CListCtrlExtra::LVCFMT_RIGHT;
        } else if (column == 7) {
            compare = CompareRecords;
            parameter = reinterpret_cast<LPARAM>(&m_byDate);
        } else if (column == 8) {
            format = CListCtrlExtra::LVCFMT_RIGHT;
            compare = CompareItemsNumber;
            width = 20;
        }
        m_list->InsertColumn(next, EmailColumnTitle(column), format, width, -1, compare, parameter);
        m_columnOf[size_t(column)] = next++;
    }
}

BOOL CEmailAccountPage::OnSetActive()
{
    // Account numbers share this code range with the STATUS_ constants, so they must stay below
    // 101 to be told apart.
    emit AccountStatus(m_account < 0 ? STATUS_ALL_ACCOUNTS : m_account);
    return TRUE;
}

// Runs before the list handles the event, so a directly connected receiver of EVENT_KEY still sees
// the selection from before an arrow key moved it. Nothing is consumed here; the base class
// decides that.
bool CEmailAccountPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        emit ListEvent(EVENT_RIGHT_CLICK);
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (key->key() == Qt::Key_Delete)
            emit AccountStatus(STATUS_DELETE_KEY);
        else if (key->key() == Qt::Key_Backspace)
            emit AccountStatus(STATUS_BOUNCE_KEY);
        else if (ctrl && key->key() == Qt::Key_F2)
            emit AddSenderToWhiteList();
        else if (ctrl && key->key() == Qt::Key_F3)
            emit AddSenderToAddressBook();
        // Sent for every key press, after the more specific signal if there was one.
        emit ListEvent(EVENT_KEY);
    }
    return CResizablePage::eventFilter(watched, event);
}

void CEmailAccountPage::resizeEvent(QResizeEvent* event)
{
    CResizablePage::resizeEvent(event);
    // The setting is read on each resize, so a change takes effect without rebuilding the page.
    if (IsAutoSizeOn(AutoSizeValueName(m_account)))
        m_list->FitColumnsToWidth();
}

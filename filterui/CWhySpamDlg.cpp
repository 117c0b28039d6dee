/*
 * Runs the message through the filters again and lists those that match, together with the
 * sender's white-list state. FillRuleList does the main work: it remembers the collection's
 * snapshot, gathers the matches and gives each row an index into m_matches. Edit and Delete go
 * through SelectedFilter, which turns the selected row back into a filter number and refuses when
 * the collection has changed since the fill. The drop-down menu, the white-list button and the two
 * keyboard shortcuts all end in OnSenderCommand, which refreshes the white-list state after a
 * command it knows.
 */
#include "filterui/CWhySpamDlg.h"

#include "filterui/CSetupEmailFiltry.h"
#include "filterui/FilterListRow.h"
#include "foundation/BCMenu.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "foundation/controls/CTrackSelectButton.h"
#include "foundation/controls/ListCompare.h"
#include "mail/filters/CFilterMessageText.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "mail/filters/EvaluateRules.h"
#include "mail/filters/WhiteList.h"
#include "mail/store/CEmailHelperClient.h"
#include "mailui/EmailColumns.h"
#include "mailui/SenderMenu.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/WideText.h"
#include "settings/SettingsWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {
constexpr int kLangAreYouSure = 26;
constexpr int kLangNotListed = 1436;
constexpr int kLangListed = 1437;
constexpr int kWhiteListCategory = 8;
constexpr int kMaxCellText = 2000;
// The main window's command that opens the address book.
constexpr WPARAM kAddressBookCommand = 32992;
// The use-count column keeps 50 pixels: (width << 16) | column.
constexpr DWORD kFixedColumn = (50u << 16) | 4u;
// Kept apart from the settings page's value, so column fitting can be on in one list and off in
// the other.
const QString kAutoSizeValue = QStringLiteral("_Auto_size_why_spam");

// Returns the button it was given, so it can wrap a constructor call. With autoDefault left on, a
// dialog's push buttons react to Enter, and a key press could open the editor or start a deletion.
QPushButton* NamedButton(QPushButton* button, const char* id)
{
    button->setObjectName(QString::fromLatin1(id));
    button->setAutoDefault(false);
    return button;
}

} // namespace

CWhySpamDlg::CWhySpamDlg(const MAILDETAILS& record, QWidget* parent)
    : CResizableDialog(parent), m_record(record), m_list(new CListCtrlExtra(this)), m_icon(new QLabel(this)),
      m_sentence(new QPlainTextEdit(this)), m_whiteList(new CTrackSelectButton(QStringLiteral("$1433 \"White list\""), this))
{
    setWindowTitle(QStringLiteral("$1481 List of mail-filters that matches this message"));
    EnablePlacement(QStringLiteral("POS_WhySpam"));
    QPushButton* edit = NamedButton(new QPushButton(QStringLiteral("$200 Edit selected"), this), "1412");
    QPushButton* remove = NamedButton(new QPushButton(QStringLiteral("$201 Delete selected"), this), "1413");
    QPushButton* close = NamedButton(new QPushButton(QStringLiteral("$52 Cl&ose"), this), "IDCANCEL");
    m_list->setObjectName(QStringLiteral("1044"));
    // SelectedFilter reads just the first selected row, which this makes the only one.
    m_list->SetSingleSelection(true);
    m_icon->setObjectName(QStringLiteral("1464"));
    m_sentence->setObjectName(QStringLiteral("1466"));
    m_sentence->setReadOnly(true);
    m_sentence->setFixedHeight(72);
    m_sentence->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NamedButton(m_whiteList, "3");
    m_whiteList->SetDropDownMessage(WM_COMMAND, 0, ID_SENDER_MENU);

    auto* layout = new QGridLayout(this);
    layout->addWidget(edit, 0, 0);
    layout->addWidget(remove, 0, 1);
    layout->addWidget(close, 0, 2);
    layout->addWidget(m_list, 1, 0, 1, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_icon, 0, Qt::AlignTop);
    bottom->addWidget(m_sentence, 1);
    bottom->addWidget(m_whiteList, 0, Qt::AlignBottom);
    layout->addLayout(bottom, 2, 0, 1, 3);
    layout->setRowStretch(1, 1);
    resize(620, 380);

    connect(edit, &QPushButton::clicked, this, &CWhySpamDlg::EditSelected);
    connect(remove, &QPushButton::clicked, this, &CWhySpamDlg::DeleteSelected);
    connect(close, &QPushButton::clicked, this, &CWhySpamDlg::reject);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &CWhySpamDlg::EditSelected);
    // A plain click goes straight to the white-list settings; the sender menu opens through the
    // separate drop-down signal connected next.
    connect(m_whiteList, &QPushButton::clicked, this, [this] { OnSenderCommand(SENDER_MENU_WHITE_LIST_SETTINGS); });
    connect(m_whiteList, &CTrackSelectButton::DropDownMessage, this, &CWhySpamDlg::ShowSenderMenu);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ShowColumnSizeMenu(m_list, kAutoSizeValue, [this] { FitColumns(); }, m_list->viewport()->mapToGlobal(at));
    });
}

void CWhySpamDlg::OnInitDialog()
{
    m_list->InsertColumn(0, LangLine(185), CListCtrlExtra::LVCFMT_LEFT, 120, -1, CompareItemsText);
    m_list->InsertColumn(1, LangLine(186), CListCtrlExtra::LVCFMT_LEFT, 50, -1, CompareItemsText);
    m_list->InsertColumn(2, LangLine(187), CListCtrlExtra::LVCFMT_LEFT, 50, -1, CompareItemsText);
    m_list->InsertColumn(3, LangLine(202), CListCtrlExtra::LVCFMT_LEFT, 30, -1, CompareItemsText);
    m_list->InsertColumn(4, LangLine(179), CListCtrlExtra::LVCFMT_RIGHT, 50, -1, CompareItemsNumber);
    m_list->InsertColumn(5, LangLine(180), CListCtrlExtra::LVCFMT_RIGHT, 90);
    m_list->InitPersistence(QStringLiteral("_LIST_CTRL_SPAM_FILTERS_WHY_SPAM"), QString::fromUtf16(CALVORO_MAIN_KEY),
                            TRUE, TRUE);
    m_list->SetColumnProportions({120, 50, 50, 30, 50, 90}, kFixedColumn);
    if (!m_list->RestoreColumnWidths())
        m_list->ResetColumnWidths();
    FillRuleList();
}

void CWhySpamDlg::FillRuleList()
{
    m_matches.clear();
    m_list->DeleteAllItemsFast();
    // Taken before the evaluation. A change made while the filters are being matched then leaves
    // m_listedFilters behind the collection, and SelectedFilter notices it; a snapshot taken
    // afterwards would hide that change.
    m_listedFilters = CSpamFilterCollection::Global().GetSnapshot();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EvaluateSizeRules(m_record, m_matches, 0, 0, -1);
    QApplication::restoreOverrideCursor();
    UpdateWhiteListState();
    CSpamFilterCollection& filters = CSpamFilterCollection::Global();
    // Built once for the loop and consulted only for matches numbered 0, which need the extra
    // check below.
    CFilterMessageText text(m_record);
    for (size_t i = 0; i < m_matches.size(); ++i) {
        const FILTER_MATCH& match = m_matches[i];
        CSpamFilter filter;
        // A number the collection no longer has (changed since the evaluation) is skipped.
        if (!filters.GetAt(match.nFilter, filter))
            continue;
        // The general rules report their matches as number 0; such a match belongs to the
        // first filter only when that filter itself matches with that action.
        if (match.nFilter == 0 && (filter.nAction != match.nKind || !text.Matches(filter)))
            continue;
        const std::vector<QString> cells = FilterRowTexts(filter, kMaxCellText);
        const int row = m_list->InsertItem(m_list->GetItemCount(), cells[0]);
        // Stores the index in m_matches, not the filter number. If the matches are numbered 0, 4
        // and 7 and the first is skipped, the rows carry 1 and 2, which SelectedFilter turns into
        // 4 and 7. Sorting moves this value with its row.
        m_list->SetItemData(row, LPARAM(i));
        for (int column = 1; column < int(cells.size()); ++column)
            m_list->SetItemText(row, column, cells[size_t(column)]);
    }
    m_list->RestoreSort(0, 1);
}

void CWhySpamDlg::UpdateWhiteListState()
{
    const QString address = CEmailHelperClient().GetBareAddress(m_record.sFrom);
    // Reset before the check, because this also runs right after a menu command may have added the
    // sender to a list.
    ResetAddressBookCacheTime();
    m_whiteListed = IsSenderWhiteListed(m_record, nullptr, FALSE) != 0;
    const QStyle::StandardPixmap icon = m_whiteListed ? QStyle::SP_MessageBoxInformation : QStyle::SP_MessageBoxWarning;
    m_icon->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    m_sentence->setPlainText(LangLine(m_whiteListed ? kLangListed : kLangNotListed).replace(QStringLiteral("%s"), address));
}

int CWhySpamDlg::SelectedFilter()
{
    // Compares which snapshot object is held, not its contents. Since m_listedFilters keeps the
    // listed one alive, a new snapshot cannot reuse its address and pass for it.
    if (CSpamFilterCollection::Global().GetSnapshot() != m_listedFilters) {
        FillRuleList();
        return -1;
    }
    const QModelIndexList rows = m_list->selectionModel() ? m_list->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty())
        return -1;
    const LPARAM match = m_list->GetItemData(rows.first().row());
    if (match < 0 || size_t(match) >= m_matches.size())
        return -1;
    return m_matches[size_t(match)].nFilter;
}

void CWhySpamDlg::EditSelected()
{
    const int filter = SelectedFilter();
    // The number is tested first, so the editor opens only for a real selection; Cancel returns
    // FALSE and spares a new evaluation.
    if (filter >= 0 && CSetupEmailFiltry::EditSpamFilter(filter, this))
        FillRuleList();
}

void CWhySpamDlg::DeleteSelected()
{
    const int filter = SelectedFilter();
    if (filter < 0)
        return;
    if (DialogService::MessageBox(LangLine(kLangAreYouSure), QString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CSpamFilterCollection::Global().Remove(filter, TRUE);
    // Filters after the removed one have moved down by one number, so the matches are evaluated
    // anew.
    FillRuleList();
}

void CWhySpamDlg::ShowSenderMenu()
{
    BCMenu menu(this);
    BuildSenderMenu(menu, 0, 0, FALSE);
    const QPoint at = m_whiteList->mapToGlobal(QPoint(0, m_whiteList->height()));
    // With TPM_RETURNCMD the choice comes back as the result; a closed menu gives 0, which falls
    // to the default case.
    OnSenderCommand(menu.TrackPopupMenu(TPM_RETURNCMD, at.x(), at.y(), 0));
}

void CWhySpamDlg::OnSenderCommand(UINT command)
{
    switch (command) {
    case SENDER_MENU_WHITE_LIST:
        AddSenderToWhiteList(m_record, this);
        break;
    case SENDER_MENU_ADDRESS_BOOK:
        AddSenderToAddressBook(m_record, this);
        break;
    case SENDER_MENU_WHITE_LIST_SETTINGS:
        OpenSettingsWindow(kWhiteListCategory, this);
        break;
    case SENDER_MENU_PERSONAL_ADDRESS_BOOK:
        SendMessage(HWND(ReadRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER)), WM_COMMAND,
                    kAddressBookCommand, 0);
        break;
    default:
        return;
    }
    // Handled commands can change the sender's state, so the icon and sentence are worked out
    // again; an unknown command has already returned.
    UpdateWhiteListState();
}

void CWhySpamDlg::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must equal Ctrl exactly: Ctrl+Shift+F2 goes on to the base class.
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_F2) {
        OnSenderCommand(SENDER_MENU_WHITE_LIST);
        return;
    }
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_F3) {
        OnSenderCommand(SENDER_MENU_ADDRESS_BOOK);
        return;
    }
    CResizableDialog::keyPressEvent(event);
}

void CWhySpamDlg::resizeEvent(QResizeEvent* event)
{
    CResizableDialog::resizeEvent(event);
    // Waits for the event loop, so the columns are fitted after this resize has been handled.
    QTimer::singleShot(0, this, &CWhySpamDlg::FitColumns);
}

void CWhySpamDlg::FitColumns()
{
    // Fitting is on unless the stored value is 0, as the fallback is 1.
    if (ReadRegInt(Wide(kAutoSizeValue), 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0)
        m_list->FitColumnsToWidth();
}

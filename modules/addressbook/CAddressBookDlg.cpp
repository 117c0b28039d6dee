/*
 * Runs the address book window, either as a plain viewer or as a picker that also fills the To, Cc
 * and Bcc selections of a container. The book and the selections live in ContainerTables under the
 * container id and are looked up again for each command. The constructor builds the controls,
 * OnInitDialog adds the columns and rows, and done() stops the timer and saves the list state.
 * Rows of the entry lists carry book indexes while recipient rows carry positions in a selection,
 * so Fill has to run after the book changes.
 */
#include "modules/addressbook/CAddressBookDlg.h"

#include "foundation/HostLanguageText.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CGradientStatic.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "modules/addressbook/CMissivarApp.h"
#include "modules/addressbook/EntryIcons.h"
#include "platform/DialogService.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <functional>

namespace {
// The template is laid out in dialog units of its 8-point font.
constexpr int kTemplateWidth = 456;
constexpr int kTemplateHeight = 257;
// Integer division drops the fraction: the 456 by 257 units of the template become 684 by 417
// pixels, since 257 * 13 / 8 is 417.625.
int UnitsToX(int units) { return units * 3 / 2; }
int UnitsToY(int units) { return units * 13 / 8; }

// The two weights are both the starting widths of the columns and the proportions given to the
// list in SetUpEntryList.
constexpr int kNameWeight = 186;
constexpr int kSecondColumnWeight = 138;
// The image numbers are positions in the vector built in OnInitDialog, which must keep the group
// icon first.
constexpr int kGroupImage = 0;
constexpr int kContactImage = 1;
constexpr int kBoldWeight = 800;

// Commands of the context menus.
constexpr int kRecipientProperties = 1;
constexpr int kRecipientRemove = 2;
// These values overlap with the recipient commands above. OnContextMenu sends the commands of each
// kind of list to a handler of its own, so the two sets do not meet.
constexpr int kAutoSizeColumns = 1;
constexpr int kDefaultColumnSizes = 2;

// Registry values, one for each entry list. They are read with a default of 1, so automatic sizing
// is on until the user turns it off.
const char16_t kAutoSizeContacts[] = u"_Auto_size_wab_l1";
const char16_t kAutoSizeGroups[] = u"_Auto_size_wab_l2";

QLabel* MakeLabel(const QString& text, const QString& id)
{
    auto* label = new QLabel(text);
    label->setObjectName(id);
    return label;
}

// The number of rows of a list, greyed beside its label.
QLabel* MakeCounter(const QString& id)
{
    QLabel* counter = MakeLabel(QStringLiteral("0"), id);
    counter->setEnabled(false);
    counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return counter;
}

// Takes the first identifier naming the same entry out of the selection.
void RemoveFirst(Selection& selection, const QByteArray& id)
{
    // Only one occurrence goes. A selection may hold an entry twice, because AddToSelection does
    // not look for duplicates, and the second one then stays.
    const auto found = std::find_if(selection.begin(), selection.end(),
                                    [&id](const QByteArray& held) { return CWabSession::SameEntry(held, id); });
    if (found != selection.end())
        selection.erase(found);
}

// The records the check picks, in book order, and their names each on a line of its own.
void Collect(const CWabSession& book, std::vector<QByteArray>& ids, QString& names,
             const std::function<bool(const CWabEntry&)>& picks)
{
    // Both results are emptied first, which lets OnAnalyze use the same two variables for one
    // check after another.
    ids.clear();
    names.clear();
    for (int i = 0; i < book.GetCount(); ++i) {
        const CWabEntry* record = book.GetAt(i);
        if (picks(*record)) {
            ids.push_back(record->m_id);
            names += record->m_name + QStringLiteral("\r\n");
        }
    }
}

QPushButton* MakeButton(const QString& text, const QString& id)
{
    auto* button = new QPushButton(text);
    button->setObjectName(id);
    // A push button in a QDialog is auto-default unless told otherwise and would take the Enter
    // key while focused. With this off, Enter goes to m_ok, the explicit default.
    button->setAutoDefault(false);
    return button;
}

// What OnRefresh keeps of a recipient, so that it can be found again in a reloaded book where its
// id may no longer exist. An entry whose id could not be resolved keeps known at false and is left
// out of the rebuilt selection.
struct RememberedEntry {
    bool known = false;
    QString name;
    QString address;
    int type = 0;
};
} // namespace

// Zero selectors makes the window a viewer. BuildControls depends on that flag, so it must be set
// before the body runs. The lists stay without columns and rows until OnInitDialog.
CAddressBookDlg::CAddressBookDlg(int containerId, int selectors, int selectorFocus, QWidget* owner)
    : CResizableDialog(owner)
    , m_containerId(containerId)
    , m_viewer(selectors == 0)
    , m_selectorFocus(selectorFocus)
{
    setObjectName(QString::number(IDD));
    // A window of its own with a taskbar button, not a box tied to its owner.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Calvoro"));
    setWindowIcon(EntryIcons::ForType(kContactType));
    BuildControls(selectorFocus);
    // The translation is handed the whole window, so the controls have to exist by now.
    HostLanguageText::TranslateWindow(static_cast<QWidget*>(this));
    EnablePlacement(QStringLiteral("POS_WABDlgRect"));
    // The timer is only prepared here. OnInitDialog starts it and done() stops it.
    m_buttonTimer.setInterval(kButtonStateMs);
    connect(&m_buttonTimer, &QTimer::timeout, this, &CAddressBookDlg::UpdateButtonStates);
}

CAddressBookDlg::~CAddressBookDlg() = default;

// Takes its position and size in dialog units. Position and size are rounded separately, so a
// right edge may differ by a pixel from the same edge converted in one piece.
void CAddressBookDlg::Place(QWidget* control, int x, int y, int width, int height)
{
    control->setParent(this);
    control->setGeometry(UnitsToX(x), UnitsToY(y), UnitsToX(width), UnitsToY(height));
}

void CAddressBookDlg::AddAnchor(QWidget* control, int left, int top, int right, int bottom)
{
    // Without a bottom-right anchor the control only moves.
    if (right < 0) {
        right = left;
        bottom = top;
    }
    // The geometry is taken at this moment, so a control has to be placed before it is anchored.
    // The anchors are percentages of the growth of the window, which LayOut adds to this
    // rectangle.
    m_anchors.push_back({control, control->geometry(), left, top, right, bottom});
}

// Creates the controls at their template positions, then anchors them, and only then hides what a
// viewer does not show. Hidden controls still exist, so code that loops over all lists or buttons
// needs no test for the mode.
void CAddressBookDlg::BuildControls(int selectorFocus)
{
    m_caption = new CGradientStatic(QStringLiteral("$1723 Personal address book"));
    m_caption->setObjectName(QStringLiteral("987"));
    Place(m_caption, 7, 5, 418, 14);
    m_icon = MakeLabel(QString(), QStringLiteral("214"));
    m_icon->setPixmap(EntryIcons::ForType(kContactType).pixmap(UnitsToY(14)));
    Place(m_icon, 430, 4, 20, 16);

    m_contactsLabel = MakeLabel(QStringLiteral("$1711 Contacts:"), QStringLiteral("216"));
    Place(m_contactsLabel, 7, 24, 120, 10);
    m_contactsCounter = MakeCounter(QStringLiteral("1016"));
    Place(m_contactsCounter, 187, 24, 40, 10);
    m_groupsLabel = MakeLabel(QStringLiteral("$1712 Groups:"), QStringLiteral("213"));
    Place(m_groupsLabel, 7, 127, 120, 10);
    m_groupsCounter = MakeCounter(QStringLiteral("1017"));
    Place(m_groupsCounter, 187, 127, 40, 10);
    m_recipientsLabel = MakeLabel(QStringLiteral("$1713 Selected recipients:"), QStringLiteral("215"));
    Place(m_recipientsLabel, 289, 24, 160, 10);

    // The object names follow the list index, so the order here must match the order of the list
    // constants.
    const std::array<const char*, kListCount> listIds = {"1000", "1001", "201", "204", "207"};
    for (int i = 0; i < kListCount; ++i) {
        m_lists[size_t(i)] = new CListCtrlExtra;
        m_lists[size_t(i)]->setObjectName(QString::fromLatin1(listIds[size_t(i)]));
    }
    // A viewer has no recipient lists beside the entry lists, so these run on to the right margin:
    // 442 units wide instead of 220.
    const int listRight = m_viewer ? 449 : 227;
    Place(m_lists[kContacts], 7, 35, listRight - 7, 89);
    Place(m_lists[kGroups], 7, 138, listRight - 7, 76);
    Place(m_lists[kTo], 289, 35, 160, 56);
    Place(m_lists[kCc], 289, 96, 160, 57);
    Place(m_lists[kBcc], 289, 158, 160, 56);

    const std::array<const char*, 3> addTexts = {"$1714 To ->", "$1715 Cc ->", "$1716 Bcc ->"};
    const std::array<int, 3> buttonTops = {48, 110, 171};
    for (int i = 0; i < 3; ++i) {
        // The ids are interleaved with those of the recipient lists: i = 1 gives 205 and 206,
        // between the lists 204 and 207.
        m_addButtons[size_t(i)] = MakeButton(QString::fromLatin1(addTexts[size_t(i)]), QString::number(202 + 3 * i));
        m_removeButtons[size_t(i)] = MakeButton(QStringLiteral("$1717 <- Remove"), QString::number(203 + 3 * i));
        Place(m_addButtons[size_t(i)], 233, buttonTops[size_t(i)], 50, 14);
        Place(m_removeButtons[size_t(i)], 233, buttonTops[size_t(i)] + 16, 50, 14);
        connect(m_addButtons[size_t(i)], &QPushButton::clicked, this, [this, i] { AddToSelection(kTo + i); });
        connect(m_removeButtons[size_t(i)], &QPushButton::clicked, this, [this, i] { RemoveFromSelection(kTo + i); });
    }

    // Two rows of four below the entry lists.
    struct ButtonSpec {
        const char* text;
        const char* id;
        int column;
        int row;
    };
    const ButtonSpec buttons[] = {
        {"$1719 New contact", "1004", 0, 0}, {"$1720 New group", "1006", 0, 1},
        {"$1721 P&roperties", "1010", 1, 0}, {"$1353 Delete", "1005", 1, 1},
        {"$1528 Re&fresh", "1009", 2, 0},    {"$1241 More info", "9", 2, 1},
        {"$741 Find", "1011", 3, 0},         {"$1724 Analyze", "1012", 3, 1},
    };
    // A button takes its left anchor from its own column and its right anchor from the next one,
    // so the four columns share the left half of the added width. When the window is 100 pixels
    // wider, column 1 starts 12 pixels further right, ends 25 further right and so grows by 13.
    const int columnAnchors[] = {0, 12, 25, 37, 50};
    std::array<QPushButton*, 8> made{};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        made[i] = MakeButton(QString::fromLatin1(buttons[i].text), QString::fromLatin1(buttons[i].id));
        Place(made[i], 7 + 55 * buttons[i].column, 218 + 17 * buttons[i].row, 53, 14);
        AddAnchor(made[i], columnAnchors[buttons[i].column], 100, columnAnchors[buttons[i].column + 1], 100);
    }
    // The positions in made are those of the table above. Reordering the table means changing
    // these indexes and the connections below as well.
    m_properties = made[2];
    m_delete = made[3];
    made[5]->setEnabled(false);
    connect(made[0], &QPushButton::clicked, this, [this] { OnNewEntry(false); });
    connect(made[1], &QPushButton::clicked, this, [this] { OnNewEntry(true); });
    connect(m_properties, &QPushButton::clicked, this, &CAddressBookDlg::OnProperties);
    connect(m_delete, &QPushButton::clicked, this, &CAddressBookDlg::OnDelete);
    connect(made[4], &QPushButton::clicked, this, &CAddressBookDlg::OnRefresh);
    connect(made[6], &QPushButton::clicked, this, &CAddressBookDlg::OnFind);
    connect(made[7], &QPushButton::clicked, this, &CAddressBookDlg::OnAnalyze);

    m_ok = MakeButton(m_viewer ? QStringLiteral("$52 Cl&ose") : QStringLiteral("$50 OK"), QStringLiteral("1"));
    m_ok->setDefault(true);
    Place(m_ok, 396, 235, 53, 14);
    connect(m_ok, &QPushButton::clicked, this, &CAddressBookDlg::accept);

    AddAnchor(m_ok, 50, 100, 100, 100);
    const int listRightAnchor = m_viewer ? 100 : 50;
    AddAnchor(m_lists[kContacts], 0, 0, listRightAnchor, 50);
    AddAnchor(m_lists[kGroups], 0, 50, listRightAnchor, 100);
    // Neighbouring lists share an anchor, which keeps the gap between them constant. With 100
    // pixels of added height, To grows by 33, Cc moves down 33 and grows by 33, and Bcc moves down
    // 66 and grows by 34.
    AddAnchor(m_lists[kTo], 50, 0, 100, 33);
    AddAnchor(m_lists[kCc], 50, 33, 100, 66);
    AddAnchor(m_lists[kBcc], 50, 66, 100, 100);
    // Each value is about the middle of the share of height its recipient list gets, so a pair of
    // buttons stays beside its list. With no right anchor given, the buttons move but keep their
    // size.
    const std::array<int, 3> buttonAnchors = {17, 50, 84};
    for (int i = 0; i < 3; ++i) {
        AddAnchor(m_addButtons[size_t(i)], 50, buttonAnchors[size_t(i)]);
        AddAnchor(m_removeButtons[size_t(i)], 50, buttonAnchors[size_t(i)]);
    }
    // The contacts label is given no anchor, as it stays in the top left corner at any size.
    AddAnchor(m_groupsLabel, 0, 50);
    AddAnchor(m_recipientsLabel, 50, 0, 100, 0);
    AddAnchor(m_icon, 100, 0);
    AddAnchor(m_caption, 0, 0, 100, 0);
    AddAnchor(m_contactsCounter, 50, 0);
    AddAnchor(m_groupsCounter, 50, 50);

    // A widget hidden explicitly stays hidden when its parent is shown, so this holds although the
    // window itself is not visible yet.
    if (m_viewer) {
        for (QWidget* hidden : {static_cast<QWidget*>(m_recipientsLabel), static_cast<QWidget*>(m_contactsCounter),
                                static_cast<QWidget*>(m_groupsCounter)})
            hidden->hide();
        for (int i = 0; i < 3; ++i) {
            m_addButtons[size_t(i)]->hide();
            m_removeButtons[size_t(i)]->hide();
            m_lists[size_t(kTo + i)]->hide();
        }
    }

    QFont bold = m_addButtons[0]->font();
    bold.setWeight(QFont::Weight(kBoldWeight));
    // For a focus of 0, 1 or 2 the bold button is the one for the field that a double click in an
    // entry list fills.
    m_addButtons[size_t(selectorFocus == 0 ? 0 : selectorFocus == 1 ? 1 : 2)]->setFont(bold);
    for (QLabel* label : {m_groupsLabel, m_recipientsLabel, m_contactsLabel})
        label->setFont(bold);

    // The size at which the anchors add nothing. It is set before the window is resized because
    // LayOut subtracts it, and as the minimum size it keeps the growth from becoming negative.
    m_baseSize = QSize(UnitsToX(kTemplateWidth), UnitsToY(kTemplateHeight));
    setMinimumSize(m_baseSize);
    resize(m_baseSize);
}

// The columns go in before persistence is set up, so that a stored order and sort have columns to
// apply to.
void CAddressBookDlg::SetUpEntryList(CListCtrlExtra* list, const QString& persistenceName, int secondColumnLine,
                                     const QString& secondColumnText)
{
    list->InsertColumn(0, CMissivarApp::LineText(1737, QStringLiteral("Name:")), CListCtrlExtra::LVCFMT_LEFT,
                       kNameWeight, -1, CompareItemsText);
    list->InsertColumn(1, CMissivarApp::LineText(secondColumnLine, secondColumnText), CListCtrlExtra::LVCFMT_LEFT,
                       kSecondColumnWeight, -1, CompareItemsText);
    // The order and the sort are kept; the widths follow the list's width instead.
    list->InitPersistence(persistenceName, QString::fromUtf16(CALVORO_MAIN_KEY), TRUE, FALSE);
    list->SetColumnProportions({kNameWeight, kSecondColumnWeight}, CListCtrlExtra::NO_FIXED_COLUMN);
}

// Prepares the lists in the order they depend on: columns first, then images and signals, then the
// active list, and the rows last.
void CAddressBookDlg::OnInitDialog()
{
    SetUpEntryList(m_lists[kContacts], QStringLiteral("_LIST_CTRL_WAB_LIST"), 1419, QStringLiteral("E-mail:"));
    SetUpEntryList(m_lists[kGroups], QStringLiteral("_LIST_CTRL_GR_WAB_LIST"), 1738, QStringLiteral("Members:"));
    const std::vector<QPixmap> images = {EntryIcons::ForType(kGroupType).pixmap(16),
                                         EntryIcons::ForType(kContactType).pixmap(16)};
    for (int i = 0; i < kListCount; ++i) {
        CListCtrlExtra* list = m_lists[size_t(i)];
        list->SetImageList(images);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // This is how focus changes in the lists reach eventFilter, which keeps the active list
        // and the button states up to date.
        list->installEventFilter(this);
        connect(list, &QAbstractItemView::doubleClicked, this, [this, i] { OnDoubleClick(i); });
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, i](const QPoint& position) { OnContextMenu(i, position); });
        // A recipient list has one column without a header. Its width follows the viewport through
        // SizeRecipientColumns.
        if (i >= kTo) {
            list->InsertColumn(0, QString(), CListCtrlExtra::LVCFMT_LEFT, list->viewport()->width());
            list->horizontalHeader()->hide();
        }
    }
    m_active = m_lists[kContacts];
    SetActiveList(m_active);
    Fill();
    m_buttonTimer.start();
}

// A container without a book gives 0 at once and the window is not run.
int CAddressBookDlg::DoModal()
{
    if (!Book())
        return 0;
    return CResizableDialog::DoModal();
}

// QDialog sends both accept() and reject() through here, so the timer stops and the layout is
// saved whichever way the window closes. The recipient lists have no persistence set up, so only
// the entry lists are saved.
void CAddressBookDlg::done(int result)
{
    m_buttonTimer.stop();
    m_lists[kContacts]->SaveState();
    m_lists[kGroups]->SaveState();
    CResizableDialog::done(result);
}

// Looked up on each call rather than kept in a member, because OnRefresh puts another book in its
// place. A pointer from here must not be used after that exchange.
CWabSession* CAddressBookDlg::Book() const
{
    return ContainerTables::Instance().Book(m_containerId);
}

// Gives a reference to the stored selection itself, so a change made through it needs no writing
// back. An index other than kCc or kBcc gives the To selection.
Selection& CAddressBookDlg::SelectionOf(int list) const
{
    const AddressField field = list == kCc ? AddressField::Cc : list == kBcc ? AddressField::Bcc : AddressField::To;
    return ContainerTables::Instance().SelectionOf(m_containerId, field);
}

// Works from the template rectangles and not from the current ones, so rounding does not build up
// over many resizes. In a picker 100 pixels wider than the base, the right edge of the contacts
// list and the left edge of the To list both move by 50, which keeps the gap for the buttons.
void CAddressBookDlg::LayOut()
{
    const int dx = width() - m_baseSize.width();
    const int dy = height() - m_baseSize.height();
    for (const Anchor& anchor : m_anchors) {
        const QRect& base = anchor.base;
        const QPoint topLeft(base.left() + dx * anchor.left / 100, base.top() + dy * anchor.top / 100);
        const QPoint bottomRight(base.right() + dx * anchor.right / 100, base.bottom() + dy * anchor.bottom / 100);
        anchor.control->setGeometry(QRect(topLeft, bottomRight));
    }
}

void CAddressBookDlg::resizeEvent(QResizeEvent* event)
{
    CResizableDialog::resizeEvent(event);
    // The lists get their new geometry first, because the column widths set next are read from
    // their viewports.
    LayOut();
    SizeRecipientColumns();
    PostFitColumns();
}

void CAddressBookDlg::SizeRecipientColumns()
{
    for (int i = kTo; i <= kBcc; ++i) {
        // The window can be resized before OnInitDialog has inserted the columns, and then there
        // is nothing to size.
        if (m_lists[size_t(i)]->GetColumnCount() > 0)
            m_lists[size_t(i)]->SetColumnWidth(0, m_lists[size_t(i)]->viewport()->width());
    }
}

void CAddressBookDlg::PostFitColumns()
{
    // Sizes settle once the pending events are handled; one fit then covers them all.
    if (m_fitPosted)
        return;
    // Further requests are dropped while one is waiting. The flag is cleared before the fit runs,
    // so a request made during the fit is queued again. With the dialog as context object, Qt
    // discards the call if the dialog is destroyed first.
    m_fitPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitPosted = false;
            FitColumns();
        },
        Qt::QueuedConnection);
}

// Each entry list has its own setting, read at the time of the fit. A change made after the
// request was posted therefore still counts.
void CAddressBookDlg::FitColumns()
{
    for (int i : {int(kContacts), int(kGroups)}) {
        if (m_lists[size_t(i)]->GetColumnCount() > 0
            && ReadRegInt(i == kContacts ? kAutoSizeContacts : kAutoSizeGroups, 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER))
            m_lists[size_t(i)]->FitColumnsToWidth();
    }
}

// Only observes: the event goes on to the base class in each case. Focus on a recipient list or a
// button does not change the active list, so a click on Delete still acts on the entry list used
// last.
bool CAddressBookDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (event->type() == QEvent::FocusIn && (watched == m_lists[kContacts] || watched == m_lists[kGroups]))
            SetActiveList(static_cast<CListCtrlExtra*>(watched));
        UpdateButtonStates();
    }
    return CResizableDialog::eventFilter(watched, event);
}

// The active list is the one Properties, Delete and the add buttons read their records from. The
// sunken frame shows it even when the focus is elsewhere.
void CAddressBookDlg::SetActiveList(CListCtrlExtra* list)
{
    m_active = list;
    for (CListCtrlExtra* entries : {m_lists[kContacts], m_lists[kGroups]})
        entries->setFrameShadow(entries == list ? QFrame::Sunken : QFrame::Plain);
}

// Properties and Delete act on the active entry list, so they are disabled while a recipient list
// has the focus. Otherwise they would work on a row other than the one the user is looking at. The
// timer repeats this for focus changes the event filter is not told of.
void CAddressBookDlg::UpdateButtonStates()
{
    const QWidget* focus = QApplication::focusWidget();
    const bool inRecipients = focus && (focus == m_lists[kTo] || focus == m_lists[kCc] || focus == m_lists[kBcc]);
    m_properties->setEnabled(!inRecipients);
    m_delete->setEnabled(!inRecipients);
}

// Rebuilds all five lists from the book. Each entry row carries its book index, which survives
// sorting but goes stale as soon as entries are added or removed. With a contact, a group and a
// contact in the book, the contact rows carry 0 and 2 and the group row carries 1.
void CAddressBookDlg::Fill()
{
    CWabSession* book = Book();
    if (!book)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<ListItemModel::NewRow> contacts;
    std::vector<ListItemModel::NewRow> groups;
    for (int i = 0; i < book->GetCount(); ++i) {
        const CWabEntry* entry = book->GetAt(i);
        if (entry->IsGroup())
            groups.push_back({{entry->m_name, entry->m_members}, kGroupImage, LPARAM(i)});
        else
            contacts.push_back({{entry->m_name, entry->m_address}, kContactImage, LPARAM(i)});
    }
    // Both arrays are indexed by the list constants, so contacts come first and groups second.
    QLabel* counters[] = {m_contactsCounter, m_groupsCounter};
    std::vector<ListItemModel::NewRow>* rows[] = {&contacts, &groups};
    for (int i : {int(kContacts), int(kGroups)}) {
        CListCtrlExtra* list = m_lists[size_t(i)];
        list->setUpdatesEnabled(false);
        list->DeleteAllItemsFast();
        list->Model()->AppendRows(std::move(*rows[i]));
        // The rows arrive in book order, so the sort is restored after they are added and before
        // row 0 is selected. The earlier selection is lost here, and callers that want to keep an
        // entry selected call SelectRecord afterwards.
        list->RestoreSort(-1, -1);
        list->setUpdatesEnabled(true);
        counters[i]->setText(QString::number(list->GetItemCount()));
        if (list->GetItemCount() > 0) {
            const QModelIndex first = list->Model()->index(0, 0);
            list->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    for (int i = kTo; i <= kBcc; ++i)
        FillRecipientList(i);
    QApplication::restoreOverrideCursor();
    PostFitColumns();
}

// A row carries its position in the selection, not a book index. An id the book does not hold gets
// no row but keeps its position: if the second of three ids is missing, the two rows carry 0 and
// 2.
void CAddressBookDlg::FillRecipientList(int list)
{
    CListCtrlExtra* view = m_lists[size_t(list)];
    view->DeleteAllItemsFast();
    const Selection& selection = SelectionOf(list);
    std::vector<ListItemModel::NewRow> rows;
    for (size_t i = 0; i < selection.size(); ++i) {
        const CWabEntry* entry = ContainerTables::Instance().FindEntryById(m_containerId, selection[i]);
        if (entry)
            rows.push_back({{entry->m_name}, entry->IsGroup() ? kGroupImage : kContactImage, LPARAM(i)});
    }
    view->Model()->AppendRows(std::move(rows));
}

std::vector<int> CAddressBookDlg::SelectedRows(const CListCtrlExtra* list) const
{
    std::vector<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt does not promise an order for the selected rows. Sorting them makes entries join a
    // selection in the order shown, and makes the first one the topmost.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The pointers belong to the book. Code that deletes entries or runs a dialog must take the ids
// from them first.
std::vector<CWabEntry*> CAddressBookDlg::SelectedRecords() const
{
    std::vector<CWabEntry*> records;
    CWabSession* book = Book();
    if (!book)
        return records;
    for (int row : SelectedRows(m_active)) {
        if (CWabEntry* record = book->GetAt(int(m_active->GetItemData(row))))
            records.push_back(record);
    }
    return records;
}

// Finds the row by id, as sorting and refilling change the row numbers. The selection is cleared
// beforehand, so an id that is not in this list leaves nothing selected. It needs a book, which
// both callers have checked for.
void CAddressBookDlg::SelectRecord(CListCtrlExtra* list, const QByteArray& id)
{
    CWabSession* book = Book();
    list->selectionModel()->clearSelection();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const CWabEntry* record = book->GetAt(int(list->GetItemData(row)));
        if (record && CWabSession::SameEntry(record->m_id, id)) {
            const QModelIndex index = list->Model()->index(row, 0);
            list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            list->scrollTo(index);
            return;
        }
    }
}

// Stores ids in row order and does not look for duplicates: adding an entry twice gives two
// recipients. The list is refilled only if something was added.
void CAddressBookDlg::AddToSelection(int list)
{
    Selection& selection = SelectionOf(list);
    const size_t before = selection.size();
    for (const CWabEntry* record : SelectedRecords())
        selection.push_back(record->m_id);
    if (selection.size() != before)
        FillRecipientList(list);
    // New rows can bring in a vertical scroll bar, which makes the viewport narrower.
    SizeRecipientColumns();
}

void CAddressBookDlg::RemoveFromSelection(int list)
{
    Selection& selection = SelectionOf(list);
    // The ids are collected before anything is erased, because each erasure shifts the later
    // positions. With positions 0 and 1 picked, erasing 0 would leave the second entry at 0 and
    // position 1 pointing elsewhere.
    std::vector<QByteArray> ids;
    for (int row : SelectedRows(m_lists[size_t(list)])) {
        const size_t position = size_t(m_lists[size_t(list)]->GetItemData(row));
        if (position < selection.size())
            ids.push_back(selection[position]);
    }
    for (const QByteArray& id : ids)
        RemoveFirst(selection, id);
    FillRecipientList(list);
}

// Shows the details of an entry and then reads it again. The result is true only if both steps
// succeed. AskToFix passes false for refill, so that OnAnalyze can fill the lists once after all
// its questions.
bool CAddressBookDlg::ShowAndRefresh(const QByteArray& id, bool refill)
{
    CWabSession* book = Book();
    CWabEntry* record = ContainerTables::Instance().FindEntryById(m_containerId, id);
    if (!book || !record)
        return false;
    // A copy: the record may move while the dialogs run.
    const QByteArray entryId = record->m_id;
    if (!book->ShowDetails(this, entryId))
        return false;
    // Looked up again by id, since the pointer from before the dialog may no longer be valid.
    record = ContainerTables::Instance().FindEntryById(m_containerId, entryId);
    if (!record || !book->RefreshEntry(*record)) {
        DialogService::MessageBox(QStringLiteral("XXX Error refreshing item data!"), CMissivarApp::Name(), MB_ICONERROR);
        return false;
    }
    if (refill) {
        Fill();
        SelectRecord(m_active, entryId);
    }
    return true;
}

void CAddressBookDlg::OnProperties()
{
    // With several rows selected, only the topmost one is shown.
    const std::vector<CWabEntry*> records = SelectedRecords();
    if (!records.empty())
        ShowAndRefresh(records.front()->m_id, true);
    // Clicking the button took the focus from the list, so it is given back.
    m_active->setFocus();
}

void CAddressBookDlg::OnNewEntry(bool group)
{
    CWabSession* book = Book();
    std::unique_ptr<CWabEntry> entry;
    if (!book || FAILED(book->NewEntryDialog(this, group, entry)))
        return;
    // The id is copied before the entry is moved into the book, because the pointer is empty after
    // that.
    const QByteArray id = entry->m_id;
    book->Append(std::move(entry));
    Fill();
    SelectRecord(m_lists[group ? kGroups : kContacts], id);
}

void CAddressBookDlg::OnDelete()
{
    CWabSession* book = Book();
    const std::vector<CWabEntry*> records = SelectedRecords();
    if (!book || records.empty())
        return;
    QString question;
    // The ids are set aside while the records still exist. Removing an entry from the book may
    // invalidate the pointers in records, so the loop below works with ids alone.
    std::vector<QByteArray> ids;
    for (const CWabEntry* record : records) {
        question += record->m_name + u'\n';
        ids.push_back(record->m_id);
    }
    question += u'\n' + CMissivarApp::LineText(1733, QStringLiteral("Are you sure to delete selected items?"));
    if (DialogService::MessageBox(question, CMissivarApp::Name(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    for (const QByteArray& id : ids) {
        // The selections give up the entry only once the book has: a delete that fails
        // leaves the recipients as the user chose them.
        if (FAILED(book->DeleteEntry(id))) {
            DialogService::MessageBox(QStringLiteral("XXX Error deleting item form WAB!"), CMissivarApp::Name(), MB_OK);
            // A failure skips this entry only, and the remaining ones are still tried.
            continue;
        }
        for (int list = kTo; list <= kBcc; ++list)
            RemoveFirst(SelectionOf(list), id);
        // The index is looked up for each entry, since every removal shifts the ones behind it.
        book->RemoveAt(book->IndexOf(id));
    }
    Fill();
    m_active->setFocus();
}

void CAddressBookDlg::OnRefresh()
{
    CWabSession* old = Book();
    if (!old)
        return;
    // The names and addresses have to be read while the old book is still in ContainerTables,
    // because FindEntryById is asked for the entries of the current container.
    std::array<std::vector<RememberedEntry>, 3> remembered;
    for (int list = kTo; list <= kBcc; ++list) {
        for (const QByteArray& id : SelectionOf(list)) {
            RememberedEntry entry;
            if (const CWabEntry* record = ContainerTables::Instance().FindEntryById(m_containerId, id))
                entry = {true, record->m_name, record->m_address, record->m_type};
            remembered[size_t(list - kTo)].push_back(entry);
        }
    }
    // The book in use stays until the new one has loaded, so that a store that cannot be
    // read leaves the window as it was.
    auto book = std::make_unique<CWabSession>(old->Store().Path());
    if (FAILED(book->LoadEntries()))
        return;
    CMissivarApp::SetName(CMissivarApp::LineText(1723, QStringLiteral("Personal address book")));
    // The unique_ptr is empty after the move below, so the plain pointer is kept for the checks
    // that follow.
    CWabSession* reopened = book.get();
    ContainerTables::Instance().SetBook(m_containerId, std::move(book));

    // If the new book knows every selected id, the selections stay untouched, with their order and
    // duplicates.
    bool allFound = true;
    for (int list = kTo; list <= kBcc && allFound; ++list) {
        for (const QByteArray& id : SelectionOf(list))
            allFound = allFound && reopened->IndexOf(id) >= 0;
    }
    // One missing id is enough to rebuild all three selections. Each remembered recipient takes
    // the id of the first record with exactly the same name, address and type, and one without
    // such a record drops out.
    if (!allFound) {
        for (int list = kTo; list <= kBcc; ++list) {
            Selection rebuilt;
            for (const RememberedEntry& entry : remembered[size_t(list - kTo)]) {
                if (!entry.known)
                    continue;
                for (int i = 0; i < reopened->GetCount(); ++i) {
                    const CWabEntry* record = reopened->GetAt(i);
                    if (record->m_name == entry.name && record->m_address == entry.address && record->m_type == entry.type) {
                        rebuilt.push_back(record->m_id);
                        break;
                    }
                }
            }
            SelectionOf(list) = std::move(rebuilt);
        }
    }
    Fill();
}

void CAddressBookDlg::OnFind()
{
    if (CWabSession* book = Book())
        book->FindDialog(this);
}

// The result says whether the problem exists, not whether it was fixed: it is true even if the
// user answers no. The flag anyFixed is only ever raised, so it gathers the outcome of several
// checks.
bool CAddressBookDlg::AskToFix(int questionLine, const QString& question, const std::vector<QByteArray>& ids,
                               const QString& names, bool& anyFixed)
{
    if (ids.empty())
        return false;
    const QString text = CMissivarApp::LineText(questionLine, question) + names
        + CMissivarApp::LineText(1727, QStringLiteral("\n\nWould you like to fix this problem now?"));
    if (DialogService::MessageBox(text, CMissivarApp::Name(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        for (const QByteArray& id : ids)
            anyFixed = ShowAndRefresh(id, false) || anyFixed;
    }
    return true;
}

// Runs three checks one after another. Each collects its records only after the dialogs of the one
// before have closed, so fixes already made are taken into account. The question is asked before
// the || with found, so an earlier finding does not suppress it.
void CAddressBookDlg::OnAnalyze()
{
    CWabSession* book = Book();
    if (!book)
        return;
    bool found = false;
    bool anyFixed = false;

    std::vector<QByteArray> ids;
    QString names;
    // A semicolon is refused in any name, an at sign only if the name differs from the address. A
    // contact named by its own address therefore passes. Groups are checked as well.
    Collect(*book, ids, names, [](const CWabEntry& record) {
        return record.m_name.contains(u';') || (record.m_name.contains(u'@') && record.m_name != record.m_address);
    });
    found = AskToFix(1726,
                     QStringLiteral("In order to avoid ambiguity problems - names of the contacts should NOT contain: "
                                    "\"@\" or \";\" characters.\nFollowing contacts have incorrect names:\n\n"),
                     ids, names, anyFixed)
        || found;

    // An at sign anywhere is enough to pass, and groups are left out because they are listed by
    // members.
    Collect(*book, ids, names,
            [](const CWabEntry& record) { return !record.IsGroup() && !record.m_address.contains(u'@'); });
    found = AskToFix(1728,
                     QStringLiteral("Each contact should have at least one valid e-mail address.\nFollowing contacts "
                                    "have not:\n\n"),
                     ids, names, anyFixed)
        || found;

    // Every ordered pair of records with one name lists the first one's name: a name held
    // k times is listed k-1 times at each of its records. Records join the list once,
    // each name's records together, in book order.
    ids.clear();
    names.clear();
    // Names are compared exactly, so two that differ in case count as different. The indexes under
    // a name are in ascending order, which makes the front one its first record.
    QHash<QString, std::vector<int>> byName;
    for (int i = 0; i < book->GetCount(); ++i)
        byName[book->GetAt(i)->m_name].push_back(i);
    for (int i = 0; i < book->GetCount(); ++i) {
        const std::vector<int>& same = byName[book->GetAt(i)->m_name];
        if (same.size() < 2)
            continue;
        // With the names A, B, A, A the records 0, 2 and 3 each add two lines, six in all. Their
        // ids are added together when i is 0, and B is skipped.
        for (size_t n = 1; n < same.size(); ++n)
            names += book->GetAt(i)->m_name + QStringLiteral("\r\n");
        if (same.front() == i) {
            for (int member : same)
                ids.push_back(book->GetAt(member)->m_id);
        }
    }
    found = AskToFix(1729, QStringLiteral("Names of the contacts should be unique.\nThose names are not:\n\n"), ids,
                     names, anyFixed)
        || found;

    if (!found)
        DialogService::MessageBox(CMissivarApp::LineText(1732, QStringLiteral("Analyze complete.")),
                                  CMissivarApp::Name(), MB_ICONINFORMATION);
    // One refill covers the fixes of all three checks.
    if (anyFixed)
        Fill();
}

void CAddressBookDlg::OnDoubleClick(int list)
{
    if (list >= kTo) {
        const std::vector<int> rows = SelectedRows(m_lists[size_t(list)]);
        const Selection& selection = SelectionOf(list);
        if (!rows.empty()) {
            // The row data is a position in the selection. It is checked against the current size
            // before use, since the selection can be changed outside this list.
            const size_t position = size_t(m_lists[size_t(list)]->GetItemData(rows.front()));
            if (position < selection.size())
                ShowAndRefresh(QByteArray(selection[position]), true);
        }
        return;
    }
    // The list is made active first, because both OnProperties and AddToSelection read the
    // selected rows of the active list.
    SetActiveList(m_lists[size_t(list)]);
    if (m_viewer)
        OnProperties();
    else
        AddToSelection(m_selectorFocus == 1 ? kCc : m_selectorFocus == 2 ? kBcc : kTo);
}

void CAddressBookDlg::OnContextMenu(int list, const QPoint& position)
{
    CListCtrlExtra* view = m_lists[size_t(list)];
    QMenu menu(this);
    if (list >= kTo) {
        const bool selected = view->GetSelectedCount() > 0;
        // The menu shares the text of the button and drops its arrow. Trimming then removes a
        // space the arrow leaves behind, so "<- Remove" becomes "Remove".
        QString remove = CMissivarApp::LineText(1717, QStringLiteral("<-Remove"));
        remove.remove(QStringLiteral("<-"));
        menu.addAction(CMissivarApp::LineText(1721, QStringLiteral("Properities")))->setData(kRecipientProperties);
        menu.addAction(remove.trimmed())->setData(kRecipientRemove);
        for (QAction* action : menu.actions())
            action->setEnabled(selected);
    } else {
        menu.addAction(CMissivarApp::LineText(233, QStringLiteral("Set default size of columns")))
            ->setData(kDefaultColumnSizes);
        QAction* autoSize =
            menu.addAction(CMissivarApp::LineText(235, QStringLiteral("Auto set size of columns on this list control")));
        autoSize->setData(kAutoSizeColumns);
        autoSize->setCheckable(true);
        // A missing value counts as 1, so the item starts out checked.
        autoSize->setChecked(ReadRegInt(list == kContacts ? kAutoSizeContacts : kAutoSizeGroups, 1, CALVORO_MAIN_KEY,
                                        HKEY_CURRENT_USER) != 0);
    }
    // The item is taken from the menu's signal, however it was triggered.
    const QAction* chosen = nullptr;
    connect(&menu, &QMenu::triggered, this, [&chosen](const QAction* action) { chosen = action; });
    // For a scroll area such as this list, Qt gives the position in viewport coordinates, so the
    // viewport has to convert it.
    menu.exec(view->viewport()->mapToGlobal(position));
    // The menu was closed without a choice.
    if (!chosen)
        return;
    if (list >= kTo)
        OnRecipientMenuCommand(list, chosen->data().toInt());
    else
        OnEntryListMenuCommand(list, chosen->data().toInt());
}

void CAddressBookDlg::OnRecipientMenuCommand(int list, int command)
{
    if (command == kRecipientProperties) {
        // Takes the same path as a double click, so the topmost selected recipient is shown.
        OnDoubleClick(list);
    } else if (command == kRecipientRemove) {
        QPushButton* remove = m_removeButtons[size_t(list - kTo)];
        // The click is queued, so the removal runs from the event loop once this handler has
        // returned. Using the button keeps the removal in one place.
        QMetaObject::invokeMethod(remove, &QPushButton::click, Qt::QueuedConnection);
    }
}

// Resetting the widths leaves the automatic sizing setting as it is. The other command flips that
// setting for this list alone.
void CAddressBookDlg::OnEntryListMenuCommand(int list, int command)
{
    CListCtrlExtra* view = m_lists[size_t(list)];
    if (command == kDefaultColumnSizes) {
        view->ResetColumnWidths();
        return;
    }
    const LPCWSTR value = list == kContacts ? kAutoSizeContacts : kAutoSizeGroups;
    // The new state is the opposite of the stored one: a stored 1 or a missing value is written as
    // 0, and a stored 0 as 1.
    const bool on = ReadRegInt(value, 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) == 0;
    WriteRegInt(value, on ? 1 : 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Posted whichever way the setting went. FitColumns reads it again and leaves a list alone
    // whose sizing is now off.
    PostFitColumns();
    if (on)
        view->SaveState();
}

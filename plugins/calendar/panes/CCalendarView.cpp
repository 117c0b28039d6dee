/*
 * Builds the navigator's two tabs and carries out what the user does in the layers list. The layer
 * data stays in the one CAlarmEventHolder; a list row holds copies of the texts and a pointer to a
 * layer id that m_rowIds owns, and LayerAt finds the layer again from that id. A command from the
 * menu, a key or a click changes the store first, then the row or its painting, and ends by
 * sending CALN_ITEMS_CHANGED to the parent. The import of older reminders starts from a posted
 * message, so it needs a running message loop.
 */
#include "plugins/calendar/panes/CCalendarView.h"

#include "plugins/calendar/panes/CWndTabCtrl.h"
#include "plugins/calendar/panes/CWndTabPage.h"
#include "plugins/calendar/panes/ICalendarPaneParent.h"
#include "plugins/calendar/panes/RowPaintDelegate.h"

#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CLayerInfo.h"
#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDisplay.h"
#include "plugins/calendar/CalendarValues.h"
#include "plugins/calendar/import/CImportDlg.h"
#include "plugins/calendar/views/CCalendarCtrl.h"

#include "foundation/BCMenu.h"
#include "foundation/DataFolders.h"
#include "foundation/HostLanguageText.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kNameColumn = 0;
constexpr int kPathColumn = 1;
constexpr int kCellInset = 5;
constexpr int kIconWidth = 21;
// Both ends of the click zone count and are measured in the list's coordinates. The zone has to
// stay over the icon, which is painted from kCellInset on; move them together.
constexpr int kIconZoneLeft = 6;
constexpr int kIconZoneRight = 20;
constexpr int kButtonGap = 3;
// Colours this light or lighter (0-240) get black text.
constexpr int kDarkLightness = 170;

// One handle shared by all navigators. It is 0 until SetPluginPage is called, and until then
// GoToToday posts nothing.
HWND& PluginPage()
{
    static HWND page = 0;
    return page;
}

QString LanguageLine(int line)
{
    return HostLanguageText::Get(line);
}

QString CalendarFolder()
{
    return QString::fromUtf16(GetCalendarFolder());
}
} // namespace

CCalendarView::Dialogs CCalendarView::SystemDialogs()
{
    Dialogs dialogs;
    dialogs.saveFile = [](QWidget* parent, const QString& proposed, const QString& filter) {
        // The pane asks itself before replacing a file.
        return QFileDialog::getSaveFileName(parent, {}, proposed, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    };
    dialogs.openFile = [](QWidget* parent, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, {}, folder, filter);
    };
    dialogs.chooseColour = [](QWidget* parent, const QColor& initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, parent);
        // The dialog reports a cancel as an invalid colour; turning it into an empty optional
        // keeps ChooseColour from storing it.
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
    dialogs.runImport = [](QWidget* parent) {
        CImportDlg dialog(parent);
        return dialog.DoModal();
    };
    return dialogs;
}

void CCalendarView::SetPluginPage(HWND page)
{
    PluginPage() = page;
}

// Children are created first and put on their tabs in the body. The list's signals are connected
// before RefillLayers, so the handlers must cope with a list that is still empty.
CCalendarView::CCalendarView(int controlId, QWidget* parent)
    : QWidget(parent)
    , m_nId(controlId)
    , m_tabs(new CWndTabCtrl(this))
    , m_calendar(new CCalendarCtrl(101))
    , m_today(new QPushButton(LanguageLine(1971)))
    , m_layers(new CListCtrlExtra)
    , m_shown(QStringLiteral(":/Calendar.dll/ICON/501"))
    , m_hidden(QStringLiteral(":/Calendar.dll/ICON/500"))
{
    m_window.SetObject(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs->setObjectName(QStringLiteral("200"));
    layout->addWidget(m_tabs);

    m_calendar->setObjectName(QStringLiteral("101"));
    m_calendar->setWindowTitle(LanguageLine(248));
    m_tabs->AddTab(-1, m_calendar, true);
    m_today->setObjectName(QStringLiteral("102"));
    // 1.8 times the font's height, rounded down: a height of 16 gives 28.8 and so a button of 28
    // pixels.
    m_today->setFixedHeight(int(std::floor(1.8 * m_today->fontMetrics().height())));
    auto* button = new QHBoxLayout;
    button->setContentsMargins(kButtonGap, kButtonGap, kButtonGap, 0);
    button->addWidget(m_today);
    m_tabs->Page(0)->Layout()->addLayout(button);
    connect(m_today, &QPushButton::clicked, this, [this] { GoToToday(); });

    m_layers->setObjectName(QStringLiteral("103"));
    m_layers->setWindowTitle(LanguageLine(1988));
    m_layers->SetSingleSelection(true);
    m_layers->InsertColumn(kNameColumn, LanguageLine(1988), CListCtrlExtra::LVCFMT_LEFT, 100);
    m_layers->InsertColumn(kPathColumn, LanguageLine(1989), CListCtrlExtra::LVCFMT_LEFT, 250);
    // The delegate keeps calling back into this pane for each cell it paints, and the list is its
    // parent, so it goes when the list goes.
    m_layers->setItemDelegate(new RowPaintDelegate(
        [this](QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
            PaintLayerCell(painter, option, index.row(), index.column());
        },
        m_layers));
    m_layers->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses arrive at the list itself but mouse presses at its viewport, so eventFilter has
    // to watch both.
    m_layers->installEventFilter(this);
    m_layers->viewport()->installEventFilter(this);
    connect(m_layers, &QWidget::customContextMenuRequested, this, [this](QPoint point) { LayerMenu(point); });
    connect(m_layers, &CListCtrlExtra::ColumnClick, this, [this](int column) { SortByHeader(column); });
    // This connection belongs to the selection model the list has now. Giving the list another
    // model would replace that object and the preferred layer would no longer follow the
    // selection.
    connect(m_layers->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelectionChanged(); });
    m_tabs->AddTab(-1, m_layers, false);

    RefillLayers();
    // Posted rather than called, so that the import runs from the message loop once the
    // constructor has returned, not on a half-built pane.
    PostMessage(Handle(), WM_FIRST_RUN, 0, 0);
}

CCalendarView::~CCalendarView() = default;

LRESULT CCalendarView::OnMessage(UINT message, WPARAM, LPARAM)
{
    if (message == WM_FIRST_RUN)
        ImportOlderReminders();
    return 0;
}

// The parent is looked up on each call, so a pane that is moved to another parent reports to the
// new one. Without a parent that takes notifications the code is dropped.
void CCalendarView::Notify(int code)
{
    if (auto* parent = dynamic_cast<ICalendarViewParent*>(parentWidget()))
        parent->OnCalendarNotify(m_nId, code, Handle());
}

void CCalendarView::OnCalendarNotify(int controlId, int code, HWND view)
{
    // The month calendar's notifications go on unchanged.
    if (auto* parent = dynamic_cast<ICalendarViewParent*>(parentWidget()))
        parent->OnCalendarNotify(controlId, code, view);
}

// The layers list.

void CCalendarView::RefillLayers()
{
    // The rows go before the ids, because their item data points into m_rowIds. The other order
    // would leave rows with dangling pointers for a moment.
    m_layers->DeleteAllItemsFast();
    m_rowIds.clear();
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    for (int i = 0; i < store.GetLayerCount(); ++i)
        AppendLayerRow(store.GetLayer(i).m_LayerGuid);
    m_layers->viewport()->update();
}

// Adds a row at the end for a layer the store already holds; an id the store does not know adds
// nothing.
void CCalendarView::AppendLayerRow(const GUID& layer)
{
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    const int index = store.FindLayerIndex(&layer);
    if (index < 0)
        return;
    const CLayerInfo& info = store.GetLayer(index);
    // Each id has its own heap block, so its address stays valid when the vector grows. A vector
    // of plain GUIDs would move them and break the pointers kept in the rows.
    m_rowIds.push_back(std::make_unique<GUID>(layer));
    ListItemModel::NewRow row;
    row.texts = {info.m_strLayerName, info.m_strFilePath};
    row.data = reinterpret_cast<LPARAM>(m_rowIds.back().get());
    std::vector<ListItemModel::NewRow> rows;
    rows.push_back(std::move(row));
    m_layers->Model()->AppendRows(std::move(rows));
}

void CCalendarView::RemoveRow(int row)
{
    // The pointer is read while the row still exists, and the id is freed only after the row is
    // gone, since deleting a row can change the selection and OnSelectionChanged reads item data.
    const auto* id = reinterpret_cast<const GUID*>(m_layers->GetItemData(row));
    m_layers->DeleteItem(row);
    std::erase_if(m_rowIds, [id](const std::unique_ptr<GUID>& owned) { return owned.get() == id; });
}

// Goes by id, not by position, because sorting the rows does not reorder the store. A row of -1,
// as indexAt gives for empty space, yields null, and so does a layer that the store no longer has.
// The pointer refers to the store's own record, so do not keep it past a change of the layers.
CLayerInfo* CCalendarView::LayerAt(int row) const
{
    if (row < 0 || row >= m_layers->GetItemCount())
        return nullptr;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    const int index = store.FindLayerIndex(reinterpret_cast<const GUID*>(m_layers->GetItemData(row)));
    return index < 0 ? nullptr : &store.GetLayer(index);
}

void CCalendarView::SortByHeader(int column)
{
    // A second click on the same header turns the direction round; another header starts ascending
    // again.
    if (!m_sortOrder.empty() && m_sortOrder.back() == column)
        m_nSortDirection = -m_nSortDirection;
    else
        m_nSortDirection = 1;
    // A column is kept once, at its latest place. Clicks on name, path, name leave {1, 0}: names
    // are compared first and paths decide between equal names.
    std::erase(m_sortOrder, column);
    m_sortOrder.push_back(column);
    // The texts are copied before sorting, so the comparison works on the rows as they stood and
    // does not read the model while it is being rearranged.
    std::vector<std::vector<QString>> texts(size_t(m_layers->GetItemCount()));
    for (int row = 0; row < m_layers->GetItemCount(); ++row)
        texts[size_t(row)] = {m_layers->GetItemText(row, kNameColumn), m_layers->GetItemText(row, kPathColumn)};
    m_layers->Model()->SortRows([&](int a, int b) {
        for (auto clicked = m_sortOrder.rbegin(); clicked != m_sortOrder.rend(); ++clicked) {
            const int order = QString::compare(texts[size_t(a)][size_t(*clicked)], texts[size_t(b)][size_t(*clicked)],
                                               Qt::CaseInsensitive);
            // The one direction applies to the older columns too, not just to the one clicked
            // last.
            if (order != 0)
                return order * m_nSortDirection < 0;
        }
        return true;
    });
}

void CCalendarView::OnSelectionChanged()
{
    const QModelIndexList rows = m_layers->selectionModel()->selectedRows();
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    // With nothing selected the store gets null, so that no layer stays preferred from an earlier
    // selection.
    if (rows.isEmpty())
        store.SetPreferredLayer(nullptr);
    else
        store.SetPreferredLayer(reinterpret_cast<const GUID*>(m_layers->GetItemData(rows.front().row())));
}

void CCalendarView::PaintLayerCell(QPainter& painter, const QStyleOptionViewItem& option, int row, int column) const
{
    const CLayerInfo* layer = LayerAt(row);
    if (!layer)
        return;
    painter.fillRect(option.rect, ToQColor(layer->m_clrLayerBkgnd));
    // A lightness of 170 still counts as dark and gets white text; from 171 on the text is black.
    const bool dark = RgbToHls(layer->m_clrLayerBkgnd).lightness <= kDarkLightness;
    QRect text = option.rect.adjusted(kCellInset, 0, -kCellInset, 0);
    // The clip keeps long texts and the icon inside the inset. It is lifted again before the focus
    // line and the frame, which reach into the margins.
    painter.setClipRect(text);
    if (column == kNameColumn) {
        painter.drawPixmap(text.topLeft(), layer->m_bUseLayer ? m_shown : m_hidden);
        text.setLeft(text.left() + kIconWidth);
    }
    painter.setPen(dark ? Qt::white : Qt::black);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_layers->GetItemText(row, column));
    painter.setClipping(false);
    if ((option.state & QStyle::State_HasFocus) && m_layers->hasFocus()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawLine(option.rect.bottomLeft() + QPoint(0, -1), option.rect.bottomRight() + QPoint(0, -1));
    }
    if (option.state & QStyle::State_Selected) {
        // The frame runs round the whole row: each cell draws its part.
        painter.setPen(QPen(Qt::black, 2));
        // The frame's pen is two pixels wide, so the lines are drawn one pixel inside the cell.
        // Only the first column draws the left side and only the path column the right one, which
        // leaves no line between the cells.
        const QRect frame = option.rect.adjusted(1, 1, -1, -1);
        painter.drawLine(frame.topLeft(), frame.topRight());
        painter.drawLine(frame.bottomLeft(), frame.bottomRight());
        if (column == kNameColumn)
            painter.drawLine(frame.topLeft(), frame.bottomLeft());
        if (column == kPathColumn)
            painter.drawLine(frame.topRight(), frame.bottomRight());
    }
}

bool CCalendarView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_layers && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        const QModelIndexList rows = m_layers->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            UnloadRow(rows.front().row());
        // Delete is consumed even when no row is selected, so it never reaches the list's own key
        // handling.
        return true;
    }
    if (watched == m_layers->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QPoint point = press->position().toPoint();
        // The press is given relative to the viewport; adding the viewport's offset turns it into
        // the list coordinates of the icon zone.
        const int x = point.x() + m_layers->viewport()->x();
        // The press is not consumed: it goes on to the list, so a click on the icon also selects
        // the row as usual.
        if (press->button() == Qt::LeftButton && x >= kIconZoneLeft && x <= kIconZoneRight)
            if (const int row = m_layers->indexAt(point).row(); row >= 0)
                ToggleShown(row);
    }
    if (m_rename && watched == m_rename && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        EndRename(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The layers' menu.

void CCalendarView::BuildLayerMenu(BCMenu& menu, const CLayerInfo* hit) const
{
    // The row commands are greyed without a hit, so a click on empty space offers just new, load
    // and import.
    const UINT onRow = hit ? MF_ENABLED : MF_GRAYED;
    menu.AppendODMenu(LanguageLine(1990), MF_STRING, ID_NEW_LAYER);
    menu.AppendODMenu(LanguageLine(1991), MF_STRING, ID_LOAD_LAYER);
    menu.AppendODMenu(LanguageLine(1992), onRow, ID_UNLOAD_LAYER);
    menu.AppendODMenu(LanguageLine(1993), MF_STRING, ID_IMPORT);
    menu.AppendODMenu({}, MF_SEPARATOR, 0);
    menu.AppendODMenu(LanguageLine(1998), onRow, ID_RENAME);
    menu.AppendODMenu(LanguageLine(1997), onRow, ID_LAYER_COLOR);
    menu.AppendODMenu(LanguageLine(1995), onRow | (hit && hit->m_bUseLayer ? MF_CHECKED : MF_UNCHECKED), ID_SHOW_LAYER);
}

void CCalendarView::LayerMenu(QPoint point)
{
    const int row = m_layers->indexAt(point).row();
    BCMenu menu(this);
    BuildLayerMenu(menu, LayerAt(row));
    const QPoint screen = m_layers->viewport()->mapToGlobal(point);
    // With TPM_RETURNCMD the chosen id comes back as the result instead of as a message. 0 means
    // the menu was dismissed, which is why the command ids start at 1.
    const UINT command = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x(), screen.y(), Handle());
    if (command != 0)
        RunLayerCommand(command, row);
    m_layers->viewport()->update();
}

void CCalendarView::RunLayerCommand(UINT command, int row)
{
    // Checked here as well as in the menu, because this method is public and can be called with
    // any row; ChooseColour and ToggleShown use the layer without testing it.
    const bool onRow = LayerAt(row) != nullptr;
    switch (command) {
    case ID_NEW_LAYER:
        NewLayer();
        break;
    case ID_LOAD_LAYER:
        LoadLayer();
        break;
    case ID_IMPORT:
        ImportLayer();
        break;
    case ID_UNLOAD_LAYER:
        if (onRow)
            UnloadRow(row);
        break;
    case ID_RENAME:
        if (onRow)
            BeginRename(row);
        break;
    case ID_LAYER_COLOR:
        if (onRow)
            ChooseColour(row);
        break;
    case ID_SHOW_LAYER:
        if (onRow)
            ToggleShown(row);
        break;
    default:
        break;
    }
}

QString CCalendarView::FileFilter() const
{
    // "Description|pattern|Description|pattern|": the descriptions name their patterns.
    const QStringList parts = LanguageLine(1994).split(QLatin1Char('|'));
    QStringList filters;
    // "A|*.a|B|*.b|" splits into five parts, the last one empty. The loop takes parts 0 and 2 and
    // stops at 4, giving "A;;B", the form Qt's file dialogs expect.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts[i]);
    return filters.join(QStringLiteral(";;"));
}

void CCalendarView::NewLayer()
{
    QString path = m_dialogs.saveFile(this, CalendarFolder() + QStringLiteral("/NewCalendar.cal"), FileFilter());
    if (path.isEmpty())
        return;
    // The extension is added before the test for an existing file, so that the question is about
    // the file really written: "plan" is checked as "plan.cal".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".cal");
    if (QFileInfo::exists(path)
        && DialogService::MessageBox(LanguageLine(1996).replace(QStringLiteral("%s"), QFileInfo(path).fileName()), LanguageLine(248),
                                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    GUID layer{};
    // The layer's first name is the file name without its last extension: "team.2.cal" becomes
    // "team.2".
    if (!CAlarmEventHolder::Instance().NewLayer(path, QFileInfo(path).completeBaseName(), TRUE, &layer))
        return;
    AppendLayerRow(layer);
    Notify(CALN_ITEMS_CHANGED);
}

void CCalendarView::LoadLayer()
{
    const QString path = m_dialogs.openFile(this, CalendarFolder(), FileFilter());
    if (path.isEmpty())
        return;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    GUID layer{};
    if (!store.LoadLayer(path, &layer))
        return;
    // A layer the user has just opened is shown at once, whatever state it was loaded with.
    store.SetLayerVisible(TRUE, layer);
    AppendLayerRow(layer);
    Notify(CALN_ITEMS_CHANGED);
}

void CCalendarView::ImportLayer()
{
    if (m_dialogs.runImport(this) != IDOK)
        return;
    // The dialog does not say which layers it touched, so the whole list is read again rather than
    // one row added.
    RefillLayers();
    Notify(CALN_ITEMS_CHANGED);
    setFocus(Qt::OtherFocusReason);
}

void CCalendarView::UnloadRow(int row)
{
    CLayerInfo* layer = LayerAt(row);
    if (!layer)
        return;
    // The id is passed as a copy, since the call removes the record that the layer pointer refers
    // to. After it the pointer must not be used; RemoveRow works from the row's own data.
    CAlarmEventHolder::Instance().RemoveLayer(GUID(layer->m_LayerGuid));
    RemoveRow(row);
    setFocus(Qt::OtherFocusReason);
    Notify(CALN_ITEMS_CHANGED);
}

void CCalendarView::BeginRename(int row)
{
    // A rename still open is dropped first, so there is one edit box at a time and m_nRenameRow
    // belongs to it.
    EndRename(false);
    if (auto* parent = dynamic_cast<ICalendarPaneParent*>(parentWidget()))
        parent->SaveSettings(TRUE);
    m_nRenameRow = row;
    m_rename = new QLineEdit(m_layers->GetItemText(row, kNameColumn), m_layers->viewport());
    m_rename->setObjectName(QStringLiteral("rename"));
    // visualRect is in viewport coordinates, which is why the box is a child of the viewport and
    // not of the list.
    m_rename->setGeometry(m_layers->visualRect(m_layers->Model()->index(row, kNameColumn)));
    m_rename->installEventFilter(this);
    // Enter or a click elsewhere ends the editing with the text; Escape cancels it.
    connect(m_rename, &QLineEdit::editingFinished, this, [this] { EndRename(true); });
    m_rename->show();
    m_rename->selectAll();
    m_rename->setFocus(Qt::OtherFocusReason);
}

void CCalendarView::EndRename(bool keep)
{
    if (!m_rename)
        return;
    QLineEdit* edit = m_rename;
    // Cleared before the box is hidden: hiding takes the focus away, which can emit
    // editingFinished and call EndRename(true) again. That inner call then finds null and returns,
    // so Escape does not end up saving the text.
    m_rename = nullptr;
    const QString name = edit->text();
    edit->hide();
    // Deleted later, because this can run inside the box's own signal or key event.
    edit->deleteLater();
    if (!keep)
        return;
    CLayerInfo* layer = LayerAt(m_nRenameRow);
    if (!layer)
        return;
    layer->m_strLayerName = name;
    // The list keeps its own copy of the name, so the store and the row are both updated. The rows
    // are not sorted again.
    m_layers->SetItemText(m_nRenameRow, kNameColumn, name);
    m_layers->viewport()->update();
    // The name lives in the layer's file: the main window saves the layers, not only the
    // settings.
    Notify(CALN_ITEMS_CHANGED);
}

void CCalendarView::ChooseColour(int row)
{
    CLayerInfo* layer = LayerAt(row);
    const std::optional<QColor> chosen = m_dialogs.chooseColour(this, ToQColor(layer->m_clrLayerBkgnd));
    if (!chosen)
        return;
    // Nothing in the row changes: painting takes the colour from the layer, so a repaint is
    // enough.
    layer->m_clrLayerBkgnd = MakeColorRef(chosen->red(), chosen->green(), chosen->blue());
    m_layers->viewport()->update();
    Notify(CALN_ITEMS_CHANGED);
}

void CCalendarView::ToggleShown(int row)
{
    CLayerInfo* layer = LayerAt(row);
    // Flips the present state; the icon follows at the next paint, which reads m_bUseLayer again.
    CAlarmEventHolder::Instance().SetLayerVisible(layer->m_bUseLayer ? 0 : 1, GUID(layer->m_LayerGuid));
    m_layers->viewport()->update();
    Notify(CALN_ITEMS_CHANGED);
}

// "Go to Today" and the first run.

void CCalendarView::GoToToday()
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // Keeps the hour and minute but sets the seconds to zero.
    const COleDateTime today(now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(), 0);
    m_calendar->SetDate(today.m_dt);
    const CalendarDisplaySettings& settings = DisplaySettings();
    // GetDayOfWeek counts from 1 for Sunday, so Saturday, 7, is entry 6 of bDaysOff. A view
    // limited to working days has no place for a day off, so the page is asked for its day view.
    if (settings.bWorkingDaysOnly && settings.bDaysOff[today.GetDayOfWeek() - 1] && PluginPage() != 0)
        PostMessage(PluginPage(), WM_COMMAND, ID_DAY_VIEW_BUTTON, 0);
}

void CCalendarView::ImportOlderReminders()
{
    // The flag is kept per user and set only after a successful import; after a failure the next
    // navigator created tries again.
    if (ReadRegInt(u"ImportEventsOk", 0, CALENDAR_KEY, HKEY_CURRENT_USER) != 0)
        return;
    const QString folder = CalendarFolder();
    if (!CAlarmEventHolder::Instance().ImportOldReminders(folder, folder + QStringLiteral("/DefaultImportLayer.cal"),
                                                          QStringLiteral("Calvoro")))
        return;
    WriteRegInt(u"ImportEventsOk", 1, CALENDAR_KEY, HKEY_CURRENT_USER);
    RefillLayers();
    Notify(CALN_ITEMS_CHANGED);
}

/*
 * Searches the stored messages of the chosen folders and lists the hits, from which a message can
 * be opened. The controls are built once and filled from the registry when the dialog starts; a
 * search then runs on the calling thread and pumps window events between rows. Because of that
 * pumping, other handlers can run in the middle of a search, and they communicate with it through
 * m_searching and m_stop. Every list row carries its position in m_results as item data, which
 * sorting by size or date and opening depend on, so the list and the vector must be cleared and
 * filled together.
 */
#include "mailui/folders/CEmailFindDlg.h"

#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "mail/store/CEmailFindCache.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/CMailStoreLock.h"
#include "mail/store/MailFolders.h"
#include "mailui/CEmailBrowseFolder.h"
#include "mailui/EmailColumns.h"
#include "mailui/FolderChoice.h"
#include "mailui/folders/CEmailFoldersDialog.h"
#include "mailui/folders/FolderListRows.h"
#include "mailui/folders/StoredMessageViewer.h"
#include "platform/CodePage.h"
#include "platform/WideText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr char kLayoutValue[] = "_LIST_CTRL_EMAIL_FIND_";
constexpr char kAutoSizeValue[] = "_Auto_size_find_msg";
// In column order, from folder to date. The same numbers serve as starting widths and as the
// proportions for fitting the columns, so a new column needs an entry here.
constexpr int kDefaultWidths[] = {50, 90, 145, 60, 25, 130};
constexpr qint64 kPumpEveryMs = 15;
constexpr int kRowsPerClockRead = 32;

int CompareResults(LPARAM item1, LPARAM item2, LPARAM sortRecord)
{
    const auto* record = reinterpret_cast<const ListSortRecord*>(sortRecord);
    const auto* source = reinterpret_cast<const CEmailFindDlg::ResultSort*>(record->compareParam);
    const auto count = LPARAM(source->results->size());
    // Item data that matches no stored result compares as equal, so the vector is not read out of
    // range.
    if (item1 < 0 || item2 < 0 || item1 >= count || item2 >= count)
        return 0;
    const int result = CompareFolderRows((*source->results)[size_t(item1)], (*source->results)[size_t(item2)],
                                         source->field);
    // Reducing the result to -1, 0 or 1 makes it safe to negate for descending order, whatever
    // magnitude the row comparison returns.
    const int sign = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return record->ascending ? sign : -sign;
}

QString MainKey()
{
    return QString::fromUtf16(CALVORO_MAIN_KEY);
}

} // namespace

// An empty folderText means no preset, in which case OnInitDialog falls back to the last folder
// chosen. The folder list is loaded here once and used by every search of this dialog.
CEmailFindDlg::CEmailFindDlg(const QString& folderText, bool userFolder, QWidget* parent)
    : CResizableDialog(parent)
    , m_presetText(folderText)
    , m_userFolder(userFolder)
{
    setObjectName(QStringLiteral("CEmailFindDlg"));
    setWindowTitle(LangLine(1785));
    m_folders.Load();
    BuildControls();
}

CEmailFindDlg::~CEmailFindDlg() = default;

void CEmailFindDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* criteria = new QGridLayout;
    int line = 0;
    criteria->addWidget(new QLabel(LangLine(1788), this), line, 0);
    m_searchIn = new QLineEdit(this);
    m_searchIn->setObjectName(QStringLiteral("1495"));
    m_searchIn->setReadOnly(true);
    // The field is read-only and acts as a button: the event filter turns a left click on it into
    // the folder chooser.
    m_searchIn->installEventFilter(this);
    criteria->addWidget(m_searchIn, line++, 1);
    // The order matters. Index i links this table to m_texts and m_histories, and Criteria reads
    // the same positions as 0 text, 1 from, 2 to and 3 subject.
    const struct {
        QString caption;
        const char* id;
        const char* history;
    } texts[] = {{LangLine(1789), "1343", "FindDlg_History_1_"},
                 {LangLine(108), "1218", "FindDlg_History_2_"},
                 {LangLine(990), "1344", "FindDlg_History_3_"},
                 {LangLine(109), "8043", "FindDlg_History_4_"}};
    for (size_t i = 0; i < m_texts.size(); ++i) {
        criteria->addWidget(new QLabel(texts[i].caption, this), line, 0);
        m_texts[i] = new QComboBox(this);
        m_texts[i]->setEditable(true);
        m_texts[i]->setObjectName(QString::fromLatin1(texts[i].id));
        // Pressing Enter must not add an entry to the combo by itself; the history does that when
        // a search starts.
        m_texts[i]->setInsertPolicy(QComboBox::NoInsert);
        criteria->addWidget(m_texts[i], line++, 1);
        m_histories[i] = std::make_unique<CComboHistory>(QString::fromLatin1(texts[i].history), MainKey(),
                                                         HISTORY_ENTRIES);
    }
    layout->addLayout(criteria);

    m_advancedHeader = new QToolButton(this);
    m_advancedHeader->setObjectName(QStringLiteral("1493"));
    m_advancedHeader->setText(LangLine(282));
    m_advancedHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_advancedHeader->setAutoRaise(true);
    m_advancedHeader->setCheckable(true);
    connect(m_advancedHeader, &QToolButton::clicked, this, [this] { SetAdvancedCollapsed(m_advanced->isVisible()); });
    layout->addWidget(m_advancedHeader);
    m_advanced = new QWidget(this);
    auto* advanced = new QGridLayout(m_advanced);
    advanced->setContentsMargins(12, 0, 0, 0);
    // Takes the member pointers by reference and fills them in, so one lambda makes both date
    // rows. A picker stays disabled until its box is ticked.
    const auto datePicker = [this](QCheckBox*& check, QDateTimeEdit*& picker, const QString& caption, const char* id) {
        check = new QCheckBox(caption, m_advanced);
        check->setObjectName(QString::fromLatin1(id) + QStringLiteral("_check"));
        picker = new QDateTimeEdit(QDateTime::currentDateTime(), m_advanced);
        picker->setObjectName(QString::fromLatin1(id));
        picker->setCalendarPopup(true);
        picker->setEnabled(false);
        connect(check, &QCheckBox::toggled, picker, &QWidget::setEnabled);
    };
    datePicker(m_afterCheck, m_after, LangLine(1791), "1157");
    datePicker(m_beforeCheck, m_before, LangLine(1790), "1496");
    advanced->addWidget(m_afterCheck, 0, 0);
    advanced->addWidget(m_after, 0, 1);
    advanced->addWidget(m_beforeCheck, 1, 0);
    advanced->addWidget(m_before, 1, 1);
    m_caseSensitive = new QCheckBox(LangLine(1792), m_advanced);
    m_caseSensitive->setObjectName(QStringLiteral("1048"));
    advanced->addWidget(m_caseSensitive, 2, 0, 1, 2);
    m_attachments = new QCheckBox(LangLine(1793), m_advanced);
    m_attachments->setObjectName(QStringLiteral("1488"));
    advanced->addWidget(m_attachments, 3, 0, 1, 2);
    m_sizeCheck = new QCheckBox(LangLine(1794), m_advanced);
    m_sizeCheck->setObjectName(QStringLiteral("1047"));
    auto* size = new QHBoxLayout;
    m_size = new QSpinBox(m_advanced);
    m_size->setObjectName(QStringLiteral("1489"));
    m_size->setRange(SIZE_VALUE_MIN, SIZE_VALUE_MAX);
    m_size->setValue(100);
    m_kb = new QRadioButton(QStringLiteral("kb"), m_advanced);
    m_kb->setObjectName(QStringLiteral("1490"));
    // The kb and MB buttons share m_advanced as their parent, which makes them exclusive of each
    // other without a button group.
    m_kb->setChecked(true);
    m_mb = new QRadioButton(QStringLiteral("MB"), m_advanced);
    m_mb->setObjectName(QStringLiteral("1491"));
    size->addWidget(m_size);
    size->addWidget(m_kb);
    size->addWidget(m_mb);
    advanced->addWidget(m_sizeCheck, 4, 0);
    advanced->addLayout(size, 4, 1);
    const auto enableSize = [this](bool on) {
        for (QWidget* control : {static_cast<QWidget*>(m_size), static_cast<QWidget*>(m_kb), static_cast<QWidget*>(m_mb)})
            control->setEnabled(on);
    };
    // A new check box is already unticked and sends no toggled signal for that, so the matching
    // disabled state has to be set by hand once.
    enableSize(false);
    connect(m_sizeCheck, &QCheckBox::toggled, this, enableSize);
    layout->addWidget(m_advanced);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& caption, const char* id) {
        auto* made = new QPushButton(caption, this);
        made->setObjectName(QString::fromLatin1(id));
        // Without this, the button that has the focus would become the default and take Enter away
        // from the find button.
        made->setAutoDefault(false);
        buttons->addWidget(made);
        return made;
    };
    m_findNow = button(LangLine(1786), "1486");
    m_newSearch = button(LangLine(1787), "1492");
    m_stopButton = button(LangLine(168), "1487");
    buttons->addStretch(1);
    m_close = button(LangLine(52), "2");
    m_stopButton->setEnabled(false);
    m_findNow->setDefault(true);
    connect(m_findNow, &QPushButton::clicked, this, &CEmailFindDlg::OnFindNow);
    connect(m_newSearch, &QPushButton::clicked, this, &CEmailFindDlg::OnNewSearch);
    connect(m_stopButton, &QPushButton::clicked, this, &CEmailFindDlg::OnStop);
    connect(m_close, &QPushButton::clicked, this, &CEmailFindDlg::reject);
    layout->addLayout(buttons);

    m_list = new CListCtrlExtra(this);
    m_list->setObjectName(QStringLiteral("1044"));
    // The size and date columns keep the addresses of these two entries as sort parameters. They
    // must be set before the columns are inserted and must stay in place as long as the list can
    // sort.
    m_resultSorts = {ResultSort{&m_results, FolderSortField::Size}, ResultSort{&m_results, FolderSortField::Date}};
    m_list->InsertColumn(COL_FOLDER, LangLine(1795), CListCtrlExtra::LVCFMT_LEFT, kDefaultWidths[0], -1, CompareItemsText);
    m_list->InsertColumn(COL_FROM, LangLine(108), CListCtrlExtra::LVCFMT_LEFT, kDefaultWidths[1], -1, CompareItemsText);
    m_list->InsertColumn(COL_SUBJECT, LangLine(109), CListCtrlExtra::LVCFMT_LEFT, kDefaultWidths[2], -1,
                         CompareItemsText);
    m_list->InsertColumn(COL_SIZE, LangLine(117), CListCtrlExtra::LVCFMT_RIGHT, kDefaultWidths[3], -1, CompareResults,
                         reinterpret_cast<LPARAM>(&m_resultSorts[0]));
    m_list->InsertColumn(COL_ATTACHMENTS, LangLine(890), CListCtrlExtra::LVCFMT_RIGHT, kDefaultWidths[4], -1,
                         CompareItemsNumber);
    m_list->InsertColumn(COL_DATE, LangLine(110), CListCtrlExtra::LVCFMT_LEFT, kDefaultWidths[5], -1, CompareResults,
                         reinterpret_cast<LPARAM>(&m_resultSorts[1]));
    m_list->InitPersistence(QString::fromLatin1(kLayoutValue), MainKey(), TRUE, TRUE);
    m_list->SetColumnProportions(std::vector<int>(std::begin(kDefaultWidths), std::end(kDefaultWidths)),
                                 CListCtrlExtra::NO_FIXED_COLUMN);
    // Saved widths take precedence; the defaults apply only when none could be restored. This has
    // to follow InitPersistence, which names where the layout is kept.
    if (!m_list->RestoreColumnWidths())
        m_list->ResetColumnWidths();
    // In an item view the viewport receives the mouse events, not the list itself, so the filter
    // for the right-click menu belongs here.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &CEmailFindDlg::OpenSelectedResult);
    layout->addWidget(m_list, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("1341"));
    layout->addWidget(m_status);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("1229"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    resize(560, 520);
}

void CEmailFindDlg::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    for (size_t i = 0; i < m_texts.size(); ++i) {
        m_histories[i]->FillCombo(m_texts[i]);
        // A combo box selects its first entry when items are added to an empty one, so the text is
        // cleared to start blank with the history still in the drop-down.
        m_texts[i]->setCurrentText(QString());
    }
    SetAdvancedCollapsed(ReadRegInt(u"_FIND_DLG_COLAPSE", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0);
    // A preset folder wins, then the last one chosen, then the choice of everything. The preset is
    // not written to the registry, so it does not replace the remembered folder.
    if (m_presetText.isEmpty()) {
        QString last;
        ReadRegString(u"_FIND_FOLDER", last, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        if (last.isEmpty()) {
            SetFolderChoice(FolderChoiceEverything(), false);
        } else {
            SetFolderChoice(last, ReadRegInt(u"_FIND_ISUSER", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0);
        }
    } else {
        SetFolderChoice(m_presetText, m_userFolder);
    }
    m_texts[0]->setFocus();
    // Deferred to the event loop so that the list has its real width from the layout before the
    // columns are fitted to it.
    QTimer::singleShot(0, this, &CEmailFindDlg::AutoSizeResults);
}

// Sets the panel, the header's checked state and its arrow together. The header's click handler
// decides from the panel's visibility, so these three must not be changed separately.
void CEmailFindDlg::SetAdvancedCollapsed(bool collapsed)
{
    m_advanced->setVisible(!collapsed);
    m_advancedHeader->setChecked(!collapsed);
    m_advancedHeader->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
}

QString CEmailFindDlg::FolderText() const
{
    return m_searchIn->text();
}

// The text and the user-folder flag describe one choice and are passed on together when the search
// resolves its folders, so they should be set only as a pair.
void CEmailFindDlg::SetFolderChoice(const QString& text, bool userFolder)
{
    m_searchIn->setText(text);
    m_userFolder = userFolder;
}

void CEmailFindDlg::ChooseFolder()
{
    // The click arrives through a timer, which can also fire while a running search pumps events;
    // the folder must not change under that search.
    if (m_searching)
        return;
    CEmailBrowseFolder chooser(this);
    chooser.SetOwnerBox(m_searchIn);
    chooser.SetPosition(m_searchIn->mapToGlobal(QPoint(0, m_searchIn->height())));
    chooser.SetCurrentText(m_searchIn->text());
    // The chooser is given the field itself to work with, so the old text is kept and written back
    // when the user cancels.
    const QString before = m_searchIn->text();
    if (chooser.exec() != QDialog::Accepted) {
        m_searchIn->setText(before);
        return;
    }
    BOOL user = FALSE;
    const QString text = chooser.GetResult(user);
    SetFolderChoice(text, user != FALSE);
    WriteRegString(u"_FIND_FOLDER", text, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"_FIND_ISUSER", user ? 1 : 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

bool CEmailFindDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchIn && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The chooser is modal, so it is opened from a timer after this press has been dealt with,
        // not from inside the filter. Returning true keeps the press from the field.
        QTimer::singleShot(0, this, &CEmailFindDlg::ChooseFolder);
        return true;
    }
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        ShowColumnSizeMenu(m_list, QString::fromLatin1(kAutoSizeValue), [this] { AutoSizeResults(); }, QCursor::pos());
        return true;
    }
    return CResizableDialog::eventFilter(watched, event);
}

FolderSearchCriteria CEmailFindDlg::Criteria() const
{
    FolderSearchCriteria criteria;
    criteria.text = m_texts[0]->currentText();
    criteria.from = m_texts[1]->currentText();
    criteria.to = m_texts[2]->currentText();
    criteria.subject = m_texts[3]->currentText();
    criteria.caseSensitive = m_caseSensitive->isChecked();
    criteria.withAttachments = m_attachments->isChecked();
    // An unticked box leaves its criterion at the default. A size of 2 with MB gives 2097152. The
    // value is widened before the multiplication, because from 2048 MB on the product no longer
    // fits a 32-bit int.
    if (m_sizeCheck->isChecked())
        criteria.minTextLength = qint64(m_size->value()) * (m_mb->isChecked() ? 1048576 : 1024);
    if (m_afterCheck->isChecked())
        criteria.after = COleDateTime::FromQDateTime(m_after->dateTime());
    if (m_beforeCheck->isChecked())
        criteria.before = COleDateTime::FromQDateTime(m_before->dateTime());
    return criteria;
}

// A user folder loses its prefix; any other name loses its first three characters, so "abcInbox"
// gives "Inbox". A name of three characters or fewer gives an empty text.
QString CEmailFindDlg::FolderColumnText(const QString& folder)
{
    const QString prefix = QString::fromLatin1(kUserFolderPrefix);
    return folder.startsWith(prefix) ? folder.mid(prefix.size()) : folder.mid(3);
}

// Disabling m_advanced covers all the controls in it. When it is enabled again, Qt keeps children
// disabled that were disabled on their own, so an unticked date or size row stays off.
void CEmailFindDlg::SetSearching(bool searching)
{
    m_searching = searching;
    const QList<QWidget*> inputs = {m_searchIn, m_advancedHeader, m_advanced, m_findNow, m_newSearch, m_close};
    for (QWidget* input : inputs)
        input->setEnabled(!searching);
    for (QComboBox* text : m_texts)
        text->setEnabled(!searching);
    m_stopButton->setEnabled(searching);
}

void CEmailFindDlg::OnFindNow()
{
    // A second start could come in through the events pumped below and would clear the results
    // that the running search is still filling.
    if (m_searching)
        return;
    m_stop = false;
    SetSearching(true);
    m_progress->setValue(0);
    for (size_t i = 0; i < m_texts.size(); ++i)
        m_histories[i]->AddCurrent(m_texts[i], TRUE);
    m_list->DeleteAllItemsFast();
    m_results.clear();
    // The criteria are read once, so the whole search works with the same values.
    const FolderSearchCriteria criteria = Criteria();
    QStringList folders;
    GetFolderIdsForChoice(folders, m_userFolder ? TRUE : FALSE, m_searchIn->text(), m_folders);
    // Each index is loaded once: for the total of rows, then searched.
    std::vector<std::pair<QString, std::unique_ptr<CEmailFolderCache>>> indexes;
    int total = 0;
    for (const QString& folder : folders) {
        auto index = std::make_unique<CEmailFolderCache>();
        // A folder whose index cannot be opened or loaded is passed over. It adds nothing to the
        // total, so the percentage still reaches its end.
        if (!index->SetFolder(folder) || !index->Load(FALSE))
            continue;
        total += index->GetCount();
        indexes.emplace_back(folder, std::move(index));
    }
    int examined = 0;
    int percent = 0;
    QElapsedTimer pumped;
    for (auto& [folder, loaded] : indexes) {
        if (m_stop)
            break;
        m_status->setText(folder);
        CEmailFolderCache& index = *loaded;
        CEmailFindCache findCache;
        findCache.Load(folder);
        bool grew = false;
        // SearchFolder calls back with each row it examines, and the callback answers whether to
        // go on. It also reports through grew whether there is something to save.
        const QList<int> found = SearchFolder(index, findCache, criteria, grew, [&](int) {
            if (m_stop)
                return false;
            ++examined;
            // Rounds to the nearest percent: with 3 rows in total, the first gives 101 / 3 = 33
            // and the second 201 / 3 = 67. The 64-bit product avoids overflow from about 21
            // million rows on.
            const int now = total > 0 ? int((qint64(examined) * 100 + total / 2) / total) : 0;
            if (now != percent) {
                percent = now;
                m_progress->setValue(percent);
            }
            emit RowExamined(examined, total);
            // Window events run between rows, often enough for Stop and painting; the clock
            // is read every few rows only.
            if (examined % kRowsPerClockRead == 1 &&
                (!pumped.isValid() || pumped.elapsed() >= kPumpEveryMs)) {
                // Any handler can run inside this call. OnStop and OnCancel only set m_stop, which
                // the callback sees at the next row. The timer restarts afterwards, so time spent
                // in handlers does not count towards the next interval.
                QApplication::processEvents();
                pumped.start();
            }
            return true;
        });
        // Whatever was found is listed even when the search was stopped, so Stop keeps the hits so
        // far.
        AddResults(index, found);
        // The files are written only when the search added something, and both saves happen under
        // one store lock.
        if (grew) {
            CMailStoreLock lock;
            findCache.Save();
            index.Save();
            m_cachesSaved = true;
        }
    }
    m_status->setText(QStringLiteral(" ") + LangLine(1796).replace(QStringLiteral("%d"), QString::number(m_results.size())));
    {
        CBusyCursor busy(this);
        // The rows were appended folder by folder, so the sort order is applied once here instead
        // of after every folder.
        m_list->RestoreSort(6, 1);
    }
    SetSearching(false);
    QTimer::singleShot(0, this, &CEmailFindDlg::AutoSizeResults);
    // After a stop the bar stays where it was. Otherwise it is filled, even when there were no
    // rows to examine.
    if (!m_stop)
        m_progress->setValue(100);
    // This comes after the controls are enabled again, because a disabled field cannot take the
    // focus.
    m_texts[0]->setFocus();
}

void CEmailFindDlg::AddResults(const CEmailFolderCache& index, const QList<int>& found)
{
    std::vector<ListItemModel::NewRow> rows;
    rows.reserve(size_t(found.size()));
    for (int at : found) {
        const CCachedEmail& row = index.GetAt(at);
        ListItemModel::NewRow listed;
        // The texts must follow the column order. The size is shown in kb with two decimals, so a
        // length of 1536 reads "1.50 kb".
        listed.texts = {FolderColumnText(FromSystemCodePage(row.m_sFolderName)),
                        row.m_sSenderName,
                        row.m_sSubject,
                        QStringLiteral("%1 kb").arg(row.m_nTextLength / 1024.0, 0, 'f', 2),
                        QString::number(row.m_nAttachments),
                        row.m_sDateText};
        // The position is taken before the row is added, so it is the index the row is about to
        // get. The vector holds its own copy, since the folder index is gone once the search ends.
        listed.data = LPARAM(m_results.size());
        m_results.push_back(row);
        rows.push_back(std::move(listed));
    }
    const int before = m_list->GetItemCount();
    m_list->Model()->AppendRows(std::move(rows));
    // Fit the columns once the first page is (nearly) full.
    const int rowHeight = std::max(1, m_list->verticalHeader()->defaultSectionSize());
    const int page = m_list->viewport()->height() / rowHeight;
    // True only for the batch that crosses the limit. With a page of 10 rows, going from 5 to 12
    // passes (6 < 10 and 13 >= 10), while the next batch starts at 12 and fails, so a long search
    // does not refit the columns again and again.
    if (before + 1 < page && m_list->GetItemCount() + 1 >= page)
        QTimer::singleShot(0, this, &CEmailFindDlg::AutoSizeResults);
}

void CEmailFindDlg::AutoSizeResults()
{
    // Does nothing when automatic sizing is switched off, so callers need not check the setting
    // themselves.
    if (IsAutoSizeOn(QString::fromLatin1(kAutoSizeValue)))
        m_list->FitColumnsToWidth();
}

void CEmailFindDlg::OnStop()
{
    // Only leaves a request. The search notices it at its next row or next folder and then
    // finishes in the normal way, including the sorting and the enabling of the controls.
    m_stop = true;
}

void CEmailFindDlg::OnNewSearch()
{
    // Only the four text fields and the results are reset; the folder and the advanced criteria
    // keep their values.
    for (QComboBox* text : m_texts)
        text->setCurrentText(QString());
    m_status->clear();
    m_list->DeleteAllItemsFast();
    m_results.clear();
    m_progress->setValue(0);
}

void CEmailFindDlg::OpenSelectedResult()
{
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // Sorting moves the list rows but not m_results, so the row number cannot be used as an index;
    // the item data gives the stored position.
    const LPARAM position = m_list->GetItemData(selected.front().row());
    if (position < 0 || size_t(position) >= m_results.size())
        return;
    const CCachedEmail& row = m_results[size_t(position)];
    std::string raw;
    // A message whose text can no longer be loaded is not opened at all, in either reader.
    if (!row.LoadRawText(raw))
        return;
    if (!ReadsInOwnReader()) {
        OpenInDefaultMailProgram(raw);
        return;
    }
    // The reader is a replaceable callback and may be unset, in which case nothing opens.
    if (const auto& readFile = CEmailFoldersDialog::TheServices().readFile; readFile)
        readFile(this, row.GetFilePath());
}

void CEmailFindDlg::OnCancel()
{
    // During a search, cancelling only asks it to stop and leaves the dialog open, because
    // OnFindNow is still running further up the stack and uses the controls. A later cancel closes
    // the dialog.
    if (m_searching) {
        m_stop = true;
        return;
    }
    for (const auto& history : m_histories)
        history->Save();
    // Read before the base class closes the dialog: isVisible is false for every child of a hidden
    // window, so afterwards the panel would always be stored as collapsed.
    WriteRegInt(u"_FIND_DLG_COLAPSE", m_advanced->isVisible() ? 0 : 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    CResizableDialog::OnCancel();
}

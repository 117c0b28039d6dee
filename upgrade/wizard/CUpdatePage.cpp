#include "upgrade/wizard/CUpdatePage.h"

#include "upgrade/CUpdateApp.h"
#include "upgrade/DownloadRun.h"
#include "upgrade/wizard/CListCtrlUpdate.h"
#include "upgrade/wizard/CWizard.h"

#include "foundation/BCMenu.h"
#include "foundation/CBalloonWindow.h"
#include "foundation/LangLine.h"
#include "foundation/MessagePump.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ResourceStore.h"
#include "foundation/controls/CGradientStatic.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QCursor>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace LiveUpdate {
namespace {
constexpr const char16_t* kListValue = u"Live-update_list";
constexpr const char16_t* kAutoSizeValue = u"_Auto_size_live_update_list";
constexpr int kIconSize = 16;
constexpr int kInformationIcon = 32516;
constexpr int kWarningIcon = 32515;
constexpr int kErrorImage = 0;

template <typename Widget>
Widget* Named(Widget* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

bool AutoSizeColumns()
{
    return ReadRegInt(kAutoSizeValue, 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
}

QPixmap MenuBitmap(UINT id)
{
    return QPixmap(ResourcePath(id, u"BITMAP"_qs, QString::fromUtf16(kMainProgramResources)));
}

// The offered version and the installed one of the same name and path.
QString VersionText(const CUpdateData& entry, const CUpdateDataArray& installed)
{
    const auto same = std::find_if(installed.cbegin(), installed.cend(), [&](const CUpdateData& known) {
        return known.name == entry.name && known.path == entry.path;
    });
    return same == installed.cend() ? u"%1 / ???"_qs.arg(entry.version)
                                    : u"%1 / %2"_qs.arg(entry.version).arg(same->version);
}
} // namespace

CUpdatePage::CUpdatePage(CUpdateApp& app, QWidget* parent)
    : CLiveUpdatePage(app, LangLine(1442), parent)
    , m_list(Named(new CListCtrlUpdate(this), ID_LIST))
    , m_nextText(Named(new QLabel(LangLine(1445), this), ID_NEXT_TEXT))
    , m_fileName(Named(new QLabel(this), ID_FILE_NAME))
    , m_status(Named(new QLabel(this), ID_STATUS))
    , m_progress(Named(new QProgressBar(this), ID_PROGRESS))
    , m_abort(Named(new CTrackLookButton(LangLine(51), this), ID_ABORT))
{
    m_abort->SetIcon(CTrackLookButton::ICON_CANCEL, 17, 15);
    m_nextText->hide();
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    auto* bottom = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_fileName);
    texts->addWidget(m_status);
    bottom->addLayout(texts, 1);
    bottom->addWidget(m_abort, 0, Qt::AlignRight | Qt::AlignBottom);
    Content()->addWidget(m_list, 1);
    Content()->addWidget(m_nextText);
    Content()->addLayout(bottom);
    Content()->addWidget(m_progress);
    SetWebSiteReference(m_progress);

    m_list->SetTitleFont(app.TitleFont());
    m_list->SetSingleSelection(true);
    m_list->InsertColumn(0, QString(), CListCtrlExtra::LVCFMT_LEFT, 23);
    m_list->InsertColumn(1, LangLine(891), CListCtrlExtra::LVCFMT_LEFT, 100, -1, &CompareItemsText);
    m_list->InsertColumn(2, LangLine(732), CListCtrlExtra::LVCFMT_LEFT, 240, -1, &CompareItemsText);
    m_list->InsertColumn(3, LangLine(1446), CListCtrlExtra::LVCFMT_RIGHT, 50);
    m_list->InsertColumn(4, LangLine(411), CListCtrlExtra::LVCFMT_RIGHT, 70, -1, &CompareDownloadSize,
                         reinterpret_cast<LPARAM>(&app.UpdateList()));
    m_list->InitPersistence(QString::fromUtf16(kListValue), QString::fromUtf16(CALVORO_MAIN_KEY), TRUE, TRUE);
    m_list->SetColumnProportions({23, 100, 240, 50, 70}, DWORD(0) | (DWORD(23) << 16));
    if (!m_list->RestoreColumnWidths())
        m_list->ResetColumnWidths();
    m_list->setShowGrid(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CUpdatePage::OnListRightClick);
    connect(m_list, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ShowMoreInfo(index.row(), QCursor::pos()); });
    connect(m_abort, &QPushButton::clicked, this, [] { DownloadRun::Current().abort = true; });
    FillList();
}

int CUpdatePage::CompareDownloadSize(LPARAM item1, LPARAM item2, LPARAM sortRecord)
{
    const auto* record = reinterpret_cast<const ListSortRecord*>(sortRecord);
    const auto* list = reinterpret_cast<const CUpdateDataArray*>(record->compareParam);
    const LONG first = list->value(item1).GetDownloadSize();
    const LONG second = list->value(item2).GetDownloadSize();
    const int order = first < second ? -1 : (first > second ? 1 : 0);
    return record->ascending ? order : -order;
}

void CUpdatePage::BuildImages()
{
    std::vector<QPixmap> images{style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(kIconSize)};
    m_images.clear();
    const QFileIconProvider provider;
    for (const CUpdateData& entry : std::as_const(App().UpdateList())) {
        const QFileInfo installed(entry.GetLocalPath());
        // A file not installed yet has no picture.
        const QIcon icon = installed.exists() ? provider.icon(installed) : QIcon();
        if (icon.isNull()) {
            m_images.push_back(-1);
            continue;
        }
        m_images.push_back(int(images.size()));
        images.push_back(icon.pixmap(kIconSize));
    }
    m_list->SetImageList(images);
}

void CUpdatePage::FillList()
{
    m_list->setUpdatesEnabled(false);
    m_list->DeleteAllItemsFast();
    BuildImages();
    const CUpdateDataArray& list = App().UpdateList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const CUpdateData& entry = list[i];
        const int row = m_list->InsertItem(int(i), QString(), entry.downloadFailed ? kErrorImage : m_images[size_t(i)]);
        m_list->SetItemData(row, LPARAM(i));
        m_list->SetItemText(row, 1, entry.name);
        m_list->SetItemText(row, 2, entry.description);
        m_list->SetItemText(row, 3, VersionText(entry, App().InstalledList()).left(49));
        m_list->SetItemText(row, 4, (QString::number(entry.GetDownloadSize() / 1024.0, 'f', 2) + u" kb"_qs).left(49));
    }
    m_list->RestoreSort(-1, 1);
    m_list->setUpdatesEnabled(true);
}

BOOL CUpdatePage::OnSetActive()
{
    m_progress->hide();
    m_abort->hide();
    const CUpdateDataArray& list = App().UpdateList();
    const bool offered =
        std::any_of(list.cbegin(), list.cend(), [](const CUpdateData& entry) { return !entry.downloadFailed; });
    if (offered) {
        FillList();
        m_nextText->show();
        m_status->hide();
        m_fileName->hide();
        if (m_enlarged)
            SetEnlarged(false);
        Wizard()->PostWizardButtons(CWizard::PSWIZB_BACK | CWizard::PSWIZB_NEXT);
    } else {
        m_nextText->hide();
        if (!m_enlarged)
            SetEnlarged(true);
        Wizard()->PostWizardButtons(CWizard::PSWIZB_BACK | CWizard::PSWIZB_FINISH);
    }
    if (!m_readyPosted) {
        m_readyPosted = true;
        QTimer::singleShot(0, this, &CUpdatePage::OnReady);
    }
    return TRUE;
}

void CUpdatePage::SetEnlarged(bool enlarged)
{
    // The list takes the room of the two text lines below it, or gives it back.
    m_enlarged = enlarged;
    m_fileName->setVisible(!enlarged);
    m_status->setVisible(!enlarged);
}

void CUpdatePage::OnReady()
{
    if (IsBackground()) {
        Wizard()->PressButton(CWizard::PSBTN_NEXT);
        return;
    }
    QPushButton* button = Wizard()->NextButton()->isVisible() ? Wizard()->NextButton() : Wizard()->FinishButton();
    button->setFocus();
    button->setDefault(true);
}

int CUpdatePage::OnWizardNext()
{
    if (m_enlarged)
        SetEnlarged(false);
    CUpdateApp& app = App();
    if (app.UpdateList().isEmpty())
        return -1;
    PumpMessages();
    CWizard* wizard = Wizard();
    wizard->SetWizardButtons(0);
    wizard->CancelButton()->setEnabled(false);
    wizard->ConfigurationButton()->setEnabled(false);
    m_nextText->hide();
    m_status->show();
    m_fileName->show();
    m_list->setEnabled(false);
    m_progress->setValue(0);
    m_progress->show();
    m_abort->show();

    const BOOL staged = app.StageUpdateList(m_status, m_progress, m_fileName);
    if (!staged) {
        m_abort->hide();
        m_progress->hide();
    }
    DownloadRun& run = DownloadRun::Current();
    if (run.abort) {
        run.abort = false;
        m_abort->hide();
        m_progress->hide();
        m_nextText->show();
        m_status->hide();
        m_fileName->hide();
    }
    FillList();
    m_list->setEnabled(true);
    wizard->CancelButton()->setEnabled(true);
    wizard->ConfigurationButton()->setEnabled(true);
    wizard->SetWizardButtons(CWizard::PSWIZB_BACK |
                             (app.UpdateList().isEmpty() ? CWizard::PSWIZB_FINISH : CWizard::PSWIZB_NEXT));
    if (staged) {
        m_fileName->clear();
        return 0;
    }
    if (IsBackground())
        wizard->EndDialog(IDCANCEL);
    return -1;
}

void CUpdatePage::PostAbortAndCancel()
{
    QTimer::singleShot(0, this, [this] {
        DownloadRun::Current().abort = true;
        Wizard()->PressButton(CWizard::PSBTN_CANCEL);
    });
}

void CUpdatePage::resizeEvent(QResizeEvent* event)
{
    CLiveUpdatePage::resizeEvent(event);
    QTimer::singleShot(0, this, &CUpdatePage::FitColumns);
}

void CUpdatePage::FitColumns()
{
    if (AutoSizeColumns())
        m_list->FitColumnsToWidth();
}

void CUpdatePage::OnListRightClick(const QPoint& point)
{
    const QPoint global = m_list->viewport()->mapToGlobal(point);
    const QModelIndex index = m_list->indexAt(point);
    BCMenu menu(this);
    if (index.isValid()) {
        menu.AppendODMenu(LangLine(1241), MF_STRING, ID_MORE_INFO, QIcon(MenuBitmap(141)));
        if (menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, global.x(), global.y(),
                                Wizard()->GetSafeHwnd()) == ID_MORE_INFO)
            ShowMoreInfo(index.row(), global);
        return;
    }
    menu.AppendODMenu(LangLine(233), MF_STRING, ID_DEFAULT_COLUMNS, QIcon(MenuBitmap(363)));
    menu.AppendODMenu(LangLine(235), AutoSizeColumns() ? MF_CHECKED : MF_STRING, ID_AUTO_SIZE_COLUMNS);
    OnColumnCommand(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, global.x(), global.y(),
                                        Wizard()->GetSafeHwnd()));
}

void CUpdatePage::OnColumnCommand(UINT command)
{
    if (command == ID_DEFAULT_COLUMNS) {
        m_list->ResetColumnWidths();
    } else if (command == ID_AUTO_SIZE_COLUMNS) {
        const bool on = !AutoSizeColumns();
        WriteRegString(kAutoSizeValue, on ? u"1"_qs : u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        QTimer::singleShot(0, this, &CUpdatePage::FitColumns);
        if (on)
            m_list->SaveState();
    }
}

void CUpdatePage::ShowMoreInfo(int row, const QPoint& globalPoint)
{
    if (row < 0 || row >= m_list->GetItemCount())
        return;
    const CUpdateData entry = App().UpdateList().value(qsizetype(m_list->GetItemData(row)));
    CBalloonThreadInfo balloon;
    balloon.title = entry.description;
    balloon.content = entry.whatsNew.isEmpty() ? LangLine(1458) : entry.whatsNew;
    balloon.icon = entry.whatsNew.isEmpty() ? kWarningIcon : kInformationIcon;
    balloon.options = MORE_INFO_OPTIONS;
    balloon.timeoutMs = MORE_INFO_TIMEOUT_MS;
    if (m_balloon)
        m_balloon->close();
    m_balloon = CBalloonWindow::Launch(balloon, globalPoint);
}

} // namespace LiveUpdate

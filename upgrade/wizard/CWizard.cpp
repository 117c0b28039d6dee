#include "upgrade/wizard/CWizard.h"

#include "upgrade/CUpdateApp.h"
#include "upgrade/DownloadRun.h"
#include "upgrade/wizard/CConfigureDialog.h"
#include "upgrade/wizard/CFinishPage.h"
#include "upgrade/wizard/CLiveUpdatePage.h"
#include "upgrade/wizard/CUpdatePage.h"

#include "foundation/BCTitleMenu.h"
#include "foundation/CResizableState.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ResourceStore.h"
#include "foundation/controls/CResizablePage.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QCursor>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace LiveUpdate {
namespace {
constexpr UINT kProgramIcon = 128;
constexpr UINT kConfigurationIcon = 8004;
constexpr qsizetype kTooltipLength = 63;
// Until the user gives it a placement of its own.
constexpr QSize kDefaultSize(660, 470);
const char16_t* const kPlacementValue = u"POS_Live_update";

QIcon ProgramIcon()
{
    return QIcon(ResourcePath(kProgramIcon, u"ICON"_qs, QString::fromUtf16(kMainProgramResources)));
}

QPixmap MenuBitmap(UINT id)
{
    return QPixmap(ResourcePath(id, u"BITMAP"_qs, QString::fromUtf16(kMainProgramResources)));
}
} // namespace

CWizard::CWizard(CConfigureDialog& configuration, QWidget* parent)
    : CResizableSheet(QString(), parent)
    , m_configureDialog(configuration)
    , m_back(new QPushButton(u"< Back"_qs, this))
    , m_next(new QPushButton(u"Next >"_qs, this))
    , m_finish(new QPushButton(u"Finish"_qs, this))
    , m_cancel(new QPushButton(LangLine(51), this))
    , m_configuration(new CTrackLookButton(LangLine(86), this))
{
    m_window.SetObject(this);
    GetTabControl()->tabBar()->hide();
    GetTabControl()->setDocumentMode(true);
    m_configuration->setObjectName(QString::number(CONFIGURATION_BUTTON_ID));
    m_configuration->SetIcon(kConfigurationIcon, 17, 16);
    m_configuration->SetAlign(4);
    m_configuration->setFixedWidth(148);
    m_finish->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_configuration);
    buttons->addStretch(1);
    for (QPushButton* button : {m_back, m_next, m_finish, m_cancel})
        buttons->addWidget(button);
    SheetLayout()->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, &CWizard::OnBack);
    connect(m_next, &QPushButton::clicked, this, &CWizard::OnNext);
    connect(m_finish, &QPushButton::clicked, this, &CWizard::OnFinish);
    connect(m_cancel, &QPushButton::clicked, this, &CWizard::OnCancel);
    connect(m_configuration, &QPushButton::clicked, this, &CWizard::OnConfiguration);
    // A wizard shows the caption of its page.
    connect(this, &CResizableSheet::ActivePageChanged, this, [this](int index) {
        if (auto* page = qobject_cast<CResizablePage*>(GetPage(index)))
            setWindowTitle(page->GetCaption());
    });
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setWindowIcon(ProgramIcon());
    resize(kDefaultSize);
    SetWizardButtons(PSWIZB_NEXT);
}

CWizard::~CWizard()
{
    RemoveTrayIcon();
}

void CWizard::AddWizardPage(CLiveUpdatePage* page)
{
    page->SetWizard(this);
    AddPage(page);
}

CLiveUpdatePage* CWizard::ActiveWizardPage() const
{
    return qobject_cast<CLiveUpdatePage*>(GetActivePage());
}

void CWizard::OnInitDialog()
{
    if (CUpdateApp::Instance()->IsBackground()) {
        // Wayland lets no program place its windows, so a background run is not moved
        // away but kept off the screen: mapped for its pages, never shown, no taskbar button.
        setWindowFlag(Qt::Tool, true);
        setAttribute(Qt::WA_DontShowOnScreen, true);
    } else {
        EnablePlacement(QString::fromUtf16(kPlacementValue));
    }
}

int CWizard::DoModal()
{
    QEventLoop loop;
    int result = IDCANCEL;
    connect(this, &QDialog::finished, &loop, [&](int code) {
        result = code;
        loop.quit();
    });
    show();
    if (GetActiveIndex() < 0 && GetPageCount() > 0)
        SetActivePage(0);
    loop.exec();
    RemoveTrayIcon();
    return result;
}

void CWizard::SetWizardButtons(DWORD buttons)
{
    m_buttons = buttons;
    m_back->setEnabled((buttons & PSWIZB_BACK) != 0);
    const bool finish = (buttons & PSWIZB_FINISH) != 0;
    m_next->setVisible(!finish);
    m_finish->setVisible(finish);
    m_next->setEnabled((buttons & PSWIZB_NEXT) != 0);
    m_finish->setEnabled(finish);
}

void CWizard::PostWizardButtons(DWORD buttons)
{
    QTimer::singleShot(0, this, [this, buttons] { SetWizardButtons(buttons); });
}

void CWizard::PressButton(int button)
{
    switch (button) {
    case PSBTN_BACK:
        OnBack();
        break;
    case PSBTN_NEXT:
        OnNext();
        break;
    case PSBTN_FINISH:
        OnFinish();
        break;
    case PSBTN_CANCEL:
        OnCancel();
        break;
    default:
        break;
    }
}

void CWizard::PostPressButton(int button)
{
    QTimer::singleShot(0, this, [this, button] { PressButton(button); });
}

void CWizard::OnBack()
{
    CLiveUpdatePage* page = ActiveWizardPage();
    if (page && page->OnWizardBack() == 0 && GetActiveIndex() > 0)
        SetActivePage(GetActiveIndex() - 1);
}

void CWizard::OnNext()
{
    CLiveUpdatePage* page = ActiveWizardPage();
    // The page's step may end the wizard (a background run with nothing to do).
    const QPointer<CWizard> alive(this);
    if (page && page->OnWizardNext() == 0 && alive && isVisible() && GetActiveIndex() + 1 < GetPageCount())
        SetActivePage(GetActiveIndex() + 1);
}

void CWizard::OnFinish()
{
    CLiveUpdatePage* page = ActiveWizardPage();
    if (!page || page->OnWizardFinish())
        EndDialog(ID_WIZFINISH);
}

void CWizard::OnCancel()
{
    // While files are fetched only the tray menu's exit, which aborts them first, cancels.
    if (m_cancel->isEnabled() || DownloadRun::Current().abort)
        EndDialog(IDCANCEL);
}

void CWizard::OnConfiguration()
{
    m_configureDialog.setParent(this, m_configureDialog.windowFlags());
    m_configureDialog.DoModal();
}

void CWizard::AddTrayIcon()
{
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(ProgramIcon(), this);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                OnTrayLeftButton();
            else if (reason == QSystemTrayIcon::Context)
                OnTrayRightButton();
        });
    }
    m_tray->setToolTip(LangLine(1441).left(kTooltipLength));
    m_tray->show();
    DownloadRun::Current().trayIcon = m_tray;
}

QSystemTrayIcon* CWizard::TrayIcon() const
{
    return m_tray;
}

void CWizard::RemoveTrayIcon()
{
    if (m_tray) {
        m_tray->hide();
        delete m_tray;
    }
}

void CWizard::ShowWizardWindow()
{
    DownloadRun::Current().background = false;
    // A window is taken off the screen to change how it is shown.
    const bool wasVisible = isVisible();
    if (wasVisible)
        QDialog::setVisible(false);
    setWindowFlag(Qt::Tool, false);
    setAttribute(Qt::WA_DontShowOnScreen, false);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    EnablePlacement(QString::fromUtf16(kPlacementValue));
    CResizableState(this).RestorePlacement(kPlacementValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (wasVisible)
        QDialog::setVisible(true);
    raise();
    activateWindow();
    RemoveTrayIcon();
}

void CWizard::OnTrayLeftButton()
{
    if (!qobject_cast<CFinishPage*>(GetActivePage()))
        ShowWizardWindow();
}

void CWizard::OnTrayRightButton()
{
    if (!CUpdateApp::Instance()->IsBackground() || !qobject_cast<CUpdatePage*>(GetActivePage()))
        return;
    BCTitleMenu menu(QString(), QString(), 0, 0, this);
    menu.SetTitle(LangLine(1441));
    menu.AppendBitmapItemW(MF_STRING, ID_RESTORE, LangLine(55), MenuBitmap(304));
    menu.AppendBitmapItemW(MF_STRING, ID_EXIT, LangLine(22), MenuBitmap(303));
    menu.AppendItemW(MF_SEPARATOR, 0, QString());
    const QString hide = LangLine(58);
    menu.AppendBitmapItemW(MF_STRING, ID_HIDE_MENU, hide.isEmpty() ? u"Hide this menu"_qs : hide, MenuBitmap(305));
    const QString progress = DownloadRun::Current().progressText;
    if (!progress.isEmpty()) {
        menu.AppendItemW(MF_SEPARATOR, 0, QString());
        const qsizetype lineBreak = progress.indexOf(u'\n');
        if (lineBreak < 0) {
            menu.AppendItemW(MF_STRING, ID_PROGRESS, progress);
        } else {
            menu.AppendItemW(MF_GRAYED, ID_PROGRESS, progress.left(lineBreak));
            menu.AppendItemW(MF_GRAYED, ID_PROGRESS + 1, progress.mid(lineBreak + 1));
        }
    }
    const QPoint at = QCursor::pos();
    OnTrayCommand(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x(), at.y(), GetSafeHwnd()));
}

void CWizard::OnTrayCommand(UINT command)
{
    switch (command) {
    case ID_RESTORE:
        OnTrayLeftButton();
        break;
    case ID_EXIT:
        if (auto* page = qobject_cast<CUpdatePage*>(GetActivePage()))
            page->PostAbortAndCancel();
        break;
    default:
        break;
    }
}

} // namespace LiveUpdate

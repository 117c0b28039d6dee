/*
 * Runs the update steps on a worker thread while the dialog keeps its event loop and busy bar
 * going. The first show event starts the worker; as its last step the worker posts OnWorkerDone to
 * the dialog, which joins the thread and accepts. m_started and m_finished mark this span, and
 * reject and closeEvent refuse to end the dialog within it.
 */
#include "install/admin/CAdminUpdateDlg.h"

#include "install/admin/UpdateSteps.h"
#include "install/admin/UserDataMigration.h"
#include "install/common/InstallerUtilities.h"

#include "foundation/CLang.h"
#include "foundation/LangLine.h"
#include "foundation/controls/CKCBusyProgressCtrl.h"
#include "platform/DialogService.h"
#include "platform/WindowMessages.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>

#include <chrono>

namespace {
constexpr int kNoRightsLine = 1459;
constexpr int kBusyBlocks = 20;
constexpr auto kCloseDelay = std::chrono::milliseconds(500);
} // namespace

void AdminUpdateThread(const UpdateContext& context, QObject* dialog)
{
    if (HasAdminRights(context.installFolder)) {
        ApplyUpdateFiles(context);
        RelocateUserData(context);
        CreatePersonalDataShortcut(context);
        InstallStagedUpdates(context);
        GrantDataFolderAccess(context);
    } else {
        DialogService::MessageBox(LangLine(kNoRightsLine), u"Calvoro"_qs, MB_OK | MB_ICONERROR);
    }
    std::this_thread::sleep_for(kCloseDelay);
    // The call is queued so that OnWorkerDone runs in the dialog's thread; run here, it would have
    // the worker join itself.
    if (dialog)
        QMetaObject::invokeMethod(dialog, "OnWorkerDone", Qt::QueuedConnection);
}

CAdminUpdateDlg::CAdminUpdateDlg(const UpdateContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_busy(new CKCBusyProgressCtrl)
{
    setObjectName(u"dialog%1"_qs.arg(kDialogId));
    setWindowTitle(u"Calvoro"_qs);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(u"$1457 Calvoro is installing updates - it could take couple minutes..."_qs);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* group = new QGroupBox(u"$524 Please wait..."_qs);
    auto* groupLayout = new QVBoxLayout(group);
    m_busy->setObjectName(QString::number(kBusyBarId));
    groupLayout->addWidget(m_busy);
    layout->addWidget(group);
}

CAdminUpdateDlg::~CAdminUpdateDlg()
{
    // Destroying a joinable std::thread ends the program, and the worker uses m_context and the
    // dialog until it returns.
    if (m_worker.joinable())
        m_worker.join();
}

void CAdminUpdateDlg::OnInitDialog()
{
    GetAppLang().TranslateWindow(this);
    m_busy->SetNumBlocks(kBusyBlocks);
    m_busy->Start();
    m_worker = std::thread([this] { AdminUpdateThread(m_context, this); });
}

void CAdminUpdateDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A later show event must not run the steps again, and assigning to a still joinable m_worker
    // would end the program.
    if (!m_started) {
        m_started = true;
        OnInitDialog();
    }
}

void CAdminUpdateDlg::OnWorkerDone()
{
    // Set before accept, as reject and WorkerRunning look at it. The join is short because posting
    // this call was the worker's last step.
    m_finished = true;
    m_worker.join();
    m_busy->Stop();
    accept();
}

void CAdminUpdateDlg::reject()
{
    // The program must not end before the worker has finished its steps.
    if (!m_started || m_finished)
        QDialog::reject();
}

void CAdminUpdateDlg::closeEvent(QCloseEvent* event)
{
    if (WorkerRunning())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

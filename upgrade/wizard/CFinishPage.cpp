/*
 * Ends the wizard: saves the list of staged updates, then reports it on the page or, in a
 * background run, in a balloon at the tray. OnSetActive queues ShowSummary once, and that picks
 * the form. For the balloon a timer polls m_balloon through OnBalloonTimer and presses Finish when
 * the balloon is gone, so the hidden wizard needs no one to press it.
 */
#include "upgrade/wizard/CFinishPage.h"

#include "upgrade/CUpdateApp.h"
#include "upgrade/DownloadRun.h"
#include "upgrade/StagingDownloader.h"
#include "upgrade/UpgradeFolders.h"
#include "upgrade/wizard/CWizard.h"
#include "upgrade/wizard/UpdateSummary.h"

#include "foundation/CBalloonWindow.h"
#include "foundation/CTrayIconPosition.h"
#include "foundation/LangLine.h"
#include "foundation/MessagePump.h"
#include "foundation/SystemColors.h"
#include "foundation/html/CWebBrowser2.h"
#include "foundation/http/UpdateSource.h"
#include "platform/CodePage.h"

#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace LiveUpdate {
namespace {
constexpr int kProgramIcon = 128;
constexpr DWORD kBalloonOptions = 0x1C00;
} // namespace

CFinishPage::CFinishPage(CUpdateApp& app, QWidget* parent)
    : CLiveUpdatePage(app, LangLine(1449), parent)
    , m_frame(new QFrame(this))
{
    m_frame->setObjectName(QString::number(ID_SUMMARY_FRAME));
    m_frame->setLayout(new QVBoxLayout);
    m_frame->layout()->setContentsMargins(0, 0, 0, 0);
    Content()->addWidget(m_frame, 1);
    SetWebSiteReference(m_frame);
    m_balloonTimer.setInterval(BALLOON_CHECK_MS);
    connect(&m_balloonTimer, &QTimer::timeout, this, &CFinishPage::OnBalloonTimer);
}

QString CFinishPage::SummaryPath()
{
    return UpgradeFolders::TempFiles() + u'/' + QString::fromLatin1(UpdateSummary::kFileName);
}

BOOL CFinishPage::OnSetActive()
{
    if (IsBackground()) {
        if (QSystemTrayIcon* tray = Wizard()->TrayIcon())
            tray->setToolTip(QString());
        PumpMessages();
    }
    Wizard()->PostWizardButtons(CWizard::PSWIZB_BACK | CWizard::PSWIZB_FINISH);
    // Going Back and returning activates the page again; the flag keeps the list from being
    // written twice and a second browser or balloon from appearing.
    if (!m_summaryPosted) {
        m_summaryPosted = true;
        // Queued with a zero delay so that activation returns first: ShowSummary can press Finish
        // right away when there is nothing to report.
        QTimer::singleShot(0, this, &CFinishPage::ShowSummary);
    }
    return TRUE;
}

void CFinishPage::ShowSummary()
{
    const CUpdateDataArray& list = App().UpdateList();
    // Written before the report in both forms, so the list is on disk while the balloon is still
    // open.
    WriteStagedList(list);
    if (!IsBackground()) {
        ShowHtmlSummary();
        return;
    }
    // With no balloon launched, m_balloon is empty and the handler goes straight on to Finish.
    if (list.isEmpty()) {
        OnBalloonTimer();
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    CBalloonThreadInfo balloon;
    balloon.title = LangLine(1441);
    balloon.content = UpdateSummary::BalloonText(list, screen ? screen->availableGeometry().height() : 0);
    balloon.icon = kProgramIcon;
    balloon.options = kBalloonOptions;
    balloon.url = UpdateSource::Site() + QString::fromLatin1(UpdateSummary::kBalloonLinkPath);
    balloon.timeoutMs = 0;
    CTrayIconPosition position;
    position.SetIconInfo(Wizard()->GetSafeHwnd(), CWizard::TRAY_ICON_ID, Wizard()->TrayIcon());
    POINT anchor{0, 0};
    // The desktop's own place of the icon, else the corner of the screen.
    position.GetTrayIconPosition(&anchor, 2, 0);
    m_balloon = CBalloonWindow::Launch(balloon, QPoint(anchor.x, anchor.y), &App().TitleFont());
    m_balloonTimer.start();
}

void CFinishPage::ShowHtmlSummary()
{
    const QString path = SummaryPath();
    QFile::remove(path);
    QFile file(path);
    // Without the file the page stays empty and Cancel is left as it was; the staged list is
    // already written by then.
    if (!file.open(QIODevice::WriteOnly))
        return;
    const std::string html = ToSystemCodePage(
        UpdateSummary::Html(App().UpdateList(), GetSysColor(COLOR_BTNFACE), UpdateSource::Site()));
    file.write(html.data(), qint64(html.size()));
    // Closing flushes the buffered bytes, so the browser reads a complete page.
    file.close();
    m_browser = new CWebBrowser2(m_frame);
    // The page's link to the web site opens in the desktop's browser.
    connect(m_browser, &CWebBrowser2::LinkClicked, this, [](const QUrl& url) { QDesktopServices::openUrl(url); });
    m_frame->layout()->addWidget(m_browser);
    m_browser->Navigate(path);
    if (QPushButton* finish = Wizard()->FinishButton(); finish->isVisible()) {
        finish->setFocus();
        finish->setDefault(true);
    }
    Wizard()->CancelButton()->setEnabled(false);
}

void CFinishPage::OnBalloonTimer()
{
    if (m_balloon)
        return;
    // Stopped before Finish is pressed, so a later tick cannot press it again. Stopping a timer
    // that never ran, as for an empty list, does nothing.
    m_balloonTimer.stop();
    if (IsBackground())
        Wizard()->PressButton(CWizard::PSBTN_FINISH);
}

} // namespace LiveUpdate

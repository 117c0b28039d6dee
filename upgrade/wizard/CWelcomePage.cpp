#include "upgrade/wizard/CWelcomePage.h"

#include "upgrade/CUpdateApp.h"
#include "upgrade/LiveUpdateList.h"
#include "upgrade/UpgradeFolders.h"
#include "upgrade/wizard/CNiceStatic.h"
#include "upgrade/wizard/CWizard.h"
#include "upgrade/wizard/CustomMessage.h"

#include "foundation/CBalloonWindow.h"
#include "foundation/CTrayIconPosition.h"
#include "foundation/LangLine.h"
#include "foundation/MessagePump.h"
#include "foundation/ResourceStore.h"
#include "foundation/http/UpdateSource.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace LiveUpdate {
namespace {
constexpr UINT kAnimation = 138;
constexpr int kProgramIcon = 128;
constexpr DWORD kBalloonOptions = 0x1C00;
constexpr int kMessageTimeoutMs = 2147483647;

template <typename Widget>
Widget* Named(Widget* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}
} // namespace

CWelcomePage::CWelcomePage(CUpdateApp& app, QWidget* parent)
    : CLiveUpdatePage(app, LangLine(1443), parent)
    , m_text(Named(new QLabel(LangLine(1444), this), ID_TEXT))
    , m_animation(Named(new QLabel(this), ID_ANIMATION))
    , m_movie(new QMovie(ResourcePath(kAnimation, u"AVI"_qs, QString::fromUtf16(kMainProgramResources)), QByteArray(),
                         this))
    , m_waitText(Named(new CNiceStatic(this), ID_WAIT_TEXT))
    , m_aboutText(Named(new QLabel(LangLine(1456), this), ID_ABOUT_TEXT))
    , m_group(Named(new QGroupBox(this), 1028))
{
    m_waitText->setText(LangLine(1455));
    m_waitText->setFont(app.TitleFont());
    m_waitText->setMinimumHeight(60);
    m_waitText->setWordWrap(true);
    m_aboutText->setWordWrap(true);
    m_text->setWordWrap(true);
    m_animation->setMovie(m_movie);
    m_animation->setAlignment(Qt::AlignCenter);
    m_animation->hide();
    m_waitText->hide();
    auto* inside = new QVBoxLayout(m_group);
    inside->addWidget(m_animation);
    inside->addStretch(1);
    Content()->addWidget(m_waitText);
    Content()->addWidget(m_aboutText);
    Content()->addWidget(m_group, 1);
    Content()->addWidget(m_text);
    SetWebSiteReference(m_group);
    m_balloonTimer.setInterval(BALLOON_CHECK_MS);
    connect(&m_balloonTimer, &QTimer::timeout, this, &CWelcomePage::OnBalloonTimer);
}

BOOL CWelcomePage::OnSetActive()
{
    Wizard()->PostWizardButtons(CWizard::PSWIZB_NEXT);
    m_movie->stop();
    m_animation->hide();
    m_waitText->hide();
    if (!m_readyPosted) {
        m_readyPosted = true;
        QTimer::singleShot(0, this, &CWelcomePage::OnReady);
    }
    return TRUE;
}

void CWelcomePage::OnReady()
{
    if (IsBackground()) {
        Wizard()->PressButton(CWizard::PSBTN_NEXT);
        return;
    }
    Wizard()->NextButton()->setFocus();
    Wizard()->NextButton()->setDefault(true);
}

int CWelcomePage::OnWizardNext()
{
    m_waitText->setText(LangLine(1455));
    m_movie->start();
    m_animation->show();
    m_waitText->show();
    PumpMessages();
    CUpdateApp& app = App();
    if (IsBackground()) {
        const CUpdateDataArray& list = app.UpdateList();
        if (std::any_of(list.cbegin(), list.cend(), [](const CUpdateData& entry) { return !entry.downloadFailed; })) {
            Wizard()->AddTrayIcon();
            return 0;
        }
        if (!ShowCustomMessage())
            Wizard()->EndDialog(IDCANCEL);
        return -1;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BOOL fetched = RefreshLiveUpdateList(m_text);
    QApplication::restoreOverrideCursor();
    if (fetched) {
        app.BuildUpdateList();
        return 0;
    }
    m_movie->stop();
    m_animation->hide();
    m_waitText->setText(LangLine(441) + u' ' + UpdateSource::Site());
    return -1;
}

bool CWelcomePage::ShowCustomMessage()
{
    const std::optional<CustomMessage::Message> message = CustomMessage::Fetch(UpgradeFolders::LanguageName());
    if (!message || !CustomMessage::TakeForShowing(*message))
        return false;
    Wizard()->AddTrayIcon();
    CTrayIconPosition position;
    position.SetIconInfo(Wizard()->GetSafeHwnd(), CWizard::TRAY_ICON_ID, Wizard()->TrayIcon());
    POINT anchor{0, 0};
    // The desktop's own place of the icon, else the corner of the screen.
    position.GetTrayIconPosition(&anchor, 2, 0);
    CBalloonThreadInfo balloon;
    balloon.title = LangLine(1441);
    balloon.content = message->text;
    balloon.icon = kProgramIcon;
    balloon.options = kBalloonOptions;
    balloon.url = UpdateSource::Site() + QString::fromLatin1(CustomMessage::kLinkPath);
    balloon.timeoutMs = kMessageTimeoutMs;
    m_balloon = CBalloonWindow::Launch(balloon, QPoint(anchor.x, anchor.y), &App().TitleFont());
    m_balloonTimer.start();
    return true;
}

void CWelcomePage::OnBalloonTimer()
{
    if (m_balloon)
        return;
    m_balloonTimer.stop();
    Wizard()->EndDialog(IDCANCEL);
}

} // namespace LiveUpdate

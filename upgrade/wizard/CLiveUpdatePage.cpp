#include "upgrade/wizard/CLiveUpdatePage.h"

#include "upgrade/CUpdateApp.h"

#include "foundation/LangLine.h"
#include "foundation/ResourceStore.h"
#include "foundation/SystemColors.h"
#include "foundation/controls/CGradientStatic.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/http/UpdateSource.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace LiveUpdate {
namespace {
constexpr int kSideWidth = 145;
// Between the side picture and the web-site button.
constexpr int kWebSiteButtonGap = 10;
constexpr UINT kWebSiteIcon = 8009;
constexpr UINT kSidePicture = 129;
} // namespace

CLiveUpdatePage::CLiveUpdatePage(CUpdateApp& app, const QString& caption, QWidget* parent)
    : CResizablePage(LangLine(1441), parent)
    , m_app(app)
    , m_caption(new CGradientStatic(caption, this))
    , m_picture(new QLabel(this))
    , m_webSite(new CTrackLookButton(UpdateSource::Site().section(u"://"_qs, 1), this))
    , m_content(new QVBoxLayout)
{
    m_caption->setObjectName(QString::number(CAPTION_ID));
    m_caption->SetColours(RGB(255, 210, 80), RGB(215, 0, 0), RGB(0, 0, 0));
    m_caption->setFont(app.TitleFont());
    m_picture->setPixmap(QPixmap(ResourcePath(kSidePicture, u"BITMAP"_qs, QString::fromUtf16(kMainProgramResources))));
    m_picture->setFixedWidth(kSideWidth);
    m_picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_webSite->setObjectName(QString::number(WEB_SITE_BUTTON_ID));
    m_webSite->SetIcon(kWebSiteIcon, 25, 16);
    connect(m_webSite, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(UpdateSource::Site() + u'/')); });

    auto* side = new QVBoxLayout;
    side->addWidget(m_picture, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_caption);
    right->addLayout(m_content, 1);
    auto* row = new QHBoxLayout(this);
    row->addLayout(side);
    row->addLayout(right, 1);
}

bool CLiveUpdatePage::IsBackground() const
{
    return m_app.IsBackground();
}

int CLiveUpdatePage::OnWizardNext()
{
    return 0;
}

int CLiveUpdatePage::OnWizardBack()
{
    return 0;
}

BOOL CLiveUpdatePage::OnWizardFinish()
{
    return TRUE;
}

void CLiveUpdatePage::resizeEvent(QResizeEvent* event)
{
    CResizablePage::resizeEvent(event);
    PlaceWebSiteButton();
}

void CLiveUpdatePage::showEvent(QShowEvent* event)
{
    CResizablePage::showEvent(event);
    PlaceWebSiteButton();
}

void CLiveUpdatePage::PlaceWebSiteButton()
{
    // Below the side picture, down to the bottom of the page's reference control; hidden
    // when that leaves it too low.
    const int pictureHeight = m_picture->pixmap().isNull() ? 0 : m_picture->pixmap().height();
    const int top = m_picture->y() + pictureHeight + kWebSiteButtonGap;
    const int bottom = m_reference ? m_reference->mapTo(this, QPoint(0, m_reference->height())).y() : height();
    const int height = bottom - top;
    // As wide as the picture, or wider into the margin on its left when the address needs it.
    const int right = m_picture->x() + m_picture->width();
    const int width = std::min(std::max(m_picture->width(), m_webSite->sizeHint().width()), right);
    m_webSite->setGeometry(right - width, top, width, std::max(height, 0));
    m_webSite->setVisible(height >= WEB_SITE_MIN_HEIGHT);
    m_webSite->raise();
}

} // namespace LiveUpdate

/*
 * Builds the About page and opens mail or web addresses from its three buttons. The constructor
 * makes the controls and their layout and then calls OnInitDialog, which sets fonts and texts and
 * has LoadPicture fetch the image. The image reaches the screen through m_picture: LoadPicture
 * fills it, and the picture button's callback hands it to DrawPicture at each paint. When there is
 * no image, a label takes the button's place.
 */
#include "shell/extras/CAboutAppFreePP.h"

#include "foundation/CLang.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ResourceStore.h"
#include "foundation/ShellFunctions.h"
#include "foundation/controls/CGradientStatic.h"
#include "foundation/controls/CTrackLookButton.h"
#include "modules/clients/ComModuleClients.h"
#include "shell/extras/MakerAddresses.h"
#include "shell/extras/OwnerDrawButton.h"

#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLibrary>
#include <QLocale>
#include <QPainter>
#include <qdrawutil.h>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kLangCredit = 3;
// The title and caption numbers also stand after the $ in the constructor's texts ($57, $85); keep
// them in step.
constexpr int kLangTitle = 57;
constexpr int kLangCaption = 85;

void OpenMailto(const QString& url)
{
    const std::u16string address = url.toStdU16String();
    ShellExecuteDyn(0, u"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
} // namespace

CAboutAppFreePP::CAboutAppFreePP(const QFont& titleFont, const QFont& largeFont, QWidget* parent)
    : CResizablePage(QStringLiteral("$85 About"), parent)
    , m_titleFont(titleFont)
    , m_largeFont(largeFont)
{
    setObjectName(QStringLiteral("CAboutAppFreePP"));
    m_title = new CGradientStatic(QStringLiteral("$57 About Calvoro"), this);
    m_title->setObjectName(QStringLiteral("1029"));
    // The callback reads m_picture when it paints, not now, so the button can be made before the
    // image is loaded.
    m_pictureButton = new OwnerDrawButton(
        [this](QPainter& painter, const QRect& rect, bool pressed) { DrawPicture(painter, rect, m_picture, pressed); },
        this);
    m_pictureButton->setObjectName(QStringLiteral("1262"));
    m_pictureButton->setMinimumSize(120, 60);
    m_pictureButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_noPicture = new QLabel(QStringLiteral("Can't load resource DLL"), this);
    m_noPicture->setObjectName(QStringLiteral("1220"));
    m_noPicture->setAlignment(Qt::AlignCenter);
    m_noPicture->hide();
    m_credit = new QLabel(this);
    m_credit->setObjectName(QStringLiteral("1263"));
    m_credit->setAlignment(Qt::AlignCenter);
    m_credit->setWordWrap(true);
    m_build = new QLabel(this);
    m_build->setObjectName(QStringLiteral("1266"));
    m_build->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_build->setWordWrap(true);
    auto* information = new QLabel(this);
    information->setObjectName(QStringLiteral("1440"));
    information->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* programIcon = new QLabel(this);
    programIcon->setObjectName(QStringLiteral("8042"));
    programIcon->setPixmap(QPixmap(QStringLiteral(":/calvoro/ICON/8042")));

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("8041"));
    auto* mailMaker = new CTrackLookButton(QStringLiteral("$430 Questions, suggestions? Mail the author!"), frame);
    mailMaker->setObjectName(QStringLiteral("3"));
    mailMaker->SetIcon(8005, 20, 20);
    auto* tellFriend = new CTrackLookButton(QStringLiteral("$475 Send info about Calvoro to your friends."), frame);
    tellFriend->setObjectName(QStringLiteral("4"));
    tellFriend->SetIcon(8008, 20, 21);
    auto* webPage = new CTrackLookButton(QStringLiteral("$426 Visit Calvoro WWW page!"), frame);
    webPage->setObjectName(QStringLiteral("1260"));
    webPage->SetIcon(8009, 20, 17);
    auto* buttons = new QVBoxLayout(frame);
    for (CTrackLookButton* button : {mailMaker, tellFriend, webPage}) {
        button->SetAlign(1);
        button->setMinimumHeight(28);
        buttons->addWidget(button);
    }
    connect(mailMaker, &QPushButton::clicked, this, &CAboutAppFreePP::OnMailMaker);
    connect(tellFriend, &QPushButton::clicked, this, &CAboutAppFreePP::OnTellFriend);
    connect(webPage, &QPushButton::clicked, this, &CAboutAppFreePP::OnVisitWebPage);

    // The left half holds the picture over the credit line and the buttons; the right half
    // the build text, with the icons at its corners; the title spans both.
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_title, 0, 0, 1, 2);
    grid->addWidget(m_pictureButton, 1, 0);
    // Shares the cell with the picture button; LoadPicture shows one of the two and hides the
    // other.
    grid->addWidget(m_noPicture, 1, 0);
    grid->addWidget(m_credit, 2, 0);
    grid->addWidget(frame, 3, 0);
    grid->addWidget(information, 1, 1, Qt::AlignRight | Qt::AlignTop);
    // Spans rows 1 and 2 and overlaps the information icon's cell, where the icon takes only the
    // top right corner.
    grid->addWidget(m_build, 1, 1, 2, 1);
    grid->addWidget(programIcon, 3, 1, Qt::AlignLeft | Qt::AlignBottom);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Spare height goes to the picture's row; the title, credit and buttons keep theirs.
    grid->setRowStretch(1, 1);
    // Has to come last, as it writes to the controls made above.
    OnInitDialog();
}

void CAboutAppFreePP::OnInitDialog()
{
    m_credit->setText(LangLine(kLangCredit));
    m_title->setFont(m_titleFont);
    m_build->setFont(m_largeFont);
    // The caption, title and build text are set after this window-wide pass, so their values are
    // the ones that stay.
    GetAppLang().TranslateWindow(this);
    SetCaption(LangLine(kLangCaption));
    m_title->SetText(LangLine(kLangTitle));
    m_build->setText(BuildText());
    LoadPicture();
}

QString CAboutAppFreePP::BuildText()
{
    // __DATE__ pads a one-digit day with a space, as in "Jan  5 2024"; simplified() leaves one
    // space for the "d" pattern, and the output reads "Jan 05 2024". The C locale is needed
    // because the month names are English on any system. The date is that of this source's last
    // compilation.
    const QDate built = QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    return QStringLiteral("\n\n\nUNICODE version  |  Build:  ") + QLocale::c().toString(built, QStringLiteral("MMM dd yyyy"));
}

void CAboutAppFreePP::LoadPicture()
{
    // The library only carries the picture: it is loaded for the copy and let go again.
    const QString folder = GetRegString(u"PATH", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // If the library does not load, the picture is not looked up at all. Letting go needs the
    // explicit unload, because QLibrary's destructor does not do it.
    QLibrary library(QDir(folder).filePath(QStringLiteral("resources.dll")));
    if (library.load()) {
        m_picture = QImage(ResourcePath(PICTURE_ID, QStringLiteral("BITMAP"), QStringLiteral("resources.dll")));
        library.unload();
    }
    // A null image covers both a library that did not load and a picture that could not be read.
    m_noPicture->setVisible(m_picture.isNull());
    m_pictureButton->setVisible(!m_picture.isNull());
}

void CAboutAppFreePP::DrawPicture(QPainter& painter, const QRect& rect, const QImage& picture, bool pressed)
{
    painter.fillRect(rect, Qt::black);
    if (!picture.isNull()) {
        const int shift = pressed ? 1 : 0;
        // Centres the picture: a button 20 pixels wider than it gives 21 / 2 = 10. On a narrower
        // button x turns negative and both sides are cut off.
        const int x = (rect.width() - (PICTURE_WIDTH - 1)) / 2;
        int y = (rect.height() - (PICTURE_HEIGHT - 1)) / 2;
        // On a lower button the whole picture is squeezed to the button's height, starting at the
        // top, while its width stays the same.
        const int height = rect.height() > PICTURE_HEIGHT ? PICTURE_HEIGHT : rect.height();
        if (rect.height() < PICTURE_HEIGHT)
            y = 0;
        painter.drawImage(QRect(rect.x() + x + shift, rect.y() + y + shift, PICTURE_WIDTH, height), picture);
    }
    // Drawn last so that the frame lies over the picture; it looks sunken while pressed, matching
    // the one-pixel shift.
    qDrawShadePanel(&painter, rect, QPalette(), pressed, 1);
}

void CAboutAppFreePP::OnMailMaker()
{
    OpenMailto(QStringLiteral("mailto:") + MakerMailAddress());
}

void CAboutAppFreePP::OnTellFriend()
{
    // Passed on unchanged, so TellFriendMailto has to supply the "mailto:" itself, unlike
    // MakerMailAddress.
    OpenMailto(TellFriendMailto());
}

void CAboutAppFreePP::OnVisitWebPage()
{
    OpenUrlViaCommonFun(ProductWebPage());
}

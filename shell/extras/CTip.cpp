/*
 * Shows the language file's tips in random order, each once per round, and starts a new round when
 * all have been shown. OnInitDialog sets the fonts, translates the window, starts a round with
 * ResetTips and draws the first tip with OnNextTip. Between presses m_used marks the lines not to
 * draw, m_available counts the round's tips and m_shown those already shown. A tip may carry a
 * link after a "|"; SetExpanded then makes room for the link button, and OnLink opens it as mail
 * or web page.
 */
#include "shell/extras/CTip.h"

#include "foundation/CLang.h"
#include "foundation/CMsAgent.h"
#include "foundation/LangLine.h"
#include "foundation/MsAgentSettings.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ShellFunctions.h"
#include "modules/clients/ComModuleClients.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

namespace {
constexpr int kLangHeading = 841;
constexpr int kLangFirstTip = 846;
constexpr int kLangHeadingFace = 877;
constexpr int kLangTextFace = 878;
constexpr int kWidth = 440;
// The full height, link row included.
constexpr int kHeight = 262;
constexpr int kPanelWidth = 92;
const QColor kDark(0x6F, 0x5F, 0x50); // COLORREF 0x505F6F
const QColor kLight(0xF0, 0xF0, 0xF0);

void Paint(QWidget* widget, const QColor& background, const QColor& text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    // Without this a label does not fill itself with the palette's Window colour.
    widget->setAutoFillBackground(true);
}

// The face from the language file when the system has it, else the fallback face.
QFont FaceOr(const QString& face, const QString& fallback)
{
    return QFont(QFontDatabase::hasFamily(face) ? face : fallback);
}
} // namespace

CTip::CTip(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CTip"));
    setWindowTitle(QStringLiteral("$844 Tip of the Day"));

    auto* panel = new QLabel(this);
    panel->setObjectName(QStringLiteral("1265"));
    panel->setGeometry(10, 10, kPanelWidth, 170);
    panel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    panel->setPixmap(QPixmap(QStringLiteral(":/calvoro/BITMAP/222")));
    Paint(panel, kDark, Qt::white);

    auto* background = new QLabel(this);
    background->setObjectName(QStringLiteral("1267"));
    // Starts at 10 + 92 = 102 and is 440 - 20 - 92 = 328 wide, so it ends at 430 and leaves the
    // same margin of 10 as on the left.
    background->setGeometry(10 + kPanelWidth, 10, kWidth - 20 - kPanelWidth, 170);
    background->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Paint(background, kLight, Qt::black);

    // Siblings created later lie above earlier ones, so the heading and tip text must follow the
    // background, and the counter the panel.
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("1266"));
    m_heading->setGeometry(background->x() + 8, 14, background->width() - 16, 40);
    Paint(m_heading, kLight, Qt::black);

    m_tipText = new QLabel(this);
    m_tipText->setObjectName(QStringLiteral("1246"));
    m_tipText->setGeometry(background->x() + 12, 60, background->width() - 24, 112);
    m_tipText->setWordWrap(true);
    m_tipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Markup characters in a tip are shown as typed.
    m_tipText->setTextFormat(Qt::PlainText);
    Paint(m_tipText, kLight, Qt::black);

    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("1269"));
    m_counter->setGeometry(14, 158, kPanelWidth - 8, 18);
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Paint(m_counter, kDark, Qt::white);

    m_showOnStartup = new QCheckBox(QStringLiteral("$843 Show tips on startup"), this);
    m_showOnStartup->setObjectName(QStringLiteral("1264"));
    m_showOnStartup->setGeometry(10, 192, 200, 24);
    m_next = new QPushButton(QStringLiteral("$842 Next tip"), this);
    m_next->setObjectName(QStringLiteral("3"));
    m_next->setGeometry(kWidth - 210, 190, 100, 28);
    auto* close = new QPushButton(QStringLiteral("$52 Close"), this);
    close->setObjectName(QStringLiteral("2"));
    close->setGeometry(kWidth - 104, 190, 94, 28);
    close->setDefault(true);

    m_linkButton = new QPushButton(this);
    m_linkButton->setObjectName(QStringLiteral("1270"));
    // Begins 2 pixels below the collapsed window's lower edge, so it needs the height that
    // SetExpanded adds.
    m_linkButton->setGeometry(10, kHeight - LINK_ROW_HEIGHT + 2, kWidth - 20, 26);
    m_linkButton->setFlat(true);
    m_linkButton->setCursor(Qt::PointingHandCursor);
    m_linkButton->hide();
    QPalette linkColours = m_linkButton->palette();
    linkColours.setColor(QPalette::ButtonText, Qt::blue);
    m_linkButton->setPalette(linkColours);

    connect(m_next, &QPushButton::clicked, this, &CTip::OnNextTip);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_showOnStartup, &QCheckBox::clicked, this, &CTip::OnShowOnStartup);
    connect(m_linkButton, &QPushButton::clicked, this, &CTip::OnLink);
    OnInitDialog();
}

// Defined here, where CMsAgent is a complete type, as deleting m_agent requires.
CTip::~CTip() = default;

int CTip::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CTip::OnInitDialog()
{
    // -1 means that no tip has been drawn yet; OnNextTip turns it into 0.
    m_shown = -1;
    m_headingFont = FaceOr(LangLine(kLangHeadingFace), QStringLiteral("Times New Roman"));
    m_headingFont.setPixelSize(30);
    m_headingFont.setBold(true);
    m_headingFont.setStyleStrategy(QFont::PreferAntialias);
    m_heading->setFont(m_headingFont);
    // 1.3 vertical dialog units of the window's own font, without antialiasing.
    m_textFont = FaceOr(LangLine(kLangTextFace), QStringLiteral("Arial"));
    // A font height of 16 gives 20.8, cut to 20 pixels.
    m_textFont.setPixelSize(int(1.3 * QFontMetrics(font()).height()));
    m_textFont.setStyleStrategy(QFont::NoAntialias);
    m_tipText->setFont(m_textFont);
    // Must agree with the collapsed size set below, because SetExpanded only adds or subtracts the
    // row from the current height.
    m_expanded = false;
    // The link row stays hidden until a tip has a link.
    setFixedSize(kWidth, kHeight - LINK_ROW_HEIGHT);

    // Translated before the first tip: the link button shows an address, never a text of
    // the language file.
    GetAppLang().TranslateWindow(this);
    ResetTips();
    // Without a seed, rand would give the same order of tips in each run.
    std::srand(unsigned(Clock::NowSeconds()));
    OnNextTip();
    // The stored value is the opposite of the box: 0, or text that is no number, ticks it and 1
    // clears it. setChecked does not emit clicked, so nothing is written back.
    m_showOnStartup->setChecked(GetRegString(u"Dont_show_tips_on_startup", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).toInt() == 0);
    m_heading->setText(QStringLiteral(" %1").arg(LangLine(kLangHeading)));
    // With this as the receiver, the timer's call is dropped if the dialog is destroyed first.
    if (GetMsAgentSettings().bNotifyOthers)
        QTimer::singleShot(AGENT_DELAY_MS, this, &CTip::OnAgentTimer);
}

void CTip::ResetTips()
{
    m_available = 0;
    for (int i = 0; i < TIP_LINES; ++i) {
        const bool empty = LangLine(kLangFirstTip + i).isEmpty();
        // An empty line counts as used from the start, so the draw never picks it and m_available
        // leaves it out.
        m_used[size_t(i)] = empty;
        m_available += empty ? 0 : 1;
    }
}

void CTip::OnNextTip()
{
    if (m_available == 0) {
        // Nothing to draw from: an empty tip, and no Next that could only loop.
        m_tipText->clear();
        m_link.clear();
        SetExpanded(false);
        m_next->setEnabled(false);
        m_counter->setText(QStringLiteral("0"));
        return;
    }
    // Once all tips are used the draw below would loop for ever, so a new round starts first. With
    // three tips the counter reads 2, 1, 0, then 2 again.
    if (m_shown == m_available) {
        ResetTips();
        m_shown = 0;
    }
    if (m_shown == -1)
        m_shown = 0;
    int index = 0;
    // Draws again until it hits an unused line; one is left, as m_shown is below m_available here.
    do
        index = std::rand() % TIP_LINES;
    while (m_used[size_t(index)]);
    m_used[size_t(index)] = true;

    const QString text = LangLine(kLangFirstTip + index);
    // "Text|link" shows "Text" and keeps "link", cut to LINK_LIMIT characters. Only the first bar
    // splits; later ones stay in the link.
    const qsizetype bar = text.indexOf(u'|');
    if (bar >= 0) {
        m_tipText->setText(text.left(bar));
        m_link = text.mid(bar + 1).left(LINK_LIMIT);
        // An "&" of the address is shown, not taken as the button's shortcut.
        m_linkButton->setText(QString(m_link).replace(u'&', QStringLiteral("&&")));
        SetExpanded(true);
    } else {
        m_tipText->setText(text);
        m_link.clear();
        SetExpanded(false);
    }
    ++m_shown;
    m_counter->setText(QString::number(m_available - m_shown));
}

void CTip::SetExpanded(bool expanded)
{
    // Two linked tips in a row must not add the row's height twice.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_linkButton->setVisible(expanded);
    setFixedSize(width(), height() + (expanded ? LINK_ROW_HEIGHT : -LINK_ROW_HEIGHT));
}

QString CTip::CurrentTip() const
{
    return m_tipText->text();
}

void CTip::OnShowOnStartup()
{
    // Written inverted, as OnInitDialog reads it: ticked stores "0".
    WriteRegString(u"Dont_show_tips_on_startup", m_showOnStartup->isChecked() ? QStringLiteral("0") : QStringLiteral("1"),
                   CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void CTip::OnLink()
{
    if (m_link.isEmpty())
        return;
    // An "@" anywhere makes the link a mail address.
    if (m_link.contains(u'@')) {
        // Held in a variable so that the pointer from c_str() stays valid during the call.
        const std::u16string address = (QStringLiteral("mailto:") + m_link).toStdU16String();
        ShellExecuteDyn(0, u"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    } else {
        OpenUrlViaCommonFun(m_link);
    }
}

void CTip::OnAgentTimer()
{
    m_agent = std::make_unique<CMsAgent>(TRUE);
    m_agent->Show(FALSE);
    // Left of and above the dialog: with the window at (600, 300) the agent goes to (430, 250). An
    // odd second plays "Suggest", an even one "GestureLeft".
    m_agent->MoveTo(x() - 170, y() - 50);
    m_agent->Play(Clock::NowSeconds() % 2 != 0 ? QStringLiteral("Suggest") : QStringLiteral("GestureLeft"));
}

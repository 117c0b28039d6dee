#include "foundation/controls/CMessageBox.h"
#include "foundation/controls/CTrackLookButton.h"

#include "foundation/CHyperLink.h"
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "foundation/ResourceStore.h"
#include "platform/Clock.h"
#include "platform/WideText.h"
#include "foundation/LangLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibrary>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {
// Width of the text area before the box grows to its text.
constexpr int kTextWidth = 320;
constexpr int kTallText = 60;
constexpr int kWideText = 600;
constexpr int kIconSize = 32;
constexpr int kPictureGap = 25;
constexpr int kLangOk = 50;
constexpr int kLangYes = 195;
constexpr int kLangNo = 196;

// A box can appear before the language file is loaded (a refused command line, a settings
// store that cannot be opened): its buttons then carry the English words.
QString ButtonText(int line)
{
    const QString text = LangLine(line);
    if (!text.isEmpty())
        return text;
    return line == kLangYes ? QStringLiteral("Yes") : line == kLangNo ? QStringLiteral("No") : QStringLiteral("OK");
}
} // namespace

CMessageBox::CMessageBox(QWidget* parent)
    : CResizableDialog(parent)
{
    BuildControls();
}

void CMessageBox::BuildControls()
{
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("1208"));
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_textLabel = new QLabel;
    m_textLabel->setObjectName(QStringLiteral("1205"));
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setWordWrap(true);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_textArea = new QScrollArea(this);
    m_textArea->setFrameShape(QFrame::NoFrame);
    m_textArea->setWidgetResizable(true);
    m_textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textArea->setWidget(m_textLabel);
    m_textArea->viewport()->setAutoFillBackground(false);
    m_textLabel->setAutoFillBackground(false);

    m_linkRow = new QWidget(this);
    auto* linkLayout = new QHBoxLayout(m_linkRow);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    auto* linkIcon = new QLabel(m_linkRow);
    linkIcon->setObjectName(QStringLiteral("1440"));
    linkIcon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(16, 16));
    m_link = new CHyperLink(m_linkRow);
    m_link->setObjectName(QStringLiteral("1270"));
    linkLayout->addWidget(linkIcon);
    linkLayout->addWidget(m_link);
    linkLayout->addStretch(1);
    m_linkRow->hide();

    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("1045"));
    connect(m_check, &QCheckBox::clicked, this, &CMessageBox::OnCheckClicked);

    auto* ok = new CTrackLookButton(this);
    ok->SetIcon(CTrackLookButton::ICON_OK, 20, 10);
    m_ok = ok;
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    auto* cancel = new CTrackLookButton(this);
    cancel->SetIcon(CTrackLookButton::ICON_CANCEL, 20, 16);
    m_cancel = cancel;
    m_cancel->setObjectName(QStringLiteral("2"));
    connect(m_ok, &QPushButton::clicked, this, &CMessageBox::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CMessageBox::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_icon, 0, 0);
    grid->addWidget(m_textArea, 0, 1);
    grid->addWidget(m_linkRow, 1, 1);
    grid->addWidget(m_check, 2, 0, 1, 2);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);

    m_countdown = new QTimer(this);
    m_countdown->setObjectName(QStringLiteral("countdown"));
    m_countdown->setInterval(1000);
    connect(m_countdown, &QTimer::timeout, this, &CMessageBox::OnTimer);
}

void CMessageBox::SetMessage(const QString& text, const QString& caption, int kind, int buttons,
                             const QString& checkText)
{
    m_text = text;
    m_caption = caption;
    m_kind = kind;
    m_buttons = buttons;
    m_checkText = checkText;
    m_subKey.clear();
    m_valueName.clear();
    m_centered = false;
}

void CMessageBox::SetMessageWithCheck(const QString& subKey, const QString& valueName,
                                      const QString& text, const QString& caption, int kind,
                                      int buttons, const QString& checkText)
{
    SetMessage(text, caption, kind, buttons, checkText);
    m_subKey = subKey;
    m_valueName = valueName;
}

void CMessageBox::SetInvertedCheck(BOOL inverted)
{
    m_inverted = inverted != FALSE;
}

void CMessageBox::SetCenteredText()
{
    m_centered = true;
}

void CMessageBox::SetAutoClose(int seconds, BOOL okAtZero)
{
    m_secondsLeft = seconds;
    m_okAtZero = okAtZero != FALSE;
}

void CMessageBox::SetPicture(UINT resId, const QString& resType, const QString& dllName)
{
    m_pictureId = resId;
    m_pictureType = resType;
    m_pictureModule = dllName;
    m_kind = KIND_PICTURE;
}

void CMessageBox::SetLink(const QString& text, const QString& target)
{
    m_linkText = text;
    m_linkTarget = target;
}

bool CMessageBox::IsSuppressed() const
{
    if (m_valueName.isEmpty())
        return false;
    CreateRegKey(HKEY_CURRENT_USER, Wide(m_subKey));
    QString stored;
    ReadRegString(Wide(m_valueName), stored, Wide(m_subKey), HKEY_CURRENT_USER);
    const bool nonZero = WideToInt(Wide(stored)) != 0;
    return m_inverted ? !nonZero : nonZero;
}

int CMessageBox::DoModal()
{
    if (IsSuppressed())
        return IDOK;
    return CResizableDialog::DoModal();
}

void CMessageBox::OnInitDialog()
{
    setWindowTitle(m_caption.isNull() ? QGuiApplication::applicationDisplayName() : m_caption);
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    if (m_kind == KIND_PICTURE && ShowPicture())
        static_cast<QGridLayout*>(layout())->setHorizontalSpacing(kPictureGap);
    else
        ShowKindIcon();

    m_textLabel->setText(m_text);
    if (m_centered)
        m_textLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    if (m_buttons == BUTTONS_YESNO) {
        m_ok->setText(ButtonText(kLangYes));
        m_cancel->setText(ButtonText(kLangNo));
    } else {
        m_ok->setText(ButtonText(kLangOk));
        m_cancel->hide();
    }

    m_check->setText(m_checkText);
    m_check->setVisible(!m_checkText.isEmpty());
    m_check->setEnabled(!m_valueName.isEmpty());

    if (!m_linkText.isEmpty()) {
        m_link->setText(m_linkText);
        m_link->SetURL(m_linkTarget);
        m_linkRow->show();
    }
    // Sized last: a check box or link row shown after the sizing took its height from the
    // text, which then scrolled with its line ends cut off.
    FitToText();

    if (m_secondsLeft > 1) {
        m_closeAtMs = Clock::TickMs() + int64_t(m_secondsLeft) * 1000;
        m_countdown->start();
    }
}

void CMessageBox::showEvent(QShowEvent* event)
{
    CResizableDialog::showEvent(event);
    KeepInsideWorkArea();
    QApplication::beep();
    raise();
    activateWindow();
}

void CMessageBox::ShowKindIcon()
{
    QStyle::StandardPixmap standard;
    switch (m_kind) {
    case KIND_ERROR:
        standard = QStyle::SP_MessageBoxCritical;
        break;
    case KIND_QUESTION:
        standard = QStyle::SP_MessageBoxQuestion;
        break;
    case KIND_WARNING:
        standard = QStyle::SP_MessageBoxWarning;
        break;
    case KIND_INFORMATION:
        standard = QStyle::SP_MessageBoxInformation;
        break;
    default: {
        QIcon appIcon = QApplication::windowIcon();
        if (appIcon.isNull())
            appIcon = style()->standardIcon(QStyle::SP_DesktopIcon);
        m_icon->setPixmap(appIcon.pixmap(kIconSize, kIconSize));
        return;
    }
    }
    m_icon->setPixmap(style()->standardIcon(standard).pixmap(kIconSize, kIconSize));
}

bool CMessageBox::ShowPicture()
{
    const QString resource = ResourcePath(m_pictureId, m_pictureType, m_pictureModule);
    if (!QFile::exists(resource)) {
        // Loading the module registers its resources; a module stays loaded for the run.
        const QString folder = GetRegString(u"PATH", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        if (!folder.isEmpty()) {
            QLibrary module(folder + QLatin1Char('/') + m_pictureModule);
            module.load();
        }
    }
    if (!QFile::exists(resource))
        return false;
    m_movie = new QMovie(resource, QByteArray(), this);
    if (!m_movie->isValid()) {
        delete m_movie;
        m_movie = nullptr;
        return false;
    }
    m_icon->setMovie(m_movie);
    m_movie->start();
    return true;
}

void CMessageBox::FitToText()
{
    const QFontMetrics metrics(m_textLabel->font());
    const int align = (m_centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::TextWordWrap;
    const QRect work = screen() != nullptr ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect needed = metrics.boundingRect(QRect(0, 0, kTextWidth, 100000), align, m_text);
    if (needed.height() > kTallText)
        needed = metrics.boundingRect(QRect(0, 0, std::min(kWideText, work.width() - 20), 100000),
                                      align, m_text);
    const int textWidth = std::max(kTextWidth, needed.width());
    m_textLabel->setMinimumWidth(textWidth);

    // The box opens as large as its text needs, but never taller than the work area; a
    // longer text scrolls inside it, and the user may make the box smaller.
    layout()->activate();
    const int others = layout()->minimumSize().height() - m_textArea->minimumSizeHint().height();
    const int room = std::max(kTallText, work.height() - 30 - others);
    const int textHeight = std::min(needed.height(), room);
    const int scrollBar = needed.height() > room ? m_textArea->verticalScrollBar()->sizeHint().width() : 0;
    m_textArea->setMinimumSize(textWidth + scrollBar, textHeight);
    layout()->activate();
    const QSize wanted = layout()->minimumSize();
    m_textArea->setMinimumHeight(std::min(textHeight, kTallText));
    resize(wanted);
}

void CMessageBox::KeepInsideWorkArea()
{
    // The frame is known only once the window is up.
    if (screen() == nullptr)
        return;
    const QRect work = screen()->availableGeometry();
    const int frame = frameGeometry().height() - height();
    const int highest = work.height() - 30 - frame;
    if (height() > highest)
        resize(width(), highest);
}

void CMessageBox::OnCheckClicked(bool checked)
{
    if (m_valueName.isEmpty())
        return;
    CreateRegKey(HKEY_CURRENT_USER, Wide(m_subKey));
    const bool stored = m_inverted ? !checked : checked;
    WriteRegString(Wide(m_valueName), stored ? QStringLiteral("1") : QStringLiteral("0"), Wide(m_subKey),
                   HKEY_CURRENT_USER);
}

QPushButton* CMessageBox::CountdownButton() const
{
    return m_buttons == BUTTONS_YESNO && !m_okAtZero ? m_cancel : m_ok;
}

QString CMessageBox::CountdownBaseText() const
{
    if (m_buttons != BUTTONS_YESNO)
        return ButtonText(kLangOk);
    return ButtonText(m_okAtZero ? kLangYes : kLangNo);
}

void CMessageBox::OnTimer()
{
    // Counted on the program's clock, not in ticks: a busy or suspended event loop must not
    // keep the box open longer, and a set clock closes it when its time has come.
    m_secondsLeft = int(std::max<int64_t>(0, (m_closeAtMs - Clock::TickMs() + 999) / 1000));
    if (m_secondsLeft <= 0) {
        m_countdown->stop();
        // The button is pressed, so the box answers as if the user had pressed it.
        (m_okAtZero ? m_ok : m_cancel)->click();
        return;
    }
    CountdownButton()->setText(QStringLiteral("%1  (%2)").arg(CountdownBaseText()).arg(m_secondsLeft));
}

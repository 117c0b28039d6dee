/*
 * Edits an account's two tray icon colours and the shared count-new-mail switch on working copies,
 * and tries the colours out on a temporary tray icon. ShowValues copies the public fields into
 * m_chosenBackground, m_chosenText and the check box; the colour dialogs change just these copies,
 * and StoreValues writes them back, so a caller sees no change before it calls StoreValues. The
 * test is a small state machine: OnTest shows the icon and starts a single-shot timer, and
 * OnTestStep restarts that timer until it removes the icon. It draws with the working copies, so a
 * colour changed during a test appears with the next number.
 */
#include "settings/CSetupEmailMoreColors.h"

#include "foundation/CountIcons.h"
#include "foundation/LangLine.h"
#include "foundation/SystemColors.h"
#include "foundation/controls/CMessageBox.h"
#include "modules/clients/ComModuleClients.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kLangAffectsAll = 1301;
constexpr int kLangInfo = 404;
constexpr int kLangDontShowAgain = 427;
constexpr int kTestStepCount = 4;

QWidget* Swatch(int id, QWidget* parent)
{
    auto* swatch = new QLabel(parent);
    swatch->setObjectName(QString::number(id));
    swatch->setFixedSize(48, 20);
    // Without auto-fill the label would not paint the Window colour that PaintSwatches puts in its
    // palette.
    swatch->setAutoFillBackground(true);
    swatch->setFrameShape(QFrame::Box);
    return swatch;
}

QPushButton* Button(int id, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

// A group with a colour's swatch and its "Change..." button.
QWidget* ColourGroup(int groupId, const QString& title, int swatchId, int buttonId, QWidget* parent, QWidget*& swatch,
                     QPushButton*& change)
{
    // The swatch and the button come back through the reference parameters, for repainting and
    // connecting; both belong to the group.
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QString::number(groupId));
    swatch = Swatch(swatchId, group);
    change = Button(buttonId, QStringLiteral("$368 Change..."), group);
    auto* row = new QHBoxLayout(group);
    row->addWidget(swatch);
    row->addWidget(change);
    row->addStretch(1);
    return group;
}

QIcon NumberIcon(COLORREF background, COLORREF text, int number)
{
    // The handle belongs to this function: the picture has to be taken out of it before
    // DestroyIcon, and each call releases the one it made.
    const HICON icon = MakeNumberIcon(background, text, number);
    QIcon out(QPixmap::fromImage(GetIconImage(icon)));
    DestroyIcon(icon);
    return out;
}
} // namespace

CSetupEmailMoreColors::CSetupEmailMoreColors(QWidget* parent)
    : QWidget(parent)
{
    QPushButton* changeBackground = nullptr;
    QPushButton* changeText = nullptr;
    QWidget* background = ColourGroup(1221, QStringLiteral("$1299 Color of the background:"), ID_BACKGROUND_SWATCH,
                                      ID_BACKGROUND_CHANGE, this, m_backgroundSwatch, changeBackground);
    QWidget* text = ColourGroup(1220, QStringLiteral("$1293 Color of the text:"), ID_TEXT_SWATCH, ID_TEXT_CHANGE, this,
                                m_textSwatch, changeText);

    m_showOnlyNew = new QCheckBox(QStringLiteral("$1300 Don't show total number of mail in Animated New-mail Tray "
                                                 "Icon. Show number of new mail instead."),
                                  this);
    m_showOnlyNew->setObjectName(QString::number(ID_SHOW_ONLY_NEW));
    QPushButton* moreInfo = Button(ID_MORE_INFO, QStringLiteral("$1241 More info"), this);
    QPushButton* test = Button(ID_TEST, QStringLiteral("$135 Test"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(moreInfo);
    buttons->addWidget(test);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(background);
    layout->addWidget(text);
    layout->addWidget(m_showOnlyNew);
    layout->addLayout(buttons);
    layout->addStretch(1);

    m_testTimer = new QTimer(this);
    // Single-shot because the steps are not equally long: each one starts the timer again with its
    // own delay.
    m_testTimer->setSingleShot(true);
    connect(m_testTimer, &QTimer::timeout, this, &CSetupEmailMoreColors::OnTestStep);
    // The lambda passes the member itself by reference, so one ChangeColour serves both buttons.
    connect(changeBackground, &QPushButton::clicked, this, [this] { ChangeColour(m_chosenBackground); });
    connect(changeText, &QPushButton::clicked, this, [this] { ChangeColour(m_chosenText); });
    // Connected to clicked, which setChecked does not emit, so ShowValues can set the box without
    // bringing up the message.
    connect(m_showOnlyNew, &QCheckBox::clicked, this, &CSetupEmailMoreColors::OnShowOnlyNew);
    connect(test, &QPushButton::clicked, this, &CSetupEmailMoreColors::OnTest);
    connect(moreInfo, &QPushButton::clicked, this,
            [] { OpenUrlViaCommonFun(QStringLiteral(CALVORO_WEB_SITE "/tray_icon_eng.html")); });
}

// Defined here, where QSystemTrayIcon is a complete type; the header only forward-declares it and
// unique_ptr needs the full type to delete it. A test icon still in the tray goes away with the
// page.
CSetupEmailMoreColors::~CSetupEmailMoreColors() = default;

void CSetupEmailMoreColors::ShowValues()
{
    m_chosenBackground = crBackground;
    m_chosenText = crText;
    m_showOnlyNew->setChecked(bShowOnlyNew != 0);
    PaintSwatches();
}

void CSetupEmailMoreColors::StoreValues()
{
    crBackground = m_chosenBackground;
    crText = m_chosenText;
    bShowOnlyNew = m_showOnlyNew->isChecked() ? 1 : 0;
}

void CSetupEmailMoreColors::PaintSwatches()
{
    for (auto [swatch, colour] : {std::pair{m_backgroundSwatch, m_chosenBackground}, std::pair{m_textSwatch, m_chosenText}}) {
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, ColorRefToQColor(colour));
        swatch->setPalette(palette);
    }
}

void CSetupEmailMoreColors::ChangeColour(COLORREF& colour)
{
    // getColor returns an invalid colour when the dialog is cancelled, and the old choice then
    // stays.
    const QColor chosen = QColorDialog::getColor(ColorRefToQColor(colour), this);
    if (chosen.isValid())
        colour = QColorToColorRef(chosen);
    PaintSwatches();
}

void CSetupEmailMoreColors::OnShowOnlyNew()
{
    // Only tells the user that the switch affects all accounts. The result is not read, so the
    // check box keeps its new state, and nothing is stored until StoreValues.
    CMessageBox box(this);
    box.SetMessageWithCheck(QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY),
                            QStringLiteral("_Dont_show_colors_tray_icon_affect_all"), LangLine(kLangAffectsAll),
                            LangLine(kLangInfo), CMessageBox::KIND_INFORMATION, CMessageBox::BUTTONS_OK,
                            LangLine(kLangDontShowAgain));
    box.DoModal();
}

bool CSetupEmailMoreColors::IsTestRunning() const
{
    return m_testIcon != nullptr;
}

// The icon counts up on a timer instead of waiting on the window's thread, so the window
// keeps answering while the test runs.
void CSetupEmailMoreColors::OnTest()
{
    // Pressing the button during a test reuses the icon and starts the count over; starting the
    // running timer again also drops the pending step.
    if (!m_testIcon)
        m_testIcon = std::make_unique<QSystemTrayIcon>();
    m_testSecond = QTime::currentTime().second();
    m_testStep = 0;
    m_testIcon->setIcon(NumberIcon(m_chosenBackground, m_chosenText, m_testSecond + 1));
    m_testIcon->show();
    m_testTimer->start(kTestStepMs);
}

void CSetupEmailMoreColors::OnTestStep()
{
    ++m_testStep;
    // The step was raised first, so entries 1 to 3 are read here; OnTest has already shown entry
    // 0. Pressed at second 30, the icon shows 31, 35, 99 and 105, and is removed after 3 * 2000 +
    // 2500 = 8500 ms.
    const int numbers[kTestStepCount] = {m_testSecond + 1, m_testSecond + 5, 99, 105};
    // Must come before numbers is indexed, as step 4 lies past its end. Resetting the pointer also
    // makes IsTestRunning false.
    if (m_testStep >= kTestStepCount) {
        m_testIcon.reset();
        return;
    }
    m_testIcon->setIcon(NumberIcon(m_chosenBackground, m_chosenText, numbers[m_testStep]));
    m_testTimer->start(m_testStep == kTestStepCount - 1 ? kTestEndMs : kTestStepMs);
}

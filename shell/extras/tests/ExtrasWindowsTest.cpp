// The shell's smaller windows offscreen, used as a person would: the tip of the day's cycle,
// links and size, the About page's picture and buttons, the wizard's buttons and the
// settings it opens, the file viewer, and the crash report dialog without a server.
#include "ExtrasTestSupport.h"

#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "foundation/html/CWebBrowser2.h"
#include "platform/DialogService.h"
#include "platform/WindowHandle.h"
#include "settings/CSetupPagePopUp.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/extras/CAboutAppFreePP.h"
#include "shell/extras/CConfWizard.h"
#include "shell/extras/CConfWizardPage3.h"
#include "shell/extras/CCrashDlg.h"
#include "shell/extras/CPluginInfoView.h"
#include "shell/extras/CTip.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

namespace {
// The engine shares its drawing contexts only when told before the application exists.
[[maybe_unused]] const bool g_sharedContexts = [] {
    // As the initialiser of a global this runs before main, and so before an application object
    // made there.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

QString MainValue(LPCWSTR name)
{
    return GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// True once the web view has painted text beyond x, after its page or size changed: the
// engine paints on its own schedule.
bool PaintedTextBeyond(QWidget* view, int x)
{
    // Grabs the view as an image and looks for one pixel darker than grey 100. The rightmost 20
    // columns are left out: with x = 300 and an image 520 wide, columns 300 to 499 are searched.
    const QImage image = view->grab().toImage();
    for (int row = 0; row < image.height(); ++row)
        for (int column = x; column < image.width() - 20; ++column)
            if (qGray(image.pixel(column, row)) < 100)
                return true;
    return false;
}

template <class T = QWidget>
T* Child(QWidget* window, const QString& id)
{
    // The search goes through nested children too. EXPECT_NE is used because ASSERT_NE cannot
    // return from a function that gives back a value; the id in the message tells which control
    // was missing.
    T* child = window->findChild<T*>(id);
    EXPECT_NE(child, nullptr) << id.toStdString();
    return child;
}
} // namespace

// The desktop's "open this address": records what the program asked to open instead.
class RecordingBrowser : public QObject {
    Q_OBJECT
public:
    RecordingBrowser()
    {
        // While a handler is set for a scheme, QDesktopServices::openUrl calls it instead of the
        // desktop. Qt finds the method by its name, so Open has to be a slot and the string must
        // match it.
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    ~RecordingBrowser() override
    {
        // The handlers point at this object and have to be removed before it is gone.
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // The addresses in the order they were opened; tests compare by index where that order is
    // fixed.
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened << url; }
};

namespace {
// Googletest builds a new fixture for each test, so the scripted answers and the recorded
// addresses start empty every time.
class ExtrasWindows : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        DialogService::SetPresenter(&m_presenter);
    }
    void TearDown() override
    {
        // The presenter is a member of the fixture and dies right after this, so the service must
        // not keep its address.
        DialogService::SetPresenter(nullptr);
        // A main window closed by a test has ended the dialog service's run.
        DialogService::SetClosing(false);
    }

    ScriptedDialogPresenter m_presenter;
    RecordingBrowser m_browser;
};

// ---- Tip of the day ----

const QString kLongLink = QStringLiteral("https://example.org/") + QString(1500, u'x');

std::map<int, QString> TipLines()
{
    return {{841, QStringLiteral("Did you know...")},
            {842, QStringLiteral("&Next tip")},
            {843, QStringLiteral("&Show tips on startup")},
            {844, QStringLiteral("Tip of the Day")},
            {846, QStringLiteral("Plain tip one.")},
            {848, QStringLiteral("Tip with a page.|https://example.org/tips")},
            {851, QStringLiteral("Tip with an address.|tips@example.org")},
            {860, QStringLiteral("Tip with a long link.|") + kLongLink},
            {875, QStringLiteral("Plain tip two, the last line.")}};
}

// The order is random, so the test checks what holds for any order: no repeat within five steps, a
// falling counter and a size that fits the tip on display.
TEST_F(ExtrasWindows, TipCycleShowsEveryTipOnceAndCountsDown)
{
    ExtrasTest::LoadLanguage(TipLines());
    CTip tip;
    tip.show();
    ASSERT_EQ(tip.AvailableTips(), 5);
    auto* counter = Child<QLabel>(&tip, QStringLiteral("1269"));
    auto* next = Child<QPushButton>(&tip, QStringLiteral("3"));
    // The first tip is random and may already have opened the link row. Taking the row off again
    // gives the same base height either way.
    const int collapsed = tip.IsExpanded() ? tip.height() - CTip::LINK_ROW_HEIGHT : tip.height();
    bool shotWithLink = false;
    bool shotWithout = false;
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        QSet<QString> seen;
        for (int step = 0; step < 5; ++step) {
            // The dialog comes up with its first tip, so the very first step needs no click. In
            // later cycles the click at step 0 is the one that starts the new round.
            if (cycle > 0 || step > 0)
                next->click();
            EXPECT_FALSE(seen.contains(tip.CurrentTip())) << tip.CurrentTip().toStdString();
            seen.insert(tip.CurrentTip());
            // The counter leaves out the tip on display: 4 at the first of five tips, 0 at the
            // last. The next click begins a new cycle and brings it back to 4.
            EXPECT_EQ(counter->text(), QString::number(4 - step));
            // The link row is there exactly for a tip with a link.
            EXPECT_EQ(tip.IsExpanded(), !tip.CurrentLink().isEmpty());
            EXPECT_EQ(tip.height(), collapsed + (tip.IsExpanded() ? CTip::LINK_ROW_HEIGHT : 0));
            EXPECT_EQ(Child(&tip, QStringLiteral("1270"))->isVisible(), tip.IsExpanded());
            if (tip.CurrentTip() == u"Tip with a long link.") {
                // Of the 1520 characters the first 999 are kept.
                EXPECT_EQ(tip.CurrentLink(), kLongLink.left(CTip::LINK_LIMIT));
            }
            // Which step shows this tip differs from run to run, so the picture is taken the first
            // time it turns up.
            if (!shotWithLink && tip.CurrentTip() == u"Tip with a page.") {
                DialogTest::SaveScreenshot(&tip, QStringLiteral("tip_with_link"));
                shotWithLink = true;
            }
            if (!shotWithout && !tip.IsExpanded()) {
                DialogTest::SaveScreenshot(&tip, QStringLiteral("tip_without_link"));
                shotWithout = true;
            }
        }
        // Together with the check for repeats this proves that the five steps covered all five
        // tips.
        EXPECT_EQ(seen.size(), 5);
    }
    EXPECT_EQ(Child<QLabel>(&tip, QStringLiteral("1266"))->text(), QStringLiteral(" Did you know..."));
}

TEST_F(ExtrasWindows, TipLinksOpenThePageOrANewMessage)
{
    ExtrasTest::LoadLanguage(TipLines());
    CTip tip;
    tip.show();
    auto* link = Child<QPushButton>(&tip, QStringLiteral("1270"));
    QStringList clicked;
    // Five steps are one full cycle, so each of the two short links comes up and is clicked
    // exactly once. The tip brought up by the last click belongs to the next cycle and is not
    // looked at.
    for (int step = 0; step < 5; ++step) {
        if (tip.CurrentTip() == u"Tip with a page." || tip.CurrentTip() == u"Tip with an address.") {
            // The button shows the link as it is; "&" marks no shortcut there.
            EXPECT_EQ(link->text(), QString(tip.CurrentLink()).replace(u'&', QStringLiteral("&&")));
            link->click();
            clicked << tip.CurrentLink();
        }
        Child<QPushButton>(&tip, QStringLiteral("3"))->click();
    }
    ASSERT_EQ(clicked.size(), 2);
    ASSERT_EQ(m_browser.opened.size(), 2);
    for (const QUrl& url : m_browser.opened) {
        if (url.scheme() == u"mailto")
            EXPECT_EQ(url.path(), QStringLiteral("tips@example.org"));
        else
            EXPECT_EQ(url, QUrl(QStringLiteral("https://example.org/tips")));
    }
}

TEST_F(ExtrasWindows, TipWithoutOrWithOneTipLine)
{
    std::map<int, QString> none = TipLines();
    // Empties the whole tip range, 846 to 875, and leaves the window texts in place.
    for (int line = 846; line < 846 + CTip::TIP_LINES; ++line)
        none.erase(line);
    ExtrasTest::LoadLanguage(none);
    {
        CTip tip;
        EXPECT_EQ(tip.CurrentTip(), QString());
        EXPECT_FALSE(Child<QPushButton>(&tip, QStringLiteral("3"))->isEnabled());
        EXPECT_EQ(Child<QLabel>(&tip, QStringLiteral("1269"))->text(), QStringLiteral("0"));
        // Called directly, because click() does nothing on a disabled button. The method itself
        // has to cope with an empty list.
        tip.OnNextTip();
        EXPECT_EQ(tip.CurrentTip(), QString());
    }
    std::map<int, QString> one = none;
    // With a single tip each cycle is one step long: Next starts a new cycle at once and shows the
    // same tip, and the counter stays at 0.
    one[857] = QStringLiteral("The only tip.");
    ExtrasTest::LoadLanguage(one);
    CTip tip;
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(tip.CurrentTip(), QStringLiteral("The only tip."));
        EXPECT_EQ(Child<QLabel>(&tip, QStringLiteral("1269"))->text(), QStringLiteral("0"));
        Child<QPushButton>(&tip, QStringLiteral("3"))->click();
    }
}

TEST_F(ExtrasWindows, TipStartupBoxWritesTheSetting)
{
    ExtrasTest::LoadLanguage(TipLines());
    // The stored value means the opposite of the box: "1" is "don't show", so the box comes up
    // unchecked and checking it writes "0".
    WriteRegString(u"Dont_show_tips_on_startup", QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    CTip tip;
    tip.show();
    auto* box = Child<QCheckBox>(&tip, QStringLiteral("1264"));
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_EQ(MainValue(u"Dont_show_tips_on_startup"), QStringLiteral("0"));
    box->click();
    EXPECT_EQ(MainValue(u"Dont_show_tips_on_startup"), QStringLiteral("1"));
}

// ---- About page ----

QImage TwoColourPicture()
{
    // Two plain halves, red above blue, let a single pixel tell whether the upper or the lower
    // part of the picture landed there.
    QImage picture(CAboutAppFreePP::PICTURE_WIDTH, CAboutAppFreePP::PICTURE_HEIGHT, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QPainter(&picture).fillRect(0, CAboutAppFreePP::PICTURE_HEIGHT / 2, CAboutAppFreePP::PICTURE_WIDTH,
                                CAboutAppFreePP::PICTURE_HEIGHT / 2, Qt::blue);
    return picture;
}

QImage Drawn(const QSize& size, bool pressed)
{
    QImage image(size, QImage::Format_RGB32);
    // No check expects white, so a black or coloured pixel must have been drawn by DrawPicture and
    // is not left over from the empty image.
    image.fill(Qt::white);
    QPainter painter(&image);
    CAboutAppFreePP::DrawPicture(painter, image.rect(), TwoColourPicture(), pressed);
    return image;
}

// DrawPicture is static and paints on a plain image here, so position and scaling can be checked
// to the pixel without a page or the picture library.
TEST_F(ExtrasWindows, AboutPictureShiftsWhenPressedAndSqueezesFromTheTop)
{
    // 400 x 200: the picture starts at ((400 - 345) / 2, (200 - 171) / 2) = (27, 14).
    const QImage up = Drawn(QSize(400, 200), false);
    // Pressed, the picture starts one pixel further right and down, at (28, 15), so row 14 and
    // column 27 turn black.
    const QImage down = Drawn(QSize(400, 200), true);
    EXPECT_EQ(up.pixelColor(100, 14), QColor(Qt::red));
    EXPECT_EQ(up.pixelColor(100, 13), QColor(Qt::black));
    EXPECT_EQ(up.pixelColor(27, 50), QColor(Qt::red));
    EXPECT_EQ(up.pixelColor(26, 50), QColor(Qt::black));
    EXPECT_EQ(down.pixelColor(100, 14), QColor(Qt::black));
    EXPECT_EQ(down.pixelColor(100, 15), QColor(Qt::red));
    EXPECT_EQ(down.pixelColor(27, 50), QColor(Qt::black));
    EXPECT_EQ(down.pixelColor(28, 50), QColor(Qt::red));
    // The edge: light over dark when up, swapped when pressed.
    EXPECT_EQ(up.pixelColor(1, 0), down.pixelColor(1, 199));
    EXPECT_EQ(up.pixelColor(1, 199), down.pixelColor(1, 0));
    // Without this check an edge drawn in one flat colour would pass the two comparisons above.
    EXPECT_NE(up.pixelColor(1, 0), up.pixelColor(1, 199));

    // 100 pixels high: drawn from the top, the whole picture squeezed into those rows.
    const QImage low = Drawn(QSize(400, 100), false);
    // The colours meet near row 50 of 100. Rows 48 and 52 stay clear of the blending that scaling
    // may cause there, rows 1 and 98 clear of the edge lines.
    EXPECT_EQ(low.pixelColor(100, 1), QColor(Qt::red));
    EXPECT_EQ(low.pixelColor(100, 48), QColor(Qt::red));
    EXPECT_EQ(low.pixelColor(100, 52), QColor(Qt::blue));
    EXPECT_EQ(low.pixelColor(100, 98), QColor(Qt::blue));
}

TEST_F(ExtrasWindows, AboutPageShowsThePictureOfTheLibrary)
{
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
    // The page looks for the picture library in the folder named by "PATH"; here that is the
    // folder the shell was built into.
    ASSERT_TRUE(WriteRegString(u"PATH", QStringLiteral(CALVORO_SHELL_BINARY_DIR), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    CAboutAppFreePP page{QFont(), QFont()};
    page.resize(720, 440);
    page.show();
    ASSERT_TRUE(page.HasPicture());
    EXPECT_FALSE(Child(&page, QStringLiteral("1220"))->isVisible());
    // The build date needs a two-digit day, so "Mar 05 2024" matches and "Mar 5 2024" does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\n\n\nUNICODE version  \\|  Build:  [A-Z][a-z]{2} \\d\\d \\d{4}$"))
                    .match(Child<QLabel>(&page, QStringLiteral("1266"))->text())
                    .hasMatch());
    // The button draws the library's picture, one pixel further while pressed.
    auto* button = Child<QPushButton>(&page, QStringLiteral("1262"));
    // The same 400 x 200 as in the direct drawing test, which leaves black around the picture, so
    // the pixel checks below have a known layout.
    button->setFixedSize(400, 200);
    page.adjustSize();
    const QImage up = button->grab().toImage();
    // setDown changes the look without a click, so no address is opened.
    button->setDown(true);
    const QImage down = button->grab().toImage();
    button->setDown(false);
    EXPECT_NE(up.pixelColor(200, 100), QColor(Qt::black));
    // The pixel at (200, 100) has to turn up at (201, 101). The check before it rules out that two
    // background pixels are compared.
    EXPECT_EQ(down.pixelColor(201, 101), up.pixelColor(200, 100));
    // Lifts the fixed size again, so the screenshot shows the page's normal layout.
    button->setMinimumSize(0, 0);
    button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    page.resize(720, 440);
    DialogTest::SaveScreenshot(&page, QStringLiteral("about_page"));
}

TEST_F(ExtrasWindows, AboutPageWithoutTheLibrarySaysSo)
{
    // A folder without the library stands for a damaged installation: the page must show its
    // message in place of the picture button and still come up.
    QTemporaryDir empty;
    ASSERT_TRUE(WriteRegString(u"PATH", empty.path(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    CAboutAppFreePP page{QFont(), QFont()};
    page.show();
    EXPECT_FALSE(page.HasPicture());
    auto* text = Child<QLabel>(&page, QStringLiteral("1220"));
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), QStringLiteral("Can't load resource DLL"));
    EXPECT_FALSE(Child(&page, QStringLiteral("1262"))->isVisible());
}

TEST_F(ExtrasWindows, AboutButtonsOpenTheirAddresses)
{
    // In the language line "\\n" is a backslash and an "n", not a line break. The "&", "#" and "?"
    // are there because each would end or split the mailto query if it were not percent-encoded.
    ExtrasTest::LoadLanguage({{476, QStringLiteral("Hi,\\n\\nhave a look & see #1?")},
                              {477, QStringLiteral("Calvoro - worth a look & more")},
                              {478, QStringLiteral("someone@example.com")}});
    WriteRegString(u"Maker_mail_address", QStringLiteral("maker@example.org"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"Product_web_page", QStringLiteral("https://example.org/calvoro"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    CAboutAppFreePP page{QFont(), QFont()};
    // The click order fixes the order of the recorded addresses: the maker's mail, the message to
    // a friend, the product page.
    for (const char* id : {"3", "4", "1260"})
        Child<QPushButton>(&page, QString::fromLatin1(id))->click();
    // ASSERT, since the lines below index the list and would read past its end if a button had
    // opened nothing.
    ASSERT_EQ(m_browser.opened.size(), 3);
    EXPECT_EQ(m_browser.opened[0], QUrl(QStringLiteral("mailto:maker@example.org")));
    const QUrl friendMail = m_browser.opened[1];
    EXPECT_EQ(friendMail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(friendMail.path(), QStringLiteral("someone@example.com"));
    const QUrlQuery query(friendMail);
    // Full decoding turns the escapes back into characters, so this compares the text a mail
    // program would show, including real line breaks in the body.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Calvoro - worth a look & more"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("Hi,\n\nhave a look & see #1?"));
    EXPECT_EQ(m_browser.opened[2], QUrl(QStringLiteral("https://example.org/calvoro")));
    // An empty value counts as unset, so the built-in addresses apply again after the test.
    WriteRegString(u"Maker_mail_address", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"Product_web_page", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// ---- First-run wizard ----

// Runs the main window's start-up dialogs and closes the one that comes up; gives its name
// ("" when none came).
QString StartupDialogOf(CPropertyAPPLICATION& sheet)
{
    QString name;
    bool shown = false;
    DialogTest::WhileModal([&] { sheet.OnShowStartupDialogs(); return 0; },
                           [&](QWidget* modal) {
                               // The name is read while the dialog still exists. reject() then
                               // ends its modal loop, which lets OnShowStartupDialogs return.
                               name = modal->objectName();
                               static_cast<QDialog*>(modal)->reject();
                           },
                           &shown);
    return name;
}

TEST_F(ExtrasWindows, MainWindowRunsTheWizardOnceAndTheTipFromItsHelpMenu)
{
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
    WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Wizard wanted, tips switched off: the wizard is the dialog expected at the first start.
    WriteRegInt(u"Show_cfg_wizard", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"Dont_show_tips_on_startup", QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    {
        CPropertyAPPLICATION sheet(QStringLiteral("Calvoro 5.2"));
        sheet.SetTrayAvailable(true);
        sheet.OnInitDialog();
        // Cancelled on its first page, the wizard still never comes again.
        EXPECT_EQ(StartupDialogOf(sheet), QStringLiteral("CConfWizard"));
        // The default of 1 makes a missing value fail the check: the 0 must really have been
        // written, although the wizard was cancelled.
        EXPECT_EQ(ReadRegInt(u"Show_cfg_wizard", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 0);
        EXPECT_EQ(StartupDialogOf(sheet), QString());

        QAction* tipItem = nullptr;
        // The menu item is found by the command number in its data, so the check of its text below
        // stays independent of the search.
        for (QAction* action : sheet.findChildren<QAction*>())
            if (action->data().toInt() == 33017)
                tipItem = action;
        ASSERT_NE(tipItem, nullptr);
        EXPECT_EQ(tipItem->text(), QStringLiteral("Tip of the Day"));
        QString opened;
        // trigger() does not return while the tip window is open, so the callback has to note its
        // name and close it.
        DialogTest::WhileModal([&] { tipItem->trigger(); return 0; },
                               [&](QWidget* modal) {
                                   opened = modal->objectName();
                                   static_cast<QDialog*>(modal)->reject();
                               });
        EXPECT_EQ(opened, QStringLiteral("CTip"));
    }
    // The next run, with tips on: no wizard, the tip.
    WriteRegString(u"Dont_show_tips_on_startup", QStringLiteral("0"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // The first window went away with its block, but "Show_cfg_wizard" is still 0 in the registry.
    // That is why the tip is now the dialog that comes up.
    CPropertyAPPLICATION sheet(QStringLiteral("Calvoro 5.2"));
    sheet.SetTrayAvailable(true);
    sheet.OnInitDialog();
    EXPECT_EQ(StartupDialogOf(sheet), QStringLiteral("CTip"));
}

// Which of the wizard's buttons can be pressed; used for the expected state as well as for the
// state found.
struct WizardButtons {
    bool back;
    bool next;
    bool finish;
};

WizardButtons Shown(QWizard& wizard)
{
    const auto usable = [&](QWizard::WizardButton which) {
        // A hidden button and a greyed one count the same, since neither can be pressed. The check
        // holds whichever way the wizard takes a button away.
        return wizard.button(which)->isVisible() && wizard.button(which)->isEnabled();
    };
    return {usable(QWizard::BackButton), usable(QWizard::NextButton), usable(QWizard::FinishButton)};
}

TEST_F(ExtrasWindows, WizardButtonsPerPage)
{
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
    CConfWizard wizard;
    wizard.show();
    const struct {
        const char* screenshot;
        WizardButtons buttons;
    } pages[] = {{"wizard_page1", {false, true, false}},
                 {"wizard_page2", {true, true, false}},
                 {"wizard_page3", {true, false, true}}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.screenshot);
        const WizardButtons shown = Shown(wizard);
        EXPECT_EQ(shown.back, page.buttons.back);
        EXPECT_EQ(shown.next, page.buttons.next);
        EXPECT_EQ(shown.finish, page.buttons.finish);
        DialogTest::SaveScreenshot(&wizard, QString::fromLatin1(page.screenshot));
        // On the last page next() has nowhere to go and changes nothing. After the loop the wizard
        // is therefore still on page 2, and two back() calls reach page 0.
        wizard.next();
    }
    // Without the online service library the last page's button is off.
    EXPECT_FALSE(wizard.page(2)->findChild<QPushButton*>(QStringLiteral("1482"))->isEnabled());
    wizard.back();
    wizard.back();
    EXPECT_EQ(wizard.currentId(), 0);
    // Going back must set the first page's buttons anew, not keep those of the page just left.
    EXPECT_TRUE(Shown(wizard).next);
}

TEST_F(ExtrasWindows, WizardOpensTheSettingsAndComesBackToItsPage)
{
    // Each page's button runs the settings window modally at its category; it is closed
    // as a user would once it shows.
    std::vector<int> categories;
    QTimer closer;
    // click() below blocks while the settings window is open, but the timer still fires inside
    // that window's event loop. Every 20 ms it looks at the active modal window, and the cast
    // gives null for none or for another kind.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* settings = qobject_cast<CSetupPagePopUp*>(QApplication::activeModalWidget())) {
            // The category is noted before the window closes. One entry per window is expected, so
            // a second window from one click would show up in the list.
            categories.push_back(settings->Category());
            settings->reject();
        }
    });
    closer.start(20);
    CConfWizard wizard;
    wizard.show();
    wizard.currentPage()->findChild<QPushButton*>(QStringLiteral("1482"))->click();
    EXPECT_EQ(wizard.currentId(), 0);
    // Running another modal window from the page must not disturb the wizard's buttons: Next still
    // works and leads on to the second page.
    EXPECT_TRUE(Shown(wizard).next);
    wizard.next();
    wizard.currentPage()->findChild<QPushButton*>(QStringLiteral("1482"))->click();
    EXPECT_EQ(wizard.currentId(), 1);
    // The first page opens category 6, the second category 12, in the order of the clicks.
    EXPECT_EQ(categories, (std::vector<int>{6, 12}));
}

// ---- File viewer ----

TEST_F(ExtrasWindows, ViewerShowsTextAsTextAndKeepsItsPlacement)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Markup, a script that would change the title and two control bytes: a file that looks
    // different if the viewer takes it for a web page.
    file.write("<b>not bold</b> and a line long enough to reach across the whole window of the viewer\r\n"
               "<script>document.title = 'ran';</script>\x01\x02 end\r\n");
    file.close();
    QRect placed;
    {
        CPluginInfoView view(path, QStringLiteral("INFO"), QIcon());
        view.show();
        ASSERT_TRUE(view.Browser()->WaitUntilComplete(30000));
        // innerText gives the text as displayed. Tags can appear in it only if they were shown as
        // characters; had they been read as markup, they would be missing here.
        QVariant text;
        ASSERT_EQ(view.Browser()->RunScript(QStringLiteral("document.body.innerText"), &text), S_OK);
        EXPECT_TRUE(text.toString().contains(QStringLiteral("<b>not bold</b>"))) << text.toString().toStdString();
        EXPECT_TRUE(text.toString().contains(QStringLiteral("<script>"))) << text.toString().toStdString();
        QVariant title;
        ASSERT_EQ(view.Browser()->RunScript(QStringLiteral("document.title"), &title), S_OK);
        // The script sets the title to "ran", so any other title shows that it did not run.
        EXPECT_NE(title.toString(), QStringLiteral("ran"));
        EXPECT_EQ(view.windowTitle(), QStringLiteral("INFO"));
        view.setGeometry(60, 70, 520, 330);
        // Read back instead of reusing the numbers, in case the platform adjusts the requested
        // rectangle.
        placed = view.geometry();
        // A loaded page need not be painted yet. The first line of the file is long enough to pass
        // x = 300, so dark pixels there mean the picture is ready to be saved.
        EXPECT_TRUE(RunEventsUntil([&] { return PaintedTextBeyond(&view, 300); }, 10000));
        DialogTest::SaveScreenshot(&view, QStringLiteral("file_viewer"));
        // Closing the view is what stores its placement; the next view takes it from
        // "POS_HTML_preview" when it opens.
        view.close();
    }
    EXPECT_FALSE(MainValue(u"POS_HTML_preview").isEmpty());
    CPluginInfoView again(path, QStringLiteral("INFO"), QIcon());
    again.show();
    EXPECT_EQ(again.geometry(), placed);
}

// ---- Crash report dialog, without a server ----

TEST_F(ExtrasWindows, CrashReportTexts)
{
    // The explicit length 11 keeps the zero byte inside the data; without it the array would end
    // after "crash". An error text goes in front of the file, followed by an empty line, and also
    // when the file is empty.
    const struct {
        const char* name;
        QByteArray file;
        QString lastError;
        QByteArray report;
    } reports[] = {
        {"no string error", QByteArray("crash\0bytes", 11), QString(), QByteArray("crash\0bytes", 11)},
        {"string error", "crash", QStringLiteral("copy cut at 260"), "Buffer Error: copy cut at 260\r\n\r\ncrash"},
        {"empty file", "", QStringLiteral("x"), "Buffer Error: x\r\n\r\n"},
    };
    for (const auto& c : reports) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CCrashDlg::ComposeReport(c.file, c.lastError), c.report);
    }
    // Control bytes of a binary file are written out; text and high bytes stay.
    EXPECT_EQ(CCrashDlg::MessageBody(QStringLiteral("FU"), QStringLiteral("a@b"), QByteArray("x\0\x1b\ty\r\n\xe9", 8)),
              QStringLiteral("User comments:\r\nFU\r\n\r\nE-mail: a@b\r\n\r\nx\\x00\\x1B\ty\r\n\u00e9"));
    // The tag stands alone for an empty comment and otherwise takes a line of its own after the
    // text.
    EXPECT_EQ(CCrashDlg::TaggedComment(QString()), QStringLiteral("FU"));
    EXPECT_EQ(CCrashDlg::TaggedComment(QStringLiteral("c")), QStringLiteral("c\r\nFU"));
}

TEST_F(ExtrasWindows, CrashDialogAddressListAndCheckBox)
{
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
    // Accounts left by another test would add entries to the list and shift the indexes.
    ExtrasTest::RemoveAccounts();
    ExtrasTest::SaveAccount(0, QStringLiteral("anna@example.org"));
    ExtrasTest::SaveAccount(1, QStringLiteral("bob@example.org"));
    const struct {
        const char* stored;
        // Entry 0 is blank, so the second account is at index 2. An address that belongs to no
        // account selects the blank entry, just as an empty value does.
        int index;
    } cases[] = {{"bob@example.org", 2}, {"nobody@example.org", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteRegString(u"Crash_email", QString::fromLatin1(c.stored), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        // The stored address is picked up while the dialog is built, so each case writes the value
        // first and then makes a new dialog.
        CCrashDlg dialog(ExtrasTest::WriteCrashFile("crash"));
        auto* combo = Child<QComboBox>(&dialog, QStringLiteral("1217"));
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(0), QString());
        EXPECT_EQ(combo->itemText(1), QStringLiteral("anna@example.org"));
        EXPECT_EQ(combo->currentIndex(), c.index);
    }
    CCrashDlg dialog(ExtrasTest::WriteCrashFile("crash"));
    auto* box = Child<QCheckBox>(&dialog, QStringLiteral("1440"));
    box->click();
    // The default of 7 is a value neither click stores, so a missing entry cannot pass for a 0 or
    // a 1.
    EXPECT_EQ(ReadRegDword(u"ShowCrash", 7, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 0u);
    box->click();
    EXPECT_EQ(ReadRegDword(u"ShowCrash", 7, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 1u);
    ExtrasTest::RemoveAccounts();
}

TEST_F(ExtrasWindows, CrashDataShownAsItWillLeave)
{
    WriteRegString(u"szLanguagePath", QStringLiteral(CALVORO_ENGLISH_LAN), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    ExtrasTest::RemoveAccounts();
    WriteRegString(u"#Stat_LastStrOpError", QStringLiteral("copy cut"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const QString crashFile = ExtrasTest::WriteCrashFile("Signal: SIGSEGV\r\n<i>stack</i>\r\n");
    CCrashDlg dialog(crashFile);
    // The comment is typed before the viewer opens, because it is part of the text shown there.
    Child<QPlainTextEdit>(&dialog, QStringLiteral("1508"))->setPlainText(QStringLiteral("it crashed"));
    dialog.show();
    DialogTest::SaveScreenshot(&dialog, QStringLiteral("crash_dialog"));
    QString shown;
    // The click runs the viewer modally and returns after it closes, so its text is copied into
    // "shown" from inside the callback.
    DialogTest::WhileModal([&] { Child<QPushButton>(&dialog, QStringLiteral("1264"))->click(); return 0; },
                           [&](QWidget* modal) {
                               auto* view = qobject_cast<CPluginInfoView*>(modal);
                               ASSERT_NE(view, nullptr);
                               EXPECT_TRUE(view->Browser()->WaitUntilComplete(30000));
                               QVariant text;
                               view->Browser()->RunScript(QStringLiteral("document.body.innerText"), &text);
                               shown = text.toString();
                               EXPECT_TRUE(RunEventsUntil([&] { return PaintedTextBeyond(view, 100); }, 10000));
                               DialogTest::SaveScreenshot(view, QStringLiteral("crash_report_viewer"));
                               view->reject();
                           });
    // Built with the function that composes the mail body, so viewer and mail cannot drift apart
    // unnoticed: the tagged comment, the empty address chosen in the list, then the string error
    // ahead of the file's bytes.
    const QString expected = CCrashDlg::MessageBody(QStringLiteral("it crashed\r\nFU"), QString(),
                                                    "Buffer Error: copy cut\r\n\r\nSignal: SIGSEGV\r\n<i>stack</i>\r\n");
    // The browser gives line ends as plain LF and may differ in blanks at the ends, so CR is
    // removed from the expected text and both sides are trimmed.
    EXPECT_EQ(shown.trimmed(), QString(expected).remove(u'\r').trimmed());
    // The copy made for the viewer outlives the viewer; closing the crash dialog deletes it
    // together with the crash file.
    EXPECT_TRUE(QFile::exists(dialog.ViewCopyPath()));
    dialog.reject();
    EXPECT_FALSE(QFile::exists(crashFile));
    EXPECT_FALSE(QFile::exists(dialog.ViewCopyPath()));
    // Showing the data sends nothing and keeps the string error for the report.
    EXPECT_EQ(MainValue(u"#Stat_LastStrOpError"), QStringLiteral("copy cut"));
}

TEST_F(ExtrasWindows, CrashReportWithoutAccountsIsSaved)
{
    WriteRegString(u"szLanguagePath", QStringLiteral(CALVORO_ENGLISH_LAN), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    ExtrasTest::RemoveAccounts();
    WriteRegString(u"#Stat_LastStrOpError", QStringLiteral("copy cut"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("report.txt"));
    const QString crashFile = ExtrasTest::WriteCrashFile("Signal: SIGABRT\r\n");
    CCrashDlg dialog(crashFile);
    // The answer is queued before the dialog runs, since the box comes up inside the click on OK.
    // Yes accepts the offer to save the report to a file.
    m_presenter.AnswerNextBox(IDYES);
    DialogTest::WhileModal([&] { return dialog.DoModal(); },
                           [&](QWidget*) {
                               // Scheduled before the click, because the click blocks in the file
                               // picker. The timer then fires in the picker's own event loop,
                               // where the picker is the active modal window.
                               QTimer::singleShot(0, [&] {
                                   auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                                   ASSERT_NE(picker, nullptr);
                                   DialogTest::TypeFileName(picker, saved);
                                   // accept() is protected in QFileDialog, so it is called by name
                                   // through the meta-object.
                                   QMetaObject::invokeMethod(picker, "accept");
                               });
                               Child<QPushButton>(&dialog, QStringLiteral("1"))->click();
                           });
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Buffer Error: copy cut\r\n\r\nSignal: SIGABRT"));
    // A saved report counts as delivered: the string error is cleared and the crash file deleted,
    // whereas viewing the data keeps the error.
    EXPECT_EQ(MainValue(u"#Stat_LastStrOpError"), QString());
    EXPECT_FALSE(QFile::exists(crashFile));
    ASSERT_FALSE(m_presenter.Shown().isEmpty());
    EXPECT_TRUE(m_presenter.Shown().constFirst().contains(QStringLiteral("No e-mail account")))
        << m_presenter.Shown().constFirst().toStdString();
}
} // namespace

#include "ExtrasWindowsTest.moc"

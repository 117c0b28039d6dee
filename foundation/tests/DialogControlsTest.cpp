// The dialog base (translation, placement), the check box that keeps its state and the
// busy cursor, under the offscreen platform.
#include "foundation/CAutoSizeCheckBox.h"
#include "foundation/CBusyCursor.h"
#include "foundation/CHyperLink.h"
#include "foundation/CResizableDialog.h"
#include "foundation/CResizableState.h"
#include "foundation/RegistryAccess.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QThread>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The shared preparation runs once for the suite, before its first test, so the tests here build
// on the same prepared environment. A test that changes that environment has to expect its effect
// on the ones after it.
class ControlsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { DialogTest::Prepare(); }
};

// A dialog written the way the suite's windows are: references in the constructor.
class SampleDialog : public CResizableDialog {
public:
    // Each control carries its id as decimal text in its object name, and the tests look it up by
    // that name. Layout order is creation order. Id "1" is IDOK, and its click is wired to accept,
    // which is how the first test gets IDOK back from DoModal.
    SampleDialog()
    {
        setWindowTitle(QStringLiteral("$2001 Caption fallback"));
        auto* label = new QLabel(QStringLiteral("$2002 Label fallback"), this);
        label->setObjectName(QStringLiteral("1010"));
        auto* missing = new QLabel(QStringLiteral("$2999 Shown when the line is missing"), this);
        missing->setObjectName(QStringLiteral("1011"));
        auto* literal = new QLabel(QStringLiteral("Literal text"), this);
        literal->setObjectName(QStringLiteral("1012"));
        auto* button = new QPushButton(QStringLiteral("$2003 Button fallback"), this);
        button->setObjectName(QStringLiteral("1013"));
        auto* ok = new QPushButton(QStringLiteral("$50 OK"), this);
        ok->setObjectName(QStringLiteral("1"));
        connect(ok, &QPushButton::clicked, this, &SampleDialog::accept);
        auto* column = new QVBoxLayout(this);
        for (QWidget* widget : {static_cast<QWidget*>(label), static_cast<QWidget*>(missing),
                                static_cast<QWidget*>(literal), static_cast<QWidget*>(button),
                                static_cast<QWidget*>(ok)})
            column->addWidget(widget);
    }
    // Counts the calls across several DoModal runs of one object, so a repeated initialisation
    // shows up as 2.
    int initCalls = 0;
    // A copy taken inside OnInitDialog. The caption looked up later could not tell whether the
    // translation came before or after that call.
    QString titleAtInit;

protected:
    void OnInitDialog() override
    {
        ++initCalls;
        titleAtInit = windowTitle();
    }
};

TEST_F(ControlsTest, TranslatedDialogShowsItsLanguageLines)
{
    SampleDialog dialog;
    // DoModal blocks until the dialog ends, so the checks sit in the second function, which gets
    // the dialog while it is showing. That function has to end the dialog itself, by a click or a
    // close, or the test would stay in the modal loop.
    const int result = DialogTest::WhileModal([&] { return dialog.DoModal(); }, [&](QWidget* shown) {
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Translated caption"));
        EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("1010"))->text(), QStringLiteral("Translated label"));
        // For an id without a line, a control falls back to the text after the blank: "$2999 Shown
        // when..." loses its "$2999 " and keeps the rest.
        EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("1011"))->text(),
                  QStringLiteral("Shown when the line is missing"));
        EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("1012"))->text(), QStringLiteral("Literal text"));
        // The buttons also gain an accelerator mark that neither constructor text holds: T for the
        // translated button, O for OK. The labels above get none.
        EXPECT_EQ(shown->findChild<QPushButton*>(QStringLiteral("1013"))->text(), QStringLiteral("&Translated button"));
        EXPECT_EQ(shown->findChild<QPushButton*>(QStringLiteral("1"))->text(), QStringLiteral("&OK"));
        DialogTest::SaveScreenshot(shown, QStringLiteral("translated_dialog"));
        shown->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    EXPECT_EQ(result, IDOK);
    // Translation comes before OnInitDialog, and both only once.
    EXPECT_EQ(dialog.titleAtInit, QStringLiteral("Translated caption"));
    // The same object is run a second time. Its result does not matter here; the run is needed so
    // that the count below proves initialisation is once per object and not once per DoModal.
    DialogTest::WhileModal([&] { return dialog.DoModal(); }, [](QWidget* shown) { shown->close(); });
    EXPECT_EQ(dialog.initCalls, 1);
}

TEST_F(ControlsTest, PlacementSavedOnCloseIsRestoredOnNextOpen)
{
    const QRect placed(100, 120, 400, 300);
    {
        // The block destroys the first dialog before the stored value is read, so the second
        // dialog can learn the position from the registry alone.
        SampleDialog dialog;
        dialog.EnablePlacement(QStringLiteral("POS_SampleDialog"));
        const int result = DialogTest::WhileModal([&] { return dialog.DoModal(); }, [&](QWidget* shown) {
            // Set while the dialog is showing, because a geometry set earlier could be changed by
            // the opening itself. Closing right after it makes this the geometry that gets saved.
            shown->setGeometry(placed);
            shown->close();
        });
        EXPECT_EQ(result, IDCANCEL);
    }
    // The stored form is left, top, right, bottom, show command, flags. The rectangle is given as
    // x, y, width, height, so right is 100 + 400 = 500 and bottom is 120 + 300 = 420.
    EXPECT_EQ(GetRegString(u"POS_SampleDialog", CALVORO_MAIN_KEY, HKEY_CURRENT_USER),
              QStringLiteral("100,120,500,420,1,0"));
    SampleDialog again;
    // Placement is switched on before DoModal, under the same value name the first dialog used.
    again.EnablePlacement(QStringLiteral("POS_SampleDialog"));
    DialogTest::WhileModal([&] { return again.DoModal(); }, [&](QWidget* shown) {
        EXPECT_EQ(shown->geometry(), placed);
        shown->close();
    });
}

TEST_F(ControlsTest, PlacementThatDoesNotParseOrIsOffScreenIsIgnored)
{
    // In turn: no numbers, too few numbers, a right edge left of the left edge (width 100 - 300 =
    // -200), a rectangle far to the right of and below the screen, one that ends at x = -2600, and
    // one with more text after its sixth field.
    const char* const stored[] = {
        "garbage", "10,10,300", "300,300,100,100,1,0", "5000,5000,5400,5300,1,0",
        "-3000,10,-2600,300,1,0", "10,10,300,300,1,0,00000000000000000000000000000000000000000",
    };
    for (const char* text : stored) {
        SCOPED_TRACE(text);
        // Written anew in each pass, since closing a dialog with placement enabled saves its own
        // position under this name.
        ASSERT_TRUE(WriteRegString(u"POS_Broken", QString::fromLatin1(text), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
        SampleDialog dialog;
        // The direct call shows that the text is refused. The dialog run below shows that the
        // refusal leaves the dialog at a visible place and does not keep it from opening.
        EXPECT_FALSE(CResizableState(&dialog).RestorePlacement(u"POS_Broken", CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
        dialog.EnablePlacement(QStringLiteral("POS_Broken"));
        DialogTest::WhileModal([&] { return dialog.DoModal(); }, [&](QWidget* shown) {
            EXPECT_TRUE(CResizableState::LiesOnScreen(shown->geometry()));
            shown->close();
        });
    }
    CResizableState::Placement parsed;
    ASSERT_TRUE(CResizableState::ParsePlacement(QStringLiteral("5,6,105,206,3,2"), parsed));
    // Width is 105 - 5 = 100 and height 206 - 6 = 200, so the stored right and bottom lie one past
    // the last pixel. QRect::right() would give 104, so formatting has to use left plus width to
    // get 105 back.
    EXPECT_EQ(parsed.normal, QRect(5, 6, 100, 200));
    EXPECT_EQ(parsed.showCmd, 3);
    EXPECT_EQ(parsed.flags, 2);
    EXPECT_EQ(CResizableState::FormatPlacement(parsed), QStringLiteral("5,6,105,206,3,2"));
}

TEST_F(ControlsTest, PlacementWithoutKeyGoesToTheProfile)
{
    QWidget window;
    window.setGeometry(40, 50, 200, 100);
    // With no root key given, the value goes to the profile instead of the registry key the
    // dialogs use. Restoring below also passes a null root and must reach the same entry, which a
    // second, untouched window proves.
    ASSERT_TRUE(CResizableState(&window).SavePlacement(u"Preview", nullptr, nullptr));
    QWidget other;
    ASSERT_TRUE(CResizableState(&other).RestorePlacement(u"Preview", u"", nullptr));
    EXPECT_EQ(other.geometry(), QRect(40, 50, 200, 100));
}

TEST_F(ControlsTest, CheckBoxKeepsItsStateWhileDisabled)
{
    // The last two fields are what two different readers see while the box is disabled:
    // shownWhileDisabled is the drawn mark from isChecked, checkWhileDisabled the logical state
    // from GetCheck.
    struct Case {
        const char* name;
        bool keep;
        bool checked;
        bool shownWhileDisabled;
        int checkWhileDisabled;
    };
    const Case cases[] = {
        {"keeping, checked", true, true, false, 1},
        {"keeping, unchecked", true, false, false, 0},
        {"not keeping, checked", false, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAutoSizeCheckBox box(QStringLiteral("Option"));
        box.SetKeepCheckWhileDisabled(c.keep);
        box.SetCheck(c.checked ? 1 : 0);
        // EnableWindow follows the Windows convention and returns whether the window was disabled
        // before the call: false here, true on the way back.
        EXPECT_FALSE(box.EnableWindow(FALSE));
        EXPECT_EQ(box.isChecked(), c.shownWhileDisabled);
        // For "keeping, checked" the mark is gone but GetCheck still gives 1. Code that stores the
        // option must therefore ask GetCheck, as isChecked would lose the setting while the box is
        // disabled.
        EXPECT_EQ(box.GetCheck(), c.checkWhileDisabled);
        EXPECT_TRUE(box.EnableWindow(TRUE));
        EXPECT_EQ(box.isChecked(), c.checked);
        EXPECT_EQ(box.GetCheck(), c.checked ? 1 : 0);
    }
}

TEST_F(ControlsTest, CheckBoxInDisabledWindowKeepsItsMark)
{
    QWidget parent;
    auto* box = new CAutoSizeCheckBox(QStringLiteral("Option"), &parent);
    box->SetKeepCheckWhileDisabled(TRUE);
    box->SetCheck(1);
    // Disabling the parent disables the box as well, but not through a call on the box itself, and
    // then the mark stays visible.
    parent.setEnabled(false);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->GetCheck(), 1);
    // The parent is enabled again first, so that the box's own setEnabled is the sole cause of the
    // mark vanishing below.
    parent.setEnabled(true);
    box->setEnabled(false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->GetCheck(), 1);
    box->setEnabled(true);
    EXPECT_TRUE(box->isChecked());
}

TEST_F(ControlsTest, CheckBoxFitsItsWidthToItsCaption)
{
    CAutoSizeCheckBox box(QStringLiteral("&Keep copy && archive"));
    box.resize(10, 23);
    box.FitToText();
    // The single "&" is an accelerator mark and takes no width, while "&&" is drawn as one "&".
    // The room for the box itself is the width of "www" in the same font. The initial width of 10
    // is replaced and the height of 23 is kept.
    EXPECT_EQ(box.width(), box.fontMetrics().horizontalAdvance(QStringLiteral("Keep copy & archivewww")));
    EXPECT_EQ(box.height(), 23);
}

TEST_F(ControlsTest, LinkClickOpensTheAddressWithTheSuitesOpener)
{
    // The registered browser is a script that records the one argument it was given.
    const QString root = QString::fromStdString(TestHome::Root());
    const QString browser = root + QStringLiteral("/browser.sh");
    const QString record = root + QStringLiteral("/opened.txt");
    QFile script(browser);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes the argument and the argument count to a side file and then renames it.
    // The polling loop below looks for the final name, so it cannot catch a half-written record.
    // Both %1 marks become the record path, while %s is left for printf.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$1\" \"$#\" > '%1.part' && mv '%1.part' '%1'\n")
                     .arg(record)
                     .toUtf8());
    // Closing flushes the script and also matters for starting it, as Linux refuses to execute a
    // file that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(CreateRegKey(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command"));
    // The quotes around %1 keep an address with a blank in it together as one argument. The
    // address below ends in "a=1 b" for that reason, and the record must end in "|1".
    ASSERT_TRUE(WriteRegString(u"", QStringLiteral("\"") + browser + QStringLiteral("\" \"%1\""), u"http\\shell\\open\\command",
                               HKEY_CLASSES_ROOT));

    const QString url = QStringLiteral("https://example.org/help?a=1 b");
    CHyperLink link(QStringLiteral("More information"), url);
    EXPECT_EQ(link.toolTip(), url);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    const QColor fresh = link.palette().color(QPalette::WindowText);
    // Gives the unshown link a real size, so the point 2,2 of the mouse event falls inside it.
    link.resize(link.sizeHint());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so an event on the stack is fine. A
    // left button release without a press before it is enough to open the link.
    QCoreApplication::sendEvent(&link, &release);

    // The browser runs as a separate process, so its record appears some time after the click. The
    // loop gives it ten seconds and runs no events meanwhile.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(record) && !deadline.hasExpired())
        QThread::msleep(10);
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll()), url + QStringLiteral("|1"));
    EXPECT_TRUE(link.GetVisited());
    EXPECT_NE(link.palette().color(QPalette::WindowText), fresh);
}

TEST_F(ControlsTest, BusyCursorCoversTheOperationAndStaysLongEnough)
{
    QWidget window;
    window.setCursor(Qt::IBeamCursor);
    QElapsedTimer clock;
    // Started before the guard is built, so the time measured below covers the guard's whole life
    // including its destructor.
    clock.start();
    {
        // The block does next to nothing, yet with true as the third argument at least 400 ms must
        // pass before it is left. Short operations thus still show the cursor.
        CBusyCursor busy(&window, QCursor(Qt::WaitCursor), true);
        EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    }
    EXPECT_GE(clock.elapsed(), 400);
    // The window gets back the cursor it had before, not the default arrow.
    EXPECT_EQ(window.cursor().shape(), Qt::IBeamCursor);

    QWidget plain;
    {
        CBusyCursor busy(&plain);
        EXPECT_EQ(plain.cursor().shape(), Qt::WaitCursor);
        // Restore ends the busy state before the scope does, and the destructor still runs
        // afterwards. This window had no cursor of its own, so it is back at the arrow.
        busy.Restore();
        EXPECT_EQ(plain.cursor().shape(), Qt::ArrowCursor);
    }
    // A null window is accepted: both construction and destruction have to get through without
    // one.
    CBusyCursor none(nullptr);
}
} // namespace

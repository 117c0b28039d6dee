// The running program's dialog presenter offscreen: the suite's box with its check box and
// countdown as the dialog service asks for them, the other button sets, and the closing of
// everything open at shut-down.
#include "foundation/RegistryAccess.h"
#include "testsupport/DialogTestSupport.h"
#include "foundation/controls/GuiDialogPresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
constexpr LPCWSTR kValue = u"_Test_Confirm_Something";

// A missing child is reported but null is still returned, and the callers use it at once.
template <typename T>
T* Child(QWidget* dialog, const char* name)
{
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QString Stored()
{
    return GetRegString(kValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// The common yes/no request; tests change single fields and otherwise leave the check box and
// countdown at the request's defaults.
MessageBoxRequest Question()
{
    MessageBoxRequest request;
    request.text = QStringLiteral("It matches anti-spam filters!\nDelete it from the server ?");
    request.caption = QStringLiteral("Calvoro");
    request.type = MB_YESNO | MB_ICONQUESTION;
    return request;
}

// topLevelWidgets also lists hidden windows, so the visibility test is what lets the count drop
// once a window is closed.
long VisibleProgressWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::count_if(windows.begin(), windows.end(),
                         [](QWidget* w) { return qobject_cast<QProgressDialog*>(w) && w->isVisible(); });
}

class GuiDialogPresenterTest : public testing::Test {
protected:
    static void SetUpTestSuite() { DialogTest::Prepare(); }
    GuiDialogPresenter presenter;
};

TEST_F(GuiDialogPresenterTest, InvertedCheckBoxAndCountdownOnTheSuitesBox)
{
    // With the inverted box, 1 lets the question show and 0 suppresses it.
    ASSERT_TRUE(WriteRegString(kValue, QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    MessageBoxRequest request = Question();
    request.centered = true;
    request.dontShowText = QStringLiteral("Answer yes and do not ask again");
    request.dontShowKey = QString::fromUtf16(CALVORO_MAIN_KEY);
    request.dontShowValue = QString::fromUtf16(kValue);
    request.dontShowInverted = true;
    request.autoCloseSeconds = 3;

    // WhileModal runs the first function and hands the box it opens to the second, so the checks
    // happen while ShowMessageBox is still waiting. Nothing in them presses a button: the answer
    // has to come from the countdown.
    const int answer = DialogTest::WhileModal([&] { return presenter.ShowMessageBox(request); }, [&](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Calvoro"));
        EXPECT_EQ(Child<QLabel>(box, "1205")->text(), request.text);
        EXPECT_TRUE(Child<QLabel>(box, "1205")->alignment() & Qt::AlignHCenter);
        auto* check = Child<QCheckBox>(box, "1045");
        EXPECT_TRUE(check->isVisible());
        EXPECT_TRUE(check->isEnabled());
        EXPECT_EQ(check->text(), request.dontShowText);
        // The value means "ask": ticking the box writes 0.
        check->click();
        // Read while the box is still open: the click stores the choice at once, not when the box
        // closes.
        EXPECT_EQ(Stored(), QStringLiteral("0"));
        // Changing the interval of a running QTimer restarts it, so three ticks take about 15 ms.
        auto* countdown = Child<QTimer>(box, "countdown");
        EXPECT_TRUE(countdown->isActive());
        // Three quick ticks instead of three seconds: the box presses Yes itself.
        countdown->setInterval(5);
    });
    EXPECT_EQ(answer, IDYES);

    // The stored answer keeps the next question from showing and answers yes.
    bool shown = true;
    EXPECT_EQ(DialogTest::WhileModal([&] { return presenter.ShowMessageBox(request); }, [](QWidget*) {}, &shown),
              IDYES);
    // The flag began as true, so false means the second question did not open, and IDYES came from
    // the stored 0.
    EXPECT_FALSE(shown);
}

TEST_F(GuiDialogPresenterTest, ButtonsAnswerAsTheCallerAsked)
{
    // A row with a button name expects the suite's own box, where 1 is Yes or OK and 2 is No; a
    // row with null expects a QMessageBox, as for OK/Cancel and the three-button sets. The
    // one-second row must leave the countdown idle.
    struct Case {
        const char* name;
        UINT type;
        int autoClose;
        const char* button; // object name of the suite's box button, or null for the standard box
        QMessageBox::StandardButton standard;
        int expected;
    } cases[] = {
        {"yes/no, no", MB_YESNO | MB_ICONWARNING, 0, "2", QMessageBox::NoButton, IDNO},
        {"yes/no, yes", MB_YESNO, 0, "1", QMessageBox::NoButton, IDYES},
        {"ok, one second is no countdown", MB_OK | MB_ICONERROR, 1, "1", QMessageBox::NoButton, IDOK},
        {"ok/cancel", MB_OKCANCEL, 0, nullptr, QMessageBox::Cancel, IDCANCEL},
        {"yes/no/cancel", MB_YESNOCANCEL, 0, nullptr, QMessageBox::No, IDNO},
        {"abort/retry/ignore", MB_ABORTRETRYIGNORE, 0, nullptr, QMessageBox::Retry, IDRETRY},
    };
    for (const Case& c : cases) {
        MessageBoxRequest request = Question();
        request.type = c.type;
        request.autoCloseSeconds = c.autoClose;
        const int answer = DialogTest::WhileModal([&] { return presenter.ShowMessageBox(request); }, [&](QWidget* box) {
            if (c.button) {
                EXPECT_FALSE(Child<QTimer>(box, "countdown")->isActive()) << c.name;
                EXPECT_FALSE(Child<QCheckBox>(box, "1045")->isVisible()) << c.name;
                Child<QPushButton>(box, c.button)->click();
            } else {
                auto* standard = qobject_cast<QMessageBox*>(box);
                // A failed ASSERT inside this function leaves only the function, not the test.
                ASSERT_NE(standard, nullptr) << c.name;
                EXPECT_EQ(standard->text(), request.text);
                standard->button(c.standard)->click();
            }
        });
        EXPECT_EQ(answer, c.expected) << c.name;
    }
}

TEST_F(GuiDialogPresenterTest, ShutDownClosesWhatIsOpen)
{
    // The identifier of an open progress window is positive; this one is tried again after the
    // shut-down, when updating it must answer false.
    const int progress = presenter.OpenProgress(QStringLiteral("Sending"), QStringLiteral("Connecting"));
    ASSERT_GT(progress, 0);
    EXPECT_EQ(VisibleProgressWindows(), 1);

    // A prompt inside a box, both open when shut-down begins.
    bool given = true;
    // Two modal loops are nested here. CloseOpenDialogs runs in the innermost, and both have to
    // return: the prompt as not given, the yes/no box as IDNO.
    const int answer = DialogTest::WhileModal([&] { return presenter.ShowMessageBox(Question()); }, [&](QWidget*) {
        QString password = QStringLiteral("untouched");
        // The bool result is passed through int, as WhileModal is used with int results here, and
        // turned back by the comparison with 0.
        given = DialogTest::WhileModal([&] { return int(presenter.AskPassword("Password", "Login", password)); },
                                       [&](QWidget* prompt) {
                                           // Text is typed first so that the unchanged password
                                           // proves a closed prompt hands nothing back.
                                           prompt->findChild<QLineEdit*>()->setText(QStringLiteral("typed"));
                                           presenter.CloseOpenDialogs();
                                       }) != 0;
        EXPECT_EQ(password, QStringLiteral("untouched"));
    });
    EXPECT_FALSE(given);
    EXPECT_EQ(answer, IDNO);
    EXPECT_FALSE(presenter.UpdateProgress(progress, QStringLiteral("gone"), 50));
    EXPECT_EQ(VisibleProgressWindows(), 0);
}
} // namespace

// The suite's message boxes, driven through their modal loops under the offscreen platform.
#include "foundation/CHyperLink.h"
#include "foundation/CLang.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/controls/CMessageBoxExtra.h"
#include "foundation/controls/CParamsDialog.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "testsupport/DialogTestSupport.h"
#include "platform/Clock.h"
#include "platform/WideText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {
// Checks what message boxes show, answer and store by running them modally and working their
// controls from inside the loop. A test sets up a box, then hands DialogTest::WhileModal one
// callable that runs DoModal and another that gets the open dialog, finds its controls by object
// name and clicks or closes them. The modal result comes back through WhileModal and is compared
// after the box has closed. Stored and Store reach the confirmation values in the registry, which
// outlive a box, so tests that depend on a value set it first. Countdown tests that replace the
// program's clock put the system time back afterwards.
constexpr LPCWSTR kConfirmations = CMessageBox::CONFIRMATIONS_KEY;

// Lets the test step the countdown without waiting for real seconds.
class SteppedBox : public CMessageBox {
public:
    using CMessageBox::OnTimer;
};

// Reads a confirmation value straight from the registry, so a test sees what was really written
// and not what the box remembers. A failed read gives the marker "<missing>", which keeps an
// absent value apart from one that holds an empty text.
QString Stored(const QString& valueName)
{
    QString text;
    if (!ReadRegString(Wide(valueName), text, kConfirmations, HKEY_CURRENT_USER))
        return QStringLiteral("<missing>");
    return text;
}

// Puts a value into a known state before a box reads it; a null value means the entry must not
// exist. The function returns void because the ASSERT macros need that, and a failed one leaves
// only this helper, not the calling test.
void Store(const QString& valueName, const char* value)
{
    const LPCWSTR name = Wide(valueName);
    if (value == nullptr) {
        CRegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kConfirmations, KEY_ALL_ACCESS));
        // The result is not checked, so a value that was already absent also counts as removed.
        key.DeleteValue(name);
        return;
    }
    ASSERT_TRUE(WriteRegString(name, QString::fromLatin1(value), kConfirmations, HKEY_CURRENT_USER));
}

// Finds a control at any depth below the dialog by type and object name together. The names are
// mostly numbers: "1" is the OK or Yes button, "2" the No or Cancel button. The failure message
// carries the name, so a wrong one is easy to spot.
template <typename T>
T* Child(QWidget* dialog, const char* name)
{
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

class MessageBoxTest : public testing::Test {
protected:
    static void SetUpTestSuite() { DialogTest::Prepare(); }
};

// Walks a five-second countdown by hand: four steps show 4, 3, 2 and 1 on the button, and the
// fifth closes the box. The flag given to SetAutoClose selects which button carries the count and
// is pressed at zero.
TEST_F(MessageBoxTest, CountdownShowsSecondsOnTheButtonAndPressesItAtZero)
{
    struct Case {
        const char* name;
        int buttons;
        BOOL okAtZero;
        const char* button;
        const char* label;
        int result;
    };
    // The last two rows differ only in okAtZero: the same Yes/No box ends with IDOK through button
    // "1" or with IDCANCEL through button "2".
    const Case cases[] = {
        {"countdown_ok", CMessageBox::BUTTONS_OK, TRUE, "1", "OK", IDOK},
        {"countdown_yes", CMessageBox::BUTTONS_YESNO, TRUE, "1", "Yes", IDOK},
        {"countdown_no", CMessageBox::BUTTONS_YESNO, FALSE, "2", "No", IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteppedBox box;
        box.SetMessage(QStringLiteral("This box closes by itself."), QString(), CMessageBox::KIND_QUESTION,
                       c.buttons, QString());
        box.SetAutoClose(5, c.okAtZero);
        // The countdown reads the program's clock: each step moves it by a second.
        Clock::SetNow(1'800'000'000'000);
        const int result = DialogTest::WhileModal([&] { return box.DoModal(); }, [&](QWidget* dialog) {
            EXPECT_EQ(dialog, &box);
            auto* timer = Child<QTimer>(dialog, "countdown");
            EXPECT_TRUE(timer->isActive());
            // The interval matters only as a property here, since the steps below call OnTimer
            // directly.
            EXPECT_EQ(timer->interval(), 1000);
            auto* button = Child<QPushButton>(dialog, c.button);
            // The label is still plain at this point; the number appears with the first tick.
            EXPECT_EQ(button->text(), QString::fromLatin1(c.label));
            for (int left = 4; left >= 1; --left) {
                // The clock must move before the tick, because OnTimer works out the remaining
                // time from it. With 5 seconds set, the first step leaves 4 and the button reads
                // "OK  (4)", with two spaces before the bracket.
                Clock::Advance(1000);
                box.OnTimer();
                EXPECT_EQ(button->text(), QStringLiteral("%1  (%2)").arg(QString::fromLatin1(c.label)).arg(left));
                if (left == 4)
                    DialogTest::SaveScreenshot(dialog, QString::fromLatin1(c.name));
                EXPECT_TRUE(box.isVisible());
            }
            // The fifth second brings the remaining time to zero, so this tick presses the button
            // and stops the timer.
            Clock::Advance(1000);
            box.OnTimer();
            EXPECT_FALSE(timer->isActive());
        });
        // Without this, the frozen time would carry over into later tests, including the one that
        // lets a box count down by itself.
        Clock::UseSystemTime();
        EXPECT_EQ(result, c.result);
        // The box was given an empty title, so the caption must come from the default.
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Calvoro 5.2"));
    }
}

// Separates elapsed time from the number of ticks. A box that simply counted OnTimer calls would
// be gone after 60 of the 100 ticks below, although no time has passed.
TEST_F(MessageBoxTest, CountdownEndsWhenTheClockSaysSoWhateverTheTicks)
{
    SteppedBox box;
    box.SetMessage(QStringLiteral("Server failed"), QString(), CMessageBox::KIND_ERROR, CMessageBox::BUTTONS_OK,
                   QString());
    box.SetAutoClose(60, TRUE);
    Clock::SetNow(1'800'000'000'000);
    const int result = DialogTest::WhileModal([&] { return box.DoModal(); }, [&](QWidget* dialog) {
        // Many ticks on a stopped clock: still open.
        for (int i = 0; i < 100; ++i)
            box.OnTimer();
        EXPECT_TRUE(box.isVisible());
        // With 59.5 of 60 seconds gone, half a second is left. The button shows it as 1, so the
        // remainder is rounded up and zero is not shown while the box is open.
        Clock::Advance(59'500);
        box.OnTimer();
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(Child<QPushButton>(dialog, "1")->text(), QStringLiteral("OK  (1)"));
        // Exactly 60 seconds have now passed, and one tick is enough to close the box.
        Clock::Advance(500);
        box.OnTimer();
    });
    Clock::UseSystemTime();
    EXPECT_EQ(result, IDOK);
}

// Covers the link that the stepped tests bypass: the timer's own signal has to reach the handler.
// The callback only shortens the interval and returns, so nothing but the countdown closes the
// box. The FALSE flag makes it press No, hence IDCANCEL.
TEST_F(MessageBoxTest, CountdownRunsOnItsOwnTimer)
{
    CMessageBox box;
    box.SetMessage(QStringLiteral("Closing soon"), QStringLiteral("Timer"), CMessageBox::KIND_INFORMATION,
                   CMessageBox::BUTTONS_YESNO, QString());
    box.SetAutoClose(3, FALSE);
    // Only the interval is shortened; the ticks and the press at zero are the box's own.
    const int result = DialogTest::WhileModal([&] { return box.DoModal(); },
                                              [&](QWidget* dialog) { Child<QTimer>(dialog, "countdown")->setInterval(5); });
    EXPECT_EQ(result, IDCANCEL);
}

// Pins the lower edge of SetAutoClose: a value of 1 leaves the timer stopped and the box waits for
// a click. It also shows that a box with only OK keeps button "2" as a child but hides it.
TEST_F(MessageBoxTest, OneSecondStartsNoCountdown)
{
    CMessageBox box;
    box.SetMessage(QStringLiteral("One second"), QString(), CMessageBox::KIND_WARNING, CMessageBox::BUTTONS_OK,
                   QString());
    box.SetAutoClose(1, TRUE);
    const int result = DialogTest::WhileModal([&] { return box.DoModal(); }, [&](QWidget* dialog) {
        EXPECT_FALSE(Child<QTimer>(dialog, "countdown")->isActive());
        EXPECT_FALSE(Child<QPushButton>(dialog, "2")->isVisible());
        Child<QPushButton>(dialog, "1")->click();
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(MessageBoxTest, StoredAnswerDecidesWhetherTheBoxShows)
{
    struct Case {
        const char* stored;
        BOOL inverted;
        bool shows;
    };
    // A missing value behaves like "0" in both modes. Normally "1" silences the box and "0" or
    // nothing shows it; with the inverted check "1" shows it and "0" or nothing silences it.
    const Case cases[] = {
        {"1", FALSE, false}, {"0", FALSE, true}, {nullptr, FALSE, true},
        {"1", TRUE, true},   {"0", TRUE, false}, {nullptr, TRUE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.stored ? c.stored : "missing") << (c.inverted ? " inverted" : ""));
        const QString name = QStringLiteral("DONT_SHOW_table");
        // All rows share one value name, so the state left by the row before has to be replaced
        // each time.
        Store(name, c.stored);
        CMessageBox box;
        box.SetMessageWithCheck(QString::fromUtf16(kConfirmations), name, QStringLiteral("Question?"), QString(),
                                CMessageBox::KIND_QUESTION, CMessageBox::BUTTONS_YESNO,
                                QString::fromUtf16(GetLangText(427)));
        box.SetInvertedCheck(c.inverted);
        bool shown = false;
        // The callback clicks No on purpose. A shown box therefore gives IDCANCEL, and IDOK can
        // only come from the silenced path, where the callback has nothing to click.
        const int result = DialogTest::WhileModal([&] { return box.DoModal(); },
                                                  [&](QWidget* dialog) { Child<QPushButton>(dialog, "2")->click(); },
                                                  &shown);
        EXPECT_EQ(shown, c.shows);
        // A silenced question answers as Yes.
        EXPECT_EQ(result, c.shows ? IDCANCEL : IDOK);
    }
}

// Follows one value through two boxes: the first writes it from its check box, the second reads it
// and stays silent. Both boxes need the same inverted setting, because it decides which digit
// means silence.
TEST_F(MessageBoxTest, CheckBoxWritesAtOnceAndSilencesTheNextBox)
{
    for (const BOOL inverted : {FALSE, TRUE}) {
        SCOPED_TRACE(inverted ? "inverted" : "normal");
        const QString name = QStringLiteral("DONT_SHOW_exit_1");
        // The starting state must let the first box appear: no value in normal mode, "1" in
        // inverted mode.
        Store(name, inverted ? "1" : nullptr);
        // The digits swap with the mode. A checked box stores "1" normally and "0" when inverted,
        // which in either case is the digit that hides the next box.
        const char* const checkedDigit = inverted ? "0" : "1";
        const char* const clearedDigit = inverted ? "1" : "0";

        CMessageBox first;
        first.SetMessageWithCheck(QString::fromUtf16(kConfirmations), name,
                                  QStringLiteral("Are you sure ?\n\nThis will TERMINATE application, NOT minimize it!"),
                                  QString(), CMessageBox::KIND_WARNING, CMessageBox::BUTTONS_YESNO,
                                  QString::fromUtf16(GetLangText(427)));
        first.SetInvertedCheck(inverted);
        const int result = DialogTest::WhileModal([&] { return first.DoModal(); }, [&](QWidget* dialog) {
            auto* check = Child<QCheckBox>(dialog, "1045");
            EXPECT_TRUE(check->isEnabled());
            EXPECT_EQ(check->text(), QStringLiteral("Don't show me this message again."));
            // Three clicks go through checked, cleared and checked again. The value is read after
            // each one while the box is still open, which proves the write does not wait for a
            // button. The odd number leaves the silencing digit stored for the second box.
            check->click();
            EXPECT_EQ(Stored(name), QString::fromLatin1(checkedDigit));
            check->click();
            EXPECT_EQ(Stored(name), QString::fromLatin1(clearedDigit));
            check->click();
            EXPECT_EQ(Stored(name), QString::fromLatin1(checkedDigit));
            if (!inverted)
                DialogTest::SaveScreenshot(dialog, QStringLiteral("dont_show_again"));
            // Answering No does not undo the check box: the second box below is silenced all the
            // same.
            Child<QPushButton>(dialog, "2")->click();
        });
        EXPECT_EQ(result, IDCANCEL);

        CMessageBox second;
        second.SetMessageWithCheck(QString::fromUtf16(kConfirmations), name, QStringLiteral("Again?"), QString(),
                                   CMessageBox::KIND_WARNING, CMessageBox::BUTTONS_YESNO,
                                   QString::fromUtf16(GetLangText(427)));
        second.SetInvertedCheck(inverted);
        // Starts as true so that the final check passes only if WhileModal itself reports that no
        // dialog appeared.
        bool shown = true;
        EXPECT_EQ(DialogTest::WhileModal([&] { return second.DoModal(); }, [](QWidget*) {}, &shown), IDOK);
        EXPECT_FALSE(shown);
    }
}

// SetMessage takes a check box text but no value name, so there is nowhere to keep the answer and
// the check box comes up disabled. The same box covers centred text and closing without a button.
TEST_F(MessageBoxTest, CheckBoxWithoutValueIsDisabledAndStoresNothing)
{
    CMessageBox box;
    box.SetMessage(QStringLiteral("Configure the mobile device first."), QStringLiteral("ERROR!"),
                   CMessageBox::KIND_ERROR, CMessageBox::BUTTONS_OK,
                   QStringLiteral("Don't show me these error messages any more."));
    box.SetCenteredText();
    DialogTest::WhileModal([&] { return box.DoModal(); }, [&](QWidget* dialog) {
        EXPECT_FALSE(Child<QCheckBox>(dialog, "1045")->isEnabled());
        EXPECT_TRUE(Child<QLabel>(dialog, "1205")->alignment().testFlag(Qt::AlignHCenter));
        DialogTest::SaveScreenshot(dialog, QStringLiteral("error_centered"));
        dialog->close();
    });
}

TEST_F(MessageBoxTest, BoxGrowsToItsTextWithinTheWorkArea)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QString text;
    };
    // The short text has to come first, because its label width is the measure for the long one.
    // The long text is 42 characters repeated 300 times, 12,600 in all, enough to push against the
    // size limits.
    const Case cases[] = {
        {"short_text", QStringLiteral("Saved.")},
        {"long_text", QStringLiteral("A long notice that wraps over many lines. ").repeated(300)},
    };
    int shortWidth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageBox box;
        box.SetMessage(c.text, QStringLiteral("Notice"), 7, CMessageBox::BUTTONS_OK, QString());
        box.SetLink(QStringLiteral("More information"), QStringLiteral("https://example.org/help"));
        DialogTest::WhileModal([&] { return box.DoModal(); }, [&](QWidget* dialog) {
            auto* label = Child<QLabel>(dialog, "1205");
            // The frame, title bar included, must stay 30 pixels below the work area's height: at
            // a height of 800 it may reach 770.
            EXPECT_LE(dialog->frameGeometry().height(), work.height() - 30);
            // The label may grow to 640 pixels at most; longer text has to wrap.
            EXPECT_LE(label->width(), 600 + 40);
            // Zero marks the first pass, which only records the width. The second pass must then
            // come out wider, which shows that the box really adapts to its text.
            if (shortWidth == 0)
                shortWidth = label->width();
            else
                EXPECT_GT(label->width(), shortWidth);
            auto* link = Child<CHyperLink>(dialog, "1270");
            EXPECT_TRUE(link->isVisible());
            EXPECT_EQ(link->GetURL(), QStringLiteral("https://example.org/help"));
            DialogTest::SaveScreenshot(dialog, QString::fromLatin1(c.name));
            Child<QPushButton>(dialog, "1")->click();
        });
    }
}

// Guards the order of layout steps: if the check box row took its height from the text, the scroll
// area would need a bar and cut off the last lines.
TEST_F(MessageBoxTest, TextAboveACheckBoxShowsWhole)
{
    // The check box row comes on after the text is measured; the text must keep its room.
    CMessageBox box;
    box.SetMessageWithCheck(QString::fromUtf16(kConfirmations), QStringLiteral("DONT_SHOW_Whole"),
                            QStringLiteral("Switching to plain-text will discard all text formating.\nThis operation "
                                           "can't be un-done.\n\nAlso in plain-text mode it's not possible to use "
                                           "message tracking feature.\n\nAre you sure to switch to plain-text mode ?"),
                            QStringLiteral("WARNING!"), CMessageBox::KIND_WARNING, CMessageBox::BUTTONS_YESNO,
                            QStringLiteral("Don't show me this message again."));
    DialogTest::WhileModal([&] { return box.DoModal(); }, [&](QWidget* dialog) {
        auto* label = Child<QLabel>(dialog, "1205");
        // Relies on the label being the scroll area's own widget. QScrollArea puts that widget
        // under its viewport, so the area is two parents up. The cast gives null if the nesting
        // changes, and the assertion stops before it is used.
        auto* area = qobject_cast<QScrollArea*>(label->parentWidget()->parentWidget());
        ASSERT_NE(area, nullptr);
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        EXPECT_LE(label->width(), area->viewport()->width());
        // Asks the label how tall its wrapped text is at the width it actually got, and requires
        // the viewport to hold all of it.
        EXPECT_GE(area->viewport()->height(), label->heightForWidth(label->width()));
        DialogTest::SaveScreenshot(dialog, QStringLiteral("text_above_check_box"));
        Child<QPushButton>(dialog, "2")->click();
    });
}

TEST_F(MessageBoxTest, PictureKindAnimatesTheModulesPicture)
{
    struct Case {
        const char* name;
        UINT id;
        bool animated;
    };
    // A picture the module does not have leaves the application's icon in its place.
    const Case cases[] = {{"picture", 2207, true}, {"picture_missing", 9999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageBox box;
        box.SetMessage(QStringLiteral("You have new mail."), QStringLiteral("Calvoro"), CMessageBox::KIND_INFORMATION,
                       CMessageBox::BUTTONS_OK, QString());
        box.SetPicture(c.id, QStringLiteral("GIF"), QStringLiteral("Tesselin.dll"));
        DialogTest::WhileModal([&] { return box.DoModal(); }, [&](QWidget* dialog) {
            auto* picture = Child<QLabel>(dialog, "1208");
            QMovie* movie = picture->movie();
            // Having a movie or not is what tells the two outcomes apart: a found picture is
            // played as a QMovie, a missing one leaves a still pixmap on the same label.
            EXPECT_EQ(movie != nullptr, c.animated);
            if (movie != nullptr) {
                EXPECT_EQ(movie->frameCount(), 2);
                // The animation must already run when the box is up; nothing in the test starts
                // it.
                EXPECT_EQ(movie->state(), QMovie::Running);
            } else {
                EXPECT_FALSE(picture->pixmap().isNull());
            }
            DialogTest::SaveScreenshot(dialog, QString::fromLatin1(c.name));
            Child<QPushButton>(dialog, "1")->click();
        });
    }
}

// The option differs from the "don't show" check box above: a click changes only the control, and
// the stored value follows when the user answers Yes.
TEST_F(MessageBoxTest, ConfirmationRemembersItsOptionOnYesOnly)
{
    const QString name = QStringLiteral("_Move_messages_to_trash_instead_delete");
    struct Case {
        const char* stored;
        BOOL fixed;
        bool clickYes;
        bool shownChecked;
        const char* storedAfter;
    };
    // In the first row "1" shows a checked box, the click clears it and Yes stores "0". The second
    // row makes the same click but answers No, so "1" stays. The third shows an unchecked,
    // disabled box despite the stored "1" and leaves that value alone.
    const Case cases[] = {
        {"1", FALSE, true, true, "0"},   // read, unchecked by the user, written on Yes
        {"1", FALSE, false, true, "1"},  // No writes nothing
        {"1", TRUE, true, false, "1"},   // a fixed option neither reads nor writes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << (c.fixed ? " fixed" : "") << (c.clickYes ? " yes" : " no"));
        Store(name, c.stored);
        CMessageBoxExtra box;
        box.SetText(QStringLiteral("\r\nAre you sure you want to delete selected messages ?"));
        box.SetCheckText(QStringLiteral("Move messages to \"Deleted Items\" folder instead of deleting"));
        box.SetValueName(name);
        box.SetFixedOption(c.fixed);
        const int result = DialogTest::WhileModal([&] { return box.DoModal(); }, [&](QWidget* dialog) {
            auto* check = Child<QCheckBox>(dialog, "1045");
            EXPECT_EQ(check->isChecked(), c.shownChecked);
            EXPECT_EQ(check->isEnabled(), !c.fixed);
            EXPECT_EQ(Child<QPushButton>(dialog, "1")->text(), QStringLiteral("Yes"));
            // A fixed option has its check box disabled, so only the other rows change it.
            if (!c.fixed)
                check->click();
            if (c.clickYes && !c.fixed)
                DialogTest::SaveScreenshot(dialog, QStringLiteral("confirmation"));
            Child<QPushButton>(dialog, c.clickYes ? "1" : "2")->click();
        });
        EXPECT_EQ(result, c.clickYes ? IDOK : IDCANCEL);
        // Read after the box has closed, since the write belongs to the answer and not to the
        // click.
        EXPECT_EQ(Stored(name), QString::fromLatin1(c.storedAfter));
    }
}

// Makes the same edit twice and varies only the button: OK hands over "--new", Cancel leaves
// GetText at the "--old" that was set before the dialog opened.
TEST_F(MessageBoxTest, ParamsDialogKeepsTheEditOnlyOnOk)
{
    for (const bool ok : {true, false}) {
        CParamsDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Parameters"));
        dialog.SetText(QStringLiteral("--old"));
        const int result = DialogTest::WhileModal([&] { return dialog.DoModal(); }, [&](QWidget* shown) {
            auto* edit = Child<QLineEdit>(shown, "1009");
            EXPECT_EQ(edit->text(), QStringLiteral("--old"));
            edit->setText(QStringLiteral("--new"));
            EXPECT_EQ(Child<QPushButton>(shown, "2")->text(), QStringLiteral("&Cancel"));
            if (ok)
                DialogTest::SaveScreenshot(shown, QStringLiteral("params"));
            Child<QPushButton>(shown, ok ? "1" : "2")->click();
        });
        EXPECT_EQ(result, ok ? IDOK : IDCANCEL);
        EXPECT_EQ(dialog.GetText(), ok ? QStringLiteral("--new") : QStringLiteral("--old"));
    }
}
} // namespace

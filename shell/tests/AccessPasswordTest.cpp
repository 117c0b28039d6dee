// The access password: its stored forms, the prompt with its reminder, and the lock modes.
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "testsupport/DialogTestSupport.h"
#include "platform/DataProtection.h"
#include "platform/DialogService.h"
#include "shell/CAskForPasswordAgain.h"
#include "shell/CAskForPasswordDlg.h"
#include "shell/CAskForPasswordTip.h"
#include "shell/SecurityLock.h"
#include "shell/SecurityPassword.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Reads the value raw instead of going through CheckSecurityPassword, since that call may itself
// rewrite an older stored form. Tests use it to see which form is on record before and after a
// check.
QString StoredPassword()
{
    return GetRegString(u"SecurityPasswd", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// The callers count on the new mode taking effect at the next security call: LockModes and
// LockTimerPeriod change it between steps with no restart or reload.
void SetMode(int mode)
{
    WriteRegInt(u"_Setup_Security_AskForPassword", mode, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Children are found by object name, which is the control's number as text: the edit box is "1009"
// and the OK button is "1", the value of IDOK. The dialog must have both. click() runs the
// button's handler before it returns, so callers can check visibility, result and boxes on the
// next line.
void Type(QWidget* dialog, const QString& text)
{
    dialog->findChild<QLineEdit*>(QStringLiteral("1009"))->setText(text);
    dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
}

// Counts over all that the presenter has recorded since the test began, so a count of 1 late in a
// test also shows that no earlier step raised the same box. The match is by substring, and only
// entries marked "box|" count.
int CountBoxes(const ScriptedDialogPresenter& presenter, const QString& text)
{
    int count = 0;
    for (const QString& line : presenter.Shown())
        count += line.startsWith(QStringLiteral("box|")) && line.contains(text) ? 1 : 0;
    return count;
}

// The test framework builds a new fixture for each test, so the presenter's record and its queued
// answers start empty.
class AccessPassword : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        DialogService::SetPresenter(&m_presenter);
        // The unlocked state lives outside the fixture and would carry over from a test that
        // entered the right password. Cleared here, mode 1 has to ask again.
        SetSecurityUnlocked(FALSE);
        ASSERT_TRUE(StoreSecurityPassword(QStringLiteral("Right One")));
        ASSERT_TRUE(WriteEncodedRegString(QStringLiteral("SecurityReply"), QStringLiteral("blue whale")));
        WriteRegString(u"_Setup_Security_Pytanie", QStringLiteral("Favourite animal?"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
    // The service holds a pointer to the member presenter, so it is taken back before the fixture
    // is destroyed.
    void TearDown() override { DialogService::SetPresenter(nullptr); }

    ScriptedDialogPresenter m_presenter;
};
} // namespace

TEST_F(AccessPassword, StoredOnlyAsSaltedHash)
{
    const QString first = StoredPassword();
    EXPECT_TRUE(first.startsWith(QStringLiteral("$pbkdf2-sha256$")));
    EXPECT_FALSE(first.contains(QStringLiteral("Right One")));
    ASSERT_TRUE(StoreSecurityPassword(QStringLiteral("Right One")));
    EXPECT_NE(StoredPassword(), first) << "each hash has its own salt";
    EXPECT_TRUE(CheckSecurityPassword(QStringLiteral("Right One")));
    EXPECT_FALSE(CheckSecurityPassword(QStringLiteral("right one"))) << "case matters";
    EXPECT_FALSE(CheckSecurityPassword(QString()));
    // The answer is kept protected, never as its text or its Base64.
    const QString reply = GetRegString(u"SecurityReply", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_FALSE(reply.contains(QStringLiteral("blue")));
    // The unreversed Base64 of the answer is the older form, which the store must no longer write.
    EXPECT_NE(reply, QString::fromLatin1(QByteArray("blue whale").toBase64()));
}

TEST_F(AccessPassword, OlderReversibleFormAcceptedOnceAndReplacedByHash)
{
    struct Case {
        const char* name;
        QString stored;
    };
    const Case cases[] = {
        {"base64 of the text", QString::fromLatin1(QByteArray("Old Secret").toBase64())},
        {"protected form", ProtectSecretToBase64(QStringLiteral("Old Secret"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written raw to bypass the hashing of StoreSecurityPassword. It also overwrites the hash
        // that the previous case left behind.
        ASSERT_TRUE(WriteRegString(u"SecurityPasswd", c.stored, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
        // The wrong entry has to come first: the right one replaces the stored value, after which
        // the older form could no longer be tested.
        EXPECT_FALSE(CheckSecurityPassword(QStringLiteral("Wrong")));
        EXPECT_EQ(StoredPassword(), c.stored) << "a wrong entry changes nothing";
        EXPECT_TRUE(CheckSecurityPassword(QStringLiteral("Old Secret")));
        EXPECT_TRUE(StoredPassword().startsWith(QStringLiteral("$pbkdf2-sha256$")));
        EXPECT_TRUE(CheckSecurityPassword(QStringLiteral("Old Secret"))) << "the hash keeps the same password";
        EXPECT_FALSE(CheckSecurityPassword(QStringLiteral("Wrong")));
    }
}

TEST_F(AccessPassword, ReplyComparedWithoutCaseAndNeverEmpty)
{
    struct Case {
        QString stored;
        QString typed;
        bool matches;
    };
    const Case cases[] = {
        {QStringLiteral("blue whale"), QStringLiteral("Blue WHALE"), true},
        {QStringLiteral("blue whale"), QStringLiteral("blue"), false},
        {QStringLiteral("blue whale"), QString(), false},
        {QString(), QString(), false},
        {QString(), QStringLiteral("anything"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.stored + QStringLiteral(" / ") + c.typed).toStdString());
        // Goes through the encoding writer even for an empty answer, so those rows test a value
        // that is present but decodes to nothing. The missing value is tested after the loop.
        ASSERT_TRUE(WriteEncodedRegString(QStringLiteral("SecurityReply"), c.stored));
        EXPECT_EQ(CheckSecurityReply(c.typed) != FALSE, c.matches);
    }
    // A missing value is the empty answer.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegDeleteValueW(key, u"SecurityReply");
    RegCloseKey(key);
    // Two empty strings would compare equal, so a plain comparison would unlock here. The check
    // has to refuse an empty answer before comparing.
    EXPECT_FALSE(CheckSecurityReply(QString()));

    // An answer in the older Base64 form still matches and is then kept protected.
    const QString older = QString::fromLatin1(QByteArray("Old Answer").toBase64());
    WriteRegString(u"SecurityReply", older, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_TRUE(CheckSecurityReply(QStringLiteral("old answer")));
    EXPECT_NE(GetRegString(u"SecurityReply", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), older);
    // This second match runs against the rewritten value, which shows that the conversion kept the
    // answer and still ignores case.
    EXPECT_TRUE(CheckSecurityReply(QStringLiteral("OLD ANSWER")));
}

TEST_F(AccessPassword, PromptRefusesThreeTimesThenOffersTheReminder)
{
    CAskForPasswordDlg dialog;
    dialog.show();
    auto* forgot = dialog.findChild<QPushButton*>(QStringLiteral("3"));
    ASSERT_NE(forgot, nullptr);
    EXPECT_FALSE(forgot->isVisible());
    // Taken before any failure, as the base for the height comparison after the loop.
    const int shortHeight = dialog.height();
    // Attempts 1 and 2 leave the reminder button hidden, 3 brings it up, and 4 shows that it stays
    // and that the prompt still takes entries.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        Type(&dialog, QStringLiteral("wrong %1").arg(attempt));
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays for another try";
        EXPECT_EQ(forgot->isVisible(), attempt >= 3) << "attempt " << attempt;
    }
    EXPECT_EQ(dialog.Failures(), 4);
    EXPECT_GT(dialog.height(), shortHeight) << "the hint strip shows after the third failure";
    EXPECT_EQ(CountBoxes(m_presenter, QStringLiteral("Invalid password!")), 4);
    EXPECT_TRUE(m_presenter.Shown().first().startsWith(QStringLiteral("box|WARNING!|Invalid password!")));

    // The reminder: a wrong answer is told and the question stays; the right one unlocks,
    // also when the user does not want to change the password now.
    m_presenter.AnswerNextBox(IDOK);
    // Queued answers are used in order: IDOK closes the box about the incorrect answer, then IDNO
    // declines the offer to change the password. Both must be queued before the click, which does
    // not return until the reminder closes.
    m_presenter.AnswerNextBox(IDNO);
    // The first function opens the reminder and blocks in its modal loop; the second is handed the
    // open dialog and drives it from inside that loop. The 0 is just a result for WhileModal to
    // pass back.
    DialogTest::WhileModal([&] {
        forgot->click();
        return 0;
    }, [](QWidget* tip) {
        EXPECT_NE(dynamic_cast<CAskForPasswordTip*>(tip), nullptr);
        EXPECT_EQ(tip->findChild<QWidget*>(QStringLiteral("1179"))->property("text").toString(),
                  QStringLiteral("Favourite animal?"));
        Type(tip, QStringLiteral("shark"));
        EXPECT_TRUE(tip->isVisible());
        Type(tip, QStringLiteral("Blue Whale"));
    });
    EXPECT_EQ(CountBoxes(m_presenter, QStringLiteral("Incorrect answer!")), 1);
    EXPECT_EQ(CountBoxes(m_presenter, QStringLiteral("Do you want to change password now?")), 1);
    // The right answer closes the password prompt underneath as well, with the same result as a
    // right password.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
}

TEST_F(AccessPassword, PromptAcceptsTheRightPassword)
{
    CAskForPasswordDlg dialog;
    dialog.show();
    Type(&dialog, QStringLiteral("Right One"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_TRUE(m_presenter.Shown().isEmpty());
}

TEST_F(AccessPassword, EmptyStoredAnswerNeverUnlocks)
{
    ASSERT_TRUE(WriteEncodedRegString(QStringLiteral("SecurityReply"), QString()));
    m_presenter.AnswerNextBox(IDOK);
    CAskForPasswordTip tip;
    tip.show();
    // Stored and typed answers are both empty here, the pair that a plain comparison would accept.
    // The reminder must treat it as an incorrect answer and stay open.
    Type(&tip, QString());
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(CountBoxes(m_presenter, QStringLiteral("Incorrect answer!")), 1);
}

TEST_F(AccessPassword, ConfirmationMustMatch)
{
    CAskForPasswordAgain same(QStringLiteral("New Pass"));
    same.show();
    Type(&same, QStringLiteral("New Pass"));
    EXPECT_EQ(same.result(), IDOK);
    m_presenter.AnswerNextBox(IDOK);
    CAskForPasswordAgain different(QStringLiteral("New Pass"));
    different.show();
    // Differs from the first entry in case alone. Unlike the password prompt, this dialog does not
    // stay for another try but closes with IDCANCEL.
    Type(&different, QStringLiteral("new pass"));
    EXPECT_EQ(different.result(), IDCANCEL);
    EXPECT_EQ(CountBoxes(m_presenter, QStringLiteral("different from that entered")), 1);
}

TEST_F(AccessPassword, LockModes)
{
    struct Step {
        int mode;
        const char* typed; // null: cancel the dialog
        bool asked;
        bool allowed;
    };
    // In order: each step starts from the lock state the previous one left.
    const Step steps[] = {
        {0, nullptr, false, true},
        {1, "Right One", true, true},
        {1, nullptr, false, true},       // asked once per unlock
        {3, nullptr, false, true},
        {2, "Right One", true, true},    // asked every time
        {2, nullptr, true, false},
        {1, "Right One", true, true},
        {7, "Right One", true, true},    // an unknown mode asks, it never locks out
        {-1, nullptr, true, false},
        {0, nullptr, false, true},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++ << " mode " << step.mode);
        SetMode(step.mode);
        // Set through the pointer given to WhileModal. It stays false when AskSecurityPassword
        // returns without opening a dialog, and the driving function has then nothing to do.
        bool shown = false;
        const BOOL allowed = DialogTest::WhileModal([] { return AskSecurityPassword(nullptr); },
                                                    [&](QWidget* dialog) {
                                                        // A null entry presses button "2", the value of
                                                        // IDCANCEL, and the expected outcome is then a
                                                        // refusal.
                                                        if (step.typed)
                                                            Type(dialog, QString::fromUtf8(step.typed));
                                                        else
                                                            dialog->findChild<QPushButton*>(QStringLiteral("2"))->click();
                                                    },
                                                    &shown);
        EXPECT_EQ(shown, step.asked);
        EXPECT_EQ(allowed != FALSE, step.allowed);
    }
}

TEST_F(AccessPassword, LockTimerPeriod)
{
    struct Case {
        int mode;
        const char* minutes;
        UINT periodMs;
        BOOL autoLock;
    };
    // Mode 3 with "5" gives 5 * 60 * 1000 = 300000 ms. Zero, empty and negative minutes fall back
    // to 600000 ms, ten minutes, so the timer cannot get a zero or negative period. Modes 0 and 1
    // ignore the minutes, use the same ten minutes and report no automatic lock.
    const Case cases[] = {
        {0, "5", 600000, FALSE}, {1, "5", 600000, FALSE}, {3, "5", 300000, TRUE},
        {3, "0", 600000, TRUE},  {3, "", 600000, TRUE},   {3, "-4", 600000, TRUE},
    };
    for (const Case& c : cases) {
        SetMode(c.mode);
        // The minutes are stored as text, which is how an empty or negative setting can reach the
        // period calculation.
        WriteRegString(u"_Setup_Security_CoIleBlokowac", QString::fromLatin1(c.minutes), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        EXPECT_EQ(LockTimerPeriodMs(), c.periodMs) << c.mode << " " << c.minutes;
        EXPECT_EQ(RearmLockTimer(), c.autoLock);
    }
}

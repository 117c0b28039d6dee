// The busy window of a server request: its countdown to a usable Cancel, the busy bar, and
// Cancel stopping the socket's waits.
#include "foundation/CTimeOutSocket.h"
#include "foundation/controls/CBusyDialog.h"
#include "foundation/controls/CKCBusyProgressCtrl.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/LanguageHostWindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

namespace {
class BusyDialog : public testing::Test {
protected:
    void SetUp() override { DialogTest::Prepare(); }
};

TEST_F(BusyDialog, CancelBecomesUsableAfterTheCountdown)
{
    LanguageHostWindow host(QStringLiteral(CALVORO_ENGLISH_LAN));
    auto socket = std::make_shared<CTimeOutSocket>();
    CBusyDialog dialog(socket, QStringLiteral("CVOnline service"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("CVOnline service"));
    EXPECT_EQ(dialog.findChild<QLabel*>()->text(), QStringLiteral("Please stand by..."));
    EXPECT_TRUE(dialog.BusyBar()->IsRunning());
    EXPECT_EQ(dialog.BusyBar()->GetNumBlocks(), 20);
    EXPECT_FALSE(dialog.CancelButton()->isEnabled());
    DialogTest::SaveScreenshot(&dialog, QStringLiteral("busy_dialog_start"));

    struct Step {
        int ticks;
        const char* text;
        bool enabled;
    } const steps[] = {
        {1, "&Cancel [59]", false},
        {29, "&Cancel [30]", false},
        {30, "&Cancel [0]", false},
        {1, "&Cancel", true},
    };
    for (const Step& step : steps) {
        for (int tick = 0; tick < step.ticks; ++tick)
            dialog.OnTimer();
        EXPECT_EQ(dialog.CancelButton()->text(), QString::fromLatin1(step.text));
        EXPECT_EQ(dialog.CancelButton()->isEnabled(), step.enabled) << step.text;
        if (!step.enabled) {
            // Escape does nothing while Cancel waits.
            static_cast<QDialog&>(dialog).reject();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_FALSE(socket->IsCancelled());
        }
        DialogTest::SaveScreenshot(&dialog, step.enabled ? QStringLiteral("busy_dialog_cancel_usable")
                                                         : QStringLiteral("busy_dialog_%1").arg(dialog.Countdown()));
    }
    dialog.CancelButton()->click();
    EXPECT_TRUE(socket->IsCancelled());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(BusyDialog, TheBusyBarSweepsBackAndForth)
{
    CKCBusyProgressCtrl bar;
    bar.SetNumBlocks(20);
    int highest = 0;
    for (int step = 0; step < 16; ++step) {
        bar.Step();
        highest = std::max(highest, bar.GetPosition());
    }
    EXPECT_EQ(highest, 16);
    bar.Step();
    EXPECT_EQ(bar.GetPosition(), 15);
    bar.Start();
    EXPECT_TRUE(bar.IsRunning());
    bar.Stop();
    EXPECT_FALSE(bar.IsRunning());
}
} // namespace

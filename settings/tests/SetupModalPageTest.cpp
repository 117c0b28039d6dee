// The settings page base as a user meets it: Apply follows the page's changes, a failed
// save keeps them unsaved, and leaving a changed page asks first. Then the proxy page on it.
#include "settings/CSetupModalPage.h"
#include "settings/CSetupProxy.h"

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "platform/DialogService.h"
#include "settings/tests/SettingsTestProgram.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

constexpr int kEdit = 1001;
constexpr int kCheck = 1002;
constexpr int kDisabledCheck = 1003;
constexpr int kApply = 1043;
// Handed over as a pointer with a count written out in the constructor, so an id added here needs
// a new count there. Static storage keeps the arrays valid for as long as a page uses them.
constexpr int kChecks[] = {kCheck, kDisabledCheck};
constexpr int kTexts[] = {kEdit};

// The smallest page that can be changed and applied. Tests reach its controls directly, choose
// through saves whether saving works, and read from applied how often it was tried.
class TestPage : public CSetupModalPage {
public:
    // With tracked false the page gets no control ids to compare, while everything else stays the
    // same.
    explicit TestPage(bool tracked)
        : CSetupModalPage(100)
    {
        if (tracked)
            SetTrackedControls(kChecks, 2, kTexts, 1);
        // Only ids are given at this point, before the controls exist. Each control later carries
        // its id in decimal as its object name, so it can be found by it.
        SetApplyButton(kApply);
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kEdit));
        check = new QCheckBox(QStringLiteral("check"), this);
        check->setObjectName(QString::number(kCheck));
        disabledCheck = new QCheckBox(QStringLiteral("disabled"), this);
        disabledCheck->setObjectName(QString::number(kDisabledCheck));
        // Out of the user's reach, so a test has to tick it from the program.
        disabledCheck->setEnabled(false);
        apply = new QPushButton(QStringLiteral("Apply"), this);
        apply->setObjectName(QString::number(kApply));
        apply->setEnabled(false);
        for (QWidget* control : {static_cast<QWidget*>(edit), static_cast<QWidget*>(check),
                                 static_cast<QWidget*>(disabledCheck), static_cast<QWidget*>(apply)})
            layout->addWidget(control);
    }
    // Hands on the result of posting; the apply itself runs later, when the posted events are
    // handled.
    BOOL ApplyOnOk() override { return PostApplyCommand(); }

    QLineEdit* edit;
    QCheckBox* check;
    QCheckBox* disabledCheck;
    QPushButton* apply;
    BOOL saves = TRUE;
    int applied = 0;

protected:
    // The values at this moment become the saved state that later changes are measured against.
    void OnInitDialog() override { TakeSnapshot(); }
    BOOL OnApply() override
    {
        // Counts attempts, so a save that fails is counted too.
        ++applied;
        return saves;
    }
};

class SettingsPage : public testing::Test {
protected:
    void SetUp() override
    {
        SettingsTest::Prepare();
        DialogService::SetPresenter(&presenter);
    }
    // The presenter dies with the fixture, so the service must not keep its address.
    void TearDown() override { DialogService::SetPresenter(nullptr); }

    ScriptedDialogPresenter presenter;
};

// A change is a difference from the snapshot, not a record of keys or clicks, so typing a letter
// and deleting it again, or ticking a box twice, leaves Apply disabled.
TEST_F(SettingsPage, ApplyFollowsTheStateOfTheTrackedControls)
{
    struct Case {
        const char* name;
        // Acts on a page that is already shown and has its snapshot, so the step is the only
        // difference from the saved state.
        std::function<void(TestPage&)> change;
        bool modified;
    };
    const Case cases[] = {
        {"character typed", [](TestPage& p) { QTest::keyClick(p.edit, Qt::Key_A); }, true},
        {"character typed and deleted",
         [](TestPage& p) {
             QTest::keyClick(p.edit, Qt::Key_A);
             QTest::keyClick(p.edit, Qt::Key_Backspace);
         },
         false},
        {"check box clicked", [](TestPage& p) { p.check->click(); }, true},
        {"check box clicked twice",
         [](TestPage& p) {
             p.check->click();
             p.check->click();
         },
         false},
        {"disabled control still counts", [](TestPage& p) { p.disabledCheck->setChecked(true); }, true},
        {"control gone counts nothing", [](TestPage& p) { delete p.check; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPage page(true);
        page.show();
        SettingsTest::RunPosted();
        ASSERT_FALSE(page.apply->isEnabled());
        c.change(page);
        // Changes made without a command (the program ticking a box) count at the next
        // comparison.
        page.UpdateApplyButton(kApply);
        SettingsTest::RunPosted();
        // IsModified returns a BOOL, in which any value but 0 means true, so it is turned into a
        // bool before the comparison.
        EXPECT_EQ(page.IsModified() != FALSE, c.modified);
        EXPECT_EQ(page.apply->isEnabled(), c.modified);
    }
}

TEST_F(SettingsPage, PageWithoutTrackedControlsIsNeverModified)
{
    TestPage page(false);
    page.show();
    QTest::keyClicks(page.edit, QStringLiteral("typed"));
    page.check->click();
    SettingsTest::RunPosted();
    EXPECT_FALSE(page.IsModified());
    EXPECT_FALSE(page.apply->isEnabled());
    // With nothing tracked the state string stays empty whatever is typed, so there is no
    // difference to find.
    EXPECT_EQ(page.GetStateString(), QString());
}

TEST_F(SettingsPage, ApplyTakesTheSnapshotOnlyWhenTheSettingsWereSaved)
{
    TestPage page(true);
    page.show();
    QTest::keyClicks(page.edit, QStringLiteral("x"));
    SettingsTest::RunPosted();
    ASSERT_TRUE(page.apply->isEnabled());

    // OnApply will report failure: the attempt is counted, but the old snapshot stays, so the page
    // remains modified and Apply can be clicked again.
    page.saves = FALSE;
    page.apply->click();
    SettingsTest::RunPosted();
    EXPECT_EQ(page.applied, 1);
    EXPECT_TRUE(page.IsModified());
    EXPECT_TRUE(page.apply->isEnabled());

    page.saves = TRUE;
    page.apply->click();
    SettingsTest::RunPosted();
    // The second attempt succeeds and takes a new snapshot, which is what disables Apply.
    EXPECT_EQ(page.applied, 2);
    EXPECT_FALSE(page.IsModified());
    EXPECT_FALSE(page.apply->isEnabled());
    // Enter on a page with nothing to apply posts nothing.
    EXPECT_TRUE(page.ApplyOnOk());
    SettingsTest::RunPosted();
    // ApplyOnOk reported success above although there was nothing to save, and the count stays at
    // 2.
    EXPECT_EQ(page.applied, 2);
}

// Each row gives the user's answer, the number of save attempts and the number of questions that
// should follow.
TEST_F(SettingsPage, LeavingAChangedPageAsksWhetherToSave)
{
    struct Case {
        const char* name;
        bool change;
        BOOL saves;
        int answer;
        int applied;
        int questions;
    };
    const Case cases[] = {
        {"unchanged page leaves quietly", false, TRUE, IDYES, 0, 0},
        {"Yes saves", true, TRUE, IDYES, 1, 1},
        {"No drops the change", true, TRUE, IDNO, 0, 1},
        {"a failed save still asks", true, FALSE, IDYES, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new presenter for each row lets Shown count from zero. It is declared before the page,
        // so it is still there while the page is destroyed.
        ScriptedDialogPresenter asked;
        DialogService::SetPresenter(&asked);
        TestPage page(true);
        page.saves = c.saves;
        page.show();
        if (c.change)
            QTest::keyClicks(page.edit, QStringLiteral("changed"));
        SettingsTest::RunPosted();
        // The failed click on Apply is the first attempt and the Yes below the second, which makes
        // the 2 in the last row.
        if (!c.saves) {
            page.apply->click();
            SettingsTest::RunPosted();
        }
        // Queued for the unchanged row too, where no question comes and the answer goes unused.
        asked.AnswerNextBox(c.answer);
        page.AskToSaveBeforeLeaving();
        EXPECT_EQ(page.applied, c.applied);
        ASSERT_EQ(asked.Shown().size(), c.questions);
        if (c.questions > 0) {
            EXPECT_TRUE(asked.Shown()[0].startsWith(
                QStringLiteral("box|Some changes are not saved!|Do you want to SAVE changes before leaving this dialog ?")))
                << asked.Shown()[0].toStdString();
        }
    }
    // The service still has the address of the last row's presenter, which ended with the loop.
    DialogService::SetPresenter(&presenter);
}

QString MainValue(LPCWSTR name)
{
    return GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Works on one page through three applies, ticked, unticked and with an empty port, and then reads
// the result back with a second page.
TEST_F(SettingsPage, ProxyPageStoresTheValuesAsTyped)
{
    ASSERT_TRUE(WriteRegString(u"PROXY_USE", QStringLiteral("0"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    ASSERT_TRUE(WriteRegString(u"PROXY_SERVER", QStringLiteral("old.example"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    CSetupProxy page;
    page.resize(520, 360);
    page.show();
    auto* use = page.findChild<QCheckBox*>(QStringLiteral("8025"));
    auto* server = page.findChild<QLineEdit*>(QStringLiteral("1009"));
    auto* port = page.findChild<QLineEdit*>(QStringLiteral("1034"));
    auto* apply = page.findChild<QPushButton*>(QStringLiteral("1046"));
    ASSERT_TRUE(use && server && port && apply);
    EXPECT_FALSE(use->isChecked());
    EXPECT_EQ(server->text(), QStringLiteral("old.example"));
    EXPECT_EQ(port->text(), QString());
    EXPECT_FALSE(server->isEnabled());
    EXPECT_FALSE(apply->isEnabled());
    // The ampersand marks the keyboard shortcut and is not part of the visible text.
    EXPECT_EQ(use->text().remove(u'&'), QStringLiteral("Use a proxy server for HTTP connections:"));

    use->click();
    EXPECT_TRUE(server->isEnabled());
    EXPECT_TRUE(port->isEnabled());
    server->clear();
    // Spaces, capitals and the colon are there to show that the server name is neither trimmed nor
    // checked.
    QTest::keyClicks(server, QStringLiteral(" Proxy.Local:x "));
    QTest::keyClicks(port, QStringLiteral("31a28"));
    SettingsTest::RunPosted();
    // The port field takes digits only: the a of 31a28 is refused and 3128 remains.
    EXPECT_EQ(port->text(), QStringLiteral("3128"));
    ASSERT_TRUE(apply->isEnabled());
    DialogTest::SaveScreenshot(&page, QStringLiteral("proxy_page"));
    apply->click();
    SettingsTest::RunPosted();
    EXPECT_EQ(MainValue(u"PROXY_USE"), QStringLiteral("1"));
    EXPECT_EQ(MainValue(u"PROXY_SERVER"), QStringLiteral(" Proxy.Local:x "));
    EXPECT_EQ(MainValue(u"PROXY_PORT"), QStringLiteral("3128"));
    EXPECT_FALSE(apply->isEnabled());

    // Unticking keeps server and port, both stored and shown.
    use->click();
    SettingsTest::RunPosted();
    // The fields are disabled by the tick box at once, before anything is applied.
    EXPECT_FALSE(server->isEnabled());
    apply->click();
    SettingsTest::RunPosted();
    EXPECT_EQ(MainValue(u"PROXY_USE"), QStringLiteral("0"));
    EXPECT_EQ(MainValue(u"PROXY_SERVER"), QStringLiteral(" Proxy.Local:x "));
    EXPECT_EQ(MainValue(u"PROXY_PORT"), QStringLiteral("3128"));

    // An empty port is stored empty.
    use->click();
    port->clear();
    SettingsTest::RunPosted();
    apply->click();
    SettingsTest::RunPosted();
    EXPECT_EQ(MainValue(u"PROXY_PORT"), QString());

    // Built after the last apply, so what it shows comes from the store; the box is ticked because
    // that apply was made with it ticked.
    CSetupProxy reopened;
    reopened.show();
    EXPECT_TRUE(reopened.findChild<QCheckBox*>(QStringLiteral("8025"))->isChecked());
    EXPECT_EQ(reopened.findChild<QLineEdit*>(QStringLiteral("1009"))->text(), QStringLiteral(" Proxy.Local:x "));
}

// The question here is what the page does when the store refuses the write: it shows a warning,
// keeps the change and leaves Apply ready for another try.
TEST_F(SettingsPage, ProxyPageThatCannotSaveSaysSoAndKeepsTheChange)
{
    CSetupProxy page;
    page.show();
    auto* use = page.findChild<QCheckBox*>(QStringLiteral("8025"));
    auto* apply = page.findChild<QPushButton*>(QStringLiteral("1046"));
    use->click();
    SettingsTest::RunPosted();
    // The settings store loses the product key while the page is open.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, CALVORO_MAIN_KEY), ERROR_SUCCESS);
    // Queued first, because the warning appears while the apply command is being handled.
    presenter.AnswerNextBox(IDOK);
    apply->click();
    SettingsTest::RunPosted();
    ASSERT_EQ(presenter.Shown().size(), 1);
    EXPECT_TRUE(presenter.Shown()[0].startsWith(QStringLiteral("box|WARNING!|The settings of this page could not be saved")))
        << presenter.Shown()[0].toStdString();
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_TRUE(page.IsModified());
    // Deleting the tree removed the subkeys as well, so the main key and the two below it are
    // created again for the tests that follow.
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY u"\\Confirmations"));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY u"\\EmailAccounts"));
}

} // namespace

// The composer's spell button as a person uses it: the plain body is checked by the
// module's dialog and the correction lands in the body.
#include "foundation/RegistryAccess.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/tests/ComposerTestSupport.h"
#include "modules/spellcheck/tests/SpellModuleFixture.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
TEST(SpellFromComposer, TheSpellButtonChecksThePlainBody)
{
    ComposerTest::Prepare();
    SpellTest::Prepare();
    ComposerTest::SetAccounts(1);
    // The mode has to be stored before the composer is constructed; the IsHtmlMode check below
    // confirms that it was picked up.
    ASSERT_TRUE(WriteRegInt(u"SEND_MAIL_IN_PLAIN_TEXT", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    CSendEmailDlg composer(CSendEmailDlg::NEW_MESSAGE, nullptr, FALSE);
    composer.m_strBody = u"We went home. The housse was sunny."_qs;
    composer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&composer));
    ASSERT_FALSE(composer.IsHtmlMode());
    // The answer is queued before the click, because the completion box appears while the click is
    // still being handled.
    ComposerTest::Presenter().AnswerNextBox(IDOK);
    bool changed = false;
    ComposerTest::OnNextModal([&](QWidget* dialog) {
        ComposerTest::Screenshot(dialog, u"spell_dialog_from_composer"_qs);
        auto* list = dialog->findChild<QListWidget*>(u"1023"_qs);
        // An exact match is needed, since a longer suggestion containing "house" would give a
        // different body.
        const QList<QListWidgetItem*> house = list->findItems(u"house"_qs, Qt::MatchExactly);
        if (!house.isEmpty()) {
            list->setCurrentItem(house.first());
            dialog->findChild<QPushButton*>(u"1017"_qs)->click();
            changed = true;
        }
        // The dialog may have closed itself after the last correction. If it is still open, for
        // instance because the suggestion was missing, this button ends it so the click below can
        // return.
        if (dialog->isVisible())
            dialog->findChild<QPushButton*>(u"1022"_qs)->click();
    });
    composer.findChild<QPushButton*>(u"1436"_qs)->click();
    EXPECT_TRUE(changed);
    EXPECT_EQ(composer.BodyEdit()->toPlainText(), u"We went home. The house was sunny."_qs);
    ASSERT_FALSE(ComposerTest::Presenter().Shown().isEmpty());
    // The recorded text ends with the box's flags, so this also checks the information icon: %1
    // becomes 64.
    EXPECT_TRUE(ComposerTest::Presenter().Shown().last().endsWith(u"|The spelling checking is complete.|%1"_qs.arg(MB_ICONINFORMATION)));
}
} // namespace

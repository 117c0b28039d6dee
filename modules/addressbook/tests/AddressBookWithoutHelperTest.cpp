// The module where the mail helper module cannot be had: texts stay whole, and the user
// is told once per process.
#include "foundation/BstrConversion.h"
#include "foundation/RegisterComModule.h"
#include "modules/addressbook/IMailAddressBook.h"
#include "platform/DialogService.h"
#include "platform/VariantStringList.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ModuleObjectTest.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

namespace {

// Registration runs once for the whole suite, before the first test, because the objects under
// test are created from the registered module.
class WithoutMailHelper : public ModuleObjectTest<IMailAddressBook, CLSID_MailAddressBook> {
protected:
    static void SetUpTestSuite()
    {
        DialogTest::Prepare();
        ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(MISSIVAR_MODULE)));
    }
};

TEST_F(WithoutMailHelper, ItemsStayWholeAndTheProblemIsToldOnce)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    // Only one answer is scripted for two calls. A second box would raise the number shown and
    // find no answer prepared, which the checks after the loop would report.
    presenter.AnswerNextBox(IDNO);
    for (int call = 0; call < 2; ++call) {
        VARIANT emails;
        VariantInit(&emails);
        EXPECT_EQ(m_object->ExtractRawEmailAddresses(QStringToBstr(u"Ann <ann@x.org>, bob@y.org"_qs), &emails), S_OK);
        QStringList items;
        VariantToStringArray(items, &emails, TRUE);
        EXPECT_EQ(items, QStringList({"Ann <ann@x.org>", "bob@y.org"}));
    }
    ASSERT_EQ(presenter.Shown().size(), 1);
    EXPECT_EQ(presenter.Shown().first(),
              u"box|Missivar.dll|XXX Error loading COM module of Calvoro. Do you want more info?|52"_qs);
    EXPECT_EQ(presenter.Unscripted(), 0);
    // The presenter lives on this function's stack, so the service must let go of it before the
    // test returns.
    DialogService::SetPresenter(nullptr);
}

} // namespace
